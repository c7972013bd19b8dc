#pragma once
// Background music and sound effects through SDL_mixer. Opens the default audio driver and
// falls back to the dummy one; with no device at all it still keeps the playing state, so
// sound rules stay testable.
#include <map>
#include <string>

namespace engine {

class AudioEngine {
public:
    static AudioEngine& instance();

    void preloadBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop = false);  // replaces any music
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;  // paused is not playing
    bool isBackgroundMusicPaused() const { return state_ == Music::Paused; }
    const std::string& currentBackgroundMusic() const { return musicPath_; }
    void setBackgroundMusicVolume(float v);  // 0..1
    float getBackgroundMusicVolume() const { return musicVolume_; }

    void preloadEffect(const std::string& path);   // opens the device; the effect decodes on first play
    unsigned playEffect(const std::string& path, bool loop = false);  // 0 when nothing plays
    void stopEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    bool isEffectPlaying(unsigned id) const;
    void setEffectsVolume(float v);  // 0..1
    float getEffectsVolume() const { return effectsVolume_; }
    void unloadEffect(const std::string& path);

    bool hasDevice() const { return open_; }
    void end();  // frees everything and closes the device

    ~AudioEngine();

private:
    AudioEngine();
    void open();
    void* music(const std::string& path);
    void* chunk(const std::string& path);

    enum class Music { Stopped, Playing, Paused };
    bool open_ = false, tried_ = false;
    Music state_ = Music::Stopped;
    bool loop_ = false;
    bool musicReal_ = false;  // the mixer really plays it
    std::string musicPath_;
    float musicVolume_ = 1, effectsVolume_ = 1;
    std::map<std::string, void*> musics_, chunks_;
    struct Effect { int channel; std::string path; bool loop; };
    std::map<unsigned, Effect> effects_;
    unsigned nextId_ = 1;
};

}  // namespace engine
