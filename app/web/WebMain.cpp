// scrubbly in a browser page: the game on the web backend, one frame per
// animation frame of the page (emscripten_set_main_loop, no ASYNCIFY). The
// page (web/shell.html) defines Module and window.scrubbly before this
// script; the game reports to window.scrubbly: state ('loading', 'running'
// after the first drawn frame, 'error' with `error` when it cannot start),
// frameMs (each frame's step + draw time, the last 600), scene and level.
// Query "?fresh=1" starts with an empty data folder; "?autoplay" lets the
// desktop's built-in player play every level once ("autoplay=N": N levels),
// and with "&fast" the game steps as fast as the page can draw (fixed 60 Hz
// steps, many a frame), as the desktop's --fast does; scrubbly.autoplay
// becomes 'finished' or 'stalled' at the end.
#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <string>

#include "Assets/Script/LevelManager.h"
#include "app/Autoplay.h"
#include "app/StartUp.h"
#include "engine/async/WorkerPool.h"
#include "engine/audio/Audio.h"
#include "engine/backend/web/WebAudio.h"
#include "engine/backend/web/WebCanvas.h"
#include "engine/backend/web/WebContent.h"
#include "engine/backend/web/WebHaptics.h"
#include "engine/backend/web/WebInput.h"
#include "engine/backend/web/WebPage.h"
#include "engine/backend/web/WebStorage.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/device/Network.h"
#include "engine/haptics/Haptics.h"
#include "engine/render/RenderList.h"

// clang-format off
EM_JS(int, scrub_page_fresh, (), {
    return new URLSearchParams(window.location.search).get('fresh') === '1' ? 1 : 0;
});

// -1 without "autoplay" in the query; else the levels to play (0: all).
EM_JS(int, scrub_page_autoplay, (), {
    const q = new URLSearchParams(window.location.search);
    return q.has('autoplay') ? Math.max(0, parseInt(q.get('autoplay'), 10) || 0) : -1;
});

EM_JS(int, scrub_page_fast, (), {
    return new URLSearchParams(window.location.search).has('fast') ? 1 : 0;
});

EM_JS(void, scrub_page_autoplay_end, (int stalled), {
    window.scrubbly.autoplay = stalled ? 'stalled' : 'finished';
});

// The folder of the page's address: what "{page}" in the services configuration means.
EM_JS(char*, scrub_page_base, (), {
    const base = new URL('.', window.location.href).href;
    return allocateUTF8(base);
});

EM_JS(int, scrub_page_online, (), {
    return navigator.onLine === false ? 0 : 1;
});

EM_JS(void, scrub_page_state, (const char* state, const char* error), {
    const page = window.scrubbly;
    page.state = UTF8ToString(state);
    if (error) page.error = UTF8ToString(error);
});

// `drawn`: the canvas was painted (not left as the frame before).
EM_JS(void, scrub_page_frame, (double ms, int drawn), {
    const page = window.scrubbly, times = page.frameMs || (page.frameMs = []);
    page.framesPainted = (page.framesPainted || 0) + drawn;
    page.framesKept = (page.framesKept || 0) + (drawn ? 0 : 1);
    times.push(ms);
    if (times.length > 600) times.splice(0, times.length - 600);
});

EM_JS(void, scrub_page_scene, (const char* scene), {
    window.scrubbly.scene = UTF8ToString(scene);
});

EM_JS(void, scrub_page_level, (int level), {
    window.scrubbly.level = level;
});
// clang-format on

