// RemoteConfigManager with the real client against a template server on
// loopback. Real-time waits are simulated by the test world; only the HTTP
// answers are awaited on the wall clock.
#include "remoteconfig/Runtime/RemoteConfigManager.h"

#include <gtest/gtest.h>

#include "analytics/Runtime/AnalyticsManager.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/core/Errors.h"
#include "engine/device/Device.h"
#include "engine/device/PlayerPrefs.h"
#include "sdk/ServicesConfig.h"
#include "tests/engine/device/TestDir.h"
#include "tests/sdk/remoteconfig/TemplateServer.h"

namespace {

using namespace std::chrono_literals;
using sdk::remoteconfig::ConfigUpdateEventArgs;
using sdk::remoteconfig::RemoteConfig;
using ConfigObject = RemoteConfigManager::ConfigObject;

// A test subscribes, creates the manager, announces analytics readiness and then waits for
// notifications. The two events, the analytics state, the default client and the services
// configuration are static, so both SetUp and TearDown reset them.
class RemoteConfigManagerTest : public ::testing::Test {
  protected:
    engine::test::TestWorld tw;
    engine::testutil::TestDir dir;
    scrubtest::TemplateServer server;
    std::vector<ConfigObject> loaded;
    std::vector<ConfigObject> updated;

    void SetUp() override {
        // The tests' waits follow from these numbers: an answer after 3000 ms misses the 300 ms
        // timeout, and advancing 30.1 seconds passes one realtime check of 30.
        sdk::ServicesConfig::Set({{"remoteConfig",
                                   {{"templateUrl", server.Url()},
                                    {"connectTimeoutMs", 300},
                                    {"timeoutMs", 300},
                                    {"realtimeCheckSeconds", 30},
                                    {"dataFile", "remote_config.json"}}}});
        // The client's data file lands in the test's own folder, so values survive a client reset
        // within a test but do not leak into another test.
        engine::Device::SetPersistentDataPath(dir.path());
        engine::PlayerPrefs::SetStore(nullptr);
        RemoteConfig::ResetDefaultInstance();
        AnalyticsManager::ResetClassState();
        ClearNotifications();
        server.ServeValues({{"nextAd", "3"}, {"banner", "1"}});
    }
    void TearDown() override {
        // The subscribers capture this fixture while the events are static, so they have to be
        // dropped before the fixture goes.
        ClearNotifications();
        AnalyticsManager::ResetClassState();
        RemoteConfig::ResetDefaultInstance();
        sdk::ServicesConfig::Set(nlohmann::json::object());
        engine::PlayerPrefs::SetStore(nullptr);
        engine::Device::SetPersistentDataPath(engine::Device::DefaultPersistentDataPath());
    }
    void ClearNotifications() {
        RemoteConfigManager::FirebaseRemoteConfigLoadedEvent.Clear();
        RemoteConfigManager::FirebaseRemoteConfigUpdatedEvent.Clear();
    }
    // Entry i of each list is the i-th notification, including null ones. Calling this twice
    // without ClearNotifications() would record every notification twice.
    void Subscribe() {
        RemoteConfigManager::FirebaseRemoteConfigLoadedEvent.Connect(
            [this](const ConfigObject& c) { loaded.push_back(c); });
        RemoteConfigManager::FirebaseRemoteConfigUpdatedEvent.Connect(
            [this](const ConfigObject& c) { updated.push_back(c); });
    }
    // Call it before Announce(): a manager created later misses the event and does not fetch. Logs
    // are on by default because Fetches() counts log lines.
    RemoteConfigManager* CreateManager(bool logs = true) {
        auto* m = tw->CreateGameObject("RemoteConfigManager")->AddComponent<RemoteConfigManager>();
        m->SetLogsEnabled(logs);
        return m;
    }
    // What the analytics component does once its client is ready.
    void Announce() {
        // Raising the event starts the fetch. The flag plays no part in that; the manager consults
        // it when it is destroyed.
        AnalyticsManager::OnFirebaseInitialized.Invoke();
        AnalyticsManager::FirebaseInitialized = true;
    }
    // Callers wrap this in ASSERT_NO_FATAL_FAILURE: a failed wait must end
    // the test before it reads the notifications it did not get.
    void WaitFor(const std::function<bool()>& pred, const char* what) {
        ASSERT_TRUE(tw.RunUntil(pred, 10.0)) << "never: " << what;
    }
    // This works only for a manager with logs enabled, and it counts over the whole life of the
    // test world.
    int Fetches() { return tw.log().Count("Remote Config: Fetching data..."); }
};

TEST_F(RemoteConfigManagerTest, SuccessfulFetchLoadsOnceStoresTheFlagAndListens) {
    Subscribe();
    CreateManager();
    Announce();
    ASSERT_NO_FATAL_FAILURE(WaitFor([&] { return !loaded.empty(); }, "loaded notification"));

    ASSERT_EQ(loaded.size(), 1u);
    ASSERT_TRUE(loaded[0]);
    // Subscribers receive the shared client itself, so the manager hands out no separate object.
    EXPECT_EQ(loaded[0], RemoteConfig::DefaultInstance());
    EXPECT_EQ(loaded[0]->GetValue("nextAd").LongValue(), 3);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("FirebaseRemoteConfig"), 1);
    EXPECT_EQ(RemoteConfig::DefaultInstance()->ConfigUpdateListenerCount(), 1u);

