/*
 * Runs the SDL video side of a frame: input in, picture out. Open builds either a window with an
 * accelerated or software renderer, or an offscreen surface with a software one, and wraps it in
 * SdlRenderer. PumpEvents then feeds mouse, finger and focus events to the world, Render draws the
 * picture and Present shows it. In a window the picture goes through the _frame texture, which
 * ReadPixels can read back; where _frame is null, drawing goes straight to the renderer's own
 * target.
 */
#include "engine/backend/sdl/SdlDisplay.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// Returns false in every case, so a failing step in Open can log, fill the error and leave in one
// statement. What was already created is left to the destructor.
bool Fail(std::string* error, const std::string& what) {
    std::string line = "SDL: " + what + ": " + SDL_GetError();
    Log::Error(line);
    if (error) *error = line;
    return false;
}
}  // namespace

bool SdlDisplay::NoDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as not set.
    return (!x || !*x) && (!w || !*w);
}

void SdlDisplay::NoSessionBusLaunch() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat bus {};
    // Only a real socket counts as a bus; a plain file of that name does not. An empty address
    // also gets this far, which is why the setenv below must overwrite. A second call returns at
    // the first check, since the address is no longer empty.
    if (runtime && *runtime && ::stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 &&
        S_ISSOCK(bus.st_mode))
        return;
    // libdbus's own address for "no bus": connecting fails at once, without a fork.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    Log::Debug("SDL: no D-Bus session bus; none will be launched");
}

