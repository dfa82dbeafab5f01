// Haptics through SDL2's haptic API: the first device that can rumble plays
// each preset's rumble profile. Without such a device (a desktop, a headless
// run) it plays nothing and the request is only recorded by engine::Haptics.
// It brings up SDL's haptic subsystem itself and takes it down again, so it
// works whether or not a window exists. The device search (a scan of the
// system's input devices) waits for the first vibration: most runs, and
// every start, do without it.
#pragma once

#include <SDL_haptic.h>

#include <string>

#include "engine/haptics/IHapticsBackend.h"

namespace engine {

class SdlHaptics : public IHapticsBackend {
  public:
    SdlHaptics();
    ~SdlHaptics() override;
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    void Play(HapticPreset preset) override;

    // Both look for the device first, if that has not happened yet.
    bool HasDevice();
    // Empty without a device.
    const std::string& DeviceName();

  private:
    void Open();
    void CloseDevice();

    bool _opened = false;
    bool _subsystemStarted = false;
    SDL_Haptic* _device = nullptr;
    std::string _deviceName;
};

}  // namespace engine
