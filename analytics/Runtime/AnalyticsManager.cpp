/*
 * Starts the analytics client in steps and filters the events sent to it. Start fixes whether the
 * one-argument events may leave, then a coroutine requests the dependency check, whose answer
 * leads through OnDependencyStatus to InitializeFirebase and the login event. That state is
 * static, so events can be triggered without an instance at hand.
 */
#include "analytics/Runtime/AnalyticsManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "sdk/analytics/Analytics.h"

namespace {

constexpr size_t kMaxEventNameLength = 40;

// Length in UTF-16 code units, as the analytics service counts names: one
// unit per code point, two for code points beyond the basic plane (lead
// bytes of four-byte sequences).
size_t Utf16Length(const std::string& text) {
    size_t units = 0;
    for (unsigned char c : text) {
        // Continuation bytes (10xxxxxx) add nothing, since their lead byte already counted the
        // character. A two-byte letter gives 1 + 0 = 1, a four-byte emoji 2 + 0 + 0 + 0 = 2.
        if ((c & 0xC0) == 0x80) continue;
        units += (c >= 0xF0) ? 2 : 1;
    }
    return units;
}

}  // namespace

void AnalyticsManager::Describe(engine::TypeInfo<AnalyticsManager>& t) {
    t.Field("analyticsEnvironment", &AnalyticsManager::analyticsEnvironment);
}

void AnalyticsManager::Awake() {
    engine::DontDestroyOnLoad(gameObject());
}

void AnalyticsManager::Start() {
    // Set before the coroutine starts, because the login event at its end already depends on it.
    _canTriggerFirebaseEvent = analyticsEnvironment == AnalyticsEnvironment::Release;
    StartCoroutine(AssignDelay());
}

engine::Routine AnalyticsManager::AssignDelay() {
    co_await engine::WaitForSeconds{0.1f};
    engine::Ref<AnalyticsManager> self(this);
    sdk::analytics::App::CheckAndFixDependenciesAsync([self](sdk::analytics::App::DependencyStatus status) {
        // Only the stored status needs the component, so only this line is skipped when it is
        // gone.
        if (auto* me = self.Get()) me->_dependencyStatus = status;
        OnDependencyStatus(status);
    });
}

void AnalyticsManager::OnDependencyStatus(sdk::analytics::App::DependencyStatus status) {
    if (status == sdk::analytics::App::DependencyStatus::Available) {
        InitializeFirebase();
    } else {
        engine::Log::Error(std::string("Could not resolve all Firebase dependencies: ") +
                           sdk::analytics::ToString(status));
    }
}

void AnalyticsManager::InitializeFirebase() {
    sdk::analytics::Analytics::SetAnalyticsCollectionEnabled(true);
    // Listeners see FirebaseInitialized still false while being announced.
    if (OnFirebaseInitialized.ListenerCount() > 0) OnFirebaseInitialized.Invoke();
    // Must come before AnalyticsLogin, whose event would otherwise be dropped. Events that
    // listeners trigger during the announcement above are still dropped.
    FirebaseInitialized = true;
    AnalyticsLogin();
}

void AnalyticsManager::AnalyticsLogin() {
    TriggerFirebaseEvent(sdk::analytics::Analytics::EventLogin);
}

// Each replaced character becomes one underscore and runs are not merged, so "level-1: win" turns
// into "level_1__win" and the length stays the same. A name of exactly 40 units passes; 41 is
// refused.
bool AnalyticsManager::PrepareEventName(std::string& eventName) {
    for (char& c : eventName) {
        if (c == ' ' || c == '-' || c == ':') {
            engine::Log::Info(std::string("Special character found ") + c);
            c = '_';
        }
    }
    if (Utf16Length(eventName) > kMaxEventNameLength) {
        engine::Log::Error("Error: Event Name exceed 40 characters, Firebase event will not trigger...");
        return false;
    }
    return true;
}

void AnalyticsManager::TriggerFirebaseEvent(const std::string& eventName) {
    if (!FirebaseInitialized) return;
    // A copy, because PrepareEventName rewrites its argument and the caller's name is const.
    std::string name = eventName;
    if (!PrepareEventName(name)) return;
    if (engine::Application::isEditor)
        engine::Log::Info("<color=green>Firebase Event Triggered : " + name + "</color>");
    else
        engine::Log::Info("Firebase Event Triggered : " + name);
    if (_canTriggerFirebaseEvent)
        sdk::analytics::Analytics::LogEvent(name);
    else
        engine::Log::Info("Could not report firebase Event in development environment...");
}

void AnalyticsManager::TriggerFirebaseEvent(const std::string& eventName,
                                            const std::vector<sdk::analytics::Parameter>& parameter) {
    if (!FirebaseInitialized) return;
    std::string name = eventName;
    if (!PrepareEventName(name)) return;
    engine::Log::Info("Firebase Event Triggered : " + name);
    sdk::analytics::Analytics::LogEvent(name, parameter);
}

void AnalyticsManager::ResetClassState() {
    FirebaseInitialized = false;
    OnFirebaseInitialized.RemoveAllListeners();
    _canTriggerFirebaseEvent = false;
}
