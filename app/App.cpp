#include "app/App.h"

#include <cctype>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/Autoplay.h"
#include "app/ContactSheet.h"
#include "app/ContentCheck.h"
#include "app/ContentLocation.h"
#include "app/ContentWatcher.h"
#include "app/QuitSignals.h"
#include "app/RunReport.h"
#include "app/ScreenWatcher.h"
#include "app/StartUp.h"
#include "engine/async/Http.h"
#include "engine/async/WorkerPool.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "engine/backend/sdl/SdlDisplay.h"
#include "engine/backend/sdl/SdlHaptics.h"
#include "engine/backend/sdl/SdlTextRaster.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Event.h"
#include "engine/device/Device.h"
#include "engine/device/Network.h"
#include "engine/device/PlayerPrefs.h"
#include "engine/device/Png.h"
#include "engine/device/Random.h"
#include "engine/haptics/Haptics.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderList.h"
#include "engine/render/Sprite.h"
#include "sdk/analytics/Analytics.h"

namespace fs = std::filesystem;

namespace {

constexpr double kFixedStep = 1.0 / 60.0;
// An autoplay run that stopped because no level completed: scripts (soak) must not pass it.
constexpr int kStalledStatus = 3;
// A run ended by a signal says which, as a shell does for a process it killed.
constexpr int kSignalledStatus = 128;

int Fail(const std::string& why) {
    engine::Log::Error("scrubbly: " + why);
    return 1;
}

std::string Sanitize(std::string name) {
    for (char& c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) c = '_';
    return name;
}

class Screenshots {
  public:
    explicit Screenshots(std::string dir) : _dir(std::move(dir)) {}
    bool enabled() const { return !_dir.empty(); }
    bool Prepare() {
        std::error_code ec;
        fs::create_directories(_dir, ec);
        if (ec)
            engine::Log::Error("scrubbly: cannot create the screenshot folder " + _dir + ": " + ec.message());
        return !ec;
    }
    void Save(engine::SdlDisplay& display, int64_t frame, const std::string& what) {
        char name[64];
        std::snprintf(name, sizeof name, "%04d_f%06lld_", ++_count, static_cast<long long>(frame));
        fs::path file = fs::path(_dir) / (name + Sanitize(what) + ".png");
        if (engine::Png::SaveFile(file, display.ReadPixels())) {
            engine::Log::Info("screenshot " + file.string());
            _shots.push_back({file, static_cast<long long>(frame), what});
        }
    }
    const std::string& dir() const { return _dir; }
    // The run's screenshots on one sheet (or a few numbered pages).
    std::vector<fs::path> WriteContactSheet() const {
        if (_shots.empty()) return {};
        engine::SdlTextRaster text;
        auto written = ContactSheet::Write(
            _dir, _shots, [&text](const std::string& line, int size) { return text.Render(line, size); });
        for (const auto& f : written) engine::Log::Info("contact sheet " + f.string());
        return written;
    }

  private:
    std::string _dir;
    int _count = 0;
    std::vector<ContactSheet::Shot> _shots;
};

// The content folders: --content DIR (with the build's generated pictures),
// else where ContentLocation finds them; empty, with the reason, when none.
std::vector<fs::path> ContentRootsFor(const AppOptions& o, std::string* error) {
    if (!o.contentDir.empty()) {
        if (!fs::is_directory(o.contentDir)) {
            *error = "no content folder " + o.contentDir;
            return {};
        }
        return {fs::path(o.contentDir), fs::path(SCRUB_GENERATED_CONTENT_DIR)};
    }
    std::vector<std::string> tried;
    auto roots = ContentLocation::Find(ContentLocation::Environment::Current(), &tried);
    if (roots.empty()) {
        std::string where;
        for (const auto& t : tried) where += (where.empty() ? "" : ", ") + t;
        *error = "no content folder found (looked in " + where + "); give one with --content DIR";
    }
    return roots;
}

}  // namespace

int App::CheckContent(const AppOptions& o) {
    std::string error;
    auto roots = ContentRootsFor(o, &error);
    if (roots.empty()) return Fail(error);
    ContentCheck::Result result = ContentCheck::Run(roots);
    for (const auto& p : result.problems) std::printf("%s\n", p.c_str());
    std::printf("check-content: %s (%s)\n", result.Summary().c_str(), roots.front().string().c_str());
    return result.problems.empty() ? 0 : 1;
}

