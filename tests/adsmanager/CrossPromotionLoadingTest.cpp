// The house-ad engine's loading chain against a real HTTP server on
// loopback: the data file and its local copy, the picture downloads and the
// picture cache, the filters, the retries and the size caps. Game time runs
// by hand; only the HTTP answers are awaited on the wall clock.
#include <gtest/gtest.h>

#include "engine/device/Device.h"
#include "engine/device/Network.h"
#include "engine/device/NrbfString.h"
#include "sdk/ServicesConfig.h"
#include "tests/adsmanager/HouseAdSupport.h"
#include "tests/engine/device/TestDir.h"

namespace {

using namespace std::chrono_literals;
using housetest::Game;
using housetest::HouseAdServer;
using housetest::HouseRig;
namespace fs = std::filesystem;

// The fixture gives the device this identifier, so a data entry carrying it stands for the running
// game itself and has to be left out of the loaded lists.
constexpr const char* kSelf = "com.test.self";

// Holds a temporary data folder and a loopback server that outlive any single start of the app,
// and a rig that is one start. A test puts answers on the server, calls StartLoading on the house
// engine and waits for its flags, files or log lines. After NewRun the files and the server's
// request counts carry over, while the engine's state and the log begin again.
class CrossPromotionLoadingTest : public ::testing::Test {
  protected:
    engine::testutil::TestDir dir;
    HouseAdServer server;
    // Declared last, so it is destroyed before the server and the folder that its engine works
    // with.
    std::unique_ptr<HouseRig> rig;

