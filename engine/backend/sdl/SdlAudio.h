// Sound through SDL2_mixer. Opening never fails the game: headless runs, and
// runs where no real device opens, use SDL's "dummy" audio driver (voices run
// their course in silence), and if even that cannot open the backend stays
// silent. Each clip becomes one Mix_Chunk, made from its samples on first
// play and freed once the clip itself is gone. Voices map onto mixer
// channels; a channel reused by a newer voice is never stopped or changed
// through an older voice's id. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/IAudioBackend.h"

struct Mix_Chunk;

namespace engine {

class SdlAudio : public IAudioBackend {
  public:
    struct Options {
        bool headless = false;  // go straight to the dummy driver
        int frequency = 44100;
        int channels = 32;  // mixer channels to start with; more are added when all are busy
    };

    explicit SdlAudio(Options options);
    SdlAudio() : SdlAudio(Options{}) {}
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Makes a backend and hands it to Audio::SetBackend.
    static std::shared_ptr<SdlAudio> Install(Options options);

    VoiceId Play(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetPaused(VoiceId voice, bool paused) override;

    bool isOpen() const { return _open; }
    // The SDL audio driver in use ("dummy" when silent by need), empty when closed.
    const std::string& driver() const { return _driver; }

  private:
    bool TryOpen(const char* driver);
    Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip);
    int ChannelOf(VoiceId voice) const;
    void SweepChunks();

    struct CachedChunk {
        std::weak_ptr<const AudioClip> clip;
        Mix_Chunk* chunk = nullptr;
    };
    Options _options;
    bool _open = false;
    std::string _driver;
    std::unordered_map<const AudioClip*, CachedChunk> _chunks;
    std::vector<VoiceId> _channelVoice;  // channel -> voice started on it last
    VoiceId _next = 1;
};

}  // namespace engine
