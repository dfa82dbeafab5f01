// Kills a real writer process with SIGKILL mid-write and checks what a fresh
// store reads afterwards: the last value the writer reported committed, or
// the one it was writing, and every other key intact.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>

#include "engine/core/Log.h"
#include "engine/device/SettingsStore.h"
#include "tests/engine/device/TestDir.h"

extern char** environ;

namespace engine {
namespace {

constexpr int kKills = 40;
constexpr int kFixedKeys = 20;

// Gives each key its own non-zero value, so key 3 holds 3007. A value that moved to another key,
// or one replaced by the default of -1, then fails the comparison.
int FixedValue(int i) {
    return i * 1000 + 7;
}

// Owns one child process and the read end of the pipe that carries its standard output. The
// numbers it prints, one per line, collect in _values in the order they arrive.
class Writer {
  public:
    // O_CLOEXEC keeps both original pipe ends out of the child, and the copy made by adddup2 at
    // standard output stays open across the exec. If the pipe or the spawn fails, _pid is -1 and
    // started() returns false.
    Writer(const std::string& program, const std::filesystem::path& file) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        std::string programArg = program, fileArg = file.string();
        char* argv[] = {programArg.data(), fileArg.data(), nullptr};
        if (posix_spawn(&_pid, program.c_str(), &actions, nullptr, argv, environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // With the parent's write end closed, the child holds the last one, so read() reports end
        // of file once the child is dead.
        _out = fds[0];
    }
    // Covers an ASSERT that leaves the test early: the child is still killed and reaped.
    ~Writer() {
        if (_pid > 0) Kill();
        if (_out >= 0) ::close(_out);
    }
    bool started() const { return _pid > 0; }

    // Waits (on the pipe, bounded) for `count` more committed values.
    void WaitForValues(size_t count) {
        // The target counts from what has already been read. One read can bring several lines, so
        // more than `count` may arrive; ten seconds of silence or end of file ends the wait early.
        const size_t want = _values.size() + count;
        while (_values.size() < want && ReadSome(10000)) {
        }
    }
    void Kill() {
        ::kill(_pid, SIGKILL);
        int status = 0;
        ::waitpid(_pid, &status, 0);
        // Keeps the destructor from signalling a pid that is already reaped and may belong to
        // another process.
        _pid = -1;
        // Lines the child wrote before it died are still in the pipe and count as reported, so
        // they are read before anyone looks at values().
        while (ReadSome(10000)) {
        }
    }
    const std::vector<int>& values() const { return _values; }

  private:
    bool ReadSome(int timeoutMs) {
        pollfd p{_out, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        char buffer[4096];
        const ssize_t n = ::read(_out, buffer, sizeof buffer);
        if (n <= 0) return false;
        _pending.append(buffer, static_cast<size_t>(n));
        // A read may end in the middle of a line: from "12\n1" the 12 is stored, and the "1" waits
        // in _pending for its remaining digits.
        for (size_t nl; (nl = _pending.find('\n')) != std::string::npos; _pending.erase(0, nl + 1)) {
            _values.push_back(std::stoi(_pending.substr(0, nl)));
        }
        return true;
    }

    pid_t _pid = -1;
    int _out = -1;
    std::string _pending;
    std::vector<int> _values;
};

TEST(SettingsCrashTest, SigkillAtRandomMomentsNeverLosesACommittedValue) {
    const std::string program = SCRUB_BIN_DIR "/settings_crash_child";
    ASSERT_TRUE(std::filesystem::exists(program)) << program << " is built with device_tests";
    testutil::TestDir dir;
    const auto file = dir / "settings.bin";
    {
        SettingsStore store(file);
        for (int i = 0; i < kFixedKeys; ++i) store.SetInt("fixed" + std::to_string(i), FixedValue(i));
    }
    const uint32_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    Log::SetConsoleEnabled(false);
    ScopedLogCapture log;

    int committed = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        Writer writer(program, file);
        ASSERT_TRUE(writer.started());
        writer.WaitForValues(std::uniform_int_distribution<size_t>(0, 30)(rng));
        // Vary where in the next write the kill lands.
        for (int spin = std::uniform_int_distribution<int>(0, 2000)(rng); spin > 0; --spin) sched_yield();
        writer.Kill();
        // A child killed before its first report leaves `committed` at what the previous round
        // read.
        if (!writer.values().empty()) committed = writer.values().back();

        SettingsStore fresh(file);
        const int read = fresh.GetInt("counter", 0);
        // With 12 reported last, 12 and 13 both pass: 13 is a write that reached the disk before
        // its report reached the pipe.
        ASSERT_TRUE(read == committed || read == committed + 1)
            << "kill " << kill << ": read " << read << ", last committed " << committed;
        for (int i = 0; i < kFixedKeys; ++i) {
            ASSERT_EQ(fresh.GetInt("fixed" + std::to_string(i), -1), FixedValue(i)) << "kill " << kill;
        }
        ASSERT_FALSE(log->ContainsError("SettingsStore")) << "kill " << kill;
        // An unreported value that was read back once must not disappear in the next round either,
        // so it becomes the new lower bound.
        committed = read;
    }
    // Without this, children that never wrote anything would pass every round with 0 read and 0
    // committed.
    EXPECT_GT(committed, kKills / 2) << "the writer should have made progress";
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".corrupt"));
    Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace engine