    // The device values and the services configuration are static, so they are set here for each
    // test before NewRun builds a rig. The empty configuration object keeps settings of an earlier
    // test from leaking in.
    void SetUp() override {
        sdk::ServicesConfig::Set(nlohmann::json::object());
        engine::Device::SetPersistentDataPath(dir.path());
        engine::Device::SetIdentifier(kSelf);
        engine::Device::SetOrientation(engine::Device::ScreenOrientation::Portrait);
        NewRun();
    }
    // The rig goes first, while the device values still point at the test folder; after that they
    // return to their defaults for whatever test comes next in the process.
    void TearDown() override {
        rig.reset();
        engine::Device::SetIdentifier(engine::Device::kDefaultIdentifier);
        engine::Device::SetOrientation(engine::Device::ScreenOrientation::Portrait);
        engine::Device::SetPersistentDataPath(engine::Device::DefaultPersistentDataPath());
    }
    // A fresh start of the app over the same data folder.
    void NewRun() {
        // Without this reset the assignment below would build the new rig while the old one was
        // still alive, and two engines would share the folder for a moment.
        rig.reset();
        rig = std::make_unique<HouseRig>();
    }
    // The reference belongs to the current rig, so it must be taken again after NewRun.
    CrossPromotionManager& house() { return *rig->house; }
    // Returns a fresh copy with the size caps and the time limit at their defaults; a test that
    // needs a tighter cap changes its own copy before passing it to StartLoading.
    CrossPromotionManager::Settings Settings() {
        CrossPromotionManager::Settings s;
        s.dataUrl = server.Url("/data.json");
        s.accountName = "Acct";
        return s;
    }
    // The last part has to equal the account name in Settings(), since the engine names its folder
    // after the account.
    fs::path Folder() { return dir.path() / "CrossPromotionData" / "Acct"; }
    // The portrait address comes first, the landscape one second. The name is the picture's path
    // on the server, so several ids may share one name and thus one request count.
    Game GameAt(const std::string& id, const std::string& name) {
        return {id, server.Url("/p/" + name + ".png"), server.Url("/l/" + name + ".png")};
    }
    // The two shapes differ on purpose: portrait is 4 wide and 6 high, landscape 6 wide and 4
    // high, so a sprite's width tells which address it came from.
    void ServePictures(const std::vector<std::string>& names) {
        for (auto& n : names) {
            server.Serve("/p/" + n + ".png", {housetest::PngBytes(4, 6, 10)});
            server.Serve("/l/" + n + ".png", {housetest::PngBytes(6, 4, 20)});
        }
    }
    // Calling it again replaces the earlier answer, which lets one test change the data file
    // between two starts.
    void ServeData(const std::string& text) { server.Serve("/data.json", {text, "application/json"}); }
    // Returns false when the condition has not come true within the 10 second limit, so callers
    // assert on the result instead of hanging.
    bool Wait(const std::function<bool()>& pred) { return rig->tw().RunUntil(pred, 10.0); }
    // Lets game time run on a second at a time while answers come in, for
    // chains that pause between tries.
    bool WaitThroughPauses(const std::function<bool()>& pred) {
        // Bounds the wait: 400 rounds of up to 0.05 s waiting for answers come to about 20 s,
        // while at least 400 s of game time go by.
        for (int i = 0; i < 400 && !pred(); ++i) {
            rig->tw().RunUntil(pred, 0.05);
            // The second look at the condition keeps game time from running a further second past
            // the moment it came true, which could start another try.
            if (!pred()) rig->tw().Advance(1.0);
        }
        return pred();
    }
    // Counts in the current rig's log, so lines from before the last NewRun are not included.
    int Lines(const std::string& line) { return rig->tw().log().Count(line); }
    bool Logged(const std::string& part) { return rig->tw().log().Contains(part); }
};

// Two starts over one folder. The first must fetch the data file, drop the running game, download
// the remaining pictures and write them all to disk; the second must reach the same lists from
// those files with no server to answer.
TEST_F(CrossPromotionLoadingTest, FirstRunDownloadsDataAndPicturesThenASecondRunReadsTheCache) {
    ServeData(housetest::DataText({GameAt("com.a", "a"), GameAt(kSelf, "self"), GameAt("com.b", "b")},
                                  {GameAt("com.c", "c")}));
    ServePictures({"a", "self", "b", "c"});
    house().StartLoading(Settings());
    ASSERT_TRUE(Wait(
        [&] { return house()._isCrossPromotionInterstitialReady && house()._isCrossPromotionBannerReady; }));

    EXPECT_EQ(house().interstitialStoreID, (std::vector<std::string>{"com.a", "com.b"}));
    ASSERT_EQ(house().interstitialSprites.size(), 2u);
    EXPECT_EQ(house().interstitialSprites[0]->width(), 4) << "portrait picture";
    EXPECT_EQ(house().bannerStoreID, (std::vector<std::string>{"com.c"}));
    EXPECT_EQ(server.Requests("/p/self.png"), 0) << "the running game is never promoted";
    // The running game's entry keeps its index: no Interstitial1.png.
    EXPECT_TRUE(fs::exists(Folder() / "Interstitial0.png"));
    EXPECT_FALSE(fs::exists(Folder() / "Interstitial1.png"));
    EXPECT_TRUE(fs::exists(Folder() / "Interstitial2.png"));
    EXPECT_TRUE(fs::exists(Folder() / "Banner0.png"));
    std::string error;
    // ReadFile takes the framing off and gives back the text, with 1 << 20 (1048576) bytes as the
    // most it may read. The comparison below then shows that the received text was stored
    // unchanged, the running game's entry included.
    auto copy = engine::NrbfString::ReadFile(Folder() / "CommonLink.save", 1 << 20, &error);
    ASSERT_TRUE(copy) << error;
    EXPECT_EQ(*copy, housetest::DataText({GameAt("com.a", "a"), GameAt(kSelf, "self"), GameAt("com.b", "b")},
                                         {GameAt("com.c", "c")}));
    EXPECT_EQ(Lines("CrossPromotion: All Interstitial AD Images Loaded From Server!"), 1);

    // Next start with the server gone: everything comes from the device.
    server.Stop();
    // The server is already stopped, so readiness in this run can come from the folder and from
    // nothing else.
    NewRun();
    house().StartLoading(Settings());
    // The cached pictures decode on a worker, not in the first frame.
    EXPECT_FALSE(house()._isCrossPromotionInterstitialReady);
    ASSERT_TRUE(Wait(
        [&] { return house()._isCrossPromotionInterstitialReady && house()._isCrossPromotionBannerReady; }));
    EXPECT_EQ(house().interstitialStoreID, (std::vector<std::string>{"com.a", "com.b"}));
    EXPECT_EQ(house().bannerStoreID, (std::vector<std::string>{"com.c"}));
    EXPECT_EQ(Lines("CrossPromotion: All Interstitial AD Images Loaded From Local!"), 1);
    EXPECT_EQ(Lines("CrossPromotion: All Banner AD Images Loaded From Local!"), 1);
    // The log is new since NewRun, so zero means that this start did not even try the server, not
    // merely that a try failed.
    EXPECT_EQ(Lines("CrossPromotion: Loading Data from server..."), 0);
    EXPECT_TRUE(rig->bottomBanner->gameObject()->activeSelf())
        << "no network banner, so the house banner shows";
}

// The picture of the installed game is served like the other, so a count of zero shows that the
// entry was dropped before its download and not that the download failed.
TEST_F(CrossPromotionLoadingTest, InstalledGamesAreLeftOut) {
    ServeData(housetest::DataText({GameAt("com.installed", "i"), GameAt("com.a", "a")}, {}));
    ServePictures({"i", "a"});
    auto s = Settings();
    s.installedPackages = {"com.installed"};
    house().StartLoading(s);
    ASSERT_TRUE(Wait([&] { return house()._isCrossPromotionInterstitialReady; }));
    EXPECT_EQ(house().interstitialStoreID, (std::vector<std::string>{"com.a"}));
    EXPECT_EQ(server.Requests("/p/i.png"), 0);
}

// Among the three orientations tried, upside-down portrait goes with landscape: it asks for the
// second address, not the portrait one.
TEST_F(CrossPromotionLoadingTest, OrientationChoosesThePictureAddress) {
    struct Case {
        engine::Device::ScreenOrientation orientation;
        const char* requested;
    };
    for (const Case c : {Case{engine::Device::ScreenOrientation::Portrait, "/p/a.png"},
                         Case{engine::Device::ScreenOrientation::PortraitUpsideDown, "/l/a.png"},
                         Case{engine::Device::ScreenOrientation::LandscapeLeft, "/l/a.png"}}) {
        SCOPED_TRACE(engine::ToString(c.orientation));
        // Without this the second case would find Interstitial0.png from the first and make no
        // request at all.
        fs::remove_all(Folder());
        NewRun();
        engine::Device::SetOrientation(c.orientation);
        // The server keeps counting across the cases. The landscape picture is asked for in the
        // second and the third, so the third starts with before at 1 and expects 2.
        const int before = server.Requests(c.requested);
        ServeData(housetest::DataText({GameAt("com.a", "a")}, {}));
        ServePictures({"a"});
        house().StartLoading(Settings());
        ASSERT_TRUE(Wait([&] { return house()._isCrossPromotionInterstitialReady; }));
        EXPECT_EQ(server.Requests(c.requested), before + 1);
    }
}

TEST_F(CrossPromotionLoadingTest, DataFileFailuresAreRetriedTwoSecondsApartUpToTenRequests) {
    struct Case {
        const char* name;
        int failures;
        bool loads;
    };
    // Both cases make ten requests. Nine failures and one answer leave _loadingTries at 9 with the
    // copy saved; ten failures bring it to 10, where the chain gives up without a file.
    for (const Case c : {Case{"nine failures, then an answer", 9, true}, Case{"ten failures", 10, false}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Folder());
        NewRun();
        HouseAdServer::Answer a{housetest::DataText({}, {}), "application/json"};
        a.failFirst = c.failures;
        server.Serve("/data.json", a);
        const int before = server.Requests("/data.json");
        house().StartLoading(Settings());
        // Each half of the condition ends one case: the counter reaches 10 when all tries fail,
        // and the saved copy appears when the tenth request is answered.
        ASSERT_TRUE(WaitThroughPauses(
            [&] { return house()._loadingTries == 10 || fs::exists(Folder() / "CommonLink.save"); }));
        // Nothing more comes, however long the game runs.
        rig->tw().Advance(60);
        EXPECT_EQ(server.Requests("/data.json") - before, 10);
        EXPECT_EQ(fs::exists(Folder() / "CommonLink.save"), c.loads);
        EXPECT_EQ(house()._loadingTries, c.failures);
        EXPECT_EQ(Lines("CrossPromotion: Unable to Load Cross promotion! Check your URL!"), c.failures);
    }
}

// The pause is measured in game time, so the test can stop just short of its end and see that no
// second request has gone out.
TEST_F(CrossPromotionLoadingTest, TheRetryWaitsTwoSecondsOfGameTime) {
    server.Serve("/data.json", {"", "text/plain", 404});
    house().StartLoading(Settings());
    ASSERT_TRUE(Wait([&] { return house()._loadingTries == 1; }));
    // Leaves 0.1 s of the two seconds; the frames run by the next Wait cover the rest.
    rig->tw().Advance(1.9);
    EXPECT_EQ(server.Requests("/data.json"), 1) << "a 404 is a failure, and the next try waits";
    ASSERT_TRUE(Wait([&] { return server.Requests("/data.json") == 2; }));
}

TEST_F(CrossPromotionLoadingTest, ASlowServerIsWaitedFor) {
    HouseAdServer::Answer a{housetest::DataText({GameAt("com.a", "a")}, {}), "application/json"};
    a.delay = 400ms;
    server.Serve("/data.json", a);
    ServePictures({"a"});
    house().StartLoading(Settings());
    ASSERT_TRUE(Wait([&] { return house()._isCrossPromotionInterstitialReady; }));
    // A slow answer is still the first try: the counter moves on failure, not on waiting.
    EXPECT_EQ(house()._loadingTries, 0);
}

// The text is written to the local copy before its JSON is known to be good. Bad JSON therefore
// costs one request in this run, and the next start finds a copy it can unwrap but not parse and
// turns to the server.
TEST_F(CrossPromotionLoadingTest, MalformedJsonIsKeptAsReceivedAndFetchedAgainNextStart) {
    ServeData("{\"interstitialGamesList\": [");
    house().StartLoading(Settings());
    ASSERT_TRUE(Wait([&] { return Logged("Cross promotion data loaded from server successfully..."); }));
    // Gives a picture request or a retry a few frames in which to start, so that the count of one
    // below means something.
    rig->tw().Frames(5);
    EXPECT_FALSE(house().crossPromotionData);
    EXPECT_TRUE(Logged("CrossPromotion: Exception : [json.exception.parse_error"));
    EXPECT_EQ(server.AllRequests(), 1) << "no picture request, no retry";
    std::string error;
    EXPECT_EQ(engine::NrbfString::ReadFile(Folder() / "CommonLink.save", 1024, &error),
              std::optional<std::string>("{\"interstitialGamesList\": ["));

    // The copy does not parse: the next start downloads and overwrites it.
    const std::string good = housetest::DataText({}, {});
    ServeData(good);
    NewRun();
    house().StartLoading(Settings());
    // Checked straight after StartLoading with no frame in between: the local copy is read and
    // parsed within the call itself.
    EXPECT_TRUE(
        Logged("CrossPromotion: <color=Red>Error while opening CommonLink.plist file locally!</color>"));
    // The count covers both starts, one request in each.
    ASSERT_TRUE(Wait([&] { return server.Requests("/data.json") == 2 && house().crossPromotionData; }));
    EXPECT_EQ(engine::NrbfString::ReadFile(Folder() / "CommonLink.save", 1024, &error), std::optional(good));
}

// The two paths differ for a list with no entries. After a download the interstitial flag stays
// false; from the local copy it is set within StartLoading, with no sprites behind it, because
// there is no picture to decode on a worker.
TEST_F(CrossPromotionLoadingTest, AnEmptyInterstitialListIsReadyOnlyFromTheLocalCopy) {
    ServeData(housetest::DataText({}, {}));
    house().StartLoading(Settings());
    ASSERT_TRUE(Wait([&] { return fs::exists(Folder() / "CommonLink.save"); }));
    rig->tw().Frames(5);
    EXPECT_FALSE(house()._isCrossPromotionInterstitialReady);

    NewRun();
    house().StartLoading(Settings());
    EXPECT_TRUE(house()._isCrossPromotionInterstitialReady);
    EXPECT_TRUE(house().interstitialSprites.empty());
}

// Each case serves one bad answer for the only picture, checks that it is refused, logged and not
// cached, then swaps in a good picture on the same address. The engine must pick it up by itself
// after its pause, within the same run.
TEST_F(CrossPromotionLoadingTest, BadPicturesAreRefusedAndTriedAgainAfterAPause) {
    struct Case {
        const char* name;
        HouseAdServer::Answer bad;
        const char* reason;
    };
    const std::string png = housetest::PngBytes(4, 6, 10);
    // The corrupt picture keeps 20 true bytes, which is the PNG signature, the header chunk's
    // length and type, and the width, and then turns to filler. The oversized one has 5000 bytes
    // appended, so it passes the 4000 byte cap whatever the picture itself packs down to. The
    // third column is text the log must contain.
    const std::vector<Case> cases = {
        {"corrupt PNG", {png.substr(0, 20) + std::string(40, 'x')}, "failed:"},
        {"oversized PNG",
         {housetest::PngBytes(300, 300, 1) + std::string(5000, '\0')},
         "body larger than 4000 bytes"},
        {"404", {"", "text/plain", 404}, "HTTP 404"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Folder());
        NewRun();
        ServeData(housetest::DataText({GameAt("com.a", "a")}, {}));
        server.Serve("/p/a.png", c.bad);
        auto s = Settings();
        s.maxPictureBytes = 4000;
        const int before = server.Requests("/p/a.png");
        house().StartLoading(s);
        ASSERT_TRUE(
            Wait([&] { return Logged("CrossPromotion: Unable to load Interstitial image from server!"); }));
        EXPECT_TRUE(Logged(c.reason));
        EXPECT_FALSE(fs::exists(Folder() / "Interstitial0.png"));
        // Still inside the pause before the next try, so the count must not have moved.
        rig->tw().Advance(1.5);
        EXPECT_EQ(server.Requests("/p/a.png"), before + 1) << "the next try waits";
        server.Serve("/p/a.png", {png});
        ASSERT_TRUE(Wait([&] { return house()._isCrossPromotionInterstitialReady; }));
        EXPECT_EQ(house().interstitialSprites.size(), 1u);
        EXPECT_TRUE(fs::exists(Folder() / "Interstitial0.png"));
    }
}

// With no address to print, the log names the entry by its index instead. The second check looks
// for the double space that an empty address would leave in the message.
TEST_F(CrossPromotionLoadingTest, AnEntryWithoutAnAddressSaysSo) {
    ServeData(housetest::DataText({{"com.a", "", ""}}, {}));
    house().StartLoading(Settings());
    ASSERT_TRUE(
        Wait([&] { return Logged("CrossPromotion: Unable to load Interstitial image from server!"); }));
    EXPECT_TRUE(Logged("picture request for entry 0 failed: the entry has no picture address"));
    EXPECT_FALSE(Logged("picture request for  failed"));
}

// The 3000 character name appears in both picture addresses, so the data text is over 6000 bytes
// against a cap of 2000. The refusal counts as a failed try and leaves no local copy.
TEST_F(CrossPromotionLoadingTest, AnOversizedDataFileIsRefused) {
    ServeData(housetest::DataText({GameAt("com.a", std::string(3000, 'n'))}, {}));
    auto s = Settings();
    s.maxDataBytes = 2000;
    house().StartLoading(s);
    ASSERT_TRUE(Wait([&] { return house()._loadingTries == 1; }));
    EXPECT_TRUE(Logged("body larger than 2000 bytes"));
    EXPECT_FALSE(fs::exists(Folder() / "CommonLink.save"));
}

// The cap is on the text on both paths: a data file of exactly the cap is
// saved and read back from the local copy on the next start, whose framing
// bytes do not count; one byte more is refused by the server path.
TEST_F(CrossPromotionLoadingTest, ADataFileOfExactlyTheCapIsSavedAndReadBackFromTheCache) {
    constexpr size_t kCap = 2000;
    std::string text = housetest::DataText({}, {GameAt("com.c", "c")});
    // The padding length below is an unsigned subtraction; a text longer than the cap would wrap
    // it to a huge number.
    ASSERT_LT(text.size(), kCap);
    text.append(kCap - text.size(), ' ');  // JSON ignores trailing spaces
    ServeData(text);
    ServePictures({"c"});
    auto s = Settings();
    s.maxDataBytes = kCap;
    house().StartLoading(s);
    ASSERT_TRUE(Wait([&] { return house()._isCrossPromotionBannerReady; }));

    NewRun();
    house().StartLoading(s);
    EXPECT_TRUE(Wait([&] { return house()._isCrossPromotionBannerReady; })) << "read from the local copy";
    // Still the one request of the first start, so the second start took its 2000 bytes of text
    // from the local copy.
    EXPECT_EQ(server.Requests("/data.json"), 1);
    EXPECT_FALSE(Logged("local copy refused"));

    // With the copy gone the next start has to use the server, which now sends 2001 bytes.
    fs::remove_all(Folder());
    ServeData(text + " ");
    NewRun();
    house().StartLoading(s);
    ASSERT_TRUE(Wait([&] { return house()._loadingTries == 1; }));
    EXPECT_TRUE(Logged("body larger than 2000 bytes"));
    EXPECT_FALSE(fs::exists(Folder() / "CommonLink.save"));
}

// The request's time limit is the data-file setting, not the transport's
// default: an answer slower than the limit fails the try, one within it
// arrives.
TEST_F(CrossPromotionLoadingTest, TheDataFileRequestGivesUpAfterItsSetting) {
    struct Case {
        const char* name;
        double limitSeconds;
        bool arrives;
    };
    // The answer takes 1.2 s. A limit of 0.3 s runs out first and counts as a failed try; a limit
    // of 5 s leaves room for the data to arrive.
    for (const Case c : {Case{"limit shorter than the answer", 0.3, false},
                         Case{"limit longer than the answer", 5.0, true}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Folder());
        NewRun();
        HouseAdServer::Answer slow{housetest::DataText({}, {}), "application/json"};
        slow.delay = std::chrono::milliseconds(1200);
        server.Serve("/data.json", slow);
        auto s = Settings();
        s.dataTimeoutSeconds = c.limitSeconds;
        house().StartLoading(s);
        // Waits for whichever outcome comes first, so a wrong one shows up in the checks below and
        // not as a timeout here.
        ASSERT_TRUE(Wait([&] { return house()._loadingTries == 1 || house().crossPromotionData; }));
        EXPECT_EQ(house().crossPromotionData.has_value(), c.arrives);
        EXPECT_EQ(Logged("CrossPromotion: Unable to Load Cross promotion! Check your URL!"), !c.arrives);
    }
}

// Runs without the fixture, since it only reads settings: each case writes a configuration
// section, parses it and looks at the value and the log. An absent key gives the default silently,
// while zero, a negative number or text gives the default and logs an error.
TEST(CrossPromotionSettings, TheDataTimeoutIsAGenerousPositiveSetting) {
    struct Case {
        const char* name;
        nlohmann::json value;  // null: the key is absent
        double seconds;
        bool error;
    };
    const double fallback = CrossPromotionManager::kDefaultDataTimeoutSeconds;
    const std::vector<Case> cases = {
        {"absent", nullptr, fallback, false}, {"set", 45.5, 45.5, false},       {"zero", 0, fallback, true},
        {"negative", -3, fallback, true},     {"text", "soon", fallback, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case gives it an empty log, so an error from an earlier case cannot
        // satisfy or spoil this one's check.
        engine::test::TestWorld tw;
        nlohmann::json section = {{"dataUrl", "file:///x.json"}};
        if (!c.value.is_null()) section["dataTimeoutSeconds"] = c.value;
        sdk::ServicesConfig::Set({{"crossPromotion", section}});
        const auto s = CrossPromotionManager::Settings::FromServices();
        EXPECT_DOUBLE_EQ(s.dataTimeoutSeconds, c.seconds);
        EXPECT_EQ(tw.log().Contains("crossPromotion.dataTimeoutSeconds is not a positive number"), c.error);
    }
    // No fixture cleans up here, so the static configuration is emptied by hand for the tests that
    // follow.
    sdk::ServicesConfig::Set(nlohmann::json::object());
    // Far past the transport's 30 s: a slow phone link finishes the largest file.
    EXPECT_GE(fallback, 120.0);
}

TEST_F(CrossPromotionLoadingTest, ANetworkDataFileCannotPointAtLocalFiles) {
    // A real, readable PNG, so that the address scheme is the one reason left for refusing the
    // entry.
    engine::testutil::WriteText(dir / "secret.png", housetest::PngBytes(2, 2, 1));
    ServeData(housetest::DataText({{"com.a", "file://" + (dir / "secret.png").string(), ""}}, {}));
    house().StartLoading(Settings());
    ASSERT_TRUE(Wait([&] { return Logged("is not http or https"); }));
    EXPECT_TRUE(house().interstitialSprites.empty());
}

TEST_F(CrossPromotionLoadingTest, OfflineNoRequestLeavesTheDevice) {
    engine::Network::SetOverride(engine::Network::Reachability::NotReachable);
    ServeData(housetest::DataText({}, {}));
    house().StartLoading(Settings());
    // Tries two seconds apart fall at 0, 2 and so on up to 18 s, so 25 s is enough for all ten.
    // Being offline uses up tries just as a failed request does, yet sends nothing.
    rig->tw().Advance(25);
    EXPECT_EQ(house()._loadingTries, 10);
    EXPECT_EQ(server.AllRequests(), 0);
    EXPECT_TRUE(Logged("network not reachable"));
}

TEST_F(CrossPromotionLoadingTest, AMissingBannerPictureFallsBackToTheServerAndTheCountersCarryOn) {
    ServeData(housetest::DataText({GameAt("com.a", "a")}, {GameAt("com.c", "c")}));
    ServePictures({"a", "c"});
    house().StartLoading(Settings());
    ASSERT_TRUE(Wait(
        [&] { return house()._isCrossPromotionInterstitialReady && house()._isCrossPromotionBannerReady; }));
    // The data copy and the interstitial picture stay, so the next start begins from the cache and
    // must change to the server partway, at the banner.
    fs::remove(Folder() / "Banner0.png");

    NewRun();
    house().StartLoading(Settings());
    ASSERT_TRUE(Wait([&] { return house()._isCrossPromotionBannerReady; }));
    EXPECT_TRUE(house()._isCrossPromotionInterstitialReady) << "interstitials came from the cache";
    EXPECT_EQ(server.Requests("/p/a.png"), 1) << "the interstitial counter carried on past the cached entry";
    // One request from each start, whereas the interstitial picture above was asked for in the
    // first start alone.
    EXPECT_EQ(server.Requests("/p/c.png"), 2);
    // Going over to the server must not add the cached interstitial to the list a second time.
    EXPECT_EQ(house().interstitialSprites.size(), 1u);
}

// The local copy damaged at one byte, for every byte: the copy is refused
// (or its text no longer parses), the server copy is fetched and replaces it.
TEST_F(CrossPromotionLoadingTest, ALocalCopyDamagedAtAnyByteIsReplacedFromTheServer) {
    const std::string text = housetest::DataText({}, {});
    // Encode gives the exact bytes of a good local copy, which serve both as the source of each
    // damaged version and as what the folder must hold afterwards.
    const std::vector<uint8_t> good = engine::NrbfString::Encode(text);
    ServeData(text);
    for (size_t at = 0; at < good.size(); ++at) {
        SCOPED_TRACE("byte " + std::to_string(at));
        std::vector<uint8_t> bad = good;
        bad[at] ^= 0x80;  // outside JSON's text, and never valid UTF-8 inside a string
        // Needed in the first round, when no start has made the folder yet; later it finds the
        // folder there and does nothing.
        fs::create_directories(Folder());
        engine::testutil::WriteBytes(Folder() / "CommonLink.save", bad);
        NewRun();
        const int before = server.Requests("/data.json");
        house().StartLoading(Settings());
        ASSERT_TRUE(
            Wait([&] { return server.Requests("/data.json") == before + 1 && house().crossPromotionData; }));
        EXPECT_EQ(engine::testutil::ReadBytes(Folder() / "CommonLink.save"), good);
    }
}

// An interstitial picture that a kill kept from the cache, or that was
// damaged there, is downloaded again from its entry on; the others come from
// the cache, and the house interstitial is ready again in that run.
TEST_F(CrossPromotionLoadingTest, AMissingOrDamagedCachedInterstitialIsDownloadedAgain) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> harm;
    };
    const Case cases[] = {
        {"missing", [](const fs::path& p) { fs::remove(p); }},
        {"damaged", [](const fs::path& p) { engine::testutil::WriteText(p, "\x89PNG not really"); }},
        {"cut short",
         [](const fs::path& p) {
             // A PNG's signature and header chunk take 33 bytes, so a cut after 30 leaves the
             // width and height readable and ends inside that chunk's checksum.
             const auto bytes = engine::testutil::ReadBytes(p);
             engine::testutil::WriteBytes(p, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 30));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Folder());
        NewRun();
        ServeData(housetest::DataText({GameAt("com.a", "a"), GameAt("com.b", "b")}, {GameAt("com.c", "c")}));
        ServePictures({"a", "b", "c"});
        house().StartLoading(Settings());
        ASSERT_TRUE(Wait([&] {
            return house()._isCrossPromotionInterstitialReady && house()._isCrossPromotionBannerReady;
        }));
        c.harm(Folder() / "Interstitial1.png");
        const int before = server.Requests("/p/b.png");
        const int dataBefore = server.Requests("/data.json");

        NewRun();
        house().StartLoading(Settings());
        ASSERT_TRUE(Wait([&] { return house()._isCrossPromotionInterstitialReady; }));
        // The order holds although the first picture came from the disk and the second from the
        // server; ids and sprites are matched by position.
        EXPECT_EQ(house().interstitialStoreID, (std::vector<std::string>{"com.a", "com.b"}));
        EXPECT_EQ(server.Requests("/p/b.png"), before + 1);
        EXPECT_EQ(server.Requests("/data.json"), dataBefore) << "the local copy was good";
        // Looks at the logged exceptions that name the spoiled file and searches again just after
        // the first mention, so a message that repeats the path fails.
        for (const auto& line : rig->tw().log().Lines()) {
            if (line.text.find("Exception") == std::string::npos) continue;
            const auto first = line.text.find("Interstitial1.png");
            if (first != std::string::npos) {
                EXPECT_EQ(line.text.find("Interstitial1.png", first + 1), std::string::npos)
                    << "the path once: " << line.text;
            }
        }
        std::string error;
        EXPECT_TRUE(engine::Png::LoadFile(Folder() / "Interstitial1.png", &error)) << error;
        // And the run after that reads all of it from the cache.
        NewRun();
        house().StartLoading(Settings());
        ASSERT_TRUE(Wait([&] { return house()._isCrossPromotionInterstitialReady; }));
        // The count has not moved since the repair, so the third start read the downloaded picture
        // from the disk.
        EXPECT_EQ(server.Requests("/p/b.png"), before + 1);
    }
}

