// Crash test for SettingsStore.
//
//   settings_crash_child FILE
//     Opens the store at FILE and writes "counter" = last value + 1, + 2, ...
//     forever, printing each value on stdout once SetInt has returned, so a
//     parent knows the last committed value when it kills the process.
//
//   settings_crash_child --drive FOLDER [KILLS] [SEED]
//     Runs the writer above KILLS times (default 1000), kills it with SIGKILL
//     at random moments, and after each kill opens a fresh store and checks
//     that it reads the last committed value or the one being written, with
//     every other key intact. Prints "bad reads: N" last; exit status 1 when
//     N > 0.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/device/SettingsStore.h"

extern char** environ;

namespace {

constexpr int kFixedKeys = 20;
constexpr int kReadTimeoutMs = 10000;

int FixedValue(int i) {
    return i * 1000 + 7;
}

// stdout carries only the committed values; errors go to stderr. Falling
// back to .prev after a kill is routine here, so info lines are dropped.
class StderrSink : public engine::LogSink {
  public:
    void Write(engine::LogLevel level, std::string_view line) override {
        if (level != engine::LogLevel::Error) return;
        std::fprintf(stderr, "error: %.*s\n", static_cast<int>(line.size()), line.data());
    }
};

class ErrorCounter : public engine::LogSink {
  public:
    void Write(engine::LogLevel level, std::string_view) override {
        if (level == engine::LogLevel::Error) ++errors;
    }
    int errors = 0;
};

[[noreturn]] void RunWriter(const std::filesystem::path& file) {
    engine::SettingsStore store(file);
    for (int value = store.GetInt("counter", 0) + 1;; ++value) {
        store.SetInt("counter", value);
        if (!store.LastWriteSucceeded()) std::exit(2);
        char line[32];
        const int length = std::snprintf(line, sizeof line, "%d\n", value);
        // One write per line: the parent never sees half a number.
        if (::write(STDOUT_FILENO, line, static_cast<size_t>(length)) != length) std::exit(3);
    }
}

struct Child {
    pid_t pid = -1;
    int out = -1;
};

std::optional<Child> SpawnWriter(const std::string& program, const std::filesystem::path& file) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::string fileArg = file.string();
    std::string programArg = program;
    char* argv[] = {programArg.data(), fileArg.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return std::nullopt;
    }
    return Child{pid, fds[0]};
}

// Reads whole lines until `want` values arrived (or EOF / timeout when want < 0
// means "until EOF"). Appends parsed values.
void ReadValues(int fd, std::string& pending, std::vector<int>& values, int want) {
    char buffer[4096];
    while (want < 0 || static_cast<int>(values.size()) < want) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, kReadTimeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        pending.append(buffer, static_cast<size_t>(n));
        size_t newline;
        while ((newline = pending.find('\n')) != std::string::npos) {
            values.push_back(std::atoi(pending.substr(0, newline).c_str()));
            pending.erase(0, newline + 1);
        }
    }
}

int RunDriver(const std::filesystem::path& folder, int kills, uint32_t seed) {
    const std::filesystem::path file = folder / "settings.bin";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    auto counter = std::make_shared<ErrorCounter>();
    engine::Log::AddSink(counter);

    {
        engine::SettingsStore store(file);
        for (int i = 0; i < kFixedKeys; ++i) store.SetInt("fixed" + std::to_string(i), FixedValue(i));
    }
    std::printf("crashtest: %d kills, seed %u, store %s\n", kills, seed, file.c_str());
    std::fflush(stdout);

    std::mt19937 rng(seed);
    int committed = 0;
    int bad = 0;
    for (int k = 0; k < kills; ++k) {
        auto child = SpawnWriter(self, file);
        if (!child) {
            std::printf("crashtest: cannot start the writer: %s\n", std::strerror(errno));
            ++bad;
            break;
        }
        std::string pending;
        std::vector<int> values;
        ReadValues(child->out, pending, values, std::uniform_int_distribution<int>(0, 40)(rng));
        for (int spin = std::uniform_int_distribution<int>(0, 2000)(rng); spin > 0; --spin) sched_yield();
        ::kill(child->pid, SIGKILL);
        int status = 0;
        ::waitpid(child->pid, &status, 0);
        ReadValues(child->out, pending, values, -1);
        ::close(child->out);
        if (!values.empty()) committed = values.back();

        const int errorsBefore = counter->errors;
        engine::SettingsStore fresh(file);
        const int read = fresh.GetInt("counter", -1);
        bool ok = read == committed || read == committed + 1 || (committed == 0 && read == -1);
        for (int i = 0; i < kFixedKeys; ++i) {
            ok = ok && fresh.GetInt("fixed" + std::to_string(i), -1) == FixedValue(i);
        }
        ok = ok && counter->errors == errorsBefore;
        if (!ok) {
            ++bad;
            std::printf("crashtest: kill %d: read %d after committed %d\n", k, read, committed);
            std::fflush(stdout);
        }
        if (read > committed) committed = read;
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".corrupt") {
            ++bad;
            std::printf("crashtest: damaged file found: %s\n", entry.path().c_str());
        }
    }
    std::printf("bad reads: %d\n", bad);
    return bad == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetConsoleEnabled(false);
    engine::Log::AddSink(std::make_shared<StderrSink>());
    if (argc >= 3 && std::strcmp(argv[1], "--drive") == 0) {
        const int kills = argc >= 4 ? std::atoi(argv[3]) : 1000;
        const uint32_t seed =
            argc >= 5 ? static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)) : std::random_device{}();
        return RunDriver(argv[2], kills, seed);
    }
    if (argc == 2 && argv[1][0] != '-') RunWriter(argv[1]);
    std::fprintf(stderr, "usage: %s FILE | --drive FOLDER [KILLS] [SEED]\n", argv[0]);
    return 64;
}
