#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <functional>
#include <vector>

#include "engine/backend/sdl/SdlDisplay.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderList.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Pixels;
using engine::SdlDisplay;
using engine::Vec2;
using engine::test::TestWorld;

struct Rgba {
    int r, g, b, a;
};

// Screen point (bottom-left origin) of a read-back frame.
Rgba At(const Pixels& p, int x, int yUp) {
    int y = p.height - 1 - yUp;
    const uint8_t* px = p.rgba.data() + (static_cast<size_t>(y) * p.width + x) * 4;
    return {px[0], px[1], px[2], px[3]};
}

void ExpectColour(const Pixels& p, int x, int y, Rgba want, int tolerance = 3) {
    Rgba got = At(p, x, y);
    EXPECT_NEAR(got.r, want.r, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, tolerance) << "at " << x << "," << y;
}

class SdlHeadless : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(display.Open({.headless = true}, &error)) << error;
        canvas = tw->CreateGameObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    GameObject* Box(GameObject* parent, Vec2 centre, Vec2 size, Color colour) {
        auto* g = tw->CreateGameObject("Box", parent);
        auto* rt = g->AddComponent<engine::RectTransform>();
        rt->SetAnchor({0, 0});
        rt->anchoredPosition = centre;
        rt->sizeDelta = size;
        g->AddComponent<engine::Image>()->color = colour;
        return g;
    }
    Pixels Draw() {
        engine::RenderList list;
        list.Collect(tw.world());
        display.Render(list, engine::Camera::main(), {0, 0, 1, 1});
        display.Present();
        return display.ReadPixels();
    }

    TestWorld tw;
    SdlDisplay display;
    GameObject* canvas = nullptr;
};

TEST_F(SdlHeadless, DrawsWorldThenUiInScreenPixelsBottomUp) {
    // A 4 x 2 picture (left red, right green) as a world sprite at the origin, 40 x 20 units.
    auto texture = std::make_shared<engine::Texture>(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* px = texture->PixelAt(x, y);
            px[0] = x < 2 ? 255 : 0;
            px[1] = x < 2 ? 0 : 255;
            px[3] = 255;
        }
    auto* sprite = tw->CreateGameObject("Sprite")->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = engine::Sprite::FromTexture(texture);
    sprite->size = {40, 20};
    Box(canvas, {50, 30}, {100, 60}, {1, 1, 0, 1});    // yellow, bottom-left corner of the screen
    Box(canvas, {255, 480}, {6, 6}, {1, 1, 1, 0.5f});  // half-transparent white over the sprite

    Pixels p = Draw();
    ASSERT_EQ(p.width, 540);
    ASSERT_EQ(p.height, 960);
    ExpectColour(p, 500, 900, {0, 0, 255, 255});         // cleared background
    ExpectColour(p, 10, 10, {255, 255, 0, 255});         // bottom rows hold the bottom of the screen
    ExpectColour(p, 256, 486, {255, 0, 0, 255});         // sprite's left half
    ExpectColour(p, 285, 480, {0, 255, 0, 255});         // sprite's right half
    ExpectColour(p, 255, 480, {255, 128, 128, 255}, 8);  // white at half opacity over red

    // Moving the camera moves the world, not the UI.
    auto* cam = tw->CreateGameObject("Cam")->AddComponent<engine::Camera>();
    cam->transform().localPosition = {100, 0, -10};
    p = Draw();
    ExpectColour(p, 155, 480, {255, 0, 0, 255});
    ExpectColour(p, 10, 10, {255, 255, 0, 255});
}

