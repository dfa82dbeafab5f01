/*
 * Plays haptic presets as SDL rumble on one device, found on demand. HasDevice, DeviceName and
 * Play each call Open first, and it does its search once. Play then turns the preset into a
 * strength and duration, or returns quietly when _device is null.
 */
#include "engine/backend/sdl/SdlHaptics.h"

#include <SDL.h>

#include <string>

#include "engine/core/Log.h"

namespace engine {

SdlHaptics::SdlHaptics() = default;

void SdlHaptics::Open() {
    if (_opened) return;
    // Set before the attempt, so a failed start or an empty search is not repeated on each
    // vibration.
    _opened = true;
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        Log::Info(std::string("Haptics: SDL haptic subsystem unavailable (") + SDL_GetError() +
                  "), vibration requests are only recorded");
        return;
    }
    _subsystemStarted = true;

    const int count = SDL_NumHaptics();
    for (int i = 0; i < count && _device == nullptr; ++i) {
        SDL_Haptic* haptic = SDL_HapticOpen(i);
        if (haptic == nullptr) continue;
        // A device that opens but cannot rumble is closed again and the search moves on; the loop
        // ends at the first that can.
        if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0) {
            _device = haptic;
            const char* name = SDL_HapticName(i);
            _deviceName = name != nullptr ? name : "haptic device " + std::to_string(i);
        } else {
            SDL_HapticClose(haptic);
        }
    }
    if (_device != nullptr)
        Log::Info("Haptics: rumble on " + _deviceName);
    else
        Log::Info("Haptics: no haptic device, vibration requests are only recorded");
}

SdlHaptics::~SdlHaptics() {
    // The device must be closed before its subsystem is given back.
    CloseDevice();
    // SDL counts subsystem starts, so this leaves other users of it alone.
    if (_subsystemStarted) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void SdlHaptics::CloseDevice() {
    if (_device == nullptr) return;
    SDL_HapticRumbleStop(_device);
    SDL_HapticClose(_device);
    // Null makes a second close, from the destructor after a failed Play, do nothing.
    _device = nullptr;
}

bool SdlHaptics::HasDevice() {
    Open();
    return _device != nullptr;
}

const std::string& SdlHaptics::DeviceName() {
    Open();
    return _deviceName;
}

void SdlHaptics::Play(HapticPreset preset) {
    Open();
    if (_device == nullptr) return;
    const RumbleProfile rumble = HapticRumble(preset);
    if (SDL_HapticRumblePlay(_device, rumble.strength, static_cast<Uint32>(rumble.durationMs)) == 0) return;
    // A device that fails once (unplugged, say) is dropped rather than
    // logging an error on every touch.
    Log::Error("Haptics: rumble on " + _deviceName + " failed (" + SDL_GetError() +
               "), vibration requests are only recorded from now on");
    // Comes after the log line, since closing makes SDL calls that could replace the error text.
    // _opened stays true, so no new search follows.
    CloseDevice();
}

}  // namespace engine
