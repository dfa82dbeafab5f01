/*
 * Tests how Device opens addresses, picks its data folder, and holds its identifier and screen
 * orientation. Device is reached through static calls, so a setting made in one test would carry
 * into the next; the DeviceTest fixture resets those settings, and ScopedEnv does the same for
 * environment variables. Tests judge the outcome from the values Device returns and from the lines
 * caught by the fixture's log capture. One test goes further and lets a script on a temporary PATH
 * report through a pipe what it was started with.
 */
#include "engine/device/Device.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "tests/engine/device/TestDir.h"

namespace engine {
namespace {

// Sets an environment variable for the scope, restoring the old value.
class ScopedEnv {
  public:
    // The old value is copied before the variable changes, because the pointer from getenv may not
    // survive setenv or unsetenv. Passing nullopt removes the variable, which is a different case
    // from setting it to an empty string.
    ScopedEnv(const char* name, std::optional<std::string> value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    // An empty _old means the variable did not exist before, so it is removed again rather than
    // left behind as an empty string.
    ~ScopedEnv() {
        if (_old) {
            ::setenv(_name.c_str(), _old->c_str(), 1);
        } else {
            ::unsetenv(_name.c_str());
        }
    }

  private:
    std::string _name;
    std::optional<std::string> _old;
};

class DeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        Device::ClearOpenedUrls();
    }
    // Runs even when an ASSERT leaves the test body early, so tests need no cleanup of their own.
    // It writes fixed defaults rather than values saved in SetUp, so a test that changes another
    // Device setting needs its reset added here.
    void TearDown() override {
        Device::SetHeadless(false);
        Device::ClearOpenedUrls();
        Device::SetIdentifier(Device::kDefaultIdentifier);
        Device::SetPersistentDataPath({});
        Device::SetOrientation(Device::ScreenOrientation::Portrait);
        Log::SetConsoleEnabled(true);
    }
    ScopedLogCapture log;
};

TEST_F(DeviceTest, HeadlessOpenUrlOnlyLogsAndRecords) {
    Device::SetHeadless(true);
    Device::OpenURL("market://details?id=com.scrubbly.game");
    Device::OpenURL("https://example.test/privacy");
    EXPECT_TRUE(log->Contains("OpenURL: market://details?id=com.scrubbly.game"));
    EXPECT_EQ(Device::OpenedUrls(), (std::vector<std::string>{"market://details?id=com.scrubbly.game",
                                                              "https://example.test/privacy"}));
    Device::ClearOpenedUrls();
    EXPECT_TRUE(Device::OpenedUrls().empty());
}

// Headless mode stays off here, so the two missing display variables alone must keep OpenURL from
// starting a program.
TEST_F(DeviceTest, WithoutADisplayOpenUrlOnlyLogs) {
    ScopedEnv display("DISPLAY", std::nullopt);
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    ScopedEnv path("PATH", "/nonexistent");  // starting xdg-open would log an error
    Device::OpenURL("https://example.test/");
    EXPECT_TRUE(log->Contains("OpenURL: https://example.test/"));
    EXPECT_FALSE(log->ContainsError("OpenURL"));
}

TEST_F(DeviceTest, RefusesEmptyAndControlCharacterAddresses) {
    Device::SetHeadless(true);
    // The entry with a NUL passes its length, 15 characters plus the NUL and the x making 17,
    // because the constructor would otherwise stop at the NUL and yield an ordinary address. The
    // last entry has no control character but reads as a command-line option.
    for (const std::string& url :
         {std::string(), std::string("https://a.test/\nInjected: 1"), std::string("https://a.test/\x7f"),
          std::string("https://a.test/\0x", 17), std::string("\thttps://a.test"), std::string("--help")}) {
        log->Clear();
        Device::OpenURL(url);
        EXPECT_TRUE(log->ContainsError("OpenURL: refused")) << ::testing::PrintToString(url);
    }
    EXPECT_TRUE(Device::OpenedUrls().empty());
}

TEST_F(DeviceTest, HandsTheAddressToXdgOpenAsOneArgumentWithoutAShell) {
    testutil::TestDir dir;
    const auto script = dir / "xdg-open";
    // Prints its arguments, one per line, to the descriptor the test reads.
    testutil::WriteText(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >&\"$SCRUB_OPEN_FD\"\n");
    ::chmod(script.c_str(), 0755);
    // The script inherits the write end and learns its number from SCRUB_OPEN_FD.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ScopedEnv fd("SCRUB_OPEN_FD", std::to_string(fds[1]));
    ScopedEnv path("PATH", dir.path().string() + ":/usr/bin:/bin");
    ScopedEnv display("DISPLAY", ":42");

    // A shell would split this at the space and semicolon and run the touch, which the check for a
    // file named pwned would reveal.
    const std::string url = "https://example.test/a b;touch pwned&x=$(id)'\"`id`";
    // The test drops its own write end straight after this call: read reports end of file only
    // when no copy is left open, so keeping it would make the loop wait for the 10-second poll
    // limit and fail.
    Device::OpenURL(url);
    ::close(fds[1]);
    std::string received;
    char buffer[512];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        ASSERT_GT(::poll(&p, 1, 10000), 0) << "xdg-open stand-in did not run";
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        received.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    EXPECT_EQ(received, "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(log->ContainsError("OpenURL"));
}

TEST_F(DeviceTest, IdentifierDefaultsToTheGameAndCanBeSet) {
    EXPECT_EQ(Device::Identifier(), "com.scrubbly.game");
    Device::SetIdentifier("com.example.other");
    EXPECT_EQ(Device::Identifier(), "com.example.other");
}

TEST_F(DeviceTest, PersistentDataPathFollowsXdgThenHomeAndIsCreated) {
    testutil::TestDir dir;
    struct Case {
        const char* name;
        std::optional<std::string> xdg;
        std::filesystem::path expected;
    };
    // Only an absolute XDG_DATA_HOME is followed; unset, relative and empty values all fall back
    // to the folder under HOME.
    const std::vector<Case> cases = {
        {"XDG_DATA_HOME set", (dir / "xdg").string(), dir / "xdg/scrubbly"},
        {"XDG_DATA_HOME unset", std::nullopt, dir / "home/.local/share/scrubbly"},
        {"XDG_DATA_HOME relative", std::string("relative/data"), dir / "home/.local/share/scrubbly"},
        {"XDG_DATA_HOME empty", std::string(), dir / "home/.local/share/scrubbly"},
    };
    ScopedEnv home("HOME", (dir / "home").string());
    for (const auto& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(Device::PersistentDataPath(), c.expected) << c.name;
        EXPECT_TRUE(std::filesystem::is_directory(c.expected)) << c.name;
    }
    Device::SetPersistentDataPath(dir / "chosen");
    EXPECT_EQ(Device::PersistentDataPath(), dir / "chosen");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "chosen"));
}

