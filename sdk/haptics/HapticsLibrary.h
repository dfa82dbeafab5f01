// The haptics library the game calls, as a phone game calls its vendor's
// haptic feedback library: one call per feedback type. It owns no device; it
// names the engine preset for each type and lets engine::Haptics play it.
// On a device without haptics the backend simply records the request.
#pragma once

#include "engine/haptics/HapticPreset.h"

namespace sdk::haptics {

class HapticsLibrary {
  public:
    enum class HapticTypes {
        Selection,
        Success,
        Warning,
        Failure,
        LightImpact,
        MediumImpact,
        HeavyImpact,
        RigidImpact,
        SoftImpact,
    };

    // Plays one feedback. Throws engine::ArgumentOutOfRangeError ("type") for
    // a value outside the nine types.
    static void Haptic(HapticTypes type);
    // The engine preset behind a type; throws like Haptic.
    static engine::HapticPreset ToPreset(HapticTypes type);
};

}  // namespace sdk::haptics
