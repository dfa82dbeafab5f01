// The analytics client's start-up check. CheckAndFixDependenciesAsync looks
// at the "analytics" section of the services configuration and at the data
// folder on a worker thread and answers on the main thread, in the frame's
// async-results phase: Available unless the configuration is invalid
// (UnavailableInvalid) or the data folder cannot be made or used at all
// (UnavailablePermission). A folder that is full or read-only answers
// Available with an error line saying which: the game and the services that
// need no disk go on, and what would be stored is not. A configured "dependencyStatus" member name
// forces that answer (tests, rehearsals of a broken device).
#pragma once

#include <functional>

#include "engine/data/FieldCodec.h"

namespace sdk::analytics {

class App {
  public:
    enum class DependencyStatus {
        Available = 0,
        UnavailableDisabled = 1,
        UnavailableInvalid = 2,
        UnavailableMissing = 3,
        UnavailablePermission = 4,
        UnavailableUpdating = 5,
        UnavailableUpdaterequired = 6,
        UnavailableOther = 7
    };

    // The answer is dropped if the world that asked is gone by then.
    static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onMainThread);
    // The check itself, synchronously (what the worker runs).
    static DependencyStatus CheckDependencies();
};

const char* ToString(App::DependencyStatus status);

}  // namespace sdk::analytics

ENGINE_ENUM_NAMES(sdk::analytics::App::DependencyStatus, {"Available", 0}, {"UnavailableDisabled", 1},
                  {"UnavailableInvalid", 2}, {"UnavailableMissing", 3}, {"UnavailablePermission", 4},
                  {"UnavailableUpdating", 5}, {"UnavailableUpdaterequired", 6}, {"UnavailableOther", 7})
