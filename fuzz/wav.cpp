// WAV sounds from the content folder.
#include <span>

#include "engine/audio/AudioClip.h"
#include "engine/core/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto clip = engine::AudioClip::FromWav(std::span<const uint8_t>(data, size), "sounds/fuzz.wav");
        // What a backend does with a clip: its length and a re-encoded file.
        (void)clip->duration();
        (void)clip->EncodeWav();
    } catch (const engine::LoadError&) {
    }
    return 0;
}
