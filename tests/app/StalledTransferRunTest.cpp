// The scrubbly binary in --fast runs whose house-ad data file comes from a
// loopback server that sends 2 of the 100 bytes it announces and then
// nothing, with an hour's patience for the request: the game must play on
// meanwhile, and SIGTERM or SIGINT must end it at once with its stores whole,
// not after the transfer's timeout. Each run is bounded: one that does not
// end in time is killed and fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/device/SettingsStore.h"
#include "tests/StallingServer.h"
#include "tests/engine/device/TestDir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

fs::path Binary() {
    return fs::path(SCRUB_BIN_DIR) / "scrubbly";
}

// A started scrubbly process; killed if it is still running when it goes.
class Game {
  public:
    explicit Game(const std::vector<std::string>& args) {
        // Made before the fork: the child of a threaded process may only exec.
        const std::string binary = Binary().string();
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int quiet = ::open("/dev/null", O_WRONLY);
        _pid = ::fork();
        if (_pid == 0) {
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(quiet);
    }
    ~Game() {
        if (_pid > 0 && !_status) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
    }
    void Signal(int signal) { ::kill(_pid, signal); }
    // The exit status (minus N when a signal N killed it), or nothing if it
    // is still running after `bound` (then it is killed).
    std::optional<int> Wait(std::chrono::seconds bound) {
        const auto until = std::chrono::steady_clock::now() + bound;
        while (!_status) {
            int status = 0;
            if (::waitpid(_pid, &status, WNOHANG) == _pid) {
                _status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() > until) return std::nullopt;
            std::this_thread::sleep_for(20ms);
        }
        return _status;
    }

  private:
    pid_t _pid = -1;
    std::optional<int> _status;
};

class StalledTransferRun : public ::testing::Test {
  protected:
    engine::testutil::TestDir dir;
    scrubtest::StallingServer server{600s};
    fs::path config, log;

    void SetUp() override {
        if (!fs::exists(Binary())) GTEST_SKIP() << "scrubbly is not built";
        server.Start();
        auto services = nlohmann::json::parse(
            engine::testutil::ReadText(fs::path(SCRUB_CONTENT_DIR) / "services.json"), nullptr, false);
        ASSERT_TRUE(services.is_object());
        services["crossPromotion"]["dataUrl"] = server.Url("/house_ads.json");
        services["crossPromotion"]["dataTimeoutSeconds"] = 3600;
        config = dir / "services.json";
        std::ofstream(config) << services.dump(2);
        log = dir / "log.txt";
    }
    std::vector<std::string> Args(std::vector<std::string> extra) {
        std::vector<std::string> args = {"--headless", "--fast",        "--data-dir", (dir / "data").string(),
                                         "--config",   config.string(), "--log",      log.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
};

TEST_F(StalledTransferRun, TheGamePlaysOnWhileTheServerHoldsTheTransfer) {
    Game game(Args({"--autoplay", "--seconds", "30"}));
    const std::optional<int> status = game.Wait(300s);
    ASSERT_TRUE(status) << "30 s of game did not end within 300 s: the frames wait for the stalled server\n"
                        << engine::testutil::ReadText(log);
    EXPECT_EQ(*status, 0) << engine::testutil::ReadText(log);
    const std::string text = engine::testutil::ReadText(log);
    EXPECT_NE(text.find("run ended (time limit)"), std::string::npos) << text;
    EXPECT_GE(server.Stalled(), 1) << "the data file was never asked for";
    EXPECT_EQ(text.find("house_ads.json failed"), std::string::npos) << "the transfer must still be held\n"
                                                                     << text;
}

TEST_F(StalledTransferRun, AQuitSignalEndsTheRunAtOnceWithItsStoresWhole) {
    const struct {
        int signal;
        const char* name;
    } kCases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        fs::remove(log);
        // Plays on for far longer than the test waits.
        Game game(Args({"--autoplay", "--levels", "1000000"}));
        ASSERT_TRUE(server.WaitForStalls(server.Stalled() + 1, 120s)) << "the data file was never asked for\n"
                                                                      << engine::testutil::ReadText(log);
        // Signalled in the middle of play, when the stores are being written.
        const auto bound = std::chrono::steady_clock::now() + 120s;
        while (engine::testutil::ReadText(dir / "data/analytics_events.jsonl").find("Level_2_Completed") ==
               std::string::npos) {
            ASSERT_TRUE(std::chrono::steady_clock::now() < bound) << "no level was played\n"
                                                                  << engine::testutil::ReadText(log);
            std::this_thread::sleep_for(20ms);
        }
        game.Signal(c.signal);
        const std::optional<int> status = game.Wait(120s);
        ASSERT_TRUE(status) << c.name << " did not end the run within 120 s\n"
                            << engine::testutil::ReadText(log);
        EXPECT_EQ(*status, 128 + c.signal) << "the game must end itself, saying why";
        const std::string text = engine::testutil::ReadText(log);
        EXPECT_NE(text.find(std::string("run ended (") + c.name + ")"), std::string::npos) << text;

        // What the run kept reads back whole.
        const std::string settings = engine::testutil::ReadText(dir / "data/settings.dat");
        std::string error;
        EXPECT_TRUE(engine::SettingsStore::Parse(
            std::span(reinterpret_cast<const uint8_t*>(settings.data()), settings.size()), &error))
            << error;
        const std::string events = engine::testutil::ReadText(dir / "data/analytics_events.jsonl");
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), '\n') << "a torn analytics line";
    }
}

}  // namespace
