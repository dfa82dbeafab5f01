// Start-up of the analytics facade and the rules every recorded event passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "analytics/Runtime/AnalyticsManager.h"
#include "engine/async/WorkerPool.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "engine/device/Device.h"
#include "sdk/ServicesConfig.h"
#include "sdk/analytics/Analytics.h"

namespace {

using sdk::analytics::Analytics;

// Keeps every thread of the shared worker pool busy until released, so work
// queued meanwhile (the dependency check) cannot answer before the test says.
class WorkerHold {
  public:
    // Queues one blocking job per pool thread, so with an idle pool no thread is left over for
    // later work. Each job copies the shared future and so can wait on it without touching this
    // object.
    WorkerHold() {
        for (int i = 0; i < engine::WorkerPool::Shared().ThreadCount(); ++i)
            engine::WorkerPool::Shared().Run([released = _released] { released.wait(); });
    }
    // A test that leaves early through a failed ASSERT still frees the pool here; otherwise its
    // threads would stay blocked for the tests after it.
    ~WorkerHold() { Release(); }
    void Release() {
        // A test may release by hand and the destructor then calls this again. A second set_value
        // on the same promise would throw std::future_error, which inside a destructor ends the
        // process.
        if (_done) return;
        _done = true;
        _promise.set_value();
    }

  private:
    std::promise<void> _promise;
    // Must stay declared below _promise: members are initialised in declaration order, and
    // get_future needs a constructed promise.
    std::shared_future<void> _released = _promise.get_future().share();
    bool _done = false;
};

std::vector<std::string> RecordedNames() {
    std::vector<std::string> names;
    for (const auto& e : Analytics::RecordedEvents()) names.push_back(e.name);
    return names;
}

class AnalyticsFacade : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string; afterwards it holds the path of the folder that was created.
        std::string pattern = (std::filesystem::temp_directory_path() / "scrub-h6-an-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _data = pattern;
        _previousData = engine::Device::PersistentDataPath();
        engine::Device::SetPersistentDataPath(_data);
        // The default is an empty analytics section. A test that wants another answer from the
        // dependency check replaces it before calling Create.
        sdk::ServicesConfig::Set({{"analytics", nlohmann::json::object()}});
        Analytics::Reset();
        // The readiness flag and the listener list are static and would otherwise carry over from
        // one test to the next. The listeners capture locals of a test body by reference, so
        // TearDown resets the class as well.
        AnalyticsManager::ResetClassState();
        engine::Application::isEditor = false;
    }
    void TearDown() override {
        AnalyticsManager::ResetClassState();
        Analytics::Reset();
        sdk::ServicesConfig::Set(nlohmann::json::object());
        engine::Application::isEditor = false;
        engine::Device::SetPersistentDataPath(_previousData);
        // With an error code remove_all reports a failed deletion instead of throwing, so
        // leftovers in the temporary folder do not fail a test.
        std::error_code ec;
        std::filesystem::remove_all(_data, ec);
    }

    // Builds the object from an in-memory prefab whose only component is the facade, with the
    // environment given as a serialized field. Returns null if the prefab or its component did not
    // come up.
    AnalyticsManager* Create(const char* environment) {
        nlohmann::json obj = {
            {"name", "Analytics"},
            {"components",
             {{{"type", "AnalyticsManager"}, {"fields", {{"analyticsEnvironment", environment}}}}}}};
        engine::GameObject* g = tw->Instantiate(engine::Prefab{"analytics.json", "Analytics", obj});
        return g ? g->GetComponent<AnalyticsManager>() : nullptr;
    }
    // Start-up through the client's asynchronous check, up to readiness: the
    // 0.1 seconds of game time by hand, then only the worker's answer awaited.
    AnalyticsManager* CreateReady(const char* environment) {
        AnalyticsManager* m = Create(environment);
        tw.Advance(0.1);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(tw.RunUntil([] { return AnalyticsManager::FirebaseInitialized; }));
        // Drops the start-up log lines so that tests see only their own. Recorded events are not
        // cleared: in Release "login" is still first in the list, which is why later tests look at
        // back() or count a name.
        tw.log().Clear();
        return m;
    }

    // Constructed before SetUp runs and destroyed after TearDown, so the world is still alive
    // while the class state is reset.
    engine::test::TestWorld tw;
    std::filesystem::path _data, _previousData;
};

