// Process-wide audio settings: the backend every source plays through (a
// silent one until a front-end or test sets another) and, per world, the main
// mixer in which sources look up their output group by name. Each frame
// (LateUpdate, real time) playing sources end voices whose clip has run out
// and pass volume changes on to the backend.
//
// While an outside SDK's full-screen view suspends the world (World::Suspend
// without an input root: the network ad cards), every voice of the world is
// paused, music and sounds alike, and resumes where it was when the view
// goes; a voice started meanwhile starts paused. The mixer and the settings'
// sound switch are not touched.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/IAudioBackend.h"

namespace engine {

class World;
class AudioSource;

class Audio {
  public:
    // Null restores the silent default. Voices already playing stay with the
    // backend that started them.
    static void SetBackend(std::shared_ptr<IAudioBackend> backend);
    static std::shared_ptr<IAudioBackend> backend();

    // Where the main mixer is loaded from when none was set.
    static inline std::string mainMixerPath = "audio/main_mixer.json";
    static void SetMainMixer(World& world, std::shared_ptr<AudioMixer> mixer);
    // The set mixer, else the asset at mainMixerPath (the same object the
    // asset store hands to authored fields); null, logged once per world, when
    // it does not load.
    static std::shared_ptr<AudioMixer> MainMixer(World& world);

    // Sources with voices enrol here so the frame step can follow them.
    static void Track(AudioSource* source);
    static void Run(World& world);
    // True while the world's voices are paused under an outside view.
    static bool Paused(World& world);
};

}  // namespace engine
