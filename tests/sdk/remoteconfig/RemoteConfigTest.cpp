// The remote configuration client against a real HTTP server on loopback.
#include "sdk/remoteconfig/RemoteConfig.h"

#include <gtest/gtest.h>

#include "engine/backend/test/TestWorld.h"
#include "engine/core/Errors.h"
#include "engine/device/Device.h"
#include "engine/device/Network.h"
#include "sdk/ServicesConfig.h"
#include "tests/engine/device/TestDir.h"
#include "tests/sdk/remoteconfig/TemplateServer.h"

namespace sdk::remoteconfig {
namespace {

using namespace std::chrono_literals;
using Status = ConfigInfo::LastFetchStatus;
using Reason = ConfigInfo::FetchFailureReason;
using UpdateError = ConfigUpdateEventArgs::RemoteConfigError;

// Joins a world that runs the main thread's work, a folder for the kept file and a local server.
// Every client from Make uses the same file, so a second one stands for a later run that finds
// what the first one left.
class RemoteConfigClientTest : public ::testing::Test {
  protected:
    engine::test::TestWorld tw;
    engine::testutil::TestDir dir;
    scrubtest::TemplateServer server;
    // Clients read this in place of the system clock. Adding to it ages the last fetch without
    // waiting; it is separate from the world's time, which drives the listener's checks.
    std::chrono::system_clock::time_point now = std::chrono::sys_days{std::chrono::year{2024} / 5 / 1} + 9h;

