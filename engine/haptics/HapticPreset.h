// The nine haptic presets the game asks for, and the short rumble each one
// stands for. Backends that can only rumble (SDL, a gamepad) play the profile;
// richer ones may map the preset to a pattern of their own.
#pragma once

#include <array>
#include <iosfwd>
#include <string_view>

namespace engine {

enum class HapticPreset {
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

inline constexpr std::array<HapticPreset, 9> kAllHapticPresets = {
    HapticPreset::Selection,   HapticPreset::Success,     HapticPreset::Warning,
    HapticPreset::Failure,     HapticPreset::LightImpact, HapticPreset::MediumImpact,
    HapticPreset::HeavyImpact, HapticPreset::RigidImpact, HapticPreset::SoftImpact,
};

struct RumbleProfile {
    float strength = 0.0f;  // 0..1
    int durationMs = 0;
};

// False for values outside the nine members (a cast integer, say).
bool IsValidHapticPreset(HapticPreset preset);
// "Selection", "MediumImpact", ...; "Unknown" for a value outside the members.
std::string_view HapticPresetName(HapticPreset preset);
// Throws ArgumentOutOfRangeError ("preset") for a value outside the members.
RumbleProfile HapticRumble(HapticPreset preset);

// The name, or "HapticPreset(<n>)" for a value outside the members.
std::ostream& operator<<(std::ostream& out, HapticPreset preset);

}  // namespace engine