TEST_F(DeviceTest, DataFolderThatCannotBeCreatedIsReportedOnce) {
    testutil::TestDir dir;
    // A regular file stands where a parent folder is needed, so creating the path below it must
    // fail.
    testutil::WriteText(dir / "file", "x");
    Device::SetPersistentDataPath(dir / "file" / "data");
    Device::PersistentDataPath();
    Device::PersistentDataPath();
    EXPECT_EQ(log->Count("Device: cannot create data folder"), 1);
}

TEST_F(DeviceTest, OrientationDefaultsToPortraitAndRejectsValuesOutsideTheEnumeration) {
    EXPECT_EQ(Device::Orientation(), Device::ScreenOrientation::Portrait);
    Device::SetOrientation(Device::ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Device::Orientation(), Device::ScreenOrientation::LandscapeLeft);
    try {
        Device::SetOrientation(static_cast<Device::ScreenOrientation>(9));
        FAIL() << "expected ArgumentOutOfRangeError";
    } catch (const ArgumentOutOfRangeError& e) {
        EXPECT_EQ(e.paramName, "orientation");
    }
    // The rejected value 9 must leave the earlier setting in place.
    EXPECT_EQ(Device::Orientation(), Device::ScreenOrientation::LandscapeLeft);
}

}  // namespace
}  // namespace engine
