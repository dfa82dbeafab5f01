// The frame loop of a simulated-time run (scrubbly --fast): the shared pool
// is inline and runs its work between frames, so every background result
// lands on the frame after its work was given, whichever phase gave it; a
// network transfer runs on threads of its own, so a server that stalls
// holds up no frame.
//
// The shared pool is made once a process, so the run happens in a fresh
// child process (a death test in the "threadsafe" style re-runs this test
// alone); it prints what it saw, and the parent compares.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "engine/async/Http.h"
#include "engine/async/WorkerPool.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/core/Component.h"
#include "engine/time/Routine.h"
#include "tests/StallingServer.h"

namespace fs = std::filesystem;

namespace {

using engine::WorkerPool;
using engine::test::TestWorld;

// Calls a hook from its Update and from a routine started at Start.
class Giver : public engine::Component {
  public:
    std::function<void()> onUpdate, onRoutine;
    void Start() override { StartCoroutine(NextFrameThenGive()); }
    void Update() override {
        if (onUpdate) onUpdate();
    }

  private:
    engine::Routine NextFrameThenGive() {
        co_await engine::NextFrame{};
        if (onRoutine) onRoutine();
    }
};

struct Run {
    TestWorld tw;
    bool stepping = false;
    bool workOffMainThread = false;
    bool workDuringAFrame = false;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::map<std::string, std::string> seen;  // "given>landed" by name

    int64_t Frame() { return tw->clock().frameCount; }
    // The --fast loop: background work, then the frame.
    void FastFrame() {
        WorkerPool::Shared().WaitIdle();
        stepping = true;
        tw.Frame();
        stepping = false;
    }
    // Work on the shared pool whose result is posted back, as the
    // asynchronous clients do; `then` runs with the result.
    void Give(const std::string& name, std::function<void()> alsoInWork = {},
              std::function<void()> then = {}) {
        const int64_t given = Frame();
        auto queue = engine::MainThreadQueue::Current();
        WorkerPool::Shared().Run([this, name, given, queue, alsoInWork, then] {
            if (std::this_thread::get_id() != mainThread) workOffMainThread = true;
            if (stepping) workDuringAFrame = true;
            if (alsoInWork) alsoInWork();
            queue->Post([this, name, given, then] {
                seen[name] = std::to_string(given) + ">" + std::to_string(Frame());
                if (then) then();
            });
        });
    }
};

void PlayFramesAndReport() {
    if (!WorkerPool::SetSharedInline()) {
        std::fprintf(stderr, "the shared pool was made before the run could set it up\n");
        std::exit(1);
    }
    const fs::path file = fs::temp_directory_path() / ("scrubbly-simulated-" + std::to_string(::getpid()));
    { std::ofstream(file) << "ok"; }
    scrubtest::StallingServer server(std::chrono::seconds(120));
    server.Start();
    Run run;
    auto* giver = run.tw->CreateGameObject("giver")->AddComponent<Giver>();
    giver->onRoutine = [&] { run.Give("routine"); };
    giver->onUpdate = [&] {
        if (run.Frame() != 3) return;
        run.Give(
            "update", [&] { run.Give("queued by work"); }, [&] { run.Give("given by a result"); });
        const int64_t given = run.Frame();
        engine::Http::GetText(engine::Http::FileUrl(file), [&, given](const engine::HttpResponse& r) {
            run.seen["file read " + std::string(r.ok ? r.body : r.error)] =
                std::to_string(given) + ">" + std::to_string(run.Frame());
        });
        // Were it waited for between frames, the frames would stop here
        // for the whole minute and then see it fail.
        engine::HttpOptions patient;
        patient.totalTimeout = std::chrono::seconds(60);
        engine::Http::GetText(
            server.Url("/stalls"),
            [&, given](const engine::HttpResponse& r) {
                run.seen["stalled transfer " + r.error] =
                    std::to_string(given) + ">" + std::to_string(run.Frame());
            },
            patient);
    };
    for (int i = 0; i < 8; ++i) run.FastFrame();
    fs::remove(file);
    const bool held = server.WaitForStalls(1, std::chrono::seconds(30));
    server.Stop();

    std::string report;
    for (const auto& [name, frames] : run.seen) report += name + " " + frames + "; ";
    report += run.workOffMainThread ? "work ran on another thread; " : "";
    report += run.workDuringAFrame ? "work ran during a frame; " : "";
    report += held ? "the server holds a transfer; " : "no transfer reached the server; ";
    std::fprintf(stderr, "%send\n", report.c_str());
    std::exit(0);
}

TEST(SimulatedTimeTest, BackgroundResultsLandOnTheFrameAfterTheirWorkWasGiven) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Work given in a frame runs before the next one and lands there; work
    // that work queues runs in the same wait; work that a result gives runs
    // before the frame after. The stalled transfer has not ended when the
    // eight frames have run.
    EXPECT_EXIT(PlayFramesAndReport(), ::testing::ExitedWithCode(0),
                "^file read ok 3>4; given by a result 4>5; queued by work 3>4; routine 2>3; update 3>4; "
                "the server holds a transfer; end\n$");
}

}  // namespace
