// Sound through the page's WebAudio context. Each clip becomes one
// AudioBuffer (its samples as float, made on first play, dropped once the
// clip is gone); each voice is a buffer source through its own gain node.
// Browsers keep the context suspended until the player's first gesture
// (WebInput resumes it): a looping voice started before then is heard from
// that moment, a one-shot sound is skipped rather than heard late. Likewise a
// looping voice whose sound the page is still downloading (the music, started
// on the splash) plays once the sound is in; a one-shot then is skipped.
// Without WebAudio the backend stays silent. Main thread only.
#pragma once

#include <memory>
#include <unordered_map>

#include "engine/audio/IAudioBackend.h"

namespace engine {

class WebAudio : public IAudioBackend {
  public:
    WebAudio();
    ~WebAudio() override;
    WebAudio(const WebAudio&) = delete;
    WebAudio& operator=(const WebAudio&) = delete;

    // Makes a backend and hands it to Audio::SetBackend.
    static std::shared_ptr<WebAudio> Install();

    VoiceId Play(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    // A buffer source cannot pause: the voice stops and remembers its place,
    // and resuming starts a new source there.
    void SetPaused(VoiceId voice, bool paused) override;

    bool available() const { return _available; }

  private:
    int BufferFor(const std::shared_ptr<const AudioClip>& clip);
    void SweepBuffers();

    struct Cached {
        std::weak_ptr<const AudioClip> clip;
        int buffer = 0;
    };
    bool _available = false;
    std::unordered_map<const AudioClip*, Cached> _buffers;
    int _nextBuffer = 1;
    VoiceId _next = 1;
};

}  // namespace engine