namespace {

// Background work (fetched pictures, analytics writes) per frame: enough to
// keep up, few enough that a frame stays short.
constexpr int kJobsPerFrame = 4;
// "&fast": fixed steps, as many a frame as fit in this much work.
constexpr double kFixedStep = 1.0 / 60.0;
constexpr double kFastFrameMs = 12.0;
constexpr int kMaxFastSteps = 40;
// A hidden page gets no frames; the first one back must not jump ahead. The
// engine's own longest step (Time::maximumDeltaTime): a slow phone's long
// frames lose no more game time than the desktop's would.
constexpr double kMaxFrameSeconds = 1.0 / 3.0;

struct Page {
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::WebCanvas> canvas;
    std::unique_ptr<engine::WebInput> input;
    engine::RenderList frame;
    double lastNow = 0;
    bool started = false;
    bool drawn = false;
    int scene = -2;
    int level = -1;
    // The canvas's count of painted frames after the last frame.
    uint64_t painted = 0;
    std::unique_ptr<Autoplay> bot;
    bool fast = false;
};

Page& ThePage() {
    static auto* page = new Page();
    return *page;
}

void Fatal(const std::string& why) {
    engine::Log::Error("scrubbly: " + why);
    scrub_page_state("error", why.c_str());
    emscripten_cancel_main_loop();
}

bool Start(Page& page) {
    engine::Network::SetLiveSource([] {
        return scrub_page_online() ? engine::Network::Reachability::ReachableViaLocalAreaNetwork
                                   : engine::Network::Reachability::NotReachable;
    });
    std::string error;
    if (!StartUp::OpenDataFolder(engine::WebStorage::kMount, &error)) {
        Fatal(error);
        return false;
    }
    engine::World::Options options;
    options.contentRoots = {SCRUB_CONTENT_DIR};
    page.world = std::make_unique<engine::World>(std::move(options));
    char* base = scrub_page_base();
    const std::string pageUrl = base ? base : "";
    std::free(base);
    if (!StartUp::LoadServices(*page.world, "", "web", pageUrl, &error) ||
        !StartUp::OpenBuild(*page.world, &error)) {
        Fatal(error);
        return false;
    }
    page.canvas = std::make_unique<engine::WebCanvas>();
    page.input = std::make_unique<engine::WebInput>();
    if (const int levels = scrub_page_autoplay(); levels >= 0) {
        page.bot = std::make_unique<Autoplay>(Autoplay::Options{levels});
        page.fast = scrub_page_fast() != 0;
        engine::Log::Info("scrubbly: autoplay of " +
                          (levels > 0 ? std::to_string(levels) : std::string("every")) + " level" +
                          (levels == 1 ? "" : "s") + (page.fast ? ", fast" : ""));
    }
    engine::WebAudio::Install();
    engine::Haptics::SetBackend(std::make_shared<engine::WebHaptics>());
    engine::Log::Info("scrubbly: started in the browser (page " + pageUrl + ")");
    return true;
}

void Report(Page& page) {
    engine::World& world = *page.world;
    if (world.activeSceneIndex() != page.scene) {
        page.scene = world.activeSceneIndex();
        const auto& files = world.sceneFiles();
        std::string name = page.scene >= 0 && page.scene < static_cast<int>(files.size())
                               ? std::filesystem::path(files[static_cast<size_t>(page.scene)]).stem().string()
                               : "";
        scrub_page_scene(name.c_str());
    }
    const int level = LevelManager::Instance ? LevelManager::Instance->currentLevelIndex() : -1;
    if (level != page.level) {
        page.level = level;
        scrub_page_level(level);
    }
}

void Frame() {
    Page& page = ThePage();
    if (!page.started) {
        // The splash scene's pictures come from the page's own downloads.
        if (!engine::WebStorage::ready() || !engine::WebContent::bootReady()) return;
        page.started = true;
        if (!Start(page)) return;
        page.lastNow = emscripten_get_now();
    }
    const double begin = emscripten_get_now();
    const double dt = std::clamp((begin - page.lastNow) / 1000.0, 0.0, kMaxFrameSeconds);
    page.lastNow = begin;
    engine::World& world = *page.world;
    page.input->Pump(world);
    for (int step = 0; step < (page.fast ? kMaxFastSteps : 1); ++step) {
        // A picture on its way: the game goes at a person's pace until it is in.
        if (page.fast && step > 0 &&
            (emscripten_get_now() - begin > kFastFrameMs || engine::WebContent::waiting()))
            break;
        if (page.bot && !page.bot->Finished()) {
            page.bot->Step(world, world.input());
            if (page.bot->Finished()) scrub_page_autoplay_end(page.bot->Stalled() ? 1 : 0);
        }
        engine::WorkerPool::Shared().RunQueued(kJobsPerFrame);
        engine::WebContent::Poll();
        world.Step(page.fast ? kFixedStep : dt);
        if (world.sceneLoadFailed()) {
            Fatal("scene " + std::to_string(world.activeSceneIndex()) +
                  " of build.json did not load (see above); the game cannot go on");
            return;
        }
    }
    StartUp::DrawFrame(world, page.frame,
                       [&](const engine::RenderList& list, const engine::Camera* camera,
                           engine::Color background) { page.canvas->Draw(list, camera, background); });
    const uint64_t painted = page.canvas->framesDrawn();
    scrub_page_frame(emscripten_get_now() - begin, painted != page.painted ? 1 : 0);
    page.painted = painted;
    if (!page.drawn) {
        page.drawn = true;
        scrub_page_state("running", nullptr);
        engine::WebContent::Release();
    }
    Report(page);
    engine::WebStorage::Flush();
}

}  // namespace

int main() {
    // Everything below reports to it, an early error too.
    engine::WebPage::EnsureReport();
    engine::WebStorage::Mount(scrub_page_fresh() != 0);
    engine::WebContent::Install();
    // 0: the browser's animation frames; false: main returns and the page keeps running.
    emscripten_set_main_loop(Frame, 0, false);
    return 0;
}