    auto lines = tw.log().Lines();
    std::vector<std::string> progress;
    // rfind with position 0 is a starts-with test; it keeps the manager's own lines and drops
    // those of other components.
    for (auto& l : lines)
        if (l.text.rfind("Remote Config: ", 0) == 0) progress.push_back(l.text);
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress[0], "Remote Config: Initializing Remote Config...");
    EXPECT_EQ(progress[1], "Remote Config: Fetching data...");
    EXPECT_EQ(progress[2], "Remote Config: Remote data loaded and ready for use. Last fetch time " +
                               RemoteConfig::DefaultInstance()->Info().FetchTimeText() + ".");

    // No further fetch in this run: a retry would have logged its fetch at once.
    tw.Advance(130);
    // The 130 seconds span two retry periods of 60, so a retry left running would show here.
    EXPECT_EQ(Fetches(), 1);
    EXPECT_EQ(loaded.size(), 1u);
}

// The name becomes the test's suffix, and arrange breaks the server before the manager exists, so
// the very first fetch fails.
struct FetchFailure {
    const char* name;
    std::function<void(scrubtest::TemplateServer&)> arrange;
};

class RemoteConfigManagerFailureTest : public RemoteConfigManagerTest,
                                       public ::testing::WithParamInterface<FetchFailure> {};

TEST_P(RemoteConfigManagerFailureTest, FirstRunWithoutValuesLoadsNullAndRetriesEvery60RealSeconds) {
    GetParam().arrange(server);
    Subscribe();
    CreateManager();
    engine::Time::SetTimeScale(0);  // the retry runs on real time
    Announce();
    ASSERT_NO_FATAL_FAILURE(WaitFor([&] { return loaded.size() == 1; }, "first loaded notification"));
    // A failed fetch still raises the loaded notification, but with a null object, so subscribers
    // have to test it before use.
    EXPECT_FALSE(loaded[0]);
    EXPECT_TRUE(tw.log().Contains("Remote Config: Data not loaded or not available yet..."));

    // 59.5 seconds must not retry and 59.5 + 0.6 = 60.1 must, which pins the period to about 60.
    tw.Advance(59.5);
    EXPECT_EQ(Fetches(), 1);
    tw.Advance(0.6);
    EXPECT_EQ(Fetches(), 2);
    ASSERT_NO_FATAL_FAILURE(
        WaitFor([&] { return loaded.size() == 2; }, "loaded notification after the retry"));
    EXPECT_FALSE(loaded[1]);
    // Both the stored flag and the update listener belong to success. After two failures there is
    // neither.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("FirebaseRemoteConfig"));
    EXPECT_EQ(RemoteConfig::DefaultInstance()->ConfigUpdateListenerCount(), 0u);
}