    std::shared_ptr<RemoteConfig> Make(std::string url = {}, std::chrono::milliseconds timeout = 5000ms) {
        RemoteConfig::Settings s;
        // An empty url means the test server. The one timeout serves both for connecting and for
        // the whole transfer.
        s.templateUrl = url.empty() ? server.Url() : url;
        s.connectTimeout = timeout;
        s.totalTimeout = timeout;
        s.realtimeCheckSeconds = 30;
        s.dataFile = dir / "remote_config.json";
        auto rc = RemoteConfig::Create(s);
        // The lambda reads the member at each call, so a later change to now reaches clients that
        // already exist. It also ties the client to the fixture, which must outlive its use of the
        // clock.
        rc->SetClock([this] { return now; });
        return rc;
    }
    template <class T>
    void Wait(const Task<T>& task) {
        // Runs the world until the task ends, giving up at a limit of 10. A failed ASSERT returns
        // from this helper only, so the calling test carries on with its next line.
        ASSERT_TRUE(tw.RunUntil([&] { return task.IsCompleted(); }, 10.0)) << "task never ended";
    }
    void FetchAndActivate(RemoteConfig& rc) {
        // An expiry of zero forces a real request, however recent the last fetch is.
        auto fetch = rc.FetchAsync(0s);
        Wait(fetch);
        ASSERT_FALSE(fetch.IsFaulted()) << fetch.Error();
        Wait(rc.ActivateAsync());
    }
};

TEST_F(RemoteConfigClientTest, FetchedValuesAreSeenOnlyAfterActivation) {
    server.ServeValues({{"nextAd", "3"}, {"adaptiveBanner", "true"}});
    auto rc = Make();
    EXPECT_EQ(rc->Info().lastFetchStatus, Status::Pending);

    auto fetch = rc->FetchAsync(0s);
    // The task is still open when the call returns, even with the server on the same machine; the
    // world has to run before it ends.
    EXPECT_FALSE(fetch.IsCompleted());
    Wait(fetch);
    EXPECT_EQ(fetch.Result(), std::optional<bool>(true));
    EXPECT_EQ(rc->Info().lastFetchStatus, Status::Success);
    EXPECT_EQ(rc->Info().fetchTime, now);
    // Fetched values are held apart from the active ones, so a successful fetch alone shows no
    // keys.
    EXPECT_TRUE(rc->Keys().empty());

    auto activate = rc->ActivateAsync();
    Wait(activate);
    // True says that the activation put new values in place; the second activation below answers
    // false because nothing was fetched in between.
    EXPECT_EQ(activate.Result(), std::optional<bool>(true));
    EXPECT_EQ(rc->Keys(), (std::set<std::string>{"adaptiveBanner", "nextAd"}));
    EXPECT_EQ(rc->GetValue("nextAd").LongValue(), 3);
    EXPECT_TRUE(rc->GetValue("adaptiveBanner").BooleanValue());
    EXPECT_EQ(rc->GetValue("nextAd").Source(), ConfigValue::ValueSource::RemoteValue);

    // Nothing new fetched: activation changes nothing.
    auto again = rc->ActivateAsync();
    Wait(again);
    EXPECT_EQ(again.Result(), std::optional<bool>(false));
}

TEST_F(RemoteConfigClientTest, ContinuationAddedAfterTheEndRunsOnALaterDrain) {
    auto rc = Make();
    auto activate = rc->ActivateAsync();  // ends at once: nothing fetched
    ASSERT_TRUE(activate.IsCompleted());
    bool ran = false;
    // The task has already ended here, yet the continuation is queued and not run inside this
    // call, so a caller can rely on it coming later in both situations.
    activate.ContinueWithOnMainThread([&](const Task<bool>&) { ran = true; });
    EXPECT_FALSE(ran);
    tw.Frame();
    EXPECT_TRUE(ran);
}

// One way for a fetch to go wrong. arrange breaks the server after a good fetch has been made, and
// errorText is a fragment that the recorded error must contain.
struct FailureCase {
    const char* name;
    std::function<void(scrubtest::TemplateServer&)> arrange;
    Reason reason;
    const char* errorText;
    // Short only where the timeout is the fault: a loaded machine can take
    // longer than 300 ms to serve a large bad answer.
    std::chrono::milliseconds timeout = std::chrono::seconds(10);
};

class RemoteConfigFailureTest : public RemoteConfigClientTest,
                                public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RemoteConfigFailureTest, FailedFetchKeepsTheActiveValues) {
    server.ServeValues({{"nextAd", "4"}});
    // The first, good fetch runs under the case's timeout as well, so even the 300 ms of the slow
    // case must be enough for a small template from loopback.
    auto rc = Make("", GetParam().timeout);
    FetchAndActivate(*rc);
    // Moves the clock between the good fetch and the bad one. Otherwise both would carry the same
    // time, and the check of fetchTime below could not tell which of them was recorded.
    now += 1h;

    GetParam().arrange(server);
    auto fetch = rc->FetchAsync(0s);
    Wait(fetch);
    EXPECT_TRUE(fetch.IsFaulted());
    EXPECT_EQ(rc->Info().lastFetchStatus, Status::Failure);
    EXPECT_EQ(rc->Info().lastFetchFailureReason, GetParam().reason);
    EXPECT_NE(rc->Info().lastFetchError.find(GetParam().errorText), std::string::npos)
        << rc->Info().lastFetchError;
    // The last good fetch time and the active values stand.
    EXPECT_EQ(rc->Info().fetchTime, now - 1h);
    // Activating after the failure must not bring in anything from the bad answer: nextAd remains
    // 4.
    Wait(rc->ActivateAsync());
    EXPECT_EQ(rc->GetValue("nextAd").LongValue(), 4);
}

// "onnect" and "imeout" leave out the first letter so that either spelling of it matches. The slow
// server waits 5000 ms against a timeout of 300 ms, which puts the timeout well before the answer.
// Each name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteConfigFailureTest,
    ::testing::Values(
        FailureCase{"ServerDown", [](scrubtest::TemplateServer& s) { s.Stop(); }, Reason::Error, "onnect"},
        FailureCase{"Status500", [](scrubtest::TemplateServer& s) { s.Serve("oops", 500); }, Reason::Error,
                    "HTTP 500"},
        FailureCase{"SlowServer", [](scrubtest::TemplateServer& s) { s.SetDelay(5000ms); }, Reason::Timeout,
                    "imeout", 300ms},
        FailureCase{"NotJson", [](scrubtest::TemplateServer& s) { s.Serve("<html>"); },
                    Reason::InvalidTemplate, "not JSON"},
        FailureCase{"NoParameters", [](scrubtest::TemplateServer& s) { s.Serve(R"({"version": {}})"); },
                    Reason::InvalidTemplate, "parameters"},
        // A value of the wrong type fails the fetch (and so brings the retry), never the client.
        FailureCase{"InAppDefaultFlagThatIsANumber",
                    [](scrubtest::TemplateServer& s) {
                        s.Serve(R"({"parameters":{"a":{"defaultValue":{"useInAppDefault":1}}}})");
                    },
                    Reason::InvalidTemplate, "parameter 'a': \"useInAppDefault\" must be true or false"},
        FailureCase{"TemplateNestedTooDeep",
                    [](scrubtest::TemplateServer& s) {
                        // The 100,000 brackets are never closed, so the text is also broken JSON.
                        // The expected message is about depth, which means the nesting limit has
                        // to be hit before the parser reaches the point where the closing brackets
                        // should be.
                        s.Serve(R"({"parameters": {"a": )" + std::string(100000, '[') + "}}");
                    },
                    Reason::InvalidTemplate, "nested deeper than"}),
    [](const auto& info) { return std::string(info.param.name); });

