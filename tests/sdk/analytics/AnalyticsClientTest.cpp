// The analytics client stand-in: its dependency check, the collection switch
// and the durable events file.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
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

// Each test gets a fresh temporary folder as the device's data path and an empty analytics
// section, so neither the events file nor probe files touch a real data folder. The client is
// reached through static calls, so whatever one test records or switches on would carry into the
// next without the Reset in SetUp and in TearDown.
class AnalyticsClient : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the folder's final name over the six X characters, so the pattern has to
        // be a mutable string, and _dir can be taken from it only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "scrub-h6-sdk-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
        _previousData = engine::Device::PersistentDataPath();
        // The data subfolder is only named here, not created. Tests that put files in it before
        // the client has written there create it themselves.
        engine::Device::SetPersistentDataPath(_dir / "data");
        sdk::ServicesConfig::Set({{"analytics", nlohmann::json::object()}});
        Analytics::Reset();
    }
    void TearDown() override {
        Analytics::Reset();
        sdk::ServicesConfig::Set(nlohmann::json::object());
        // The device gets its earlier path back before the folder is deleted, so it never points
        // at a folder that is gone.
        engine::Device::SetPersistentDataPath(_previousData);
        // With the error_code overload, a folder that can't be deleted doesn't throw out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }
    // Every line is parsed as a JSON document of its own, so a cut-off line throws and fails the
    // calling test. If the file is missing, the first getline fails and the result is empty.
    std::vector<nlohmann::json> FileLines() {
        std::vector<nlohmann::json> out;
        std::ifstream in(Analytics::EventsFile());
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }

    std::filesystem::path _dir, _previousData;
};

// The config replaces the whole services configuration, not just its analytics section.
// dataFolderBlocked makes the test choose a data path that can't be created.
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
    // The call after << runs only when the comparison fails, to print the status by name.
    EXPECT_EQ(App::CheckDependencies(), c.expected) << ToString(App::CheckDependencies());
}

// A missing section counts as valid. A section or file name of the wrong type, a file name that
// climbs out with "..", and an unknown forced status are all invalid, while a known forced status
// is returned as it stands. FolderNotWritable has the same configuration as Defaults, so only the
// blocked folder can account for its different result.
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
    // The assertion stops the test if no answer came, because the next line reads the optional.
    ASSERT_TRUE(tw.RunUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, Status::Available);
    // The test's own thread drives the frames, so it counts as the main thread here.
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
}

// The two numbered probe files must go. The folder stays although its name also begins with
// ".analytics_probe_", and so does the file that lacks the last underscore, which marks how narrow
// the cleanup has to remain.
TEST_F(AnalyticsClient, TheCheckLeavesNoProbeFileAndClearsTheOnesAnEndedRunLeft) {
    // What a process that ended during a check leaves, beside the game's own files.
    const auto data = _dir / "data";
    std::filesystem::create_directories(data / ".analytics_probe_dir");
    for (const char* name : {".analytics_probe_0", ".analytics_probe_4242_3", "analytics_events.jsonl",
                             "settings.dat", ".analytics_probe"})
        std::ofstream(data / name) << "x";
    EXPECT_EQ(App::CheckDependencies(), Status::Available);
    // A second check shows that the first left nothing behind that would get in its way.
    EXPECT_EQ(App::CheckDependencies(), Status::Available);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(data))
        left.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before the comparison. A
    // dot sorts before letters, and a name sorts before a longer one that begins with it.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".analytics_probe", ".analytics_probe_dir",
                                              "analytics_events.jsonl", "settings.dat"}));
}

TEST_F(AnalyticsClient, StatusesHavePrintableNames) {
    EXPECT_STREQ(ToString(Status::Available), "Available");
    EXPECT_STREQ(ToString(Status::UnavailablePermission), "UnavailablePermission");
    // A value outside the enumeration gets a fixed name instead of failing.
    EXPECT_STREQ(ToString(static_cast<Status>(99)), "Unknown");
    EXPECT_STREQ(Analytics::EventLogin, "login");
}

TEST_F(AnalyticsClient, EventsAreAppendedAsJsonLinesWithTypedParameters) {
    Analytics::SetAnalyticsCollectionEnabled(true);
    Analytics::LogEvent("login");
    // One parameter each of text, integer and floating point type. 0.125 has an exact binary form,
    // so it survives the trip through text unchanged.
    Analytics::LogEvent("ad_impression", {{"ad_platform", "AppLovin"}, {"level", 3}, {"value", 0.125}});
    auto lines = FileLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "login");
    // An event without parameters still writes the key, with an empty object.
    EXPECT_EQ(lines[0]["parameters"], nlohmann::json::object());
    EXPECT_TRUE(lines[0]["time"].is_string());
    EXPECT_EQ(lines[1]["name"], "ad_impression");
    EXPECT_EQ(lines[1]["parameters"]["ad_platform"], "AppLovin");
    // nlohmann compares 3 and 3.0 as equal, so the integer type has to be checked apart from the
    // value.
    EXPECT_TRUE(lines[1]["parameters"]["level"].is_number_integer());
    EXPECT_EQ(lines[1]["parameters"]["level"], 3);
    EXPECT_DOUBLE_EQ(lines[1]["parameters"]["value"].get<double>(), 0.125);
    ASSERT_EQ(Analytics::RecordedEvents().size(), 2u);
    // The memory record keeps parameters in the order of the call, so index 2 is the third one
    // passed.
    EXPECT_EQ(Analytics::RecordedEvents()[1].parameters[2].name(), "value");
}

