/*
 * Checks how the stored music and effect switches steer playback, and that changing a switch both
 * acts on the audio engine and is saved. Each test starts from empty settings in its own folder
 * with all sound stopped. LoadAllSound comes before playback because the switches read as off
 * until it has run. The switches are static and shared by the tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"

namespace {

class Sound : public ::testing::Test {
protected:
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sound_settings_" + std::to_string(::getpid()));
    std::string oldWritable;
    engine::AudioEngine& audio = engine::AudioEngine::instance();

    void SetUp() override {
        auto& files = engine::FileUtils::instance();
        oldWritable = files.writablePath();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        files.setWritablePath(dir.string() + "/");
        files.setSearchPaths({std::string(BUILD_DIR) + "/res/"});
        // Must follow the change of writable path, so that the settings are read from the empty
        // folder.
        engine::UserDefault::instance().reload();  // a fresh installation: no settings yet
        audio.stopBackgroundMusic();
        audio.stopAllEffects();
    }
    void TearDown() override {
        audio.stopBackgroundMusic();
        audio.stopAllEffects();
        // The path is put back before the reload, so the store returns to the earlier settings and
        // not to those of this test.
        engine::FileUtils::instance().setWritablePath(oldWritable);
        engine::UserDefault::instance().reload();
        std::filesystem::remove_all(dir);
    }
};

TEST_F(Sound, FreshInstallReadsOffUntilTheSoundsAreLoadedThenBothAreOn) {
    EXPECT_FALSE(SoundManager::GetSoundOpen());
    EXPECT_FALSE(SoundManager::GetEffectOpen());
    SoundManager::LoadAllSound();
    auto& store = engine::UserDefault::instance();
    EXPECT_TRUE(store.hasKey("issoundopen"));
    EXPECT_TRUE(store.hasKey("iseffectopen"));
    EXPECT_TRUE(SoundManager::GetSoundOpen());
    EXPECT_TRUE(SoundManager::GetEffectOpen());
    SoundManager::PlayBackSound(res::music_Music_2_mp3, true);
    EXPECT_TRUE(SoundManager::IsBackSoundPlaying());
    EXPECT_EQ(audio.currentBackgroundMusic(), res::music_Music_2_mp3.str());
}

// LoadAllSound turns on only switches that have no stored value; a stored false stays false.
TEST_F(Sound, StoredSwitchesSurviveLoading) {
    auto& store = engine::UserDefault::instance();
    store.setBoolForKey("issoundopen", false);
    store.setBoolForKey("iseffectopen", false);
    store.flush();
    SoundManager::LoadAllSound();
    EXPECT_FALSE(SoundManager::isSoundOpen);
    EXPECT_FALSE(SoundManager::isEffectOpen);
    SoundManager::PlayBackSound(res::music_Music_3_mp3, true);
    EXPECT_FALSE(SoundManager::IsBackSoundPlaying());
}

TEST_F(Sound, MusicOffThenOnRestartsTheHubTrack) {
    SoundManager::LoadAllSound();
    SoundManager::PlayBackSound(res::music_Music_3_mp3, true);
    SoundManager::SetSoundOpen(false);
    EXPECT_FALSE(SoundManager::IsBackSoundPlaying());
    // The default passed is the opposite of the expected value, so a missing key would fail the
    // check. The same holds for the later check with false.
    EXPECT_FALSE(engine::UserDefault::instance().getBoolForKey("issoundopen", true));
    SoundManager::PlayBackSound(res::music_Music_2_mp3, true);  // gated while off
    // The engine still names the stopped track, which shows that the refused call never reached
    // it.
    EXPECT_EQ(audio.currentBackgroundMusic(), res::music_Music_3_mp3.str());

    SoundManager::SetSoundOpen(true);
    EXPECT_TRUE(SoundManager::IsBackSoundPlaying());
    // Switching on starts Music_1, neither the track that was stopped nor the one refused
    // meanwhile.
    EXPECT_EQ(audio.currentBackgroundMusic(), res::music_Music_1_mp3.str());
    EXPECT_TRUE(engine::UserDefault::instance().getBoolForKey("issoundopen", false));
}

TEST_F(Sound, EffectsOffStopsTheLastEffectAndPlaysNoneLater) {
    SoundManager::LoadAllSound();
    const unsigned id = SoundManager::PlayEffect(res::music_sound_23_wav, true);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(audio.isEffectPlaying(id));
    SoundManager::SetEffectOpen(false);
    EXPECT_FALSE(audio.isEffectPlaying(id));
    // A refused effect returns 0 and leaves m_playEffectId at the last effect really started.
    EXPECT_EQ(SoundManager::PlayEffect(res::music_sound_24_wav, true), 0u);
    EXPECT_EQ(SoundManager::m_playEffectId, id);
    SoundManager::SetEffectOpen(true);
    EXPECT_FALSE(audio.isEffectPlaying(id));  // nothing comes back
    EXPECT_TRUE(engine::UserDefault::instance().getBoolForKey("iseffectopen", false));
}

TEST_F(Sound, PauseAndResumeIgnoreTheSwitch) {
    SoundManager::LoadAllSound();
    SoundManager::PlayBackSound(res::music_Music_4_mp3, true);
    // Sets the flag directly, because SetSoundOpen(false) would stop the music and leave nothing
    // to pause.
    SoundManager::isSoundOpen = false;
    SoundManager::PauseBackSound();
    EXPECT_FALSE(SoundManager::IsBackSoundPlaying());
    SoundManager::ResumeBackSound();
    EXPECT_TRUE(SoundManager::IsBackSoundPlaying());
    SoundManager::StopBackSound();
    EXPECT_FALSE(SoundManager::IsBackSoundPlaying());
    // Puts the static flag back, as it would otherwise stay off after this test.
    SoundManager::isSoundOpen = true;
}

}  // namespace
