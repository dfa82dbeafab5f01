// Frame-step costs of delayed calls and tweens, each beside the naive way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "BenchRatio.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/TypeRegistry.h"
#include "engine/register/EngineTypes.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenRunner.h"

// Counts heap allocations so a steady frame can be shown to make none.
// GCC does not see that these replace the global operators, and once it
// inlines them it takes free() of new's memory for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long> g_allocations{0};
// Every plain new in the program lands here, on any thread, hence the atomic counter; the default
// new[] forwards here too. A request for zero bytes becomes one byte because malloc(0) may return
// null, which would be taken for exhausted memory and thrown as bad_alloc.
void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Must pair with the malloc above: the library's own delete need not accept malloc's memory.
void operator delete(void* p) noexcept {
    std::free(p);
}
// The sized form, which compilers may call when they know the object's size; free needs no size,
// so it is dropped.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

// The target of the scheduled calls. Its work is a single increment, so the timings show the cost
// of finding and dispatching a call rather than of running it.
class Ticker : public engine::Component {
  public:
    long ticks = 0;
    // Publishes Tick under the string that Invoke, CancelInvoke and FindOp use below; the names
    // must match.
    static void Describe(engine::TypeInfo<Ticker>& t) { t.Operation("Tick", &Ticker::Tick); }
    void Tick() { ++ticks; }
};

constexpr int kCalls = 10000;
constexpr double kStep = 1.0 / 60.0;

// The same calls kept in a plain list and scanned every frame.
struct NaiveCall {
    double due;
    double interval;
    // Not owned: the world of the CallWorld in the same benchmark keeps the component alive.
    Ticker* owner;
    const engine::OpDesc* op;
    bool live;
};

// A hundred owners for the 10,000 calls: the benchmarks hand call i to owner i % 100, so each
// owner holds 100 of them.
struct CallWorld {
    engine::World world;
    std::vector<Ticker*> owners;
    CallWorld() {
        for (int i = 0; i < 100; ++i) owners.push_back(world.CreateGameObject("o")->AddComponent<Ticker>());
    }
    // Intervals from 1 to 5 minutes: about one of the 10,000 fires in each frame.
    static double Interval(int i) { return 60.0 + (i * 7919 % 24000) / 100.0; }
};

void BM_DelayedCalls_Heap(benchmark::State& state) {
    CallWorld w;
    for (int i = 0; i < kCalls; ++i)
        w.owners[static_cast<size_t>(i % 100)]->InvokeRepeating("Tick", CallWorld::Interval(i),
                                                                CallWorld::Interval(i));
    // Simulated time, moved one frame per iteration, so the number of calls falling due does not
    // depend on how fast the machine runs the loop.
    double now = 0;
    for (auto _ : state) {
        now += kStep;
        w.world.scheduler().Run(now);
    }
    state.counters["pending"] = static_cast<double>(w.world.scheduler().PendingCount());
}
BENCHMARK(BM_DelayedCalls_Heap);

void BM_DelayedCalls_LinearScan(benchmark::State& state) {
    CallWorld w;
    // Looked up once, outside the timing. The result is used unchecked, so main must have
    // registered Ticker before the benchmarks run.
    const engine::OpDesc* op = engine::TypeRegistry::Global().Find("Ticker")->FindOp("Tick");
    std::vector<NaiveCall> calls;
    for (int i = 0; i < kCalls; ++i)
        calls.push_back({CallWorld::Interval(i), CallWorld::Interval(i),
                         w.owners[static_cast<size_t>(i % 100)], op, true});
    double now = 0;
    for (auto _ : state) {
        now += kStep;
        for (auto& c : calls)
            if (c.live && c.due <= now) {
                // Advances from the due time, not from now, so lateness does not add up. The
                // shortest interval is 60 s against a step of 1/60 s, so a call fires at most once
                // per frame.
                c.due += c.interval;
                c.op->call(*c.owner, nullptr);
            }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DelayedCalls_LinearScan);

void BM_CancelByName_Indexed(benchmark::State& state) {
    CallWorld w;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kCalls; ++i) w.owners[static_cast<size_t>(i % 100)]->Invoke("Tick", 100.0 + i);
        // Owner 42 holds calls 42, 142, ... 9942: 100 to cancel among 10,000.
        Ticker* victim = w.owners[42];
        state.ResumeTiming();
        victim->CancelInvoke("Tick");
        state.PauseTiming();
        // Clears the other owners' calls too, so each iteration starts from the same load.
        for (Ticker* o : w.owners) o->CancelInvoke();
        w.world.scheduler().Run(1e9);  // drain stale heap entries
        state.ResumeTiming();
    }
}
// Each iteration schedules and drains 10,000 calls outside the timing; a
// fixed count keeps that from filling minutes of untimed set-up.
constexpr int kCancelIterations = 400;
BENCHMARK(BM_CancelByName_Indexed)->Iterations(kCancelIterations);

