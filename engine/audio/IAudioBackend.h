// Where sound goes: a backend plays voices (one clip each) and is told their
// volume, already including mute and the mixer. The engine decides when a
// non-looping voice has ended (by the clip's duration on real time) and stops
// it; a backend may end it earlier on its own. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class AudioClip;

class IAudioBackend {
  public:
    using VoiceId = uint64_t;  // 0 is "no voice"

    virtual ~IAudioBackend() = default;
    // Starts a voice; returns 0 when it cannot play (the engine carries on silently).
    virtual VoiceId Play(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) = 0;
    // Stopping an ended or unknown voice is harmless.
    virtual void Stop(VoiceId voice) = 0;
    // volume 0..1.
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    // A paused voice keeps its place and goes on from there when resumed;
    // pausing an ended or unknown voice is harmless.
    virtual void SetPaused(VoiceId voice, bool paused) = 0;
};

}  // namespace engine