// A small PNG can claim a huge picture: the header is read before anything
// is decoded, and a picture no banner or interstitial could show, or one past
// what the cache may hold in all, is left out for good, not asked for again.
TEST_F(CrossPromotionLoadingTest, PicturesClaimingMoreThanAScreenOrTheCacheCanTakeAreLeftOut) {
    // 4096 x 4096 of one colour packs into a few kB.
    const std::string bomb = housetest::PngBytes(4096, 4096, 7);
    // Makes sure the byte cap is not what refuses this picture: it has to get past that and be
    // stopped by its claimed 16777216 pixels.
    ASSERT_LT(bomb.size(), CrossPromotionManager::kDefaultMaxPictureBytes);
    std::vector<Game> games;
    // Three entries share one address, so the count of three below is one request for each entry,
    // with no retry among them.
    for (int i = 0; i < 3; ++i) games.push_back(GameAt("com.bomb" + std::to_string(i), "bomb"));
    games.push_back(GameAt("com.a", "a"));
    ServeData(housetest::DataText(games, {}));
    server.Serve("/p/bomb.png", {bomb});
    ServePictures({"a"});
    house().StartLoading(Settings());
    ASSERT_TRUE(Wait([&] { return house()._isCrossPromotionInterstitialReady; }));
    EXPECT_EQ(house().interstitialStoreID, (std::vector<std::string>{"com.a"}));
    EXPECT_EQ(server.Requests("/p/bomb.png"), 3) << "once per entry, never again";
    EXPECT_EQ(Lines("more than a banner or interstitial can show"), 3);
    // The file name follows the entry's index, and entry 0 was refused; the good picture is entry
    // 3 of the list.
    EXPECT_FALSE(fs::exists(Folder() / "Interstitial0.png"));
}

