/*
 * Keeps one backend for the whole process and, for each world, the main mixer, a pause flag and
 * the sources that have voices. A source that starts a voice enrols through Track; Run then visits
 * the enrolled sources, passes on a change of pause, lets them refresh their voices and keeps
 * those that still have some.
 */
#include "engine/audio/Audio.h"

#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace {

// Hands out ids from 1 up, so callers that read 0 as a failed start follow the voice as usual
// though nothing sounds; a null clip gets 0.
class SilentBackend : public IAudioBackend {
  public:
    VoiceId Play(const std::shared_ptr<const AudioClip>& clip, float, bool) override {
        return clip ? _next++ : 0;
    }
    void Stop(VoiceId) override {}
    void SetVolume(VoiceId, float) override {}
    void SetPaused(VoiceId, bool) override {}

  private:
    VoiceId _next = 1;
};

std::shared_ptr<IAudioBackend>& BackendSlot() {
    static std::shared_ptr<IAudioBackend> slot = std::make_shared<SilentBackend>();
    return slot;
}

struct AudioWorldState {
    std::shared_ptr<AudioMixer> mainMixer;
    bool loadTried = false;
    bool paused = false;
    std::vector<Ref<AudioSource>> tracked;
};

}  // namespace

void Audio::SetBackend(std::shared_ptr<IAudioBackend> backend) {
    BackendSlot() = backend ? std::move(backend) : std::make_shared<SilentBackend>();
}

// Returns a shared owner, so a voice can hold its backend after the slot is given another.
std::shared_ptr<IAudioBackend> Audio::backend() {
    return BackendSlot();
}

void Audio::SetMainMixer(World& world, std::shared_ptr<AudioMixer> mixer) {
    auto& state = world.Service<AudioWorldState>();
    state.mainMixer = std::move(mixer);
    // Set even for a null mixer, so MainMixer then returns null instead of loading the asset.
    state.loadTried = true;
}

std::shared_ptr<AudioMixer> Audio::MainMixer(World& world) {
    auto& state = world.Service<AudioWorldState>();
    if (!state.mainMixer && !state.loadTried) {
        // Marked before the attempt, so a load that throws is not tried again on the next call.
        state.loadTried = true;
        try {
            state.mainMixer = world.assets().Load<AudioMixer>(mainMixerPath);
        } catch (const LoadError& e) {
            Log::Error(std::string("Audio: no main mixer, sources play without groups: ") + e.what());
        }
    }
    return state.mainMixer;
}

void Audio::Track(AudioSource* source) {
    auto& tracked = source->world().Service<AudioWorldState>().tracked;
    for (auto& r : tracked)
        if (r == source) return;
    tracked.emplace_back(source);
}

bool Audio::Paused(World& world) {
    return world.Service<AudioWorldState>().paused;
}

void Audio::Run(World& world) {
    auto& state = world.Service<AudioWorldState>();
    // An outside SDK's view (a network ad card) takes the sound over as it
    // does on a phone; the game's own views (the house interstitial, which
    // holds an input root) leave it playing.
    const bool pause = world.suspended() && !world.suspendedInputRoot();
    const bool changed = pause != state.paused;
    if (changed) {
        // Stored before the empty check below, since a voice started later reads it through
        // Paused.
        state.paused = pause;
        Log::Info(pause ? "Audio: game sound paused under a full-screen view" : "Audio: game sound resumed");
    }
    auto& tracked = state.tracked;
    if (tracked.empty()) return;
    std::vector<Ref<AudioSource>> snapshot;
    // Emptying the live list first lets Track add to it during the loop without disturbing the
    // iteration.
    snapshot.swap(tracked);
    for (auto& ref : snapshot) {
        AudioSource* s = ref.Get();
        if (!s) continue;
        World::Guard("AudioSource.Refresh", [s, changed, pause] {
            if (changed) s->SetPaused(pause);
            s->Refresh();
        });
        if (s->hasVoices()) tracked.push_back(ref);
    }
}

}  // namespace engine