// The four cases fail at different stages: no connection, an error status, an answer slower than
// the timeout, and a body that arrives but is no template.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteConfigManagerFailureTest,
    ::testing::Values(FetchFailure{"ServerDown", [](scrubtest::TemplateServer& s) { s.Stop(); }},
                      FetchFailure{"Status500", [](scrubtest::TemplateServer& s) { s.Serve("oops", 500); }},
                      FetchFailure{"SlowServer", [](scrubtest::TemplateServer& s) { s.SetDelay(3000ms); }},
                      FetchFailure{"NotATemplate",
                                   [](scrubtest::TemplateServer& s) { s.Serve("{\"x\": 1}"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteConfigManagerTest, RetryThatSucceedsEndsTheRetries) {
    server.Serve("oops", 500);
    Subscribe();
    CreateManager();
    Announce();
    ASSERT_NO_FATAL_FAILURE(WaitFor([&] { return loaded.size() == 1; }, "failed fetch"));
    // The server recovers before the retry falls due, so the second fetch is the first to succeed.
    server.ServeValues({{"nextAd", "5"}});
    tw.Advance(60.1);
    ASSERT_NO_FATAL_FAILURE(WaitFor([&] { return loaded.size() == 2; }, "retry"));
    ASSERT_TRUE(loaded[1]);
    EXPECT_EQ(loaded[1]->GetValue("nextAd").LongValue(), 5);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("FirebaseRemoteConfig"), 1);
    // Another two retry periods pass without a third fetch: one success ends the cycle.
    tw.Advance(125);
    EXPECT_EQ(Fetches(), 2);
}

TEST_F(RemoteConfigManagerTest, LaterRunWithoutNetworkLoadsTheEarlierRunsValues) {
    {
        CreateManager();
        Subscribe();
        Announce();
        ASSERT_NO_FATAL_FAILURE(WaitFor([&] { return loaded.size() == 1; }, "first run"));
    }
    // The next run: fresh client, same data folder and settings store, no server.
    for (auto* root : tw->RootObjects()) engine::Destroy(root);
    // The manager goes while analytics still counts as ready, so it takes its update listener off
    // the old client before that client is reset.
    tw.Frame();
    ClearNotifications();
    AnalyticsManager::ResetClassState();
    // With the client reset and the server stopped, the values can come only from the data folder.
    RemoteConfig::ResetDefaultInstance();
    server.Stop();
    // Emptying the list lets the sizes below count this run alone.
    loaded.clear();

    Subscribe();
    CreateManager();
    Announce();
    ASSERT_NO_FATAL_FAILURE(
        WaitFor([&] { return loaded.size() == 1; }, "loaded notification without network"));
    // Unlike a first run, a failed fetch hands over the client here, because the earlier run left
    // its values and the stored flag behind.
    ASSERT_TRUE(loaded[0]);
    EXPECT_EQ(loaded[0]->GetValue("nextAd").LongValue(), 3);
    EXPECT_TRUE(tw.log().Contains("Remote Config: Data loaded from previous state..."));
    // Having old values does not count as success: the fetch failed, so the retry still comes and
    // raises a second notification.
    tw.Advance(60.1);
    ASSERT_NO_FATAL_FAILURE(WaitFor([&] { return loaded.size() == 2; }, "retry"));
    EXPECT_EQ(loaded[1], loaded[0]) << "the same instance every time";
}

TEST_F(RemoteConfigManagerTest, PushedChangeActivatesAndRaisesUpdated) {
    Subscribe();
    CreateManager();
    Announce();
    ASSERT_NO_FATAL_FAILURE(WaitFor([&] { return loaded.size() == 1; }, "loaded"));

    // Compared with the values from SetUp, nextAd goes from 3 to 4, appOpen is new and banner
    // stays at 1. The log line therefore names appOpen and nextAd but not banner.
    server.ServeValues({{"nextAd", "4"}, {"banner", "1"}, {"appOpen", "2"}}, 2);
    tw.Advance(30.1);
    ASSERT_NO_FATAL_FAILURE(WaitFor([&] { return updated.size() == 1; }, "updated notification"));
    // The update changes the same client in place, so a subscriber that kept the object from the
    // loaded notification sees the new values too.
    EXPECT_EQ(updated[0], loaded[0]);
    EXPECT_EQ(updated[0]->GetValue("nextAd").LongValue(), 4);
    EXPECT_TRUE(tw.log().Contains("Remote Config: Updated keys: appOpen, nextAd"));
    EXPECT_TRUE(tw.log().Contains("Remote Config: Remote data updated and ready for use..."));
    EXPECT_EQ(loaded.size(), 1u) << "an update is no load";
}

TEST_F(RemoteConfigManagerTest, PushedErrorOnlyLogs) {
    Subscribe();
    CreateManager();
    Announce();
    ASSERT_NO_FATAL_FAILURE(WaitFor([&] { return loaded.size() == 1; }, "loaded"));

    // The first fetch has already succeeded, so this error meets the update check and not the
    // initial load.
    server.Serve("oops", 503);
    tw.Advance(30.1);
    ASSERT_NO_FATAL_FAILURE(WaitFor(
        [&] { return tw.log().Contains("Remote Config: Error occurred while listening: "); }, "error line"));
    EXPECT_TRUE(tw.log().Contains("Remote Config: Error occurred while listening: ConfigUpdateNotFetched"));
    EXPECT_TRUE(updated.empty());
    // Still listening: a later good change arrives.
    server.ServeValues({{"nextAd", "8"}});
    // One more check period passes. The error has not removed the listener, so the change from 3
    // to 8 is noticed.
    tw.Advance(30.1);
    ASSERT_NO_FATAL_FAILURE(WaitFor([&] { return updated.size() == 1; }, "update after the error"));
    EXPECT_EQ(updated[0]->GetValue("nextAd").LongValue(), 8);
}

// A subscriber that fails (a value that does not read as a number) stops
// there with its error line; the other subscribers and the step that raised
// the notification go on: after a success the update listener is set up,
// after a failure the retry follows.
TEST_F(RemoteConfigManagerTest, AFailingSubscriberStopsAloneAndTheUpdateListenerIsStillSetUp) {
    server.ServeValues({{"nextAd", "two"}});
    int reachedPastTheValue = 0;
    // Connected before Subscribe() so that it runs first; a recorded notification then proves that
    // the failure did not stop the later subscriber.
    RemoteConfigManager::FirebaseRemoteConfigLoadedEvent.Connect([&](const ConfigObject& c) {
        c->GetValue("nextAd").LongValue();
        ++reachedPastTheValue;
    });
    Subscribe();
    CreateManager();
    Announce();
    ASSERT_NO_FATAL_FAILURE(WaitFor([&] { return !loaded.empty(); }, "loaded"));
    tw.Frame();
    // The counter stands after LongValue(), so 0 shows that reading "two" threw and left the
    // subscriber at that point.
    EXPECT_EQ(reachedPastTheValue, 0);
    EXPECT_TRUE(tw.log().ContainsError("does not read as a whole number"));
    EXPECT_EQ(loaded.size(), 1u) << "the next subscriber still ran";
    // The listener is set up around a notification in which one subscriber threw, so the exception
    // must not escape into the manager's own step.
    EXPECT_EQ(RemoteConfig::DefaultInstance()->ConfigUpdateListenerCount(), 1u);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("FirebaseRemoteConfig"), 1);
}

TEST_F(RemoteConfigManagerTest, AFailingSubscriberAfterAFailedFetchLeavesTheRetryInPlace) {
    server.Serve("oops", 500);
    RemoteConfigManager::FirebaseRemoteConfigLoadedEvent.Connect([](const ConfigObject&) {
        throw engine::FormatError("remote value 'x' does not read as a whole number");
    });
    Subscribe();
    CreateManager();
    Announce();
    ASSERT_NO_FATAL_FAILURE(WaitFor([&] { return loaded.size() == 1; }, "failed fetch"));
    tw.Advance(60.1);
    EXPECT_EQ(Fetches(), 2);
    ASSERT_NO_FATAL_FAILURE(WaitFor([&] { return loaded.size() == 2; }, "retry"));
    // One line for each of the two failed fetches: the failing subscriber stays connected and is
    // called again after the retry.
    EXPECT_EQ(tw.log().Count("Remote Config: a subscriber failed: remote value"), 2);
}

TEST_F(RemoteConfigManagerTest, WithoutLogsOnlyTheUnfinishedRetrievalLineAppears) {
    server.Serve("oops", 500);
    Subscribe();
    auto* m = CreateManager(false);
    Announce();
    ASSERT_NO_FATAL_FAILURE(WaitFor([&] { return loaded.size() == 1; }, "failed fetch"));
    // The switch to good values sends the manager through both a failure and a success with logs
    // off, and neither may print a line.
    server.ServeValues({{"nextAd", "3"}});
    tw.Advance(60.1);
    ASSERT_NO_FATAL_FAILURE(WaitFor([&] { return loaded.size() == 2; }, "successful retry"));

    // A default-made task has no result yet. The manager must report that and return without a
    // notification, which is why loaded stays at 2.
    m->FetchComplete(sdk::remoteconfig::Task<bool>{});  // a task that has not ended
    EXPECT_EQ(loaded.size(), 2u);
    int managerLines = 0;
    for (auto& l : tw.log().Lines())
        if (l.text.rfind("Remote Config: ", 0) == 0) ++managerLines;
    // The one line is the error checked below; it appears even with logs switched off.
    EXPECT_EQ(managerLines, 1);
    EXPECT_TRUE(tw.log().ContainsError("Remote Config: Retrieval hasn't finished."));
}

TEST_F(RemoteConfigManagerTest, CreatedAfterTheAnnouncementNeverStarts) {
    Subscribe();
    Announce();
    CreateManager();
    tw.Advance(130);
    // The event is not repeated for latecomers, and the manager does not make up for it by looking
    // at the flag that is already set.
    EXPECT_EQ(Fetches(), 0);
    EXPECT_EQ(server.Requests(), 0);
    EXPECT_TRUE(loaded.empty());
}

TEST_F(RemoteConfigManagerTest, DestroyRemovesTheListenerOnlyWhenAnalyticsIsReady) {
    for (bool ready : {true, false}) {
        SCOPED_TRACE(ready);
        // Each pass needs a client without listeners, because the pass with ready false leaves its
        // listener on the old one.
        RemoteConfig::ResetDefaultInstance();
        AnalyticsManager::ResetClassState();
        loaded.clear();
        Subscribe();
        auto* m = CreateManager();
        // Raised by hand instead of through Announce(), so that the flag can stay false while the
        // fetch still starts.
        AnalyticsManager::OnFirebaseInitialized.Invoke();
        AnalyticsManager::FirebaseInitialized = ready;
        ASSERT_NO_FATAL_FAILURE(WaitFor([&] { return !loaded.empty(); }, "loaded"));
        // Held here so that the listener count can still be read after the manager is gone.
        auto rc = RemoteConfig::DefaultInstance();
        ASSERT_EQ(rc->ConfigUpdateListenerCount(), 1u);
        engine::Destroy(m->gameObject());
        // Checked without running a frame: the removal happens inside the Destroy call. With the
        // flag false the listener stays and the count remains 1.
        EXPECT_EQ(rc->ConfigUpdateListenerCount(), ready ? 0u : 1u);
        // The next pass subscribes again, and without this it would record each notification
        // twice.
        ClearNotifications();
    }
}

TEST_F(RemoteConfigManagerTest, AnalyticsReadinessStartsTheFetch) {
    Subscribe();
    // Created before the analytics component so that it is already listening when readiness is
    // announced. Here the real component raises the event, not Announce().
    CreateManager();
    tw->CreateGameObject("Analytics")->AddComponent<AnalyticsManager>();
    tw.Frame();
    // The first frame only starts the analytics delay, so no fetch may have begun yet.
    EXPECT_EQ(Fetches(), 0);
    tw.Advance(0.1);  // the analytics start delay, then only its worker and the server are awaited
    ASSERT_NO_FATAL_FAILURE(WaitFor([&] { return loaded.size() == 1; }, "loaded after analytics readiness"));
    EXPECT_TRUE(loaded[0]);
    EXPECT_TRUE(AnalyticsManager::FirebaseInitialized);
}

}  // namespace