// Mouse positions come in logical pixels from the top-left; the pointer is
// flipped to bottom-up and held inside the screen, since SDL goes on
// reporting a held button beyond the window and in the letterbox bars.
TEST_F(SdlHeadless, MousePointsAreFlippedAndHeldInsideTheScreen) {
    auto push = [](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    };
    struct Step {
        Uint32 type;
        int x, y;
        Vec2 screen;
    };
    for (Step step :
         {Step{SDL_MOUSEBUTTONDOWN, 100, 60, {100, 900}}, Step{SDL_MOUSEMOTION, -40, 2000, {0, 1}},
          Step{SDL_MOUSEMOTION, 900, -30, {539, 960}}, Step{SDL_MOUSEBUTTONUP, 600, 500, {539, 460}}}) {
        push(step.type, step.x, step.y);
        ASSERT_TRUE(display.PumpEvents(tw.world()));
        tw->input().Latch();
        EXPECT_EQ(tw->input().position().x, step.screen.x) << step.x << "," << step.y;
        EXPECT_EQ(tw->input().position().y, step.screen.y) << step.x << "," << step.y;
    }
    EXPECT_TRUE(tw->input().releasedThisFrame());
}

TEST_F(SdlHeadless, OnlyTheDirtyRectIsUploadedAgain) {
    display.renderer()->SetDirectBlending(false);  // every picture through SDL, as in a window
    auto texture = std::make_shared<engine::Texture>(64, 64);
    texture->Fill({1, 0, 0, 1});
    auto* g = Box(canvas, {270, 480}, {64, 64}, {1, 1, 1, 1});
    g->GetComponent<engine::Image>()->sprite = engine::Sprite::FromTexture(texture);
    auto& cache = display.renderer()->textures();

    Draw();
    EXPECT_EQ(cache.uploadedPixels(), 64u * 64u);
    cache.ResetStats();
    Draw();
    EXPECT_EQ(cache.uploadedPixels(), 0u);

    // Paint a 4 x 2 blue patch at the top-left of the picture.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* px = texture->PixelAt(x, y);
            px[0] = 0;
            px[2] = 255;
        }
    texture->MarkDirty(0, 0, 4, 2);
    Pixels p = Draw();
    EXPECT_EQ(cache.uploadedPixels(), 8u);
    ExpectColour(p, 239, 511, {0, 0, 255, 255});  // picture's top-left corner
    ExpectColour(p, 260, 480, {255, 0, 0, 255});

    // A picture that is gone leaves the cache.
    g->GetComponent<engine::Image>()->sprite.reset();
    texture.reset();
    Draw();
    EXPECT_EQ(cache.size(), 0u);
}

// Offscreen, a picture drawn straight from its pixels needs no SDL copy; one
// is made when SDL must draw it (faded here) and then follows the changes.
TEST_F(SdlHeadless, AnSdlCopyIsMadeOnlyForPicturesSdlDraws) {
    auto texture = std::make_shared<engine::Texture>(64, 64);
    texture->Fill({1, 0, 0, 1});
    auto* image = Box(canvas, {270, 480}, {64, 64}, {1, 1, 1, 1})->GetComponent<engine::Image>();
    image->sprite = engine::Sprite::FromTexture(texture);
    auto& cache = display.renderer()->textures();
    auto paint = [&](Color c) {
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                uint8_t* px = texture->PixelAt(x, y);
                px[0] = static_cast<uint8_t>(c.r * 255);
                px[1] = static_cast<uint8_t>(c.g * 255);
                px[2] = static_cast<uint8_t>(c.b * 255);
            }
        texture->MarkDirty(0, 0, 4, 2);
    };

    Pixels p = Draw();
    EXPECT_EQ(cache.copies(), 0u);
    EXPECT_EQ(cache.uploadedPixels(), 0u);
    ExpectColour(p, 260, 480, {255, 0, 0, 255});
    paint({0, 0, 1, 1});
    p = Draw();
    ExpectColour(p, 239, 511, {0, 0, 255, 255});
    EXPECT_EQ(cache.copies(), 0u);

    image->color = {1, 1, 1, 0.5f};  // SDL fades it
    p = Draw();
    EXPECT_EQ(cache.copies(), 1u);
    EXPECT_EQ(cache.uploadedPixels(), 64u * 64u);
    ExpectColour(p, 239, 511, {0, 0, 255, 255});
    ExpectColour(p, 260, 480, {128, 0, 127, 255}, 2);

    // A change made while only the pixels are drawn reaches the copy later.
    image->color = {1, 1, 1, 1};
    paint({0, 1, 0, 1});
    ExpectColour(Draw(), 239, 511, {0, 255, 0, 255});
    cache.ResetStats();
    image->color = {1, 1, 1, 0.5f};
    p = Draw();
    EXPECT_EQ(cache.uploadedPixels(), 8u);
    ExpectColour(p, 239, 511, {0, 128, 127, 255}, 2);
}

