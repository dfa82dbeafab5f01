/*
 * Plays clips as voices on the audio backend: one main voice, which Play replaces, and a list of
 * one-shots that may overlap. StartVoice works out volume and end time and enrols the source with
 * Audio, whose frame step then calls SetPaused and Refresh. Ends are judged by the world's
 * unscaled clock, not asked of the backend. PushVolumes carries volume changes to running voices,
 * from Refresh and from a listener on the main mixer that must be removed before the source goes.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

AudioSource::~AudioSource() {
    ReleaseMixer();
}

void AudioSource::Describe(TypeInfo<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip);
    t.Field("volume", &AudioSource::volume);
    t.Field("loop", &AudioSource::loop);
    t.Field("playOnAwake", &AudioSource::playOnAwake);
    t.Field("mute", &AudioSource::mute);
    t.Field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup);
    t.Operation("Play", &AudioSource::Play);
    t.Operation("Stop", &AudioSource::Stop);
}

double AudioSource::Now() const {
    return world().clock().unscaledTime;
}

bool AudioSource::Ended(const Voice& v, double now) const {
    // A looping or paused voice does not end; a negative pausedAt means that it is not paused.
    return !v.loop && v.pausedAt < 0 && now >= v.endTime;
}

void AudioSource::ReleaseMixer() {
    // A second call finds _mixer empty and does nothing, so OnDestroy and the destructor can both
    // come here.
    if (_mixer && _mixerListener) _mixer->RemoveListener(_mixerListener);
    _mixer.reset();
    _mixerListener = 0;
}

float AudioSource::GroupGain() {
    if (outputAudioMixerGroup.empty()) return 1.0f;
    std::shared_ptr<AudioMixer> mixer = Audio::MainMixer(world());
    // Subscribes on first use, and moves to the new mixer when SetMainMixer has replaced the old
    // one.
    if (mixer != _mixer) {
        ReleaseMixer();
        _mixer = mixer;
        if (_mixer) {
            _mixerListener = _mixer->AddListener([this] {
                if (!IsDestroyed()) PushVolumes();
            });
        }
    }
    if (!_mixer) return 1.0f;
    return _mixer->GroupGain(outputAudioMixerGroup);
}

float AudioSource::EffectiveVolume() const {
    if (mute) return 0.0f;
    // The cast is needed because GroupGain may change the subscription. The result can exceed 1
    // when a group is above 0 dB, so callers clamp after scaling.
    return std::clamp(volume, 0.0f, 1.0f) * const_cast<AudioSource*>(this)->GroupGain();
}

std::optional<AudioSource::Voice> AudioSource::StartVoice(const std::shared_ptr<AudioClip>& c, bool looping,
                                                          float scale) {
    Voice v;
    // Kept in the voice so that later calls go to the backend that gave out its id.
    v.backend = Audio::backend();
    v.loop = looping;
    v.scale = scale;
    v.sentVolume = std::clamp(EffectiveVolume() * scale, 0.0f, 1.0f);
    v.endTime = Now() + c->duration();
    v.id = v.backend->Play(c, v.sentVolume, looping);
    if (!v.id) return std::nullopt;
    if (Audio::Paused(world())) {
        v.backend->SetPaused(v.id, true);
        // Counts as the start of the pause, so resuming shifts the end by the full wait.
        v.pausedAt = Now();
    }
    Audio::Track(this);
    return v;
}

void AudioSource::StopVoice(Voice& v) {
    if (v.backend && v.id) v.backend->Stop(v.id);
    // Zero makes a second stop do nothing and marks the voice for removal in Refresh.
    v.id = 0;
}

void AudioSource::Play() {
    if (IsDestroyed() || !clip) return;
    if (!isActiveAndEnabled()) {
        Log::Info("Can not play a disabled audio source");
        return;
    }
    // Stopped first, since overwriting _main would lose the id. One-shots play on.
    if (_main) StopVoice(*_main);
    _main = StartVoice(clip, loop, 1.0f);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (IsDestroyed()) return;
    if (!oneShot) {
        Log::Error("PlayOneShot was called with a null AudioClip.");
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Info("Can not play a disabled audio source");
        return;
    }
    if (auto v = StartVoice(oneShot, false, std::max(0.0f, volumeScale))) _oneShots.push_back(*v);
}

void AudioSource::Stop() {
    if (_main) StopVoice(*_main);
    _main.reset();
    for (Voice& v : _oneShots) StopVoice(v);
    _oneShots.clear();
}

bool AudioSource::isPlaying() const {
    if (IsDestroyed()) return false;
    double now = Now();
    if (_main && !Ended(*_main, now)) return true;
    for (const Voice& v : _oneShots)
        if (!Ended(v, now)) return true;
    return false;
}

void AudioSource::PushVolumes() {
    float base = EffectiveVolume();
    auto push = [base](Voice& v) {
        float want = std::clamp(base * v.scale, 0.0f, 1.0f);
        // Refresh leads here each frame, so the backend is told only of changes.
        if (want != v.sentVolume) {
            v.sentVolume = want;
            v.backend->SetVolume(v.id, want);
        }
    };
    if (_main) push(*_main);
    for (Voice& v : _oneShots) push(v);
}

void AudioSource::Refresh() {
    double now = Now();
    if (_main && Ended(*_main, now)) {
        StopVoice(*_main);
        _main.reset();
    }
    for (Voice& v : _oneShots)
        if (Ended(v, now)) StopVoice(v);
    // Removed before PushVolumes, so no volume is sent for a stopped voice.
    std::erase_if(_oneShots, [](const Voice& v) { return v.id == 0; });
    PushVolumes();
}

void AudioSource::SetPaused(bool paused) {
    const double now = Now();
    auto apply = [&](Voice& v) {
        // A repeated pause must not overwrite pausedAt, or the time already waited would be lost.
        if ((v.pausedAt >= 0) == paused || !v.id) return;
        v.backend->SetPaused(v.id, paused);
        if (paused) {
            v.pausedAt = now;
        } else {
            // A voice due to end at 10, paused at 4 and resumed at 9, now ends at 15: its 6
            // remaining seconds are kept.
            v.endTime += now - v.pausedAt;
            v.pausedAt = -1;
        }
    };
    if (_main) apply(*_main);
    for (Voice& v : _oneShots) apply(v);
}

void AudioSource::OnEnable() {
    // OnDisable has stopped the voices, so enabling again starts the clip from its beginning.
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
    ReleaseMixer();
}

}  // namespace engine