void BM_CancelByName_LinearScan(benchmark::State& state) {
    CallWorld w;
    const engine::OpDesc* op = engine::TypeRegistry::Global().Find("Ticker")->FindOp("Tick");
    std::vector<NaiveCall> calls;
    for (auto _ : state) {
        state.PauseTiming();
        calls.clear();
        // The interval of -1 is never read here, as the predicate below compares only owner and
        // op.
        for (int i = 0; i < kCalls; ++i)
            calls.push_back({100.0 + i, -1, w.owners[static_cast<size_t>(i % 100)], op, true});
        Ticker* victim = w.owners[42];
        state.ResumeTiming();
        // Tests all 10,000 entries and moves the 9,900 survivors together, keeping their order.
        calls.erase(std::remove_if(calls.begin(), calls.end(),
                                   [&](const NaiveCall& c) { return c.owner == victim && c.op == op; }),
                    calls.end());
        benchmark::DoNotOptimize(calls.data());
    }
}
BENCHMARK(BM_CancelByName_LinearScan)->Iterations(kCancelIterations);

constexpr int kTweens = 2000;

void BM_FrameStep_2000Tweens(benchmark::State& state) {
    engine::World world;
    for (int i = 0; i < kTweens; ++i) {
        auto* g = world.CreateGameObject("t");
        // Lasting a million seconds, or 60 million frames of 1/60 s, the tweens stay active
        // throughout the measurement.
        engine::Tween::LocalMoveX(g, 1000, 1e6f);
    }
    world.Step(kStep);
    // Steps the tween runner alone, not the whole world, so that the comparison with the bare loop
    // leaves out the rest of a frame.
    for (auto _ : state) world.tweens().Step(kStep, kStep);
    state.counters["tweens"] = static_cast<double>(world.tweens().ActiveCount());
}
BENCHMARK(BM_FrameStep_2000Tweens);

// The bare arithmetic of the same 2000 tweens: start, end, time and the
// field to write, in one array, eased and written with nothing else around.
struct BareTween {
    // Points into a game object owned by the world, which is declared before the array and so
    // outlives it.
    float* field;
    float from, to, duration, elapsed;
};

void BM_FrameStep_2000Tweens_BareArithmetic(benchmark::State& state) {
    engine::World world;
    std::vector<BareTween> tweens;
    for (int i = 0; i < kTweens; ++i) {
        auto* g = world.CreateGameObject("t");
        tweens.push_back({&g->transform.localPosition.x, g->transform.localPosition.x, 1000.0f, 1e6f, 0});
    }
    const auto dt = static_cast<float>(kStep);
    for (auto _ : state) {
        for (BareTween& t : tweens) {
            t.elapsed += dt;
            // Progress from 0 to 1, held at 1 past the end; after 60 frames about 1 s of 1e6 has
            // passed, so u is near 0.000001.
            const float u = std::min(1.0f, t.elapsed / t.duration);
            *t.field = engine::Lerp(t.from, t.to, engine::ApplyEase(engine::Ease::OutQuad, u));
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameStep_2000Tweens_BareArithmetic);

void BM_FrameStep_Steady(benchmark::State& state) {
    CallWorld w;
    // Due after a million seconds or more, so none fires and the steps measure a frame with calls
    // merely waiting.
    for (int i = 0; i < kCalls; ++i) w.owners[static_cast<size_t>(i % 100)]->Invoke("Tick", 1e6 + i);
    // Warm-up steps, so that buffers which grow on first use do so before the baseline count is
    // read.
    for (int i = 0; i < 3; ++i) w.world.Step(kStep);
    long before = g_allocations.load();
    long frames = 0;
    for (auto _ : state) {
        w.world.Step(kStep);
        ++frames;
    }
    // The counter covers the whole process, so the difference is divided by the frames run; with
    // no frames the result is 0 instead of a division by zero.
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_FrameStep_Steady);

}  // namespace

// Types are registered before anything runs, since the benchmarks create components and look up
// Ticker by name. The reporter both prints the table and keeps the results, which is why the
// ratios can only be printed after the run.
int main(int argc, char** argv) {
    engine::RegisterEngineTypes();
    engine::TypeRegistry::Global().RegisterComponent<Ticker>("Ticker");
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows; whatever is left is a mistake and ends the
    // program with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::CollectingReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    engine::Log::SetConsoleEnabled(false);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each ratio is the naive time over ours: 40 asks for a scan at least 40 times as slow as the
    // heap, while 1 asks only that the indexed cancel be no slower.
    bench::PrintRatios(reporter, {{.what = "frame step with 10000 pending delayed calls, heap vs linear scan",
                                   .naive = "BM_DelayedCalls_LinearScan",
                                   .ours = "BM_DelayedCalls_Heap",
                                   .goal = 40},
                                  {.what = "cancel by name among 10000 calls, indexed vs linear scan",
                                   .naive = "BM_CancelByName_LinearScan",
                                   .ours = "BM_CancelByName_Indexed",
                                   .goal = 1},
                                  // The runner's bookkeeping (handles, delays, callbacks, kills during
                                  // the step) against the bare arithmetic: at most 10 times its cost.
                                  {.what = "frame step of 2000 tweens, bare arithmetic vs the tween runner",
                                   .naive = "BM_FrameStep_2000Tweens_BareArithmetic",
                                   .ours = "BM_FrameStep_2000Tweens",
                                   .goal = 0.1,
                                   .time = bench::RatioGoal::Time::Cpu}});
    benchmark::Shutdown();
    return 0;
}
