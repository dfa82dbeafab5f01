#pragma once

#include "engine/haptics/IHapticsBackend.h"

namespace engine {

// The default: no device. Haptics records every request before it reaches the
// backend, so with this one a request is recorded and nothing else happens.
class NullHapticsBackend : public IHapticsBackend {
  public:
    void Play(HapticPreset) override {}
};

}  // namespace engine
