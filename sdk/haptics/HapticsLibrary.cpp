/*
 * Translates the library's feedback types into engine presets and hands the result to
 * engine::Haptics, keeping no state of its own.
 */
#include "sdk/haptics/HapticsLibrary.h"

#include <string>

#include "engine/core/Errors.h"
#include "engine/haptics/Haptics.h"

namespace sdk::haptics {

engine::HapticPreset HapticsLibrary::ToPreset(HapticTypes type) {
    using engine::HapticPreset;
    // There is no default case; a value matching no case leaves the switch and reaches the throw
    // below.
    switch (type) {
        case HapticTypes::Selection:
            return HapticPreset::Selection;
        case HapticTypes::Success:
            return HapticPreset::Success;
        case HapticTypes::Warning:
            return HapticPreset::Warning;
        case HapticTypes::Failure:
            return HapticPreset::Failure;
        case HapticTypes::LightImpact:
            return HapticPreset::LightImpact;
        case HapticTypes::MediumImpact:
            return HapticPreset::MediumImpact;
        case HapticTypes::HeavyImpact:
            return HapticPreset::HeavyImpact;
        case HapticTypes::RigidImpact:
            return HapticPreset::RigidImpact;
        case HapticTypes::SoftImpact:
            return HapticPreset::SoftImpact;
    }
    // A value cast from 9, one past SoftImpact, ends here and is reported as "9".
    throw engine::ArgumentOutOfRangeError("type", std::to_string(static_cast<int>(type)));
}

void HapticsLibrary::Haptic(HapticTypes type) {
    // ToPreset runs first, so a bad type throws before anything is played.
    engine::Haptics::Play(ToPreset(type));
}

}  // namespace sdk::haptics