TEST_F(AnalyticsClient, NothingIsRecordedWhileCollectionIsOff) {
    // Nothing has switched collection on since Reset, so it is off by default. The event is
    // dropped, not held back until collection starts.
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
    // Reset stands for the end of a run. Collection has to be switched on again afterwards, and
    // the next event is appended to the same file without emptying it.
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
    // Callers of LogEvent need no error handling of their own: the event is lost and the failure
    // shows up only in the log.
    EXPECT_NO_THROW(Analytics::LogEvent("lost"));
    EXPECT_TRUE(log->ContainsError("Analytics: cannot append to"));
}

// A file size limit for this process makes writes fail part-way, as on a
// disk that fills up during a write.
class FullDisk {
  public:
    // RLIMIT_FSIZE caps the size up to which this process may write any file, not just the events
    // file, so the object should live only around the calls under test.
    explicit FullDisk(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &_saved);
        // SIGXFSZ ends the process by default. With it ignored, a write past the limit returns an
        // error that the client can handle.
        _oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = _saved;
        // Only the soft limit is lowered. The hard limit keeps its saved value, so the destructor
        // may raise the soft one again without special rights.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &_saved);
        // The handler comes back after the limit. In the reverse order, a write between the two
        // steps could still end the process.
        std::signal(SIGXFSZ, _oldHandler);
    }

  private:
    rlimit _saved{};
    void (*_oldHandler)(int) = nullptr;
};

TEST_F(AnalyticsClient, AFullDiskNeverLeavesATornLineAndTheFileTakesEventsAgainWhenThereIsSpace) {
    engine::ScopedLogCapture log;
    Analytics::SetAnalyticsCollectionEnabled(true);
    Analytics::LogEvent("before");
    // The size after one whole line is the mark the file must return to after each failed append.
    const auto size = std::filesystem::file_size(Analytics::EventsFile());
    {
        FullDisk full(size + 10);  // room for a few bytes of the next line only
        Analytics::LogEvent("torn_by_a_full_disk");
        Analytics::LogEvent("also_lost");
        // Up to ten bytes of the next line fit, so an unchanged size means the client removed the
        // part it had written.
        EXPECT_EQ(std::filesystem::file_size(Analytics::EventsFile()), size);
    }
    // The limit ended with the block above, so this append succeeds and the client reports that
    // events reach the file again.
    Analytics::LogEvent("after");
    auto lines = FileLines();  // throws on a line that is not whole JSON
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "before");
    EXPECT_EQ(lines[1]["name"], "after");
    EXPECT_EQ(log->Count("Analytics: cannot append to"), 1) << "one line while it fails, not one per event";
    EXPECT_TRUE(log->Contains("Analytics: events reach"));
}

// Text after the last newline can't be a finished event. In the first case the file holds one
// whole line and a fragment; the fragment is cut, the new event follows the whole line, and the
// names read "kept", "new".
TEST_F(AnalyticsClient, ATornLastLineLeftByAnEarlierRunIsCutOffBeforeTheFirstAppend) {
    struct Case {
        const char* what;
        std::string before;
        std::vector<std::string> names;
    };
    // The newline is an ordinary literal joined to the raw one, since \n inside a raw string would
    // be two characters.
    const std::string whole = R"({"time":"t","name":"kept","parameters":{}})"
                              "\n";
    const Case cases[] = {
        {"a torn line after a whole one", whole + R"({"time":"t","na)", {"kept", "new"}},
        {"only a torn line", R"({"time":"t","na)", {"new"}},
        {"whole lines", whole, {"kept", "new"}},
        {"an empty file", "", {"new"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directories(_dir / "data");
        // The temporary stream closes at the end of this statement, so the content is on file
        // before the client opens it. Truncation drops the previous case's lines.
        std::ofstream(Analytics::EventsFile(), std::ios::binary | std::ios::trunc) << c.before;
        Analytics::Reset();  // a new run
        Analytics::SetAnalyticsCollectionEnabled(true);
        Analytics::LogEvent("new");
        std::vector<std::string> names;
        for (const auto& line : FileLines()) names.push_back(line["name"]);
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(AnalyticsClient, AFullDataFolderIsSaidAndLeavesTheClientAvailable) {
    engine::ScopedLogCapture log;
    std::filesystem::create_directories(_dir / "data");
    Status status;
    {
        // A limit of one byte still lets a file be created but not filled, which tells a full disk
        // apart from a folder without write permission. The checks wait until the limit is lifted.
        FullDisk full(1);
        status = App::CheckDependencies();
    }
    EXPECT_EQ(status, Status::Available);
    EXPECT_TRUE(log->ContainsError("' is full ("));
}

TEST_F(AnalyticsClient, TheMemoryRecordKeepsOnlyTheLatestEvents) {
    Analytics::SetAnalyticsCollectionEnabled(true);
    // Five events more than the record holds: e0 to e4 fall out, e5 becomes the oldest, and the
    // last index is the kept count plus 4.
    for (size_t i = 0; i < Analytics::kRecordedEventsKept + 5; ++i)
        Analytics::LogEvent("e" + std::to_string(i));
    const auto events = Analytics::RecordedEvents();
    ASSERT_EQ(events.size(), Analytics::kRecordedEventsKept);
    EXPECT_EQ(events.front().name, "e5");
    EXPECT_EQ(events.back().name, "e" + std::to_string(Analytics::kRecordedEventsKept + 4));
    EXPECT_EQ(FileLines().size(), Analytics::kRecordedEventsKept + 5) << "the file keeps them all";
}

}  // namespace
