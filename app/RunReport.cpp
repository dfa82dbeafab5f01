/*
 * Turns the game state, sampled once a frame, into a count of cleared levels, a log line for each
 * and a closing summary. Step compares the state with the one kept from its previous call, so a
 * state entered and left between two calls goes unnoticed. The line count taken at construction is
 * the baseline that Finish subtracts. Finish leaves the screenshot fields empty, and Format then
 * omits that part.
 */
#include "app/RunReport.h"

#include <cstdio>
#include <fstream>

#include "Assets/Script/GameManager.h"
#include "Assets/Script/LevelData.h"
#include "Assets/Script/LevelManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"

namespace {

std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", s);
    return buf;
}

}  // namespace

// The count reads the member, as the parameter has been moved from by then; this relies on
// _analyticsFile being declared before _eventsBefore.
RunReport::RunReport(std::filesystem::path analyticsFile)
    : _analyticsFile(std::move(analyticsFile)), _eventsBefore(CountLines(_analyticsFile)) {}

int64_t RunReport::CountLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return 0;
    int64_t lines = 0;
    char buf[1 << 14];
    // The last, short block makes read fail but still sets gcount: 20000 bytes come as 16384, then
    // 3616, then 0, which ends the loop. A last line without a newline is not counted.
    while (in.read(buf, sizeof buf) || in.gcount() > 0)
        for (std::streamsize i = 0; i < in.gcount(); ++i) lines += buf[i] == '\n';
    return lines;
}

void RunReport::Step(engine::World& world, double wallSeconds) {
    LevelManager* levels = LevelManager::Instance.Get();
    GameManager* game = GameManager::Instance.Get();
    if (!levels || !game) return;
    // A level starts when the state turns to Gameplay from the menu or a
    // level-complete screen; coming back from a pause panel is no start.
    const GameState state = game->gameState;
    // _lastState begins as MainMenu, so a run first seen in Gameplay counts as a start too.
    if (state == GameState::Gameplay &&
        (_lastState == GameState::MainMenu || _lastState == GameState::LevelComplete)) {
        _levelStarted = true;
        _levelStartedAt = world.clock().time;
    }
    _lastState = state;
    const bool complete = state == GameState::LevelComplete;
    // The state stays LevelComplete for many frames; _completeSeen lets only the first one count,
    // and is reset once the state changes.
    if (complete && !_completeSeen && _levelStarted) {
        _completeSeen = true;
        ++_cleared;
        const int index = levels->currentLevelIndex();
        const size_t count = levels->levelData ? levels->levelData->levels.size() : 0;
        std::string name;
        if (index >= 0 && static_cast<size_t>(index) < count) {
            const auto& prefab = levels->levelData->levels[static_cast<size_t>(index)].levelPrefab;
            if (prefab) name = prefab->name.empty() ? prefab->file : prefab->name;
        }
        engine::Log::Info("scrubbly: level " + std::to_string(index + 1) + " of " + std::to_string(count) +
                          (name.empty() ? "" : " (" + name + ")") + " cleared in " +
                          Seconds(world.clock().time - _levelStartedAt) + " of game time; wall time " +
                          Seconds(wallSeconds) + " so far");
    }
    if (!complete) _completeSeen = false;
}

RunReport::Summary RunReport::Finish(const engine::World& world, double wallSeconds) const {
    Summary s;
    s.levelsCleared = _cleared;
    s.gameSeconds = world.clock().time;
    s.wallSeconds = wallSeconds;
    s.analyticsFile = _analyticsFile;
    // A file that was emptied or removed during the run would give a negative difference, so the
    // result stops at 0.
    s.eventsRecorded = std::max<int64_t>(0, CountLines(_analyticsFile) - _eventsBefore);
    return s;
}

std::string RunReport::Format(const Summary& s) {
    std::string out = "scrubbly: summary: " + std::to_string(s.levelsCleared) +
                      (s.levelsCleared == 1 ? " level" : " levels") + " cleared, " + Seconds(s.gameSeconds) +
                      " of game time in " + Seconds(s.wallSeconds) + " of wall time, " +
                      std::to_string(s.eventsRecorded) + " analytics events recorded in " +
                      s.analyticsFile.string();
    if (!s.screenshotDir.empty()) {
        out += "; screenshots in " + s.screenshotDir;
        for (const auto& sheet : s.contactSheets) out += ", contact sheet " + sheet.string();
    }
    return out;
}
