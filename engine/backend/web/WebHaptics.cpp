#include "engine/backend/web/WebHaptics.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, scrub_vibrate, (int ms), {
    if (navigator.vibrate && Module.scrubWeb && Module.scrubWeb.gesture) navigator.vibrate(ms);
});
// clang-format on

namespace engine {

void WebHaptics::Play(HapticPreset preset) {
    if (!IsValidHapticPreset(preset)) return;
    const RumbleProfile rumble = HapticRumble(preset);
    // A phone's vibrator has one strength: weak presets are shorter.
    const int ms = static_cast<int>(static_cast<float>(rumble.durationMs) * (0.5f + rumble.strength / 2));
    if (ms > 0) scrub_vibrate(ms);
}

}  // namespace engine
