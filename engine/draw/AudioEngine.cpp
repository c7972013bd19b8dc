/*
 * Plays one background track and many short effects through SDL_mixer, and keeps its own record of
 * what should be playing so that callers work the same without a sound device. The device is
 * opened by the first call that loads or preloads something. music() and chunk() cache what they
 * load by resolved path, and the play functions build on them. Volumes set earlier are stored and
 * applied on opening. end() frees everything and clears tried_, so a later play opens the device
 * again.
 */
#include "engine/AudioEngine.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

AudioEngine& AudioEngine::instance() {
    static AudioEngine engine;
    return engine;
}

AudioEngine::AudioEngine() = default;

AudioEngine::~AudioEngine() { end(); }

void AudioEngine::open() {
    if (tried_) return;
    tried_ = true;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    // A failed open also shuts the audio subsystem down, so that the second attempt starts it
    // afresh and picks up the driver named in the environment.
    auto tryOpen = [] {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) return true;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    };
    open_ = tryOpen();
    if (!open_) {
        log("audio: default driver fails (%s); trying the dummy driver", Mix_GetError());
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        open_ = tryOpen();
    }
    if (!open_) {
        log("audio: no device; sound is tracked but silent");
        return;
    }
    Mix_AllocateChannels(32);
    // Applies volumes that were set while no device was open; 0.5 becomes 64 of MIX_MAX_VOLUME's
    // 128.
    Mix_VolumeMusic(int(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
    Mix_Volume(-1, int(std::lround(effectsVolume_ * MIX_MAX_VOLUME)));
}

void AudioEngine::end() {
    if (open_) {
        // Playback is halted before the music and chunks it reads from are freed, and the mixer is
        // closed only after that.
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    for (auto& kv : musics_)
        if (kv.second) Mix_FreeMusic(static_cast<Mix_Music*>(kv.second));
    for (auto& kv : chunks_)
        if (kv.second) Mix_FreeChunk(static_cast<Mix_Chunk*>(kv.second));
    musics_.clear();
    chunks_.clear();
    effects_.clear();
    state_ = Music::Stopped;
    if (open_) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    open_ = false;
    tried_ = false;
}

void* AudioEngine::music(const std::string& path) {
    open();
    std::string full = FileUtils::instance().fullPathForFilename(path);
    auto it = musics_.find(full);
    if (it != musics_.end()) return it->second;
    void* m = nullptr;
    if (open_) {
        m = Mix_LoadMUS(full.c_str());
        if (!m) log("audio: music \"%s\" not loaded: %s", path.c_str(), Mix_GetError());
    }
    // A null result is cached too, so a file that fails is logged once and not tried again until
    // end() clears the cache.
    musics_[full] = m;
    return m;
}

void* AudioEngine::chunk(const std::string& path) {
    open();
    std::string full = FileUtils::instance().fullPathForFilename(path);
    auto it = chunks_.find(full);
    if (it != chunks_.end()) return it->second;
    void* c = nullptr;
    if (open_) {
        c = Mix_LoadWAV(full.c_str());
        if (!c) log("audio: effect \"%s\" not loaded: %s", path.c_str(), Mix_GetError());
    }
    // Failures are remembered as in music(); unloadEffect() also drops the entry, after which the
    // next play loads the file again.
    chunks_[full] = c;
    return c;
}

void AudioEngine::preloadBackgroundMusic(const std::string& path) { music(path); }

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    void* m = music(path);
    // Tells whether the mixer really plays this track; isBackgroundMusicPlaying() asks the mixer
    // only then.
    musicReal_ = false;
    if (open_) {
        Mix_HaltMusic();
        // For music the count is the number of plays, so 1 plays it once. Mix_PlayChannel() in
        // playEffect() counts extra repeats instead, so there 0 plays it once.
        if (m && Mix_PlayMusic(static_cast<Mix_Music*>(m), loop ? -1 : 1) == 0)
            musicReal_ = true;
        else if (m)
            log("audio: music \"%s\" does not play: %s", path.c_str(), Mix_GetError());
    }
    // Without a device or a readable file the state is kept as though it played.
    state_ = Music::Playing;
    loop_ = loop;
    musicPath_ = path;
}

void AudioEngine::stopBackgroundMusic() {
    if (open_) Mix_HaltMusic();
    state_ = Music::Stopped;
}

void AudioEngine::pauseBackgroundMusic() {
    // Only a playing track can be paused, and only a paused one resumed, so a resume after a stop
    // does nothing.
    if (state_ != Music::Playing) return;
    if (open_) Mix_PauseMusic();
    state_ = Music::Paused;
}

void AudioEngine::resumeBackgroundMusic() {
    if (state_ != Music::Paused) return;
    if (open_) Mix_ResumeMusic();
    state_ = Music::Playing;
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    if (state_ != Music::Playing) return false;
    // Asking the mixer notices a track that ran to its end, since state_ stays Playing then.
    // Without real playback state_ alone decides.
    if (open_ && musicReal_) return Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
    return true;
}

void AudioEngine::setBackgroundMusicVolume(float v) {
    musicVolume_ = std::clamp(v, 0.f, 1.f);
    if (open_) Mix_VolumeMusic(int(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
}

// Effects are short: each is decoded when it is first played, which costs that frame well under
// a millisecond, while decoding them all up front made the table load wait for the lot.
void AudioEngine::preloadEffect(const std::string& path) {
    (void)path;
    open();
}

// Returns an id for stopEffect() and isEffectPlaying(), or 0 when an open device cannot play the
// effect. Without a device the id is still handed out with channel -1 and counts as playing until
// it is stopped.
unsigned AudioEngine::playEffect(const std::string& path, bool loop) {
    void* c = chunk(path);
    int channel = -1;
    if (open_) {
        if (!c) return 0;
        channel = Mix_PlayChannel(-1, static_cast<Mix_Chunk*>(c), loop ? -1 : 0);
        // Also reached when all 32 channels are busy.
        if (channel < 0) return 0;
        // A channel reused for this effect ends the id that held it before.
        for (auto it = effects_.begin(); it != effects_.end();)
            it = it->second.channel == channel ? effects_.erase(it) : std::next(it);
    }
    unsigned id = nextId_++;
    // On wrap-around 0 is skipped, because it means failure to the caller.
    if (nextId_ == 0) nextId_ = 1;
    effects_[id] = Effect{channel, path, loop};
    return id;
}

void AudioEngine::stopEffect(unsigned id) {
    auto it = effects_.find(id);
    if (it == effects_.end()) return;
    if (open_ && it->second.channel >= 0) Mix_HaltChannel(it->second.channel);
    effects_.erase(it);
}

void AudioEngine::stopAllEffects() {
    if (open_) Mix_HaltChannel(-1);
    effects_.clear();
}

void AudioEngine::pauseAllEffects() {
    if (open_) Mix_Pause(-1);
}

void AudioEngine::resumeAllEffects() {
    if (open_) Mix_Resume(-1);
}

bool AudioEngine::isEffectPlaying(unsigned id) const {
    auto it = effects_.find(id);
    if (it == effects_.end()) return false;
    // An effect that has finished keeps its entry until its channel is reused, so the mixer has to
    // be asked.
    if (open_ && it->second.channel >= 0) return Mix_Playing(it->second.channel) != 0;
    return true;
}

void AudioEngine::setEffectsVolume(float v) {
    effectsVolume_ = std::clamp(v, 0.f, 1.f);
    if (open_) Mix_Volume(-1, int(std::lround(effectsVolume_ * MIX_MAX_VOLUME)));
}

void AudioEngine::unloadEffect(const std::string& path) {
    std::string full = FileUtils::instance().fullPathForFilename(path);
    auto it = chunks_.find(full);
    if (it == chunks_.end()) return;
    if (open_) {
        for (auto e = effects_.begin(); e != effects_.end();) {
            // Effects store the path as the caller gave it, so both sides are resolved: two
            // spellings of one file share a chunk.
            if (FileUtils::instance().fullPathForFilename(e->second.path) == full) {
                if (e->second.channel >= 0) Mix_HaltChannel(e->second.channel);
                e = effects_.erase(e);
            } else {
                ++e;
            }
        }
    }
    // Freed after the loop has halted the channels that may be playing it.
    if (it->second) Mix_FreeChunk(static_cast<Mix_Chunk*>(it->second));
    chunks_.erase(it);
}

}  // namespace engine
