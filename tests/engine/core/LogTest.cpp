/*
 * Checks which severities get through at each log level, and the exact text a file sink writes
 * with its time and frame stamp. The log's state is shared by the whole process, so a guard puts
 * level and stamp back, while the console switch and the file sink are restored by hand in the
 * test bodies.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {

using engine::Log;
using engine::LogLevel;

// Restores the level and stamp a test changes, so later tests log as usual.
struct LogLevelGuard {
    // Read when the guard is built, so a test must declare the guard before its first SetLevel.
    LogLevel saved = Log::level();
    ~LogLevelGuard() {
        Log::SetLevel(saved);
        Log::SetFrameStamp(0, 0);
    }
};

TEST(Log, ALevelLetsThroughItselfAndWhatIsMoreSevere) {
    LogLevelGuard guard;
    struct Case {
        const char* name;
        std::string reaches;  // which of E, W, I, D get through
    };
    const Case cases[] = {{"error", "E"}, {"warning", "EW"}, {"info", "EWI"}, {"debug", "EWID"}};
    for (const Case& c : cases) {
        LogLevel level;
        ASSERT_TRUE(engine::ParseLogLevel(c.name, level)) << c.name;
        Log::SetLevel(level);
        // A new capture for each level keeps the joined text to that level's four messages, so
        // "warning" must give exactly "EW".
        engine::ScopedLogCapture capture;
        Log::SetConsoleEnabled(false);
        Log::Error("E");
        Log::Warning("W");
        Log::Info("I");
        Log::Debug("D");
        Log::SetConsoleEnabled(true);
        std::string got;
        for (const auto& line : capture.sink().Lines()) got += line.text;
        EXPECT_EQ(got, c.reaches) << c.name;
    }
    // Names are matched exactly, case included, and a failed parse leaves its output argument as
    // it was.
    LogLevel untouched = LogLevel::Debug;
    for (const char* bad : {"", "Info", "verbose", "warn"})
        EXPECT_FALSE(engine::ParseLogLevel(bad, untouched)) << bad;
    EXPECT_EQ(untouched, LogLevel::Debug);
}

TEST(Log, TheFileLogStampsEveryLineWithTheFramesGameTimeAndNumber) {
    LogLevelGuard guard;
    // The process id keeps test processes running at the same time out of each other's file.
    const auto path = std::filesystem::temp_directory_path() / ("scrubbly-log-" + std::to_string(::getpid()));
    std::filesystem::remove(path);
    {
        auto file = std::make_shared<engine::FileSink>(path.string());
        ASSERT_TRUE(file->ok());
        Log::AddSink(file);
        Log::SetConsoleEnabled(false);
        Log::SetLevel(LogLevel::Debug);
        Log::SetFrameStamp(0, 0);
        Log::Info("before any frame");
        {
            engine::World world;
            world.clock().timeScale = 2;
            // Three steps bring the game clock to 1.5 s, and the world sets the stamp itself,
            // hence t=1.500 f=3 below.
            for (int i = 0; i < 3; ++i) world.Step(0.25);  // scaled: 0.5 s a frame
            Log::Warning("third frame");
        }
        // The time is written with three decimals, so 12.3456 is rounded to 12.346.
        Log::SetFrameStamp(12.3456, 741);
        Log::Error("late");
        Log::Debug("detail");
        Log::SetConsoleEnabled(true);
        Log::RemoveSink(file);
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(path);
    EXPECT_EQ(text.str(),
              "I t=0.000 f=0 before any frame\n"
              "W t=1.500 f=3 third frame\n"
              "E t=12.346 f=741 late\n"
              "D t=12.346 f=741 detail\n");
}

}  // namespace
