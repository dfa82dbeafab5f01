// The engine's one way to vibrate. Every request is recorded first (tests and
// traces read them), then handed to the current backend: the null backend by
// default, SdlHaptics in a window run. Main thread only; the request log is
// guarded anyway so a trace may read it from elsewhere.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/haptics/HapticPreset.h"
#include "engine/haptics/IHapticsBackend.h"
#include "engine/haptics/NullHapticsBackend.h"

namespace engine {

class Haptics {
  public:
    // The log keeps the latest requests only, so a long autoplay run stays small.
    static constexpr std::size_t kMaxKeptRequests = 4096;

    // Throws ArgumentOutOfRangeError ("preset") for a value outside the nine
    // presets; nothing is recorded or played then.
    static void Play(HapticPreset preset);

    // nullptr puts the null backend back.
    static void SetBackend(std::shared_ptr<IHapticsBackend> backend);
    static std::shared_ptr<IHapticsBackend> Backend();

    // Recorded requests, oldest first (at most kMaxKeptRequests of them).
    static std::vector<HapticPreset> Requests();
    // Every request since the last ClearRequests(), including those no longer kept.
    static std::size_t RequestCount();
    static void ClearRequests();
};

}  // namespace engine