// Apart from the table: the short timeout there could end a transfer this large first.
TEST_F(RemoteConfigClientTest, TemplateOverTheSizeCapFailsTheFetchAndIsNotKept) {
    server.ServeValues({{"nextAd", "4"}});
    auto rc = Make();
    FetchAndActivate(*rc);
    // 4 << 20 is 4,194,304 characters, four times the cap of 1,048,576 bytes. nextAd is changed to
    // 5 in the same body, so any part of it that was kept would show.
    server.Serve(scrubtest::TemplateText({{"nextAd", "5"}, {"big", std::string(4 << 20, 'x')}}));
    auto fetch = rc->FetchAsync(0s);
    Wait(fetch);
    EXPECT_TRUE(fetch.IsFaulted());
    EXPECT_EQ(rc->Info().lastFetchFailureReason, Reason::Error);
    EXPECT_NE(rc->Info().lastFetchError.find("body larger than 1048576 bytes"), std::string::npos)
        << rc->Info().lastFetchError;
    // A new client reads the file from disk, which tests what was stored and not just what the
    // first client still holds in memory.
    EXPECT_EQ(Make()->GetValue("nextAd").LongValue(), 4);  // the kept file holds the last good values
}

TEST_F(RemoteConfigClientTest, CacheExpiryDecidesWhetherTheSourceIsAsked) {
    auto rc = Make();
    // Nothing has been fetched yet, so the server is asked even though an hour of cache is
    // allowed.
    Wait(rc->FetchAsync(1h));
    EXPECT_EQ(server.Requests(), 1);

    // 59 minutes is inside the hour. The task then ends without fault but answers false, and the
    // request count stays at 1.
    now += 59min;
    auto cached = rc->FetchAsync(1h);
    Wait(cached);
    EXPECT_EQ(cached.Result(), std::optional<bool>(false));
    EXPECT_EQ(server.Requests(), 1);

    auto zero = rc->FetchAsync(0s);  // zero: never fresh
    Wait(zero);
    EXPECT_EQ(server.Requests(), 2);

    // The age is counted from the latest fetch, the one with zero expiry, and two hours is past
    // the limit of one.
    now += 2h;
    Wait(rc->FetchAsync(1h));
    EXPECT_EQ(server.Requests(), 3);
}

TEST_F(RemoteConfigClientTest, FetchWhileOneRunsSharesIt) {
    // The delay keeps the first fetch under way while the second is called; with an instant answer
    // the overlap would not be certain.
    server.SetDelay(200ms);
    auto rc = Make();
    auto first = rc->FetchAsync(0s);
    auto second = rc->FetchAsync(0s);
    Wait(first);
    // Only the first task was waited for. The second has ended too, because both hang on the one
    // request.
    EXPECT_TRUE(second.IsCompleted());
    EXPECT_EQ(server.Requests(), 1);
}