// The limit on pixels applies to the sum over the loaded pictures as well as to each one. Pictures
// that no longer fit are left out, and the interstitial still becomes ready with those that did.
TEST_F(CrossPromotionLoadingTest, TheDecodedPicturesTogetherStayWithinTheirTotal) {
    // Each 1600 x 2800 picture is allowed alone; four of them pass the total.
    const std::string big = housetest::PngBytes(1600, 2800, 3);
    std::vector<Game> games;
    for (int i = 0; i < 5; ++i) games.push_back(GameAt("com.big" + std::to_string(i), "big"));
    ServeData(housetest::DataText(games, {}));
    server.Serve("/p/big.png", {big});
    house().StartLoading(Settings());
    ASSERT_TRUE(WaitThroughPauses([&] { return house()._isCrossPromotionInterstitialReady; }));
    // One picture is 4480000 pixels; the whole-number division below rounds down to how many fit
    // completely under the total.
    const int64_t each = 1600 * 2800;
    EXPECT_EQ(static_cast<int64_t>(house().interstitialSprites.size()),
              CrossPromotionManager::kMaxCachePixels / each);
    EXPECT_TRUE(Logged("does not fit the house-ad pictures' total of pixels"));
}

TEST_F(CrossPromotionLoadingTest, TheCacheFolderStaysWithinItsSizeOnTheDisk) {
    ServeData(housetest::DataText({GameAt("com.a", "a"), GameAt("com.b", "b")}, {}));
    server.Serve("/p/a.png", {housetest::PngBytes(40, 60, 10)});
    server.Serve("/p/b.png", {housetest::PngBytes(40, 60, 20)});
    // The 100 bytes must cover the framing of the data copy, yet what remains of them must be less
    // than a second picture, or both would be cached.
    auto s = Settings();
    // Room for the data copy and one picture.
    s.maxCacheBytes = housetest::DataText({GameAt("com.a", "a"), GameAt("com.b", "b")}, {}).size() + 100 +
                      housetest::PngBytes(40, 60, 10).size();
    house().StartLoading(s);
    ASSERT_TRUE(Wait([&] { return house()._isCrossPromotionInterstitialReady; }));
    EXPECT_EQ(house().interstitialSprites.size(), 2u) << "shown all the same";
    EXPECT_TRUE(fs::exists(Folder() / "Interstitial0.png"));
    EXPECT_FALSE(fs::exists(Folder() / "Interstitial1.png"));
    EXPECT_TRUE(Logged("not cached: the house-ad cache would pass its size limit"));
}