TEST_F(SdlHeadless, TextIsDrawnInsideItsRectAndScrollViewsClip) {
    auto* label = tw->CreateGameObject("Label", canvas);
    auto* rt = label->AddComponent<engine::RectTransform>();
    rt->SetAnchor({0, 0});
    rt->anchoredPosition = {270, 800};
    rt->sizeDelta = {400, 80};
    auto* text = label->AddComponent<engine::Text>();
    text->text = "Hello";
    text->fontSize = 48;
    text->bold = true;
    text->color = {1, 1, 1, 1};

    auto* view = Box(canvas, {270, 300}, {100, 100}, {0, 0, 0, 1});
    view->AddComponent<engine::ScrollRect>();
    Box(view, {50, 50}, {300, 40}, {1, 0, 0, 1});  // sticks out on both sides

    Pixels p = Draw();
    if (!display.renderer()->text().ok()) GTEST_SKIP() << "DejaVu fonts not installed";
    int lit = 0, outside = 0;
    for (int y = 760; y < 840; ++y)
        for (int x = 70; x < 470; ++x)
            if (At(p, x, y).r > 200) ++lit;
    for (int y = 700; y < 760; ++y)
        for (int x = 0; x < 540; ++x)
            if (At(p, x, y).r > 200) ++outside;
    EXPECT_GT(lit, 300);  // glyph pixels
    EXPECT_EQ(outside, 0);
    ExpectColour(p, 270, 300, {255, 0, 0, 255});
    ExpectColour(p, 200, 300, {0, 0, 255, 255});  // clipped off: background shows
    ExpectColour(p, 340, 300, {0, 0, 255, 255});
}

// The renderer's shortcuts (opaque pictures without blending, no clear under
// a picture that covers the screen, one-colour pictures as filled
// rectangles) must leave the same pixels as plain blended copies would.
std::shared_ptr<engine::Texture> Halves(int w, int h, Rgba left, Rgba right) {
    auto t = std::make_shared<engine::Texture>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba c = x < w / 2 ? left : right;
            uint8_t* px = t->PixelAt(x, y);
            px[0] = static_cast<uint8_t>(c.r);
            px[1] = static_cast<uint8_t>(c.g);
            px[2] = static_cast<uint8_t>(c.b);
            px[3] = static_cast<uint8_t>(c.a);
        }
    return t;
}

engine::DrawItem Quad(std::shared_ptr<engine::Texture> texture, engine::Rect dest,
                      Color colour = {1, 1, 1, 1}) {
    engine::DrawItem item;
    item.space = engine::DrawItem::Space::Screen;
    if (texture) item.source = {0, 0, texture->width(), texture->height()};
    item.texture = std::move(texture);
    item.dest = dest;
    item.color = colour;
    return item;
}

struct ShortcutCase {
    const char* name;
    std::function<std::vector<engine::DrawItem>()> items;
    struct Probe {
        int x, y;
        Rgba want;
    };
    std::vector<Probe> probes;
};

class SdlShortcuts : public ::testing::TestWithParam<ShortcutCase> {};

