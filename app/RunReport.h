// What a run tells the person watching it: a line whenever a level is
// cleared (which level of how many, its name, the game time it took, the
// wall time so far) and a summary at the end. It only reads the world.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Assets/Script/GameState.h"

namespace engine {
class World;
}

class RunReport {
  public:
    struct Summary {
        int levelsCleared = 0;
        double gameSeconds = 0;
        double wallSeconds = 0;
        int64_t eventsRecorded = 0;
        std::filesystem::path analyticsFile;
        std::string screenshotDir;  // empty: no screenshots
        std::vector<std::filesystem::path> contactSheets;
    };

    // Counts the events already in the analytics file, so the summary tells
    // only this run's.
    explicit RunReport(std::filesystem::path analyticsFile);

    // Once per frame after the world stepped; wallSeconds since the run began.
    void Step(engine::World& world, double wallSeconds);
    int levelsCleared() const { return _cleared; }

    Summary Finish(const engine::World& world, double wallSeconds) const;
    static std::string Format(const Summary& summary);
    // Lines of a file (events are one JSON object a line); 0 when it is missing.
    static int64_t CountLines(const std::filesystem::path& file);

  private:
    std::filesystem::path _analyticsFile;
    int64_t _eventsBefore = 0;
    int _cleared = 0;
    GameState _lastState = GameState::MainMenu;
    bool _levelStarted = false;
    double _levelStartedAt = 0;
    bool _completeSeen = false;
};