// Pins the order of start-up: collection is switched on, listeners run in the order they were
// added, and only then does the readiness flag turn true.
TEST_F(AnalyticsFacade, ReleaseStartUpAnnouncesReadinessThenRecordsTheLogin) {
    std::vector<std::string> order;
    AnalyticsManager::OnFirebaseInitialized.AddListener([&] {
        // Captures the flag as a listener sees it. It still reads false here, so a listener must
        // take the call itself as the signal and not test the flag.
        order.push_back(std::string("first sees ") +
                        (AnalyticsManager::FirebaseInitialized ? "true" : "false"));
        EXPECT_TRUE(Analytics::AnalyticsCollectionEnabled());
    });
    AnalyticsManager::OnFirebaseInitialized.AddListener([&] { order.push_back("second"); });
    AnalyticsManager* m = Create("Release");
    ASSERT_NE(m, nullptr);
    // The check is asked for only 0.1 seconds of game time after the first frame.
    tw.Advance(0.05);
    EXPECT_FALSE(AnalyticsManager::FirebaseInitialized);
    ASSERT_TRUE(tw.RunUntil([] { return AnalyticsManager::FirebaseInitialized; }));
    // Readiness may come later than the delay, since a worker answers, but not before it.
    EXPECT_GE(tw->clock().time, 0.1);
    EXPECT_EQ(order, (std::vector<std::string>{"first sees false", "second"}));
    EXPECT_EQ(m->dependencyStatus(), sdk::analytics::App::DependencyStatus::Available);
    EXPECT_EQ(RecordedNames(), std::vector<std::string>{"login"});
    EXPECT_TRUE(tw.log().Contains("Firebase Event Triggered : login"));
    // The object outlives scene loads.
    EXPECT_NE(tw->Find("/Analytics"), nullptr);
}

TEST_F(AnalyticsFacade, DevelopmentKeepsPlainEventsFromTheClientButNotParameterEvents) {
    CreateReady("Development");
    EXPECT_TRUE(Analytics::AnalyticsCollectionEnabled());
    EXPECT_TRUE(RecordedNames().empty());  // not even the login event
    AnalyticsManager::TriggerFirebaseEvent("Level_1_started");
    auto lines = tw.log().Lines();
    // Exactly two lines: the "Triggered" line appears even though nothing reaches the client, so
    // in Development that line does not prove an event was recorded.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Firebase Event Triggered : Level_1_started");
    EXPECT_EQ(lines[1].text, "Could not report firebase Event in development environment...");
    EXPECT_TRUE(RecordedNames().empty());

    AnalyticsManager::TriggerFirebaseEvent("ad_impression", {{"value", 0.25}, {"currency", "USD"}});
    ASSERT_EQ(RecordedNames(), std::vector<std::string>{"ad_impression"});
    EXPECT_EQ(Analytics::RecordedEvents()[0].parameters.size(), 2u);
}

TEST_F(AnalyticsFacade, FailedDependencyCheckLeavesTheFacadeNotReadyForTheRun) {
    sdk::ServicesConfig::Set({{"analytics", {{"dependencyStatus", "UnavailableMissing"}}}});
    bool announced = false;
    AnalyticsManager::OnFirebaseInitialized.AddListener([&] { announced = true; });
    AnalyticsManager* m = Create("Release");
    ASSERT_TRUE(tw.RunUntil([&] { return tw.log().ContainsError("Could not resolve"); }));
    EXPECT_TRUE(tw.log().ContainsError("Could not resolve all Firebase dependencies: UnavailableMissing"));
    EXPECT_EQ(m->dependencyStatus(), sdk::analytics::App::DependencyStatus::UnavailableMissing);
    // Five more seconds of game time show that no later attempt turns the failure into readiness.
    tw.Advance(5);
    EXPECT_FALSE(announced);
    EXPECT_FALSE(AnalyticsManager::FirebaseInitialized);
    EXPECT_FALSE(Analytics::AnalyticsCollectionEnabled());
    tw.log().Clear();
    AnalyticsManager::TriggerFirebaseEvent("Level_1_started");
    // Once the check has failed, an event is dropped silently, with neither a "Triggered" line nor
    // an error.
    EXPECT_TRUE(tw.log().Lines().empty());
    EXPECT_TRUE(RecordedNames().empty());
}

TEST_F(AnalyticsFacade, AnswerArrivingAfterTheComponentIsGoneStillStartsTheClient) {
    bool announced = false;
    AnalyticsManager::OnFirebaseInitialized.AddListener([&] { announced = true; });
    // Has to exist before the check is queued; otherwise a free worker could answer while the
    // component is still there.
    WorkerHold hold;
    AnalyticsManager* m = Create("Release");
    tw.Advance(0.2);  // the check is asked for and waits behind the held workers
    engine::Destroy(m->gameObject());
    hold.Release();
    // The answer has to work through static state alone, because the component that asked for it
    // has been destroyed.
    ASSERT_TRUE(tw.RunUntil([] { return AnalyticsManager::FirebaseInitialized; }));
    EXPECT_TRUE(announced);
    EXPECT_TRUE(Analytics::AnalyticsCollectionEnabled());
    EXPECT_EQ(RecordedNames(), std::vector<std::string>{"login"});
}

