// Command line of the scrubbly binary. Parse never exits or prints; main
// decides what to do with --help and errors.
#pragma once

#include <optional>

#include <string>
#include <vector>
#include "engine/core/Log.h"

class AppOptions {
  public:
    bool headless = false;
    bool headlessGiven = false;
    bool fast = false;
    bool autoplay = false;
    int levels = 1;
    bool levelsGiven = false;
    std::optional<int> startLevel;  // 1-based; stored as the next level before the game starts
    std::optional<double> seconds;
    std::string screenshotDir;
    std::string dataDir;
    std::string contentDir;
    std::string configFile;
    std::string sceneFile;
    bool offline = false;
    std::string logFile;
    bool traceEvents = false;
    bool drawEveryFrame = false;
    bool audio = false;
    bool help = false;
    bool version = false;
    bool checkContent = false;
    bool watch = false;
    engine::LogLevel logLevel = engine::LogLevel::Info;

    // Null and a reason for an unknown option, a missing or bad value.
    static std::optional<AppOptions> Parse(const std::vector<std::string>& args, std::string* error);
    static std::string Usage();
    // "scrubbly <version> (build <commit>)".
    static std::string VersionLine();
};
