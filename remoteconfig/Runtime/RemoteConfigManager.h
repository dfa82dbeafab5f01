// Fetches and activates the remote settings once the analytics client has
// announced readiness, and tells the rest of the game through two class-wide
// notifications: loaded (after each fetch attempt, with the configuration
// object, or null on a first run without remote values) and updated (when
// the service pushes a change). A failed fetch is retried every 60 seconds
// of real time until one succeeds; after that only the update listener
// brings changes. The stored flag "FirebaseRemoteConfig" is 1 once values
// were activated on this device.
//
// Main thread only: the client delivers every result there.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/data/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "sdk/remoteconfig/RemoteConfig.h"

class RemoteConfigManager : public engine::Component {
  private:
    static constexpr const char* FirebaseRemoteConfigPref = "FirebaseRemoteConfig";

  public:
    // Null when no remote values were ever activated on this device.
    using ConfigObject = std::shared_ptr<sdk::remoteconfig::RemoteConfig>;

    using ConfigEvent = engine::Signal<const ConfigObject&>;

    // Connect callbacks directly (with an owner, they end with it); raised
    // synchronously, in order of connection. A callback that throws gets an
    // error line; the others and the step that raised the notification go on.
    static inline ConfigEvent FirebaseRemoteConfigLoadedEvent;
    static inline ConfigEvent FirebaseRemoteConfigUpdatedEvent;

    static constexpr float RetrySeconds = 60.0f;  // real time

  private:
    ConfigObject _remoteConfig;
    bool enableRemoteConfigLogs = false;

  public:
    void Awake() override;
    void OnDestroy() override;

    // Added to AnalyticsManager::OnFirebaseInitialized on creation.
    void InitializeRemoteConfig();
    // Completes once the fetch result has been handled.
    sdk::remoteconfig::Task<bool> FetchDataAsync();
    void FetchComplete(const sdk::remoteconfig::Task<bool>& fetchTask);
    void ConfigUpdateListenerEventHandler(sdk::remoteconfig::RemoteConfig& sender,
                                          const sdk::remoteconfig::ConfigUpdateEventArgs& args);

    bool logsEnabled() const { return enableRemoteConfigLogs; }
    void SetLogsEnabled(bool enabled) { enableRemoteConfigLogs = enabled; }

    static void Describe(engine::TypeInfo<RemoteConfigManager>& t);

  private:
    engine::Routine LoadRemoteConfigAgain();
    void OnActivated();
    void Log(const std::string& log) const;
    static void Raise(const ConfigEvent& event, const ConfigObject& config);

    std::optional<sdk::remoteconfig::RemoteConfig::ListenerId> _updateListener;
};
