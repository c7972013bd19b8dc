#pragma once
// The one entry to the audio engine: preloads the game's music and effects and gates
// them by the two switches kept in the settings store ("issoundopen", "iseffectopen").
#include <string>

class SoundManager {
public:
    static bool isSoundOpen;
    static bool isEffectOpen;
    static unsigned m_playEffectId;

    static void LoadAllSound();
    static void PlayBackSound(const char* file, bool loop);
    static void PlayBackSound(const std::string& file, bool loop) { PlayBackSound(file.c_str(), loop); }
    static unsigned PlayEffect(const char* file, bool loop = false);
    static unsigned PlayEffect(const std::string& file, bool loop = false) { return PlayEffect(file.c_str(), loop); }
    static void StopBackSound();
    static void StopEffect();
    static void PauseBackSound();
    static void ResumeBackSound();
    static bool IsBackSoundPlaying();

    static bool GetSoundOpen();
    static void SetSoundOpen(bool on);
    static bool GetEffectOpen();
    static void SetEffectOpen(bool on);
};
