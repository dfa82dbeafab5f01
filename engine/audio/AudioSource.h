// A component that plays clips. Its output volume is
//   mute ? 0 : clamp(volume, 0, 1) * gain of outputAudioMixerGroup
// where the group is looked up by name in the world's main mixer (Audio.h);
// an empty or unknown group means gain 1. Mixer and field changes reach
// voices already playing. Sound runs on real time: a non-looping clip plays
// for its duration whatever the time scale.
//
// With playOnAwake the clip starts whenever the source becomes enabled; it
// stops when the source is disabled or destroyed. PlayOneShot layers a clip
// over whatever plays; isPlaying counts one-shots too, Stop ends them as well.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/IAudioBackend.h"
#include "engine/core/Component.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

class AudioSource : public Component {
  public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    std::string outputAudioMixerGroup;  // "Music", "Sound", or empty

    ~AudioSource() override;
    static void Describe(TypeInfo<AudioSource>& t);

    // Starts `clip` from the beginning (restarting it if it plays). Without a
    // clip nothing happens; on a disabled source an information line says so.
    void Play();
    void Stop();
    // Plays `oneShot` once at volume * volumeScale without touching `clip`.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
    bool isPlaying() const;
    // What the backend is told for a voice at volumeScale 1.
    float EffectiveVolume() const;

    // Frame step (Audio::Run): ends finished voices, passes volume changes on.
    void Refresh();
    // Pauses or resumes every voice (Audio::Run, under an outside view). A
    // paused voice's clip does not run out: its end moves by the pause.
    void SetPaused(bool paused);
    bool hasVoices() const { return _main.has_value() || !_oneShots.empty(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    struct Voice {
        std::shared_ptr<IAudioBackend> backend;
        IAudioBackend::VoiceId id = 0;
        double endTime = 0;  // real time; ignored when looping
        bool loop = false;
        float scale = 1;
        float sentVolume = 0;
        double pausedAt = -1;  // real time of the pause; negative while not paused
    };
    std::optional<Voice> StartVoice(const std::shared_ptr<AudioClip>& c, bool looping, float scale);
    bool Ended(const Voice& v, double now) const;
    double Now() const;
    float GroupGain();
    void PushVolumes();
    void StopVoice(Voice& v);
    void ReleaseMixer();

    std::optional<Voice> _main;
    std::vector<Voice> _oneShots;
    std::shared_ptr<AudioMixer> _mixer;  // the mixer listened to
    int _mixerListener = 0;
};

}  // namespace engine
