// Haptics through the browser's navigator.vibrate (phones' browsers; a
// desktop browser has none and plays nothing): each preset's rumble profile
// for its duration. Browsers ignore it before the player's first gesture.
#pragma once

#include "engine/haptics/IHapticsBackend.h"

namespace engine {

class WebHaptics : public IHapticsBackend {
  public:
    void Play(HapticPreset preset) override;
};

}  // namespace engine
