// Connects the game to the analytics client. On its first frame it waits
// 0.1 seconds of game time, has the client check its dependencies, and when
// they are available switches collection on, announces readiness through
// OnFirebaseInitialized (before FirebaseInitialized turns true) and records
// the login event. TriggerFirebaseEvent drops events until then, rewrites
// spaces, hyphens and colons to underscores, refuses names over 40 UTF-16
// units and, in Development, keeps the one-argument form from the client.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Event.h"
#include "engine/data/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "sdk/analytics/App.h"
#include "sdk/analytics/Parameter.h"

class AnalyticsManager : public engine::Component {
  public:
    enum class AnalyticsEnvironment : int32_t { Development = 0, Release = 1 };

    AnalyticsEnvironment analyticsEnvironment = AnalyticsEnvironment::Development;

    // False until start-up succeeds, then true for the rest of the run.
    static inline bool FirebaseInitialized = false;
    // Invoked once, when the client becomes ready.
    static inline engine::Event OnFirebaseInitialized;

    static void Describe(engine::TypeInfo<AnalyticsManager>& t);

    void Awake() override;
    void Start() override;

    static void TriggerFirebaseEvent(const std::string& eventName);
    // Reaches the client in both environments.
    static void TriggerFirebaseEvent(const std::string& eventName,
                                     const std::vector<sdk::analytics::Parameter>& parameter);

    sdk::analytics::App::DependencyStatus dependencyStatus() const { return _dependencyStatus; }

    // Puts the class-wide state back to its process-start values (tests).
    static void ResetClassState();

  private:
    engine::Routine AssignDelay();
    // The start-up after the check is class-wide; it goes on even when the
    // component that asked is gone by the time the answer arrives.
    static void OnDependencyStatus(sdk::analytics::App::DependencyStatus status);
    static void InitializeFirebase();
    static void AnalyticsLogin();
    // Rewrites the name in place; false (after the error line) when too long.
    static bool PrepareEventName(std::string& eventName);

    sdk::analytics::App::DependencyStatus _dependencyStatus =
        sdk::analytics::App::DependencyStatus::UnavailableOther;
    static inline bool _canTriggerFirebaseEvent = false;
};

ENGINE_ENUM_NAMES(AnalyticsManager::AnalyticsEnvironment, {"Development", 0}, {"Release", 1})
