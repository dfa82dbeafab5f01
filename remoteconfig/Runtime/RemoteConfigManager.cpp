/*
 * Runs the cycle of fetching, activating and announcing remote settings. The analytics readiness
 * signal starts a fetch; success leads to activation, the loaded notification and a listener for
 * pushed changes, while a failed fetch raises loaded at once and schedules another attempt. The
 * asynchronous callbacks hold a checked reference to the manager and skip their work once it is
 * gone. The activation and update steps rely on _remoteConfig, which FetchComplete sets.
 */
#include "remoteconfig/Runtime/RemoteConfigManager.h"

#include <chrono>

#include "analytics/Runtime/AnalyticsManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/PlayerPrefs.h"

using sdk::remoteconfig::ConfigInfo;
using sdk::remoteconfig::ConfigUpdateEventArgs;
using sdk::remoteconfig::RemoteConfig;
using sdk::remoteconfig::Task;

void RemoteConfigManager::Describe(engine::TypeInfo<RemoteConfigManager>& t) {
    t.Field("enableRemoteConfigLogs", &RemoteConfigManager::enableRemoteConfigLogs);
    t.Operation("InitializeRemoteConfig", &RemoteConfigManager::InitializeRemoteConfig);
}

void RemoteConfigManager::Awake() {
    engine::DontDestroyOnLoad(gameObject());
    // Whether the announcement was made already is not looked at: a manager
    // created after it never starts.
    engine::Ref<RemoteConfigManager> self(this);
    // OnDestroy leaves this listener connected, so the test of self is what stops a later
    // announcement from reaching a destroyed manager.
    AnalyticsManager::OnFirebaseInitialized.AddListener([self] {
        if (self) self->InitializeRemoteConfig();
    });
}

void RemoteConfigManager::OnDestroy() {
    if (!AnalyticsManager::FirebaseInitialized) return;
    // The id exists only after OnActivated, so a manager destroyed before its first activation has
    // nothing to remove.
    if (_updateListener && _remoteConfig) _remoteConfig->RemoveOnConfigUpdateListener(*_updateListener);
    _updateListener.reset();
}

void RemoteConfigManager::InitializeRemoteConfig() {
    Log("Remote Config: Initializing Remote Config...");
    FetchDataAsync();
}

// The returned task reports that the result was handled, not that the fetch succeeded: a failed
// fetch that FetchComplete processes normally still completes it with true. The callback completes
// its own copy of handled, which relies on copies of a Task sharing one result.
Task<bool> RemoteConfigManager::FetchDataAsync() {
    Log("Remote Config: Fetching data...");
    Task<bool> handled;
    // Zero expiry: no earlier result counts as fresh.
    Task<bool> fetch = RemoteConfig::DefaultInstance()->FetchAsync(std::chrono::seconds(0));
    engine::Ref<RemoteConfigManager> self(this);
    fetch.ContinueWithOnMainThread([self, handled](const Task<bool>& fetchTask) mutable {
        if (!self) {
            // Completing with false releases whoever waits on the task even though the manager is
            // gone.
            handled.Complete(false);
            return;
        }
        try {
            self->FetchComplete(fetchTask);
        } catch (...) {
            // Completes the task before rethrowing, so a waiter is not left pending while the
            // exception travels on.
            handled.Complete(false);
            throw;
        }
        handled.Complete(true);
    });
    return handled;
}

