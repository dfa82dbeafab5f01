/*
 * Checks how a command line becomes an options value, or a refusal with a reason. Parse takes the
 * arguments without the program name and returns something that tests false on failure, in which
 * case the error string says why. One test reads accepted lines and the defaults, the other runs a
 * table of refused ones. Between them they fix the two ways of giving a value, as the next
 * argument or after "=".
 */
#include <gtest/gtest.h>

#include "app/AppOptions.h"

namespace {

// Mixes both value forms in one line, so an option that took too many or too few arguments would
// upset those after it.
TEST(AppOptions, ReadsEveryOption) {
    std::string error;
    auto o = AppOptions::Parse({"--headless",
                                "--fast",
                                "--autoplay",
                                "--levels",
                                "3",
                                "--seconds=2.5",
                                "--screenshots",
                                "out",
                                "--data-dir",
                                "/tmp/d",
                                "--content",
                                "c",
                                "--config",
                                "s.json",
                                "--offline",
                                "--log",
                                "l.txt",
                                "--trace-events",
                                "--scene",
                                "scenes/sandbox.json",
                                "--start-level",
                                "12",
                                "--log-level=warning",
                                "--version"},
                               &error);
    // Fatal on purpose: the lines below dereference the result.
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless && o->headlessGiven && o->fast && o->autoplay && o->offline && o->traceEvents);
    EXPECT_EQ(o->levels, 3);
    ASSERT_TRUE(o->seconds);
    EXPECT_DOUBLE_EQ(*o->seconds, 2.5);
    EXPECT_EQ(o->screenshotDir, "out");
    EXPECT_EQ(o->dataDir, "/tmp/d");
    EXPECT_EQ(o->contentDir, "c");
    EXPECT_EQ(o->configFile, "s.json");
    EXPECT_EQ(o->logFile, "l.txt");
    EXPECT_EQ(o->sceneFile, "scenes/sandbox.json");
    EXPECT_EQ(o->startLevel, 12);
    EXPECT_EQ(o->logLevel, engine::LogLevel::Warning);
    EXPECT_TRUE(o->version);

    // A value that looks like an option can still be given after "=".
    auto odd = AppOptions::Parse({"--data-dir=--odd", "--seconds", "1e1"}, &error);
    ASSERT_TRUE(odd) << error;
    EXPECT_EQ(odd->dataDir, "--odd");
    // Exponents are accepted: 1e1 is 1 times 10, so 10 seconds.
    EXPECT_DOUBLE_EQ(*odd->seconds, 10.0);

    auto defaults = AppOptions::Parse({}, &error);
    ASSERT_TRUE(defaults);
    EXPECT_FALSE(defaults->headlessGiven);
    // No time limit is an empty value, not zero; the start level below works the same way.
    EXPECT_FALSE(defaults->seconds);
    EXPECT_EQ(defaults->levels, 1);
    EXPECT_FALSE(defaults->startLevel);
    EXPECT_EQ(defaults->logLevel, engine::LogLevel::Info);
}

TEST(AppOptions, RejectsBadCommandLinesWithAReason) {
    struct Case {
        std::vector<std::string> args;
        // Only a part of the message that must appear, so the wording after it can change freely.
        const char* reason;
    };
    // The whole value must be a number in range: "2x" fails despite its leading digit, 0 is below
    // the first level, and 1e999 is too large for a double.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"headless"}, "unknown option 'headless'"},
        {{"--levels"}, "--levels needs"},
        {{"--levels", "0"}, "--levels needs"},
        {{"--levels", "2x"}, "--levels needs"},
        {{"--seconds", "-1"}, "--seconds needs"},
        {{"--seconds", "nan"}, "--seconds needs"},
        {{"--screenshots"}, "--screenshots needs a value"},
        {{"--log="}, "--log needs a value"},
        {{"--fast=yes"}, "--fast takes no value"},
        {{"--start-level", "0"}, "--start-level needs"},
        {{"--start-level", "x"}, "--start-level needs"},
        // The next option is no value: it would become a folder named "--fast".
        {{"--data-dir", "--fast"}, "--data-dir needs a value"},
        {{"--screenshots", "-h"}, "--screenshots needs a value"},
        {{"--levels", "--autoplay"}, "--levels needs"},
        // Numbers are plain decimals.
        {{"--seconds", "0x10"}, "--seconds needs"},
        {{"--seconds=0x10"}, "--seconds needs"},
        {{"--seconds", " 5"}, "--seconds needs"},
        {{"--seconds", "1e999"}, "--seconds needs"},
        {{"--log-level", "verbose"}, "--log-level needs one of error, warning, info, debug"},
        {{"--log-level"}, "--log-level needs"},
        {{"--version=1"}, "--version takes no value"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left by the case before cannot satisfy the check.
        std::string error;
        EXPECT_FALSE(AppOptions::Parse(c.args, &error)) << c.args[0];
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