TEST_P(SdlShortcuts, LeaveThePixelsOfAPlainDraw) {
    SdlDisplay display;
    std::string error;
    ASSERT_TRUE(display.Open({.headless = true}, &error)) << error;
    engine::RenderList list;
    for (engine::DrawItem& item : GetParam().items()) list.Add(std::move(item));
    display.Render(list, nullptr, {0, 0, 1, 1});  // blue background
    Pixels p = display.ReadPixels();
    for (const auto& probe : GetParam().probes) ExpectColour(p, probe.x, probe.y, probe.want);
}

const engine::Rect kFull{0, 0, 540, 960};
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

INSTANTIATE_TEST_SUITE_P(
    Draws, SdlShortcuts,
    ::testing::Values(
        // An opaque picture over the whole screen hides the clear and what came
        // before it; what comes after still blends over it.
        ShortcutCase{
            "CoveringPicture",
            [] {
                return std::vector{Quad(nullptr, {0, 0, 100, 100}, {1, 1, 1, 1}),
                                   Quad(Halves(54, 96, kRed, kGreen), kFull),
                                   Quad(nullptr, {400, 400, 20, 20}, {1, 1, 1, 0.5f})};
            },
            {{10, 10, kRed}, {100, 500, kRed}, {500, 900, kGreen}, {410, 410, {128, 255, 128, 255}}}},
        // Faded, the same picture lets the background through.
        ShortcutCase{"FadedPicture",
                     [] {
                         return std::vector{Quad(Halves(54, 96, kRed, kRed), kFull, {1, 1, 1, 0.5f})};
                     },
                     {{10, 10, {128, 0, 128, 255}}}},
        // One see-through half: not opaque, the background shows there.
        ShortcutCase{"HalfTransparentPicture",
                     [] {
                         return std::vector{Quad(Halves(54, 96, kRed, {0, 255, 0, 0}), kFull)};
                     },
                     {{10, 10, kRed}, {500, 10, kBlue}}},
        // Covering only part of the screen, it leaves the background elsewhere.
        ShortcutCase{"PartCoveringPicture",
                     [] {
                         return std::vector{Quad(Halves(54, 96, kRed, kRed), {0, 0, 540, 900})};
                     },
                     {{10, 10, kRed}, {10, 950, kBlue}}},
        // The fade: an 8 x 8 black picture stretched over the screen at 60 %.
        ShortcutCase{"StretchedOneColourPicture",
                     [] {
                         return std::vector{
                             Quad(nullptr, {0, 0, 270, 960}, {1, 1, 1, 1}),
                             Quad(Halves(8, 8, {0, 0, 0, 255}, {0, 0, 0, 255}), kFull, {1, 1, 1, 0.6f})};
                     },
                     {{10, 10, {102, 102, 102, 255}}, {500, 10, {0, 0, 102, 255}}}},
        // A one-colour picture takes the tint, and its own alpha.
        ShortcutCase{"TintedOneColourPicture",
                     [] {
                         return std::vector{
                             Quad(Halves(4, 4, kWhite, kWhite), {0, 0, 100, 100}, {1, 0, 0, 1}),
                             Quad(Halves(4, 4, {255, 255, 255, 128}, {255, 255, 255, 128}),
                                  {200, 0, 100, 100}, {0, 1, 0, 1})};
                     },
                     {{50, 50, kRed}, {250, 50, {0, 128, 127, 255}}, {150, 50, kBlue}}}),
    [](const auto& info) { return std::string(info.param.name); });

// An opaque picture that is then partly erased is blended from then on.
TEST_F(SdlHeadless, APictureErasedAfterItsFirstDrawIsBlended) {
    auto texture = Halves(54, 96, kRed, kRed);
    auto* sprite = tw->CreateGameObject("Picture")->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = engine::Sprite::FromTexture(texture);
    sprite->size = {540, 960};
    ExpectColour(Draw(), 10, 10, kRed);
    for (int y = 90; y < 96; ++y)
        for (int x = 0; x < 6; ++x) texture->PixelAt(x, y)[3] = 0;  // bottom-left corner
    texture->MarkDirty(0, 90, 6, 6);
    Pixels p = Draw();
    ExpectColour(p, 10, 10, kBlue);
    ExpectColour(p, 100, 100, kRed);
}