TEST_F(CrossPromotionLoadingTest, AnAccountNameThatLeavesTheDataFolderIsRefused) {
    ServeData(housetest::DataText({GameAt("com.a", "a")}, {}));
    ServePictures({"a"});
    // The names cover a climb out of the folder, an absolute path, both kinds of separator, the
    // two dot names and an embedded zero byte. That last one needs its explicit length of 3,
    // because a plain C string would end after the first letter.
    const std::vector<std::string> names = {"../outside",           "/tmp/abs", "a/b", "..", ".",
                                            std::string("a\0b", 3), "a\\b"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        NewRun();
        house().StartLoading([&] {
            auto s = Settings();
            s.accountName = name;
            return s;
        }());
        // A few frames in which a request could go out; the server's total covers all rounds so
        // far and must still be zero.
        rig->tw().Frames(3);
        EXPECT_TRUE(Logged("is not a plain folder name"));
        EXPECT_EQ(server.AllRequests(), 0);
    }
    // These are the places a joined path would have reached: "../outside" lands beside
    // CrossPromotionData, and "." would put the copy straight into it.
    EXPECT_FALSE(fs::exists(dir.path() / "outside"));
    EXPECT_FALSE(fs::exists(dir.path() / "CrossPromotionData" / "CommonLink.save"));
    // A plain name works.
    NewRun();
    // The same server answers load under an ordinary name, so the refusals above come from the
    // names and not from the setup.
    house().StartLoading(Settings());
    ASSERT_TRUE(Wait([&] { return house()._isCrossPromotionInterstitialReady; }));
}

}  // namespace