TEST_F(RemoteConfigClientTest, ALaterRunWithoutNetworkAnswersWithTheEarlierRunsValues) {
    server.ServeValues({{"nextAd", "5"}, {"banner", "2"}});
    FetchAndActivate(*Make());
    server.ServeValues({{"nextAd", "6"}});
    // The unnamed client lives until the end of the whole statement, so it is still there while
    // Wait runs. It leaves a file with 5 as the active value and 6 as fetched only.
    Wait(Make()->FetchAsync(0s));  // fetched, never activated

    server.Stop();
    auto later = Make();
    EXPECT_EQ(later->GetValue("nextAd").LongValue(), 5);
    EXPECT_EQ(later->GetValue("banner").LongValue(), 2);
    // The time comes from the file: this client has not fetched anything yet, and now has not
    // moved since the earlier run.
    EXPECT_EQ(later->Info().fetchTime, now);
    Wait(later->FetchAsync(0s));
    EXPECT_EQ(later->Info().lastFetchStatus, Status::Failure);
    // The kept fetch is still there to activate.
    Wait(later->ActivateAsync());
    // Activation replaces the whole set and does not merge. The later template had no banner, so
    // that key disappears although it was active a moment ago.
    EXPECT_EQ(later->Keys(), std::set<std::string>{"nextAd"});
    EXPECT_EQ(later->GetValue("nextAd").LongValue(), 6);
}

TEST_F(RemoteConfigClientTest, UnreadableKeptFileIsSetAsideAndTheClientStartsEmpty) {
    // Each field of the wrong type, not only text that is no JSON.
    const std::string cases[] = {
        R"({"format": 1, "active": {"nextAd": 3)",
        R"({"format": ""})",
        R"({"format": "1", "active": {}})",
        R"({"format": 1.5, "active": {}})",
        R"({"format": 2, "active": {}})",
        R"({"format": 1})",
        R"({"format": 1, "active": []})",
        R"({"format": 1, "active": {"nextAd": 3}})",
        R"({"format": 1, "active": {}, "fetched": 5})",
        R"({"format": 1, "active": {}, "fetched": {"a": null}})",
        R"({"format": 1, "active": {}, "fetchTime": "today"})",
        R"({"format": 1, "active": {}, "fetchTime": 1.5})",
        R"([1])",
        "",
        R"({"format": 1, "active": {"a": )" + std::string(50000, '[') + "}}",
    };
    // The good template is served throughout, so each round can end with a fetch that repairs the
    // file.
    server.ServeValues({{"nextAd", "4"}});
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 60));
        // Removes the file set aside by the round before; otherwise the check for it below would
        // pass without this round having done anything.
        std::filesystem::remove(dir / "remote_config.json.corrupt");
        engine::testutil::WriteText(dir / "remote_config.json", text);
        tw.log().Clear();
        auto rc = Make();
        EXPECT_TRUE(rc->Keys().empty());
        EXPECT_TRUE(tw.log().ContainsError("unreadable"));
        EXPECT_TRUE(std::filesystem::exists(dir / "remote_config.json.corrupt"));
        // The bad file is moved and not copied, so the next start does not stumble over it again.
        EXPECT_FALSE(std::filesystem::exists(dir / "remote_config.json"));
        // The next fetch writes a good file again, and a later start reads it.
        FetchAndActivate(*rc);
        // Clears the error that the bad file caused, so the check below speaks only for the client
        // that reads the new file.
        tw.log().Clear();
        EXPECT_EQ(Make()->GetValue("nextAd").LongValue(), 4);
        EXPECT_FALSE(tw.log().ContainsError("unreadable (")) << "the new file is good";
        std::filesystem::remove(dir / "remote_config.json");
    }
}

