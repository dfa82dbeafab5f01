// Runs the built scrubbly binary: a headless fast run of the sandbox with
// screenshots, the age dialog and --offline on a data folder over several
// runs, bad options, and (when Xvfb is there) the windowed click test.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/device/Png.h"
#include "engine/device/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

fs::path Binary() {
    return fs::path(SCRUB_BIN_DIR) / "scrubbly";
}

int RunScrubbly(const std::string& args) {
    std::string cmd = Binary().string() + " " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ScrubblyRun : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(Binary())) GTEST_SKIP() << "scrubbly is not built";
        dir = fs::temp_directory_path() / ("scrubbly-run-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(ScrubblyRun, HeadlessFastRunEndsOnTimeWithScreenshots) {
    fs::path shots = dir / "shots";
    ASSERT_EQ(RunScrubbly("--headless --fast --seconds 2 --scene scenes/sandbox.json --screenshots " +
                          shots.string() + " --data-dir " + (dir / "data").string()),
              0);
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(shots))
        if (e.path().filename() != "contact-sheet.png") files.push_back(e.path());
    EXPECT_TRUE(fs::exists(shots / "contact-sheet.png"));
    ASSERT_GE(files.size(), 2u);  // the first screen and the end
    std::sort(files.begin(), files.end());
    EXPECT_NE(files.back().filename().string().find("_f000120_end"), std::string::npos) << files.back();
    std::string error;
    auto pixels = engine::Png::LoadFile(files.back(), &error);
    ASSERT_TRUE(pixels) << error;
    EXPECT_EQ(pixels->width, 540);
    EXPECT_EQ(pixels->height, 960);
}

// One autoplay run of the shipped build on a data folder: its log and the
// names of its screenshots.
struct RunRecord {
    int status;
    std::string log;
    std::vector<std::string> shots;
    int Lines(const std::string& fragment) const {
        int n = 0;
        for (size_t at = log.find(fragment); at != std::string::npos; at = log.find(fragment, at + 1)) ++n;
        return n;
    }
    bool Shot(const std::string& fragment) const {
        for (const std::string& s : shots)
            if (s.find(fragment) != std::string::npos) return true;
        return false;
    }
};

RunRecord AutoplayRun(const fs::path& dir, const std::string& tag, const std::string& extra = "",
                      const std::string& length = "--seconds 14") {
    fs::path shots = dir / ("shots-" + tag), log = dir / ("log-" + tag + ".txt");
    RunRecord r;
    r.status = RunScrubbly("--headless --fast --autoplay " + length + " --screenshots " + shots.string() +
                           " --data-dir " + (dir / "data").string() + " --log " + log.string() + " " + extra);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    r.log = text.str();
    std::error_code ec;
    for (auto& e : fs::directory_iterator(shots, ec)) r.shots.push_back(e.path().filename().string());
    return r;
}

TEST_F(ScrubblyRun, AFreshDataFolderAsksTheAgeOnceAndLaterRunsRememberTheAnswer) {
    RunRecord first = AutoplayRun(dir, "first");
    ASSERT_EQ(first.status, 0) << first.log;
    EXPECT_TRUE(first.Shot("_AgeDialog")) << first.log;
    EXPECT_NE(first.log.find("AdsManager : consent stored"), std::string::npos) << first.log;
    EXPECT_NE(first.log.find("Remote Config: Remote data loaded"), std::string::npos) << first.log;

    RunRecord second = AutoplayRun(dir, "second");
    ASSERT_EQ(second.status, 0) << second.log;
    EXPECT_FALSE(second.Shot("AgeDialog"));
    EXPECT_EQ(second.log.find("consent stored"), std::string::npos) << second.log;

    // Without network the values of the earlier runs answer.
    RunRecord offline = AutoplayRun(dir, "offline", "--offline");
    ASSERT_EQ(offline.status, 0) << offline.log;
    EXPECT_EQ(offline.log.find("Remote Config: Remote data loaded"), std::string::npos) << offline.log;
    EXPECT_NE(offline.log.find("Remote Config: Data loaded from previous state..."), std::string::npos)
        << offline.log;
}

// The process ends without tearing anything down: what the game keeps must be
// whole on disk by then, and read back by the next run.
TEST_F(ScrubblyRun, ARunEndsWithItsSettingsAnalyticsAndLogWholeOnDisk) {
    RunRecord r = AutoplayRun(dir, "kept", "", "--levels 1");
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(engine::SettingsStore(dir / "data/settings.dat").GetInt("Level", -1), 1);

    std::ifstream events(dir / "data/analytics_events.jsonl", std::ios::binary);
    std::stringstream text;
    text << events.rdbuf();
    const std::string all = text.str();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), '\n');
    std::vector<std::string> names;
    std::istringstream lines(all);
    for (std::string line; std::getline(lines, line);) {
        auto event = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(event.is_discarded()) << line;
        names.push_back(event.value("name", ""));
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "Level_1_Completed"), names.end()) << all;

    ASSERT_FALSE(r.log.empty());
    EXPECT_EQ(r.log.back(), '\n');
    EXPECT_NE(r.log.find("scrubbly: summary: 1 level cleared"), std::string::npos) << r.log;
}

