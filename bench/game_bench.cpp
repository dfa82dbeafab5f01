// Whole-game figures, each side by side with its yardstick in one run:
//  - the scrubbly binary playing nine levels headless and fast, game seconds
//    per wall second;
//  - a one-frame scrubbly run (start, splash scene, one frame, shut down)
//    against a bare SDL program that opens a 540 x 960 window and presents
//    once (bare_sdl_app, built with the benchmarks);
//  - one real level-1 frame drawn offscreen against a bare clear-and-present;
//  - the longest frame around each level start of a nine-level autoplay
//    that draws every frame, as a windowed run does, against the 60 Hz budget.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "Assets/Script/GameManager.h"
#include "Assets/Script/LevelManager.h"
#include "Assets/Script/UiManager.h"
#include "app/AppTypes.cpp"  // the app's sources are not a module
#include "app/Autoplay.cpp"
#include "app/SandboxController.cpp"  // which the bot knows
#include "bench/BenchRatio.h"
#include "engine/backend/sdl/SdlDisplay.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/device/Device.h"
#include "engine/device/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderList.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

fs::path Bin(const std::string& name) {
    return fs::path(SCRUB_BIN_DIR) / name;
}

fs::path Scratch(const std::string& tag) {
    fs::path p = fs::temp_directory_path() / ("scrubbly-bench-" + tag + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// Runs a program with its output thrown away; the wall time from spawn to exit, or a negative on failure.
double RunProgram(const fs::path& program, const std::vector<std::string>& args) {
    std::vector<std::string> all{program.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double wall = Seconds(Clock::now() - start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? wall : -1;
}

// Game seconds of the run-ended line of a scrubbly log, or a negative.
double GameSecondsOf(const fs::path& log) {
    static const std::regex ended(R"(run ended \(([^)]*)\) after \d+ frames, ([0-9.]+) s)");
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, ended)) return m[1] == "autoplay finished" ? std::stod(m[2]) : -1;
    }
    return -1;
}

std::vector<double> g_autoplaySpeed;  // game s per wall s, one per repetition

void BM_HeadlessAutoplayNineLevels(benchmark::State& state) {
    fs::path dir = Scratch("autoplay");
    for (auto _ : state) {
        fs::remove_all(dir / "data");
        double wall =
            RunProgram(Bin("scrubbly"), {"--headless", "--fast", "--autoplay", "--levels", "9", "--data-dir",
                                         (dir / "data").string(), "--log", (dir / "run.log").string()});
        double game = GameSecondsOf(dir / "run.log");
        fs::remove(dir / "run.log");
        if (wall <= 0 || game <= 0) {
            state.SkipWithError("the autoplay run failed");
            break;
        }
        state.SetIterationTime(wall);
        state.counters["game_s"] = game;
        g_autoplaySpeed.push_back(game / wall);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_HeadlessAutoplayNineLevels)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_StartUpGame(benchmark::State& state) {
    fs::path dir = Scratch("startup");
    for (auto _ : state) {
        // A headless run draws only for screenshots; the one frame here is drawn
        // and presented, as the bare program's is.
        double wall =
            RunProgram(Bin("scrubbly"), {"--headless", "--fast", "--seconds", "0", "--draw-every-frame",
                                         "--data-dir", (dir / "data").string()});
        if (wall <= 0) {
            state.SkipWithError("the one-frame run failed");
            break;
        }
        state.SetIterationTime(wall);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_StartUpGame)->Iterations(1)->Repetitions(11)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StartUpBareSdl(benchmark::State& state) {
    for (auto _ : state) {
        double wall = RunProgram(Bin("bare_sdl_app"), {});
        if (wall <= 0) {
            state.SkipWithError("bare_sdl_app failed");
            break;
        }
        state.SetIterationTime(wall);
    }
}
BENCHMARK(BM_StartUpBareSdl)->Iterations(1)->Repetitions(11)->UseManualTime()->Unit(benchmark::kMillisecond);

// The shipped build on a test world driven by the autoplay bot.
struct Game {
    engine::test::TestWorld tw;
    fs::path data = Scratch("game");
    Autoplay bot;

    explicit Game(int levels) : bot({levels}) {
        engine::Device::SetPersistentDataPath(data);
        engine::PlayerPrefs::DeleteAll();
        tw->LoadBuild("build.json");
        tw->LoadScene(0);
    }
    ~Game() {
        engine::PlayerPrefs::DeleteAll();
        fs::remove_all(data);
    }
    void Step() {
        bot.Step(tw.world(), tw->input());
        tw.Frame();
    }
    bool InLevelOneGameplay() {
        LevelManager* levels = LevelManager::Instance.Get();
        UiManager* ui = UiManager::Instance.Get();
        return levels && ui && levels->currentLevel() && GameManager::Instance &&
               GameManager::Instance->gameState == GameState::Gameplay && !Active(ui->loading);
    }
};

struct Offscreen {
    engine::SdlDisplay display;
    engine::RenderList list;
    Offscreen() { display.Open({.headless = true}); }
    void Draw(engine::World* world) {
        list.Clear();
        if (world) list.Collect(*world);
        const engine::Camera* camera = engine::Camera::main();
        display.Render(list, camera, camera ? camera->backgroundColor : engine::Color{0, 0, 0, 1});
        display.Present();
    }
};

void BM_ClearAndPresent(benchmark::State& state) {
    Offscreen screen;
    for (auto _ : state) screen.Draw(nullptr);
}
BENCHMARK(BM_ClearAndPresent)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// Level 1 a moment into play: background, the dirty window, the sponge, the
// progress bar, the settings button and the level text.
void BM_GameplayFrameLevelOne(benchmark::State& state) {
    Game game(1);
    for (int i = 0; i < 60 * 60 && !game.InLevelOneGameplay(); ++i) game.Step();
    for (int i = 0; i < 30; ++i) game.tw.Frame();  // settle, without the bot's strokes
    if (!game.InLevelOneGameplay()) {
        state.SkipWithError("level 1 did not start");
        return;
    }
    Offscreen screen;
    screen.Draw(&game.tw.world());  // first uploads outside the timing
    for (auto _ : state) screen.Draw(&game.tw.world());
    state.counters["items"] = static_cast<double>(screen.list.size());
}
BENCHMARK(BM_GameplayFrameLevelOne)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// The frame that builds each level and the two after it (the first draws of
// its pictures), each stepped and drawn; the slowest over nine levels.
void BM_LongestLevelStartFrame(benchmark::State& state) {
    for (auto _ : state) {
        Game game(9);
        Offscreen screen;
        double longest = 0;
        const engine::GameObject* seen = nullptr;
        int watch = 0;
        for (int i = 0; i < 60 * 400 && !game.bot.Finished(); ++i) {
            const auto start = Clock::now();
            game.Step();
            screen.Draw(&game.tw.world());
            const double spent = Seconds(Clock::now() - start);
            const engine::GameObject* level =
                LevelManager::Instance ? LevelManager::Instance->currentLevel().Get() : nullptr;
            if (level && level != seen) {
                seen = level;
                watch = 3;
            }
            if (watch > 0) {
                --watch;
                longest = std::max(longest, spent);
            }
        }
        if (!game.bot.Finished()) {
            state.SkipWithError("the autoplay did not finish");
            break;
        }
        state.SetIterationTime(longest);
    }
}
BENCHMARK(BM_LongestLevelStartFrame)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The frame budget at 60 Hz, as a benchmark so the ratio below compares like with like.
void BM_FrameBudget(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(1.0 / 60.0);
}
BENCHMARK(BM_FrameBudget)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    RegisterAppTypes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::CollectingReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                             : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (!g_autoplaySpeed.empty())
        std::cout << bench::FormatRatioLine("headless autoplay, game s per wall s",
                                            bench::Median(g_autoplaySpeed), 200)
                  << "\n";
    bench::PrintRatios(reporter, {{.what = "start-up to first frame vs bare SDL app",
                                   .naive = "BM_StartUpGame",
                                   .ours = "BM_StartUpBareSdl",
                                   .goal = 2,
                                   .atMost = true},
                                  {.what = "gameplay frame vs clear-and-present",
                                   .naive = "BM_GameplayFrameLevelOne",
                                   .ours = "BM_ClearAndPresent",
                                   .goal = 2.5,
                                   .atMost = true},
                                  {.what = "longest level-start frame vs frame budget",
                                   .naive = "BM_LongestLevelStartFrame",
                                   .ours = "BM_FrameBudget",
                                   .goal = 1,
                                   .atMost = true}});
    benchmark::Shutdown();
    return 0;
}