TEST_F(RemoteConfigClientTest, KeptFetchTimeBeyondTheClocksRangeIsUnreadable) {
    // Milliseconds that overflow the clock's nanoseconds, signed and unsigned.
    for (const char* time : {"9000000000000000000", "18446744073709551615"}) {
        SCOPED_TRACE(time);
        std::filesystem::remove(dir / "remote_config.json.corrupt");
        engine::testutil::WriteText(
            dir / "remote_config.json",
            std::string(R"({"format": 1, "active": {"nextAd": "3"}, "fetchTime": )") + time + "}");
        tw.log().Clear();
        auto rc = Make();
        // The active values in this text are well formed, but one bad field condemns the whole
        // file: nextAd must not be taken from it.
        EXPECT_TRUE(rc->Keys().empty());
        EXPECT_TRUE(tw.log().ContainsError("unreadable"));
        EXPECT_TRUE(std::filesystem::exists(dir / "remote_config.json.corrupt"));
    }
}

TEST_F(RemoteConfigClientTest, FileUrlWithContentPlaceholder) {
    engine::testutil::TestDir content;
    engine::testutil::WriteText(content / "remoteconfig/template.json",
                                scrubtest::TemplateText({{"nextAd", "7"}}));
    // The placeholder in the URL is filled from the content folder of a world, so this test needs
    // one whose options name the temporary folder.
    engine::test::TestWorld local(engine::World::Options{{content.path()}});
    auto rc = Make("file://{content}/remoteconfig/template.json");
    auto fetch = rc->FetchAsync(0s);
    // Runs the local world and not the fixture's, which is why Wait can't be used here.
    ASSERT_TRUE(local.RunUntil([&] { return fetch.IsCompleted(); }));
    ASSERT_FALSE(fetch.IsFaulted()) << fetch.Error();
    // Not waited for: the new value can be read as soon as the call returns.
    rc->ActivateAsync();
    EXPECT_EQ(rc->GetValue("nextAd").LongValue(), 7);
}

TEST(RemoteConfigSettingsTest, TimeoutsAreCappedAtADayAndBadOnesFallBack) {
    engine::ScopedLogCapture log;
    // The first number is far beyond any sensible timeout and is cut to 24 hours. The negative one
    // is refused: it is logged and the default of 10 seconds is used.
    ServicesConfig::Set({{"remoteConfig", {{"connectTimeoutMs", 1e300}, {"timeoutMs", -5}}}});
    auto settings = RemoteConfig::Settings::FromServices();
    EXPECT_EQ(settings.connectTimeout, 24h);
    EXPECT_EQ(settings.totalTimeout, 10s);
    EXPECT_TRUE(log->ContainsError("remoteConfig.timeoutMs is not a non-negative number"));
    // A fraction is dropped, not rounded: 250.7 becomes 250 ms, where rounding would give 251.
    ServicesConfig::Set({{"remoteConfig", {{"connectTimeoutMs", 250.7}}}});
    EXPECT_EQ(RemoteConfig::Settings::FromServices().connectTimeout, 250ms);
    // The settings are global, so they are emptied for the tests that follow.
    ServicesConfig::Set(nlohmann::json::object());
}

TEST(RemoteConfigSettingsTest, TheKeptFileStaysInTheDataFolder) {
    engine::ScopedLogCapture log;
    engine::testutil::TestDir data;
    const std::filesystem::path before = engine::Device::PersistentDataPath();
    engine::Device::SetPersistentDataPath(data.path());
    struct Case {
        const char* dataFile;
        std::filesystem::path expected;  // empty: nothing kept
        bool refused;
    };
    // Only a bare file name is accepted, and it lands in the data folder. An empty name switches
    // the kept file off without an error. A parent step, an absolute path or a subfolder is
    // refused, even where it would stay inside, and the default name is used with an error logged.
    const Case cases[] = {
        {"kept.json", data / "kept.json", false},          {"", {}, false},
        {"../x", data / "remote_config.json", true},       {"/tmp/x.json", data / "remote_config.json", true},
        {"sub/x.json", data / "remote_config.json", true}, {"..", data / "remote_config.json", true},
    };
    for (const Case& c : cases) {
        log->Clear();
        ServicesConfig::Set({{"remoteConfig", {{"dataFile", c.dataFile}}}});
        EXPECT_EQ(RemoteConfig::Settings::FromServices().dataFile, c.expected) << c.dataFile;
        EXPECT_EQ(log->ContainsError("remoteConfig.dataFile"), c.refused) << c.dataFile;
    }
    ServicesConfig::Set(nlohmann::json::object());
    engine::Device::SetPersistentDataPath(before);
}