void RemoteConfigManager::FetchComplete(const Task<bool>& fetchTask) {
    // This exit raises no notification and schedules no retry.
    if (!fetchTask.IsCompleted()) {
        engine::Log::Error("Remote Config: Retrieval hasn't finished.");
        return;
    }
    _remoteConfig = RemoteConfig::DefaultInstance();
    const ConfigInfo& info = _remoteConfig->Info();
    // The outcome is read from the configuration's status; the value carried by fetchTask is not
    // consulted.
    if (info.lastFetchStatus == ConfigInfo::LastFetchStatus::Success) {
        engine::Ref<RemoteConfigManager> self(this);
        // The activation's own result is not looked at.
        _remoteConfig->ActivateAsync().ContinueWithOnMainThread([self](const Task<bool>&) {
            if (self) self->OnActivated();
        });
        return;
    }
    // The stored flag decides what subscribers receive after a failure: the configuration object
    // if values were activated in an earlier run, otherwise null.
    if (engine::PlayerPrefs::GetInt(FirebaseRemoteConfigPref) == 1) {
        Log("Remote Config: Data loaded from previous state...");
        Raise(FirebaseRemoteConfigLoadedEvent, _remoteConfig);
    } else {
        Log("Remote Config: Data not loaded or not available yet...");
        Raise(FirebaseRemoteConfigLoadedEvent, nullptr);
    }
    // Each failed attempt raises loaded again, so two failures followed by a success give three
    // notifications, and subscribers must cope with repeats.
    StartCoroutine(LoadRemoteConfigAgain());
}

void RemoteConfigManager::OnActivated() {
    Log("Remote Config: Remote data loaded and ready for use. Last fetch time " +
        _remoteConfig->Info().FetchTimeText() + ".");
    // From here on, a failed fetch hands subscribers the configuration object instead of null.
    engine::PlayerPrefs::SetInt(FirebaseRemoteConfigPref, 1);
    Raise(FirebaseRemoteConfigLoadedEvent, _remoteConfig);
    engine::Ref<RemoteConfigManager> self(this);
    // Added after the loaded notification, so this manager's subscribers hear loaded before any
    // update.
    _updateListener = _remoteConfig->AddOnConfigUpdateListener(
        [self](RemoteConfig& sender, const ConfigUpdateEventArgs& args) {
            if (self) self->ConfigUpdateListenerEventHandler(sender, args);
        });
}

void RemoteConfigManager::ConfigUpdateListenerEventHandler(RemoteConfig& /*sender*/,
                                                           const ConfigUpdateEventArgs& args) {
    // A listening error ends here: nothing is activated and no update is announced.
    if (args.error != ConfigUpdateEventArgs::RemoteConfigError::None) {
        Log("Remote Config: Error occurred while listening: " + engine::EnumToString(args.error));
        return;
    }
    std::string keys;
    // The separator goes before every key but the first, so "speed" and "lives" become "speed,
    // lives".
    for (const auto& key : args.updatedKeys) keys += (keys.empty() ? "" : ", ") + key;
    Log("Remote Config: Updated keys: " + keys);
    engine::Ref<RemoteConfigManager> self(this);
    // The updated notification waits for the activation to finish, so it is not raised while the
    // new values are still being activated.
    _remoteConfig->ActivateAsync().ContinueWithOnMainThread([self](const Task<bool>&) {
        if (!self) return;
        self->Log("Remote Config: Remote data updated and ready for use...");
        engine::PlayerPrefs::SetInt(FirebaseRemoteConfigPref, 1);
        Raise(FirebaseRemoteConfigUpdatedEvent, self->_remoteConfig);
    });
}

// Waits once and starts one fetch. Repetition comes from FetchComplete, which starts a new routine
// after each failure, so there is no loop here.
engine::Routine RemoteConfigManager::LoadRemoteConfigAgain() {
    co_await engine::WaitForSecondsRealtime{RetrySeconds};
    InitializeRemoteConfig();
}

// The switch silences progress messages only; error lines go straight to the engine's log.
void RemoteConfigManager::Log(const std::string& log) const {
    if (enableRemoteConfigLogs) engine::Log::Info(log);
}

void RemoteConfigManager::Raise(const ConfigEvent& event, const ConfigObject& config) {
    // Each subscriber in its own error boundary: one that fails (a remote
    // value that does not read as its type) stops there with its error line,
    // and neither the others nor this step (the retry, the update listener)
    // are cut short by it.
    event.EmitThrough([&config](const ConfigEvent::Slot& s) {
        try {
            // Config may be null here, so each subscriber has to test it before reading values.
            s.fn(config);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("Remote Config: a subscriber failed: ") + e.what());
        }
    });
}
