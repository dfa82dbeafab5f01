// Audio mixer files.
#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Errors.h"
#include "fuzz/support/FuzzSupport.h"

// Parses the input as a mixer and, if accepted, queries a group's gain and sets a parameter; a
// LoadError counts as a proper refusal.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto mixer =
            engine::AssetLoader<engine::AudioMixer>::Parse("audio/fuzz.json", fuzz::Text(data, size));
        (void)mixer->GroupGain("Master");
        (void)mixer->SetFloat("Music", -80.0f);
    } catch (const engine::LoadError&) {
    }
    return 0;
}
