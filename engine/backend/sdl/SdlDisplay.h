// The SDL2 front-end: a resizable portrait window whose 540 x 960 logical
// picture is scaled to fit (letterboxed), or, headless, the same frames drawn
// offscreen by SDL's software renderer on a surface with the dummy video
// driver. Both paths draw through SdlRenderer into a 540 x 960 target, so a
// screenshot is the logical picture whatever the window size.
//
// Events: the left mouse button and the first finger feed the world's input
// (window coordinates become logical pixels with the origin at the
// bottom-left, held inside the screen); focus lost / gained become
// SetApplicationFocus and SetApplicationPause (in a phone's order); closing
// the window asks to quit.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/device/Png.h"

namespace engine {

class World;
class RenderList;
class Camera;

class SdlDisplay {
  public:
    struct Options {
        bool headless = false;
        std::string title = "Scrubbly";
        bool vsync = true;
    };

    SdlDisplay() = default;
    ~SdlDisplay();
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    // True when no DISPLAY or WAYLAND_DISPLAY is set.
    static bool NoDisplay();
    // Where there is no D-Bus session bus (no DBUS_SESSION_BUS_ADDRESS and no
    // $XDG_RUNTIME_DIR/bus), tells libdbus there is none, so that SDL's
    // window start does not have it launch one: that forks the process, and
    // a child forked while another thread holds an allocator lock can hang
    // before it execs, and Open with it (seen under AddressSanitizer while
    // the loading threads decode the first scene). Nothing on a bus that
    // would be launched then (screen saver, input methods) could answer
    // anyway. Changes the environment: call it before the process starts
    // threads; Open calls it too.
    static void NoSessionBusLaunch();

    // Starts SDL video and the window or surface; on failure logs, fills error, returns false.
    bool Open(const Options& options, std::string* error = nullptr);
    bool isOpen() const { return _renderer != nullptr; }
    bool headless() const { return _headless; }

    // Drains SDL's events into the world. Returns false once quitting was asked for.
    bool PumpEvents(World& world);

    // Draws one frame into the logical target, then shows it.
    void Render(const RenderList& list, const Camera* camera, Color background);
    void Present();
    // The last drawn frame, 540 x 960 RGBA.
    Pixels ReadPixels();

    // Window pixel to logical screen point (origin bottom-left, y up).
    Vec2 WindowToScreen(float windowX, float windowY) const;
    SdlRenderer* renderer() { return _sdlRenderer.get(); }
    SDL_Window* window() const { return _window; }

  private:
    void HandleFocus(World& world, bool focused);

    bool _headless = false;
    bool _ownsVideo = false;
    SDL_Window* _window = nullptr;
    SDL_Surface* _surface = nullptr;
    PixelBytes _surfacePixels;  // the offscreen surface's rows (a big buffer)
    SDL_Renderer* _renderer = nullptr;
    SDL_Texture* _frame = nullptr;  // windowed: the logical picture
    std::unique_ptr<SdlRenderer> _sdlRenderer;
    bool _quit = false;
    bool _focused = true;
    SDL_FingerID _finger = 0;
    bool _fingerDown = false;
};

}  // namespace engine