TEST_F(RemoteConfigClientTest, ShippedConfigurationReadsTheShippedTemplate) {
    ASSERT_TRUE(ServicesConfig::Load(std::string(SCRUB_CONTENT_DIR) + "/services.json"));
    // Must come before the settings are read, because the path of the kept file is worked out from
    // the data folder at that moment.
    engine::Device::SetPersistentDataPath(dir.path());
    auto settings = RemoteConfig::Settings::FromServices();
    EXPECT_EQ(settings.dataFile, dir / "remote_config.json");
    // Created directly and not through Make, so the URL, timeouts and file name are those of the
    // shipped settings.
    auto rc = RemoteConfig::Create(settings);
    auto fetch = rc->FetchAsync(0s);
    Wait(fetch);
    ASSERT_FALSE(fetch.IsFaulted()) << fetch.Error();
    rc->ActivateAsync();
    EXPECT_EQ(rc->GetValue("nextAd").LongValue(), 2);
    for (const char* key : {"banner", "interstitial", "reward", "appOpen"}) {
        int64_t network = rc->GetValue(key).LongValue();
        // The shipped values for these keys must stay within 0 to 2. Text that is no whole number
        // would make LongValue throw before this line.
        EXPECT_TRUE(network >= 0 && network <= 2) << key;
    }
    // Only the readability matters here: BooleanValue throws for text it does not know, and either
    // true or false is accepted.
    EXPECT_NO_THROW(rc->GetValue("adaptiveBanner").BooleanValue());
    EXPECT_NO_THROW(rc->GetValue("internetConnectivity").BooleanValue());
    ServicesConfig::Set(nlohmann::json::object());
    engine::Device::SetPersistentDataPath(engine::Device::DefaultPersistentDataPath());
}

// As --offline sets it for the whole run.
struct ForcedOffline {
    ForcedOffline() { engine::Network::SetForcedOffline(true); }
    // Being a destructor, this also runs when a failed ASSERT leaves the test early, so later
    // tests are not left offline. It sets the switch to false whatever it was before.
    ~ForcedOffline() { engine::Network::SetForcedOffline(false); }
};

TEST_F(RemoteConfigClientTest, ForcedOfflineFailsTheFetchOfEveryUrlAndTheKeptValuesStillAnswer) {
    engine::testutil::TestDir content;
    engine::testutil::WriteText(content / "template.json", scrubtest::TemplateText({{"nextAd", "7"}}));
    server.ServeValues({{"nextAd", "5"}});
    // Has to happen before the switch below: this fetch fills the kept file that both clients then
    // answer from.
    FetchAndActivate(*Make());
    ForcedOffline offline;
    // The file URL needs no network and its template exists, yet it must fail like the server's.
    // nextAd is 7 there and 5 in the kept file, so the value shows which source was used.
    for (const std::string& url : {std::string(), "file://" + (content / "template.json").string()}) {
        SCOPED_TRACE(url.empty() ? "http" : url);
        auto rc = Make(url);
        auto fetch = rc->FetchAsync(0s);
        Wait(fetch);
        EXPECT_TRUE(fetch.IsFaulted());
        EXPECT_EQ(rc->Info().lastFetchStatus, Status::Failure);
        EXPECT_EQ(rc->Info().lastFetchError, "no network connection");
        Wait(rc->ActivateAsync());
        EXPECT_EQ(rc->GetValue("nextAd").LongValue(), 5) << "the earlier run's values";
    }
    // The single request is the one made before going offline.
    EXPECT_EQ(server.Requests(), 1);
}