TEST_F(AnalyticsFacade, EventsBeforeReadinessAreLostWithoutATrace) {
    Create("Release");
    AnalyticsManager::TriggerFirebaseEvent("Level_1_started");
    tw.Advance(0.05);
    // Both calls fall before the 0.1 second mark, one at time zero and one at 0.05. Neither is
    // queued for later, so "login" is the only event after readiness.
    AnalyticsManager::TriggerFirebaseEvent("Level_1_started");
    ASSERT_TRUE(tw.RunUntil([] { return AnalyticsManager::FirebaseInitialized; }));
    EXPECT_FALSE(tw.log().Contains("Level_1_started"));
    EXPECT_EQ(RecordedNames(), std::vector<std::string>{"login"});
}

// The announcement is not replayed. Code that may subscribe late has to check FirebaseInitialized
// as well.
TEST_F(AnalyticsFacade, ListenerAddedAfterTheAnnouncementIsNeverCalled) {
    CreateReady("Release");
    bool called = false;
    AnalyticsManager::OnFirebaseInitialized.AddListener([&] { called = true; });
    tw.Advance(1);
    EXPECT_FALSE(called);
}

TEST_F(AnalyticsFacade, SpacesHyphensAndColonsBecomeUnderscoresEachWithItsOwnLine) {
    CreateReady("Release");
    AnalyticsManager::TriggerFirebaseEvent("a b-c: d.É");
    std::vector<std::string> special;
    // The prefix is 24 characters long, so substr(24) leaves just the character that was replaced.
    for (const auto& l : tw.log().Lines())
        if (l.text.rfind("Special character found ", 0) == 0) special.push_back(l.text.substr(24));
    EXPECT_EQ(special, (std::vector<std::string>{" ", "-", ":", " "}));
    // Replacement is one for one: the colon and the space after it give two underscores, while the
    // dot and the accented letter stay as they are.
    EXPECT_EQ(RecordedNames().back(), "a_b_c__d.É");
}

struct NameCase {
    const char* label;
    std::string name;
    bool recorded;
};
// GoogleTest would otherwise print the raw bytes, padding included.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.label;
}

class EventNameLength : public AnalyticsFacade, public ::testing::WithParamInterface<NameCase> {};

// The limit counts UTF-16 units, neither bytes nor code points. A refused name leaves an error, no
// record and no "Triggered" line.
TEST_P(EventNameLength, FortyUtf16UnitsPassFortyOneAreRefused) {
    CreateReady("Release");
    const auto& c = GetParam();
    AnalyticsManager::TriggerFirebaseEvent(c.name);
    bool refused =
        tw.log().ContainsError("Error: Event Name exceed 40 characters, Firebase event will not trigger...");
    EXPECT_EQ(refused, !c.recorded);
    auto names = RecordedNames();
    // Counts the name instead of comparing the whole list, because the login event is in it too.
    EXPECT_EQ(std::count(names.begin(), names.end(), c.name), c.recorded ? 1 : 0);
    EXPECT_EQ(tw.log().Contains("Firebase Event Triggered"), c.recorded);
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// "a b" 13 times is 39 characters, and "xx" makes 41; rewriting spaces does not shorten it. Forty
// two-byte letters are 80 bytes but 40 units. Each four-byte character is a surrogate pair, so 20
// of them make 40 units and one more "x" makes 41.
INSTANTIATE_TEST_SUITE_P(Cases, EventNameLength,
                         ::testing::Values(NameCase{"Ascii40", std::string(40, 'x'), true},
                                           NameCase{"Ascii41", std::string(41, 'x'), false},
                                           NameCase{"Rewritten41", Repeat("a b", 13) + "xx", false},
                                           NameCase{"TwoByte40", Repeat("\xC3\xA9", 40), true},
                                           NameCase{"Astral20", Repeat("\xF0\x9F\x98\x80", 20), true},
                                           NameCase{"Astral20Plus1", Repeat("\xF0\x9F\x98\x80", 20) + "x",
                                                    false}),
                         [](const auto& info) { return std::string(info.param.label); });

// There is an upper limit on the length but no lower one.
TEST_F(AnalyticsFacade, EmptyNamePassesAndReachesTheClientUnchanged) {
    CreateReady("Release");
    AnalyticsManager::TriggerFirebaseEvent("");
    auto lines = tw.log().Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].text, "Firebase Event Triggered : ");
    EXPECT_EQ(RecordedNames().back(), "");
}

TEST_F(AnalyticsFacade, EditorColoursOnlyThePlainFormsSuccessLine) {
    CreateReady("Release");
    // Set only after start-up, so that just the two events below run as in the editor.
    engine::Application::isEditor = true;
    AnalyticsManager::TriggerFirebaseEvent("plain");
    AnalyticsManager::TriggerFirebaseEvent("with_params", {{"level", 3}});
    EXPECT_TRUE(tw.log().Contains("<color=green>Firebase Event Triggered : plain</color>"));
    EXPECT_FALSE(tw.log().Contains("<color=green>Firebase Event Triggered : with_params"));
    EXPECT_TRUE(tw.log().Contains("Firebase Event Triggered : with_params"));
}

}  // namespace