// What one run holds from its set-up to its finish. The world and the
// display are left for the process's end to free (see main): their teardown
// is a good part of a short run and keeps nothing.
struct App::Session {
    Session(engine::World& world, engine::SdlDisplay& display, std::unique_ptr<ContentWatcher> contentWatcher,
            const std::string& screenshotDir, bool headless, bool drawEveryFrame)
        : world(world),
          display(display),
          contentWatcher(std::move(contentWatcher)),
          shots(screenshotDir),
          headless(headless),
          drawEveryFrame(drawEveryFrame) {}

    double WallSeconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - runStarted).count();
    }
    void Draw() {
        StartUp::DrawFrame(
            world, frame,
            [this](const engine::RenderList& list, const engine::Camera* camera, engine::Color background) {
                display.Render(list, camera, background);
                display.Present();
            });
        drawn = true;
    }

    engine::World& world;
    engine::SdlDisplay& display;
    std::unique_ptr<ContentWatcher> contentWatcher;
    Screenshots shots;
    std::unique_ptr<Autoplay> bot;
    std::unique_ptr<RunReport> report;
    std::chrono::steady_clock::time_point runStarted;
    ScreenWatcher watcher;
    engine::RenderList frame;
    const bool headless;
    const bool drawEveryFrame;
    bool drawn = false;
};

int App::Run() {
    std::unique_ptr<Session> run = SetUp();
    if (!run) return 1;
    std::string reason = "window closed";
    const int status = Loop(*run, &reason);
    Finish(*run, reason);
    return status;
}

std::unique_ptr<App::Session> App::SetUp() {
    const AppOptions& o = _options;
    auto failed = [](const std::string& why) {
        Fail(why);
        return std::unique_ptr<Session>();
    };
    // Ours, not SDL's: SDL's would only queue a quit event.
    QuitSignals::Install();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // While the process has one thread: it changes the environment.
    engine::SdlDisplay::NoSessionBusLaunch();
    engine::Log::SetLevel(o.logLevel);
    if (!o.logFile.empty()) {
        auto sink = std::make_shared<engine::FileSink>(o.logFile);
        if (!sink->ok()) return failed("cannot open the log file " + o.logFile);
        engine::Log::AddSink(sink);
    }
    engine::Event::SetTrace(o.traceEvents);
    engine::Network::SetForcedOffline(o.offline);
    // A simulated-time run is reproducible: the same run, the same pictures.
    if (o.fast) {
        engine::Random::InitState(1);
        // Background work then runs between frames (WaitIdle in the loop), never
        // alongside one: its results land on the frame after it was given,
        // in the order given, however loaded the machine is.
        if (!engine::WorkerPool::SetSharedInline())
            engine::Log::Error(
                "scrubbly: background work started before --fast set it up; the run may not repeat");
    }

    const bool headless = o.headlessGiven ? o.headless : engine::SdlDisplay::NoDisplay();
    engine::Device::SetHeadless(headless);
    // Undrawn, a picture's pixels are needed only by what reads them (an
    // erasable picture's mask) and by screenshots: decode them then.
    engine::Sprite::SetDecodeOnFirstUse(headless && !o.drawEveryFrame);

    // Settings and analytics files.
    fs::path dataDir = o.dataDir.empty() ? engine::Device::DefaultPersistentDataPath() : fs::path(o.dataDir);
    std::string error;
    if (!StartUp::OpenDataFolder(dataDir, &error)) return failed(error);
    if (o.startLevel) engine::PlayerPrefs::SetInt("Level", *o.startLevel - 1);

    engine::World::Options worldOptions;
    worldOptions.contentRoots = ContentRootsFor(o, &error);
    if (worldOptions.contentRoots.empty()) return failed(error);
    std::unique_ptr<ContentWatcher> contentWatcher;
    if (o.watch) {
        ContentWatcher::Options watch;
        watch.roots = worldOptions.contentRoots;
        watch.generatedDir = SCRUB_GENERATED_CONTENT_DIR;
#ifdef SCRUB_BUILD_BIN_DIR
        watch.pngRepack = fs::path(SCRUB_BUILD_BIN_DIR) / "png_repack";
#endif
        contentWatcher = std::make_unique<ContentWatcher>(std::move(watch));
    }
    for (const auto& root : worldOptions.contentRoots)
        engine::Log::Debug("scrubbly: content root " + root.string());
    engine::World& world = *new engine::World(std::move(worldOptions));
    // The splash scene loads with the first frame; its pictures decode from now on, while the display opens.
    if (o.sceneFile.empty() && !StartUp::OpenBuild(world, &error)) return failed(error);

    // Services configuration: --config, else services.json in the content.
    if (!StartUp::LoadServices(world, o.configFile, "", "", &error)) return failed(error);

    engine::SdlDisplay& display = *new engine::SdlDisplay;
    engine::SdlDisplay::Options displayOptions;
    displayOptions.headless = headless;
    displayOptions.vsync = !o.fast;
    if (!display.Open(displayOptions, &error)) return failed("no display: " + error);
    // Headless runs stay silent unless asked: no device, no mixer thread to drain at exit.
    if (!headless || o.audio)
        engine::SdlAudio::Install({});
    else
        engine::Log::Info("Audio: headless, no audio device (--audio opens one)");
    engine::Haptics::SetBackend(std::make_shared<engine::SdlHaptics>());

    auto run = std::make_unique<Session>(world, display, std::move(contentWatcher), o.screenshotDir, headless,
                                         !headless || o.drawEveryFrame);
    if (run->shots.enabled() && !run->shots.Prepare()) return nullptr;

    if (!o.sceneFile.empty()) {
        // The build list still matters to scene switches; a missing one is fine here.
        if (world.assets().Resolve("build.json")) world.LoadBuild("build.json");
        if (!world.LoadSceneFile(o.sceneFile)) return failed("scene " + o.sceneFile + " did not load");
    }

    // Without --levels the bot plays every level of the list once.
    if (o.autoplay) run->bot = std::make_unique<Autoplay>(Autoplay::Options{o.levelsGiven ? o.levels : 0});
    run->report = std::make_unique<RunReport>(sdk::analytics::Analytics::EventsFile());
    run->runStarted = std::chrono::steady_clock::now();
    return run;
}