// --- the real-time update listener

class RemoteConfigListenerTest : public RemoteConfigClientTest {
  protected:
    std::shared_ptr<RemoteConfig> rc;
    std::vector<ConfigUpdateEventArgs> reports;
    RemoteConfig::ListenerId id = 0;

    // The first template is fetched and activated before the listener is added. Each test
    // therefore starts with one request counted, no reports, and nextAd 2 and banner 1 active.
    void SetUp() override {
        server.ServeValues({{"nextAd", "2"}, {"banner", "1"}});
        rc = Make();
        FetchAndActivate(*rc);
        id = rc->AddOnConfigUpdateListener([this](RemoteConfig& sender, const ConfigUpdateEventArgs& args) {
            EXPECT_EQ(&sender, rc.get());
            reports.push_back(args);
        });
    }
    // One check interval of real time by hand, then the server's answer
    // awaited until the client has handled it (reported or not).
    void NextCheck() {
        // Taken before time moves, so that only a request made by this check can raise the count.
        int before = server.Requests();
        // Just past the interval of 30 seconds set in Make, and short of a second one.
        tw.Advance(30.05);
        // A higher count shows only that the request reached the server. Waiting for checking() to
        // turn false as well makes sure the client has dealt with the answer, so the caller may
        // look at reports.
        ASSERT_TRUE(tw.RunUntil([&] { return server.Requests() > before && !rc->checking(); }, 10.0))
            << "no check answered";
    }
};

TEST_F(RemoteConfigListenerTest, PushedChangeReportsTheChangedKeysOnce) {
    // One second short of the interval, so no check may be under way and the count is still the 1
    // from SetUp.
    tw.Advance(29.0);
    EXPECT_FALSE(rc->checking()) << "checked before the interval";
    EXPECT_EQ(server.Requests(), 1);

    server.ServeValues({{"nextAd", "4"}, {"appOpen", "2"}}, 2);
    NextCheck();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].error, UpdateError::None);
    // A key counts as changed when it is new (appOpen), gone (banner) or has another value
    // (nextAd, from 2 to 4). The list is sorted by name.
    EXPECT_EQ(reports[0].updatedKeys, (std::vector<std::string>{"appOpen", "banner", "nextAd"}));
    EXPECT_EQ(rc->GetValue("nextAd").LongValue(), 2) << "not active until activated";
    // No fetch is called in between: the check has already brought the values in, and activation
    // only has to switch to them.
    Wait(rc->ActivateAsync());
    EXPECT_EQ(rc->GetValue("nextAd").LongValue(), 4);

    NextCheck();  // the same template again: nothing to report
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(RemoteConfigListenerTest, CheckErrorsAreReportedByKind) {
    struct Case {
        std::function<void()> arrange;
        UpdateError error;
    };
    // An HTTP error and an unreadable body are told apart: the first gives ConfigUpdateNotFetched,
    // the second ConfigUpdateMessageInvalid. Neither may name any updated keys.
    for (auto& c :
         std::vector<Case>{{[&] { server.Serve("oops", 500); }, UpdateError::ConfigUpdateNotFetched},
                           {[&] { server.Serve("[1, 2"); }, UpdateError::ConfigUpdateMessageInvalid}}) {
        c.arrange();
        NextCheck();
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back().error, c.error);
        EXPECT_TRUE(reports.back().updatedKeys.empty());
    }
    EXPECT_EQ(rc->GetValue("banner").LongValue(), 1);

    server.Stop();
    // NextCheck is no use with the server stopped, since its request count can't rise. The test
    // waits for the third report instead, after the two from the loop.
    tw.Advance(30.05);
    ASSERT_TRUE(tw.RunUntil([&] { return reports.size() == 3; }));
    EXPECT_EQ(reports.back().error, UpdateError::ConfigUpdateStreamError);
}

