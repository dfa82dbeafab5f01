// A backend that plays nothing and remembers every voice: which clip, at what
// volume (the last one set), looping or not, whether it is still playing and
// whether it is paused.
// For tests and for runs without sound.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/IAudioBackend.h"

namespace engine {

class RecordingAudioBackend : public IAudioBackend {
  public:
    struct Voice {
        VoiceId id = 0;
        std::string clip;  // the clip's content-relative path
        float volume = 0;
        bool loop = false;
        bool playing = false;
        bool paused = false;  // playing but held (SetPaused)
    };

    VoiceId Play(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetPaused(VoiceId voice, bool paused) override;

    // Every voice started, in order.
    const std::vector<Voice>& voices() const { return _voices; }
    std::vector<Voice> Playing() const;
    // Null for an unknown id.
    const Voice* Find(VoiceId voice) const;
    int PlayCount(const std::string& clipPath) const;
    void Clear() { _voices.clear(); }

  private:
    Voice* FindMutable(VoiceId voice);
    std::vector<Voice> _voices;
    VoiceId _next = 1;
};

}  // namespace engine