SdlDisplay::~SdlDisplay() {
    // Users go before what they use: SdlRenderer draws with _renderer, _frame belongs to it, and
    // the software renderer writes into _surface. The surface's rows live in _surfacePixels, a
    // member that outlasts this body. Null checks let this clean up after an Open that stopped
    // halfway.
    _sdlRenderer.reset();
    if (_frame) SDL_DestroyTexture(_frame);
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
    if (_window) SDL_DestroyWindow(_window);
    if (_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlDisplay::Open(const Options& options, std::string* error) {
    _headless = options.headless;
    // Touches are handled as touches; SDL must not also turn them into mouse clicks.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The reverse case: a mouse click must not arrive a second time as a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL reads this hint when a texture is created, so it has to be set before _frame and any
    // other texture.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // The driver is picked when the video subsystem starts, so this must come before
    // SDL_InitSubSystem.
    if (_headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    NoSessionBusLaunch();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return Fail(error, "cannot start video");
    _ownsVideo = true;

    const int w = Screen::width, h = Screen::height;
    if (_headless) {
        // The copies' format, so the software blitters take their fast paths.
        // Its rows are a big buffer of ours: whole huge pages where there are any.
        _surfacePixels.assign(static_cast<size_t>(w) * h * 4, 0);
        // SDL borrows these rows and does not copy or free them, so _surfacePixels must not be
        // resized while the surface exists. A row is w * 4 bytes: 2160 for a width of 540.
        _surface = SDL_CreateRGBSurfaceWithFormatFrom(_surfacePixels.data(), w, h, 32, w * 4,
                                                      SdlTextureCache::kFormat);
        if (!_surface) return Fail(error, "cannot create the offscreen surface");
        _renderer = SDL_CreateSoftwareRenderer(_surface);
        if (!_renderer) return Fail(error, "cannot create the software renderer");
    } else {
        // Fit the window on smaller screens, keeping the portrait shape.
        int ww = w, wh = h;
        SDL_Rect usable;
        // The 40 pixels leave room beyond the usable height. With a 540 x 960 picture and 900
        // usable pixels, wh becomes 860 and ww 860 * 540 / 960 = 483, rounded down.
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.h < wh) {
            wh = usable.h - 40;
            ww = wh * w / h;
        }
        _window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww,
                                   wh, SDL_WINDOW_RESIZABLE);
        if (!_window) return Fail(error, "cannot open a window");
        Uint32 flags = SDL_RENDERER_TARGETTEXTURE | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        _renderer = SDL_CreateRenderer(_window, -1, flags | SDL_RENDERER_ACCELERATED);
        if (!_renderer) _renderer = SDL_CreateRenderer(_window, -1, flags | SDL_RENDERER_SOFTWARE);
        if (!_renderer) return Fail(error, "cannot create a renderer");
        SDL_RenderSetLogicalSize(_renderer, w, h);
        _frame = SDL_CreateTexture(_renderer, SdlTextureCache::kFormat, SDL_TEXTUREACCESS_TARGET, w, h);
        // Not fatal: Render, Present and ReadPixels each test _frame and work without it.
        if (!_frame)
            Log::Error(std::string("SDL: no render target, drawing to the window: ") + SDL_GetError());
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    _sdlRenderer = std::make_unique<SdlRenderer>(_renderer, _surface);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(_renderer, &info) == 0)
        Log::Info(std::string("SDL: ") + (_headless ? "headless " : "window ") + "renderer " + info.name);
    return true;
}

Vec2 SdlDisplay::WindowToScreen(float windowX, float windowY) const {
    // Without a window there is no scaling to undo, so the point is taken as logical already.
    if (!_window) return Screen::FromTopLeft(windowX, windowY);
    float lx = windowX, ly = windowY;
    SDL_RenderWindowToLogical(_renderer, static_cast<int>(windowX), static_cast<int>(windowY), &lx, &ly);
    return Screen::FromTopLeft(lx, ly);
}

void SdlDisplay::HandleFocus(World& world, bool focused) {
    // Losing the window focus and going to the background can both report the same change; the
    // world hears of it once. _focused starts true, so a first focus gain passes nothing on.
    if (focused == _focused) return;
    _focused = focused;
    world.SetApplicationActive(focused);
}

bool SdlDisplay::PumpEvents(World& world) {
    InputState& input = world.input();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                _quit = true;
                break;
            // With a logical size set, SDL already reports mouse positions in logical pixels.
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    input.QueueDown(
                        Screen::FromTopLeft(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    input.QueueUp(
                        Screen::FromTopLeft(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    input.QueueMove(
                        Screen::FromTopLeft(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // The first finger down is followed until it lifts. A second finger pressed
                // meanwhile fails the id test and is dropped, and so are its later moves and its
                // release. Once the first lifts, a finger still held stays ignored, because only a
                // new press sets _fingerDown.
                if (e.type == SDL_FINGERDOWN && !_fingerDown) {
                    _fingerDown = true;
                    _finger = e.tfinger.fingerId;
                } else if (!_fingerDown || e.tfinger.fingerId != _finger) {
                    break;
                }
                int ww = Screen::width, wh = Screen::height;
                // Headless, the logical size stands in for the window's, so 0.5 across a width of
                // 540 gives 270.
                if (_window) SDL_GetWindowSize(_window, &ww, &wh);
                Vec2 p = WindowToScreen(e.tfinger.x * static_cast<float>(ww),
                                        e.tfinger.y * static_cast<float>(wh));
                if (e.type == SDL_FINGERDOWN) {
                    input.QueueDown(p);
                } else if (e.type == SDL_FINGERMOTION) {
                    input.QueueMove(p);
                } else {
                    input.QueueUp(p);
                    _fingerDown = false;
                }
                break;
            }
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) HandleFocus(world, true);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) HandleFocus(world, false);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                HandleFocus(world, false);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                HandleFocus(world, true);
                break;
            default:
                break;
        }
    }
    // _quit is not reset here, so later calls return false too. Events queued behind the quit are
    // still handled.
    return !_quit;
}

void SdlDisplay::Render(const RenderList& list, const Camera* camera, Color background) {
    if (!_renderer) return;
    if (_frame) SDL_SetRenderTarget(_renderer, _frame);
    _sdlRenderer->Draw(list, camera, background);
    // The target must be the window again before Present copies _frame to it.
    if (_frame) SDL_SetRenderTarget(_renderer, nullptr);
    _sdlRenderer->EndFrame();
}

void SdlDisplay::Present() {
    if (!_renderer) return;
    if (_frame) {
        // Black fills the bars around the scaled picture, which the copy of _frame does not cover.
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
        SDL_RenderClear(_renderer);
        SDL_RenderCopy(_renderer, _frame, nullptr, nullptr);
    }
    SDL_RenderPresent(_renderer);
}

Pixels SdlDisplay::ReadPixels() {
    Pixels p;
    if (!_renderer) return p;
    p.width = Screen::width;
    p.height = Screen::height;
    // The buffer is sized and zeroed first, so a failed read is logged and yields a blank picture
    // of the full size.
    p.rgba.assign(static_cast<size_t>(p.width) * p.height * 4, 0);
    if (_frame) SDL_SetRenderTarget(_renderer, _frame);
    SDL_Rect all{0, 0, p.width, p.height};
    if (SDL_RenderReadPixels(_renderer, &all, SDL_PIXELFORMAT_RGBA32, p.rgba.data(), p.width * 4) != 0)
        Log::Error(std::string("SDL: cannot read the frame: ") + SDL_GetError());
    if (_frame) SDL_SetRenderTarget(_renderer, nullptr);
    return p;
}

}  // namespace engine