TEST_F(ScrubblyRun, AFirstRunOfflineGetsNoRemoteValuesAndStillAsksTheAge) {
    RunRecord r = AutoplayRun(dir, "offline", "--offline");
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(r.log.find("Remote Config: Remote data loaded"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("RemoteConfig client: fetch failed: no network connection"), std::string::npos)
        << r.log;
    EXPECT_NE(r.log.find("Remote Config: Data not loaded or not available yet..."), std::string::npos)
        << r.log;
    EXPECT_TRUE(r.Shot("_AgeDialog"));
}

// The remote cadence reaches the game: with "nextAd" 1 in the template an
// interstitial comes up at every completion (the shipped 2: every second).
TEST_F(ScrubblyRun, ATemplateNextAdOfOneShowsAnInterstitialAtEveryCompletion) {
    fs::path content = dir / "content";
    fs::copy(SCRUB_CONTENT_DIR, content, fs::copy_options::recursive);
    fs::path templ = content / "remoteconfig/template.json";
    std::ifstream in(templ);
    std::stringstream text;
    text << in.rdbuf();
    std::string t = text.str();
    const std::string shipped = "\"nextAd\": {\n      \"defaultValue\": { \"value\": \"2\" }";
    size_t at = t.find(shipped);
    ASSERT_NE(at, std::string::npos) << "the shipped template's nextAd entry changed shape";
    t.replace(at, shipped.size(), "\"nextAd\": {\n      \"defaultValue\": { \"value\": \"1\" }");
    std::ofstream(templ, std::ios::trunc) << t;

    RunRecord r = AutoplayRun(dir, "every", "--content " + content.string(), "--levels 4 --seconds 200");
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(r.Lines("_Completed"), 4) << r.log;
    EXPECT_EQ(r.Lines("Interstitial card up"), 4) << r.log;
}

// The widget sandbox with the built-in player: once the ads have started it
// opens the ads page and presses each ad widget's button. Each widget must
// show what it does: the mediation and the primary medium rectangles on the
// overlay, the rewarded card and the unlock it gives for good, the store
// page, the tracking-consent answer, and the native ad view on the page.
TEST_F(ScrubblyRun, TheSandboxShowsEveryAdWidgetAtWork) {
    fs::path shots = dir / "shots-sandbox", log = dir / "log-sandbox.txt";
    ASSERT_EQ(
        RunScrubbly("--headless --fast --autoplay --scene scenes/sandbox.json --seconds 120 --screenshots " +
                    shots.string() + " --data-dir " + (dir / "data").string() + " --log " + log.string()),
        0);
    RunRecord r;
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    r.log = text.str();
    fs::path pageShot;
    for (auto& e : fs::directory_iterator(shots)) {
        r.shots.push_back(e.path().filename().string());
        if (r.shots.back().find("_AdsPage") != std::string::npos) pageShot = e.path();
    }
    ASSERT_EQ(r.Lines("Autoplay: sandbox tour done"), 1) << r.log;
    struct Seen {
        const char* widget;
        const char* shot;  // nullptr: no overlay view of its own
        const char* line;
    };
    for (const Seen& s : {Seen{"MRecBanner", "_Ad_MRec", "Sandbox: MRec widget on"},
                          Seen{"AdmobRectBanner", "_Ad_MediumRectangle", "Sandbox: rect banner widget on"},
                          Seen{"RewardedButton", "_Ad_Rewarded", "Sandbox: rewarded item unlocked for good"},
                          Seen{"GameUpdate", nullptr, "OpenURL: market://details?id="},
                          Seen{"ATTConsent", nullptr, "nothing to ask on this platform"}}) {
        SCOPED_TRACE(s.widget);
        if (s.shot) {
            EXPECT_TRUE(r.Shot(s.shot));
        }
        EXPECT_GE(r.Lines(s.line), 1);
    }
    EXPECT_EQ(engine::SettingsStore(dir / "data/settings.dat").GetInt("sandboxStar", 0), 1);

    // The native ad view: its white panel and star icon on the page's dark background.
    ASSERT_FALSE(pageShot.empty());
    std::string error;
    auto pixels = engine::Png::LoadFile(pageShot, &error);
    ASSERT_TRUE(pixels) << error;
    auto brightness = [&](int x, int yFromBottom) {
        const size_t at = (static_cast<size_t>(pixels->height - 1 - yFromBottom) * pixels->width + x) * 4;
        return pixels->rgba[at] + pixels->rgba[at + 1] + pixels->rgba[at + 2];
    };
    EXPECT_GT(brightness(330, 300), 600) << "no native ad view on the ads page";
    EXPECT_LT(brightness(270, 150), 200) << "the page's background";
}

TEST_F(ScrubblyRun, BadOptionsFailAndHelpSucceeds) {
    EXPECT_EQ(RunScrubbly("--help"), 0);
    EXPECT_EQ(RunScrubbly("--no-such-option"), 2);
    EXPECT_EQ(RunScrubbly("--headless --seconds"), 2);
    EXPECT_NE(RunScrubbly("--headless --fast --seconds 1 --content " + (dir / "missing").string()), 0);
    EXPECT_NE(
        RunScrubbly("--headless --fast --seconds 1 --scene scenes/none.json --data-dir " + dir.string()), 0);
}

TEST_F(ScrubblyRun, WindowTakesRealMouseClicksUnderXvfb) {
    fs::path script =
        fs::path(SCRUB_TEST_FIXTURES).parent_path().parent_path() / "scripts" / "xvfb-click-test";
    fs::path out = dir / "click-test.txt";
    std::string cmd = script.string() + " " + Binary().string() + " >" + out.string() + " 2>&1";
    int status = std::system(cmd.c_str());
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 77) GTEST_SKIP() << "Xvfb or xdotool not installed";
    std::ifstream in(out);
    std::stringstream said;
    said << in.rdbuf();
    EXPECT_EQ(code, 0) << script << " said:\n" << said.str();
}

}  // namespace
