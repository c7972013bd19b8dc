/*
 * Drives the process-wide audio engine with generated WAV files and checks the state it reports:
 * playing, paused, volume, effect ids. No sound output is examined. The engine is shut down after
 * each test, because the singleton outlives the fixture.
 */
#include "draw_support.h"
#include "engine/AudioEngine.h"

namespace {
using namespace drawtest;

// A short mono 16-bit PCM tone.
std::string wav(int samples) {
    // Least significant byte first, as RIFF stores numbers: le(8000, 4) gives 0x40, 0x1f, 0, 0.
    auto le = [](uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += char((v >> (8 * i)) & 0xff);
        return s;
    };
    std::string data;
    // A square wave of 40 samples, 200 Hz at this rate. The mask keeps the low half of the two's
    // complement: -8000 is stored as 0xe0c0.
    for (int i = 0; i < samples; ++i) data += le(uint32_t(int16_t((i % 40) < 20 ? 8000 : -8000)) & 0xffff, 2);
    // 36 bytes lie between the RIFF size and the samples: WAVE (4), the fmt chunk (8 + 16), the
    // data header (8).
    return "RIFF" + le(uint32_t(36 + data.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) +
           le(16000, 4) + le(2, 2) + le(16, 2) + "data" + le(uint32_t(data.size()), 4) + data;
}

class Audio : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(writeFile(dir.file("music.wav"), wav(8000 * 5)));
        ASSERT_TRUE(writeFile(dir.file("click.wav"), wav(800)));
    }
    void TearDown() override { AudioEngine::instance().end(); }
    TempDir dir;
};

TEST_F(Audio, MusicPlaysPausesResumesAndStops) {
    auto& audio = AudioEngine::instance();
    audio.preloadBackgroundMusic(dir.file("music.wav"));
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.playBackgroundMusic(dir.file("music.wav"), true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying()) << "paused is not playing";
    EXPECT_TRUE(audio.isBackgroundMusicPaused());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying()) << "resume does not restart stopped music";

    // Volumes are clamped to 0..1 on the way in.
    audio.setBackgroundMusicVolume(1.5f);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 1.0f);
    audio.setEffectsVolume(-1);
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 0.0f);
}

TEST_F(Audio, MissingMusicStillKeepsTheState) {
    auto& audio = AudioEngine::instance();
    LogCapture log;
    // This file was never written; the request still sets the current path and the playing state.
    audio.playBackgroundMusic(dir.file("Music_1.mp3"), true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.currentBackgroundMusic(), dir.file("Music_1.mp3"));
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

TEST_F(Audio, EffectsGetIdsAndStopById) {
    auto& audio = AudioEngine::instance();
    audio.preloadEffect(dir.file("click.wav"));
    // Looped, so the click of a tenth of a second cannot run out before the checks below.
    unsigned a = audio.playEffect(dir.file("click.wav"), true);
    unsigned b = audio.playEffect(dir.file("click.wav"), true);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(audio.isEffectPlaying(a));
    audio.stopEffect(a);
    EXPECT_FALSE(audio.isEffectPlaying(a));
    EXPECT_TRUE(audio.isEffectPlaying(b));
    audio.stopAllEffects();
    EXPECT_FALSE(audio.isEffectPlaying(b));
    audio.stopEffect(12345);  // unknown: nothing happens
    audio.unloadEffect(dir.file("click.wav"));
    EXPECT_NE(audio.playEffect(dir.file("click.wav")), 0u) << "loads again after unloading";
}

}  // namespace