TEST_F(RemoteConfigListenerTest, ForcedOfflineChecksReportAStreamErrorWithoutAskingTheSource) {
    ForcedOffline offline;
    // New values are on offer, so a check that did reach the server would report updated keys and
    // raise the request count above 1.
    server.ServeValues({{"nextAd", "9"}});
    tw.Advance(30.05);
    ASSERT_TRUE(tw.RunUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports[0].error, UpdateError::ConfigUpdateStreamError);
    EXPECT_EQ(server.Requests(), 1);
}

TEST_F(RemoteConfigListenerTest, RemovingTheLastListenerStopsTheChecks) {
    rc->RemoveOnConfigUpdateListener(id);
    server.ServeValues({{"nextAd", "9"}});
    // Long enough for three intervals of 30 seconds, so a timer that kept running would have had
    // several chances to ask.
    tw.Advance(95.0);
    // A check started meanwhile would still be on its way, or counted by the server.
    EXPECT_FALSE(rc->checking());
    EXPECT_EQ(server.Requests(), 1);
    EXPECT_TRUE(reports.empty());
}

// --- reading values

TEST(ConfigValueTest, WholeNumbers) {
    struct Case {
        const char* text;
        int64_t value;
    };
    // Spaces around the number, a plus sign and leading zeros are accepted, and "007" is read as
    // decimal. 4294967299 is 2^32 + 3, so a value cut to 32 bits would come out as 3. The last two
    // are the limits of a signed 64-bit integer.
    for (auto c : std::vector<Case>{{"2", 2},
                                    {" -3 ", -3},
                                    {"+7", 7},
                                    {"007", 7},
                                    {"4294967299", 4294967299LL},
                                    {"9223372036854775807", INT64_MAX},
                                    {"-9223372036854775808", INT64_MIN}})
        EXPECT_EQ(ConfigValue(c.text, ConfigValue::ValueSource::RemoteValue).LongValue(), c.value) << c.text;
    // The whole text must be one decimal integer: "1.5" is not cut to 1, and "1 2" does not stop
    // at the first number. The last entry is one above the largest value and must throw, not wrap
    // round.
    for (const char* bad : {"", " ", "abc", "1.5", "2e3", "0x10", "--1", "+", "1 2", "9223372036854775808"})
        EXPECT_THROW(ConfigValue(bad, ConfigValue::ValueSource::RemoteValue).LongValue(), engine::FormatError)
            << "'" << bad << "'";
}

TEST(ConfigValueTest, Booleans) {
    for (const char* yes : {"true", "TRUE", "1", "t", "yes", "Y", "on", " true "})
        EXPECT_TRUE(ConfigValue(yes, ConfigValue::ValueSource::RemoteValue).BooleanValue()) << yes;
    // Empty text counts as false here, while LongValue throws for it.
    for (const char* no : {"false", "0", "f", "No", "n", "OFF", ""})
        EXPECT_FALSE(ConfigValue(no, ConfigValue::ValueSource::RemoteValue).BooleanValue()) << no;
    // Only the listed words and the digits 1 and 0 have a meaning; other numbers are not taken as
    // true, and "truee" shows that a matching beginning is not enough.
    for (const char* bad : {"2", "maybe", "truee", "-1"})
        EXPECT_THROW(ConfigValue(bad, ConfigValue::ValueSource::RemoteValue).BooleanValue(),
                     engine::FormatError)
            << bad;
}

TEST(ConfigValueTest, AbsentKeyGivesTheStaticDefaults) {
    // Default settings and no fetch, so the key has no value. LongValue then gives 0 although the
    // string is empty, unlike a remote empty value, which throws. Source tells a caller which of
    // the two it has.
    auto rc = RemoteConfig::Create({});
    ConfigValue v = rc->GetValue("nextAd");
    EXPECT_EQ(v.Source(), ConfigValue::ValueSource::StaticValue);
    EXPECT_EQ(v.LongValue(), 0);
    EXPECT_FALSE(v.BooleanValue());
    EXPECT_EQ(v.StringValue(), "");
}

}  // namespace
}  // namespace sdk::remoteconfig
