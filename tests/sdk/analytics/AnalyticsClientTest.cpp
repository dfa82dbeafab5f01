// The analytics client stand-in: its dependency check, the collection switch
// and the durable events file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/backend/test/TestWorld.h"
#include "engine/device/Device.h"
#include "sdk/ServicesConfig.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/analytics/App.h"

namespace {

using sdk::analytics::Analytics;
using sdk::analytics::App;
using Status = App::DependencyStatus;

class AnalyticsClient : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "scrub-h6-sdk-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
        _previousData = engine::Device::PersistentDataPath();
        engine::Device::SetPersistentDataPath(_dir / "data");
        sdk::ServicesConfig::Set({{"analytics", nlohmann::json::object()}});
        Analytics::Reset();
    }
    void TearDown() override {
        Analytics::Reset();
        sdk::ServicesConfig::Set(nlohmann::json::object());
        engine::Device::SetPersistentDataPath(_previousData);
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }
    std::vector<nlohmann::json> FileLines() {
        std::vector<nlohmann::json> out;
        std::ifstream in(Analytics::EventsFile());
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }

    std::filesystem::path _dir, _previousData;
};

struct CheckCase {
    const char* name;
    nlohmann::json config;
    bool dataFolderBlocked;
    Status expected;
};
// GoogleTest would otherwise print the raw bytes, padding included.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class DependencyCheck : public AnalyticsClient, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(DependencyCheck, AvailableUnlessTheConfigurationIsInvalidOrTheFolderUnwritable) {
    const auto& c = GetParam();
    sdk::ServicesConfig::Set(c.config);
    if (c.dataFolderBlocked) {
        // A regular file where the folder would go: nothing can be written below it.
        std::ofstream(_dir / "blocker") << "x";
        engine::Device::SetPersistentDataPath(_dir / "blocker" / "data");
    }
    EXPECT_EQ(App::CheckDependencies(), c.expected) << ToString(App::CheckDependencies());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DependencyCheck,
    ::testing::Values(
        CheckCase{"Defaults", nlohmann::json::object(), false, Status::Available},
        CheckCase{"EventsFileNamed", {{"analytics", {{"eventsFile", "ev.jsonl"}}}}, false, Status::Available},
        CheckCase{"SectionNotAnObject", {{"analytics", 7}}, false, Status::UnavailableInvalid},
        CheckCase{
            "EventsFileNotText", {{"analytics", {{"eventsFile", 3}}}}, false, Status::UnavailableInvalid},
        CheckCase{"EventsFileEscapes",
                  {{"analytics", {{"eventsFile", "../ev.jsonl"}}}},
                  false,
                  Status::UnavailableInvalid},
        CheckCase{"UnknownForcedStatus",
                  {{"analytics", {{"dependencyStatus", "Bogus"}}}},
                  false,
                  Status::UnavailableInvalid},
        CheckCase{"ForcedStatus",
                  {{"analytics", {{"dependencyStatus", "UnavailableUpdating"}}}},
                  false,
                  Status::UnavailableUpdating},
        CheckCase{"FolderNotWritable", nlohmann::json::object(), true, Status::UnavailablePermission}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnalyticsClient, AsynchronousCheckAnswersOnTheMainThreadDuringAFrame) {
    engine::test::TestWorld tw;
    std::optional<Status> answer;
    std::thread::id answeredOn;
    App::CheckAndFixDependenciesAsync([&](Status s) {
        answer = s;
        answeredOn = std::this_thread::get_id();
    });
    EXPECT_FALSE(answer.has_value());  // never inline
    ASSERT_TRUE(tw.RunUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, Status::Available);
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
}

TEST_F(AnalyticsClient, TheCheckLeavesNoProbeFileAndClearsTheOnesAnEndedRunLeft) {
    // What a process that ended during a check leaves, beside the game's own files.
    const auto data = _dir / "data";
    std::filesystem::create_directories(data / ".analytics_probe_dir");
    for (const char* name : {".analytics_probe_0", ".analytics_probe_4242_3", "analytics_events.jsonl",
                             "settings.dat", ".analytics_probe"})
        std::ofstream(data / name) << "x";
    EXPECT_EQ(App::CheckDependencies(), Status::Available);
    EXPECT_EQ(App::CheckDependencies(), Status::Available);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(data))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".analytics_probe", ".analytics_probe_dir",
                                              "analytics_events.jsonl", "settings.dat"}));
}

TEST_F(AnalyticsClient, StatusesHavePrintableNames) {
    EXPECT_STREQ(ToString(Status::Available), "Available");
    EXPECT_STREQ(ToString(Status::UnavailablePermission), "UnavailablePermission");
    EXPECT_STREQ(ToString(static_cast<Status>(99)), "Unknown");
    EXPECT_STREQ(Analytics::EventLogin, "login");
}

TEST_F(AnalyticsClient, EventsAreAppendedAsJsonLinesWithTypedParameters) {
    Analytics::SetAnalyticsCollectionEnabled(true);
    Analytics::LogEvent("login");
    Analytics::LogEvent("ad_impression", {{"ad_platform", "AppLovin"}, {"level", 3}, {"value", 0.125}});
    auto lines = FileLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "login");
    EXPECT_EQ(lines[0]["parameters"], nlohmann::json::object());
    EXPECT_TRUE(lines[0]["time"].is_string());
    EXPECT_EQ(lines[1]["name"], "ad_impression");
    EXPECT_EQ(lines[1]["parameters"]["ad_platform"], "AppLovin");
    EXPECT_TRUE(lines[1]["parameters"]["level"].is_number_integer());
    EXPECT_EQ(lines[1]["parameters"]["level"], 3);
    EXPECT_DOUBLE_EQ(lines[1]["parameters"]["value"].get<double>(), 0.125);
    ASSERT_EQ(Analytics::RecordedEvents().size(), 2u);
    EXPECT_EQ(Analytics::RecordedEvents()[1].parameters[2].name(), "value");
}

TEST_F(AnalyticsClient, NothingIsRecordedWhileCollectionIsOff) {
    Analytics::LogEvent("before");
    Analytics::SetAnalyticsCollectionEnabled(true);
    Analytics::LogEvent("during");
    Analytics::SetAnalyticsCollectionEnabled(false);
    Analytics::LogEvent("after", {{"x", 1}});
    auto lines = FileLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "during");
    ASSERT_EQ(Analytics::RecordedEvents().size(), 1u);
}

TEST_F(AnalyticsClient, EarlierEventsSurviveInTheFileAcrossResets) {
    sdk::ServicesConfig::Set({{"analytics", {{"eventsFile", "mine.jsonl"}}}});
    EXPECT_EQ(Analytics::EventsFile().filename(), "mine.jsonl");
    Analytics::SetAnalyticsCollectionEnabled(true);
    Analytics::LogEvent("one");
    Analytics::Reset();
    Analytics::SetAnalyticsCollectionEnabled(true);
    Analytics::LogEvent("two");
    auto lines = FileLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "one");
    EXPECT_EQ(lines[1]["name"], "two");
}

TEST_F(AnalyticsClient, UnwritableEventsFileIsALogLineNotACrash) {
    engine::ScopedLogCapture log;
    std::filesystem::create_directories(_dir / "data");
    std::filesystem::create_directories(Analytics::EventsFile());  // a folder where the file should be
    Analytics::SetAnalyticsCollectionEnabled(true);
    EXPECT_NO_THROW(Analytics::LogEvent("lost"));
    EXPECT_TRUE(log->ContainsError("Analytics: cannot append to"));
}

}  // namespace
