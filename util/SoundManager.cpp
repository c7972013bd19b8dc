/*
 * Music and sound effects go through static methods, each kind behind its own on/off switch.
 * LoadAllSound has to run first: it preloads the files and fills both switches from the settings
 * store, writing them back so that the keys exist. The play methods test the cached flags, while
 * the Get and Set methods read or write the store and refresh those flags.
 */
#include "util/SoundManager.h"

#include "engine/AudioEngine.h"
#include "engine/UserDefault.h"
#include "util/ResourcePaths.h"

namespace {

const char* const kSoundKey = "issoundopen";
const char* const kEffectKey = "iseffectopen";

engine::AudioEngine& audio() { return engine::AudioEngine::instance(); }

// The tables hold addresses, so the path objects are first read when LoadAllSound calls str(), not
// while this file's statics are being set up.
const res::Path* const kMusics[] = {&res::music_Music_1_mp3, &res::music_Music_2_mp3, &res::music_Music_3_mp3,
                                    &res::music_Music_4_mp3, &res::music_Music_5_mp3};
const res::Path* const kEffects[] = {
    &res::music_sound_7_mp3,  &res::music_sound_8_mp3,    &res::music_sound_9_mp3,    &res::music_sound_10_mp3,
    &res::music_sound_11_mp3, &res::music_sound_12_1_mp3, &res::music_sound_12_2_mp3, &res::music_sound_13_mp3,
    &res::music_sound_14_mp3, &res::music_sound_15_mp3,   &res::music_sound_16_mp3,   &res::music_sound_17_mp3,
    &res::music_sound_18_mp3, &res::music_sound_19_mp3,   &res::music_sound_20_mp3,   &res::music_sound_21_mp3,
    &res::music_sound_22_mp3, &res::music_sound_23_wav,   &res::music_sound_24_wav};

}  // namespace

bool SoundManager::isSoundOpen = true;
bool SoundManager::isEffectOpen = true;
unsigned SoundManager::m_playEffectId = 0;

void SoundManager::LoadAllSound() {
    for (const res::Path* p : kMusics) audio().preloadBackgroundMusic(p->str());
    for (const res::Path* p : kEffects) audio().preloadEffect(p->str());
    auto& store = engine::UserDefault::instance();
    // Both switches default to on and both keys exist afterwards.
    isSoundOpen = store.getBoolForKey(kSoundKey, true);
    isEffectOpen = store.getBoolForKey(kEffectKey, true);
    store.setBoolForKey(kSoundKey, isSoundOpen);
    store.setBoolForKey(kEffectKey, isEffectOpen);
    store.flush();
}

// A refused request is not remembered: switching the music on later starts Music_1, whichever
// track was asked for meanwhile.
void SoundManager::PlayBackSound(const char* file, bool loop) {
    if (!isSoundOpen || !file) return;
    audio().playBackgroundMusic(file, loop);
}

// When the switch is off or the name is null, it returns 0 and leaves m_playEffectId alone.
// Otherwise the new id replaces the last one, and StopEffect no longer reaches an earlier effect.
unsigned SoundManager::PlayEffect(const char* file, bool loop) {
    if (!isEffectOpen || !file) return 0;
    m_playEffectId = audio().playEffect(file, loop);
    return m_playEffectId;
}

void SoundManager::StopBackSound() { audio().stopBackgroundMusic(); }
void SoundManager::StopEffect() { audio().stopEffect(m_playEffectId); }
void SoundManager::PauseBackSound() { audio().pauseBackgroundMusic(); }
void SoundManager::ResumeBackSound() { audio().resumeBackgroundMusic(); }
bool SoundManager::IsBackSoundPlaying() { return audio().isBackgroundMusicPlaying(); }

// The fallback is false here but true in LoadAllSound, so a store that does not have the key yet
// reports off and turns the cached flag off too.
bool SoundManager::GetSoundOpen() {
    isSoundOpen = engine::UserDefault::instance().getBoolForKey(kSoundKey, false);
    return isSoundOpen;
}

void SoundManager::SetSoundOpen(bool on) {
    isSoundOpen = on;
    if (on) {
        // Paused music does not report as playing, so switching on restarts the hub's track.
        if (audio().isBackgroundMusicPlaying()) audio().resumeBackgroundMusic();
        else audio().playBackgroundMusic(res::music_Music_1_mp3.str(), true);
    } else if (audio().isBackgroundMusicPlaying()) {
        audio().pauseBackgroundMusic();
    }
    auto& store = engine::UserDefault::instance();
    store.setBoolForKey(kSoundKey, on);
    store.flush();
}

bool SoundManager::GetEffectOpen() {
    isEffectOpen = engine::UserDefault::instance().getBoolForKey(kEffectKey, false);
    return isEffectOpen;
}

void SoundManager::SetEffectOpen(bool on) {
    isEffectOpen = on;
    if (!on) StopEffect();
    auto& store = engine::UserDefault::instance();
    store.setBoolForKey(kEffectKey, on);
    store.flush();
}