// A window's start must not fork where there is no D-Bus session bus: SDL
// would have libdbus launch one, and a child forked while another thread
// holds an allocator lock can hang before it execs, and the start with it.
// Needs Xvfb (skipped without). The environment changes in a child (a death
// test re-runs this test alone, from its start), which prints what it saw.
int g_forks = 0;
constexpr const char* kXvfbDisplay = "SCRUBBLY_TEST_XVFB_DISPLAY";

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "(unset)";
}

void StartWindowsWithAndWithoutABusAndReport() {
    ::setenv("DISPLAY", Env(kXvfbDisplay).c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    std::string report;
    // A socket named "bus" in the runtime folder, as a desktop session has,
    // or an address given: left alone.
    const std::filesystem::path runtime =
        std::filesystem::temp_directory_path() / ("scrubbly-bus-" + std::to_string(::getpid()));
    std::filesystem::create_directories(runtime);
    const int bus = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (runtime / "bus").c_str());
    if (::bind(bus, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) report += "(no socket) ";
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    SdlDisplay::NoSessionBusLaunch();
    report += "socket: " + Env("DBUS_SESSION_BUS_ADDRESS") + "; ";
    ::close(bus);
    std::filesystem::remove_all(runtime);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere", 1);
    SdlDisplay::NoSessionBusLaunch();
    report += "address: " + Env("DBUS_SESSION_BUS_ADDRESS") + "; ";
    // Neither: the window starts without a fork.
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::unsetenv("XDG_RUNTIME_DIR");
    ::pthread_atfork([] { ++g_forks; }, nullptr, nullptr);
    SdlDisplay display;
    std::string error;
    const bool opened = display.Open({.headless = false}, &error);
    report += "window: " + std::string(opened ? "opened" : error) + ", " + std::to_string(g_forks) +
              " forks, bus " + Env("DBUS_SESSION_BUS_ADDRESS");
    std::fprintf(stderr, "%s\n", report.c_str());
    std::fflush(nullptr);
    std::_Exit(0);
}

// An Xvfb of the test's own, stopped when it goes.
class Xvfb {
  public:
    Xvfb() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        _pid = ::fork();
        if (_pid == 0) {
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            ::dup2(fds[1], 3);
            ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp",
                     nullptr);
            ::_exit(127);
        }
        ::close(fds[1]);
        char c;
        pollfd ready{fds[0], POLLIN, 0};
        while (::poll(&ready, 1, 30000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') display += c;
        ::close(fds[0]);
        if (!display.empty()) display = ":" + display;
    }
    ~Xvfb() {
        if (_pid <= 0) return;
        ::kill(_pid, SIGTERM);
        ::waitpid(_pid, nullptr, 0);
    }
    std::string display;

  private:
    pid_t _pid = -1;
};

TEST(SdlWindow, StartsWithoutForkingWhereThereIsNoSessionBus) {
    // The child re-running this test uses the parent's Xvfb.
    std::optional<Xvfb> xvfb;
    if (!std::getenv(kXvfbDisplay)) {
        xvfb.emplace();
        if (xvfb->display.empty()) GTEST_SKIP() << "no Xvfb";
        ::setenv(kXvfbDisplay, xvfb->display.c_str(), 1);
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        StartWindowsWithAndWithoutABusAndReport(), ::testing::ExitedWithCode(0),
        "^socket: \\(unset\\); address: unix:path=/nowhere; window: opened, 0 forks, bus disabled:\n$");
    if (xvfb) ::unsetenv(kXvfbDisplay);
}

}  // namespace
