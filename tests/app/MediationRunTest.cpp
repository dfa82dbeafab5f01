// A headless autoplay run of the built game with every ad format given to the
// mediation network by a remote template copy: each revenue event of the
// mediation adapter lands as one "ad_impression" in the analytics file, with
// its six parameters typed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path Binary() {
    return fs::path(SCRUB_BIN_DIR) / "scrubbly";
}

fs::path ContentDir() {
    // Climbs two levels from the fixtures folder: /r/tests/fixtures would give /r/content.
    return fs::path(SCRUB_TEST_FIXTURES).parent_path().parent_path() / "content";
}

// A missing or malformed file makes parse() throw, which fails the test at once.
nlohmann::json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in);
}

int Count(const std::string& text, const std::string& fragment) {
    int n = 0;
    // Moves on by one character after a match, so overlapping matches count too: "aa" is found
    // twice in "aaa".
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
}

TEST(MediationRun, EveryRevenueEventIsOneImpressionInTheAnalyticsFile) {
    if (!fs::exists(Binary())) GTEST_SKIP() << "scrubbly is not built";
    fs::path dir = fs::temp_directory_path() / ("scrubbly-mediation-" + std::to_string(::getpid()));
    // Process ids are reused, so a folder left by an earlier run may be here, and its old log or
    // events would upset the counts.
    fs::remove_all(dir);
    fs::create_directories(dir / "data");

    // Changes go into copies in the temporary folder; the content the other tests read stays as it
    // is.
    nlohmann::json tmpl = ReadJson(ContentDir() / "remoteconfig" / "template.json");
    for (const char* format : {"banner", "interstitial", "reward", "appOpen"})
        tmpl["parameterGroups"]["Ads networks"]["parameters"][format]["defaultValue"]["value"] = "2";
    std::ofstream(dir / "template.json") << tmpl.dump();
    nlohmann::json services = ReadJson(ContentDir() / "services.json");
    // The temporary path is expected to be absolute, so the URL gets its third slash from the path
    // itself.
    services["remoteConfig"]["templateUrl"] = "file://" + (dir / "template.json").string();
    std::ofstream(dir / "services.json") << services.dump();

    std::string cmd = Binary().string() + " --headless --fast --autoplay --levels 6 --config " +
                      (dir / "services.json").string() + " --data-dir " + (dir / "data").string() +
                      " --log " + (dir / "run.log").string() + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    // The exit code means something only if the process ended by itself, not by a signal, so this
    // is asserted first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::ifstream logIn(dir / "run.log");
    std::string log((std::istreambuf_iterator<char>(logIn)), std::istreambuf_iterator<char>());
    // These minimums prove that ads really ran; without them a run with no ads would satisfy the
    // equality below with 0 on both sides.
    EXPECT_EQ(Count(log, "MAX Applovin: MAX SDK Initialized"), 1);
    EXPECT_GE(Count(log, "MAX Applovin: Interstitial dismissed"), 2);
    EXPECT_GE(Count(log, "MAX Applovin: Rewarded ad received reward"), 1);
    // Revenue is logged in three different wordings, so the expected number of impressions is the
    // sum of their counts.
    const int revenueEvents = Count(log, "revenue paid") + Count(log, "MAX Applovin: AppOpen Data : ") +
                              Count(log, "MAX Applovin: MREC Data : ");

    std::map<std::string, int> byFormat;
    int impressions = 0;
    // The file name comes from the same configuration the game was given, with a default if it
    // names none.
    std::ifstream events(dir / "data" / services["analytics"].value("eventsFile", "analytics_events.jsonl"));
    for (std::string line; std::getline(events, line);) {
        nlohmann::json e = nlohmann::json::parse(line);
        if (e.value("name", "") != "ad_impression") continue;
        ++impressions;
        const nlohmann::json& p = e["parameters"];
        // The six are ad_platform, currency, ad_source, ad_unit_name, value and ad_format; an
        // extra parameter fails as a missing one does.
        EXPECT_EQ(p.size(), 6u) << line;
        EXPECT_EQ(p.value("ad_platform", ""), "AppLovin");
        EXPECT_EQ(p.value("currency", ""), "USD");
        EXPECT_TRUE(p["ad_source"].is_string() && p["ad_unit_name"].is_string()) << line;
        // The type is tested first because get<double>() throws on a string.
        EXPECT_TRUE(p["value"].is_number() && p["value"].get<double>() > 0) << line;
        ++byFormat[p.value("ad_format", "")];
    }
    // Equality catches both a lost event and one recorded twice.
    EXPECT_EQ(impressions, revenueEvents);
    // A format that never appeared reads as 0 from the map and fails its minimum.
    EXPECT_GE(byFormat["INTER"], 2);
    EXPECT_GE(byFormat["REWARDED"], 1);
    EXPECT_GE(byFormat["BANNER"], 1);
    fs::remove_all(dir);
}

}  // namespace
