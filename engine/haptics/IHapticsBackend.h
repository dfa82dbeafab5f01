#pragma once

#include "engine/haptics/HapticPreset.h"

namespace engine {

// What actually makes the device vibrate. Called on the main thread with a
// valid preset; a backend logs its own failures and never throws for them.
class IHapticsBackend {
  public:
    virtual ~IHapticsBackend() = default;
    virtual void Play(HapticPreset preset) = 0;
};

}  // namespace engine
