#include "engine/haptics/HapticPreset.h"

#include <iterator>
#include <ostream>
#include <string>

#include "engine/core/Errors.h"

namespace engine {

namespace {

struct PresetInfo {
    std::string_view name;
    RumbleProfile rumble;
};

// Impacts are short knocks graded by strength; rigid is the sharpest and soft
// the longest and dullest. Notifications last longer so they read as a message
// rather than a tap; failure is the strongest of them.
constexpr PresetInfo kPresets[] = {
    {"Selection", {0.20f, 12}},   {"Success", {0.55f, 70}},     {"Warning", {0.70f, 90}},
    {"Failure", {0.90f, 120}},    {"LightImpact", {0.30f, 20}}, {"MediumImpact", {0.50f, 30}},
    {"HeavyImpact", {0.85f, 40}}, {"RigidImpact", {1.00f, 15}}, {"SoftImpact", {0.35f, 55}},
};
static_assert(std::size(kPresets) == kAllHapticPresets.size());

}  // namespace

bool IsValidHapticPreset(HapticPreset preset) {
    const auto index = static_cast<int>(preset);
    return index >= 0 && index < static_cast<int>(std::size(kPresets));
}

std::string_view HapticPresetName(HapticPreset preset) {
    return IsValidHapticPreset(preset) ? kPresets[static_cast<int>(preset)].name : "Unknown";
}

RumbleProfile HapticRumble(HapticPreset preset) {
    if (!IsValidHapticPreset(preset))
        throw ArgumentOutOfRangeError("preset", std::to_string(static_cast<int>(preset)));
    return kPresets[static_cast<int>(preset)].rumble;
}

std::ostream& operator<<(std::ostream& out, HapticPreset preset) {
    if (!IsValidHapticPreset(preset)) return out << "HapticPreset(" << static_cast<int>(preset) << ")";
    return out << HapticPresetName(preset);
}

}  // namespace engine