int App::Loop(Session& run, std::string* reason) {
    const AppOptions& o = _options;
    engine::World& world = run.world;
    auto last = std::chrono::steady_clock::now();
    while (true) {
        // Seen between frames, so the last one (and any store it wrote) is whole.
        if (const int signal = QuitSignals::Received()) {
            engine::Http::CancelTransfers();
            *reason = QuitSignals::Name(signal);
            return kSignalledStatus + signal;
        }
        if (!run.display.PumpEvents(world)) return 0;
        if (run.bot) {
            run.bot->Step(world, world.input());
            if (run.bot->Finished()) {
                *reason = run.bot->Stalled() ? "autoplay stalled" : "autoplay finished";
                return run.bot->Stalled() ? kStalledStatus : 0;
            }
        }
        double dt = kFixedStep;
        // Simulated time: the background work given during the last frame (a
        // check, a fetch, a decode) runs here, between frames, so its result
        // lands on the next one and a run does not depend on how fast frames
        // go, drawn or not.
        if (o.fast) engine::WorkerPool::Shared().WaitIdle();
        if (!o.fast) {
            auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<double>(now - last).count();
            last = now;
        }
        world.Step(dt);
        if (run.contentWatcher) run.contentWatcher->Step(world, run.WallSeconds());
        run.report->Step(world, run.WallSeconds());
        if (world.sceneLoadFailed()) {
            // Nothing would ever replace the missing scene: end with the error.
            Fail("scene " + std::to_string(world.activeSceneIndex()) +
                 " of build.json did not load (see above); the game cannot go on");
            *reason = "a scene did not load";
            return 1;
        }

        // Headless, a frame is drawn only for a screenshot: drawing changes
        // nothing in the world, so the run goes the same either way.
        std::string shown;
        const bool shot = run.shots.enabled() && run.watcher.Changed(world, &shown);
        run.drawn = false;
        if (run.drawEveryFrame || shot) run.Draw();
        if (shot) run.shots.Save(run.display, world.clock().frameCount, shown);

        if (o.seconds && world.clock().unscaledTime >= *o.seconds - 1e-9) {
            *reason = "time limit";
            return 0;
        }
        // Headless real-time runs have no vsync to pace them.
        if (!o.fast && run.headless) {
            auto spent = std::chrono::steady_clock::now() - last;
            auto budget = std::chrono::duration<double>(kFixedStep);
            if (spent < budget) std::this_thread::sleep_for(budget - spent);
        }
    }
}

void App::Finish(Session& run, const std::string& reason) {
    engine::World& world = run.world;
    RunReport::Summary summary = run.report->Finish(world, run.WallSeconds());
    if (run.shots.enabled()) {
        if (!run.drawn) run.Draw();
        run.shots.Save(run.display, world.clock().frameCount, "end");
        summary.screenshotDir = run.shots.dir();
        summary.contactSheets = run.shots.WriteContactSheet();
    }
    engine::Log::Info("scrubbly: run ended (" + reason + ") after " +
                      std::to_string(world.clock().frameCount) + " frames, " +
                      std::to_string(world.clock().unscaledTime) + " s");
    engine::Log::Info(RunReport::Format(summary));
}
