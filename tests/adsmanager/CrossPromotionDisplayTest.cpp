// The house-ad engine's display side and its adapter: the interstitial
// overlay with its callbacks, audio and store link, the banner's give and
// take with network banners, and the adapter behind the ads facade.
#include <gtest/gtest.h>

#include "adsmanager/Runtime/Ad Adapters/CrossPromotionAdsProvider.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Errors.h"
#include "engine/device/Device.h"
#include "sdk/ServicesConfig.h"
#include "tests/adsmanager/HouseAdSupport.h"
#include "tests/engine/device/TestDir.h"

namespace {

using housetest::HouseRig;
using Network = AdsManager::NetworkType;

// Each call makes a new sprite, so two pictures never share a pointer, even under the same name.
// ShownIndex relies on that to tell them apart.
std::shared_ptr<engine::Sprite> Picture(const std::string& name) {
    return engine::Sprite::FromTexture(std::make_shared<engine::Texture>(2, 2), name);
}

// Drives the house-ad engine directly, with one fake network registered in the facade beside it.
// The tests write the engine's fields by hand instead of loading data, then read the result from
// the widgets, the log, the music volume and the fake's call counts.
class CrossPromotionDisplayTest : public ::testing::Test {
  protected:
    engine::testutil::TestDir dir;
    HouseRig rig;
    CrossPromotionManager& house = *rig.house;
    adstest::FakeAdsProvider network{Network::Admob};
    engine::AudioSource* music = nullptr;
    std::vector<std::string> completed, skipped, failed;

    void SetUp() override {
        engine::Device::ClearOpenedUrls();
        // Points persistent data at this test's own folder, so nothing saved by one test is found
        // by the next.
        engine::Device::SetPersistentDataPath(dir.path());
        music = rig.tw()->CreateGameObject("Music")->AddComponent<engine::AudioSource>();
        // A value that is neither 0 nor 1 lets the tests tell untouched audio (0.4) from muted
        // (0.0) and from reset to full (1.0).
        music->volume = 0.4f;
        // Registering the network does not select it for banners. Tests that want a network banner
        // also set bannerLoaded and the facade's bannerNetworkType.
        rig.facade->AddAdsProvider(&network);
        house._bannerADGameObject = rig.bottomBanner;
    }
    void TearDown() override {
        engine::Device::ClearOpenedUrls();
        // The path goes back to the default here because dir, a member, is destroyed after
        // TearDown.
        engine::Device::SetPersistentDataPath(engine::Device::DefaultPersistentDataPath());
    }

    // Three games ready for the overlay, two for the banner.
    void MakeReady() {
        // The sprite and store ID lists run in parallel: entry i of one belongs to entry i of the
        // other, so both must be filled in the same order. The entries are appended, so a second
        // call would list every game twice.
        for (const char* id : {"com.a", "com.b", "com.c"}) {
            house.interstitialSprites.push_back(Picture(id));
            house.interstitialStoreID.push_back(id);
        }
        for (const char* id : {"com.x", "com.y"}) {
            house.bannerSprites.push_back(Picture(id));
            house.bannerStoreID.push_back(id);
        }
        // Setting the flags by hand stands in for a finished download. They have to agree with the
        // lists, since ready with an empty list is a case of its own.
        house._isCrossPromotionInterstitialReady = true;
        house._isCrossPromotionBannerReady = true;
    }
    bool Show() {
        // The callbacks go in the order completed, skipped, failed. Each appends the text it
        // receives, so the vectors show both how often a callback ran and with what argument.
        return house.ShowCrossPromotionInterstitialAD(
            [this](const std::string& t) { completed.push_back(t); },
            [this](const std::string& t) { skipped.push_back(t); },
            [this](const std::string& t) { failed.push_back(t); });
    }
    // Finds the picture on the overlay by comparing it with the listed sprites. The index also
    // selects the matching store ID; SIZE_MAX means that no listed picture is on show.
    size_t ShownIndex() {
        for (size_t i = 0; i < house.interstitialSprites.size(); ++i)
            if (house.interstitialSprites[i] == rig.picture->sprite) return i;
        return SIZE_MAX;
    }
};

TEST_F(CrossPromotionDisplayTest, NothingShowsWhileNotReadyOrWithoutAPicture) {
    struct Case {
        const char* name;
        bool ready;
        const char* line;
    };
    // MakeReady is not called, so the lists are empty in both cases and the flag alone decides
    // which message appears. The two lines differ, so the second check cannot be met by the first
    // case's log entry.
    for (const Case c :
         {Case{"not ready", false, "CrossPromotion: CrossPromotion Interstitial is not ready yet!"},
          Case{"ready, every game installed", true, "CrossPromotion: no interstitial picture to show"}}) {
        SCOPED_TRACE(c.name);
        house._isCrossPromotionInterstitialReady = c.ready;
        EXPECT_FALSE(Show());
        EXPECT_TRUE(rig.tw().log().Contains(c.line));
        // A refused show must not keep the callback, or a later close could report an interstitial
        // that never appeared.
        EXPECT_FALSE(house._onCompleteInterstitialAdCallBack);
        EXPECT_FALSE(rig.overlay->activeSelf());
        EXPECT_FLOAT_EQ(music->volume, 0.4f) << "audio untouched";
        EXPECT_EQ(network.Count("HideBanner"), 0);
    }
}

TEST_F(CrossPromotionDisplayTest, ClosingEndsTheInterstitialOnceAndGivesTheAudioFullVolume) {
    MakeReady();
    // Gives the facade a network banner to hide when the overlay opens and to bring back when it
    // closes. Without both settings the ShowBannerAd count further down would stay at 0.
    network.bannerLoaded = true;
    rig.facade->bannerNetworkType = Network::Admob;
    ASSERT_TRUE(Show());
    EXPECT_TRUE(rig.overlay->activeSelf());
    EXPECT_NE(ShownIndex(), SIZE_MAX);
    EXPECT_TRUE(rig.picture->preserveAspect);
    EXPECT_FLOAT_EQ(music->volume, 0.0f);
    EXPECT_EQ(network.Count("HideBanner"), 1) << "network banners step aside";

    house.OnCrossPromotionInterstitialADClosed();
    EXPECT_EQ(completed, (std::vector<std::string>{"Cross-promotion Interstitial"}));
    EXPECT_FALSE(rig.overlay->activeSelf());
    EXPECT_FLOAT_EQ(music->volume, 1.0f) << "full volume, not the 0.4 it had";
    EXPECT_TRUE(rig.tw().log().Contains("Showing already loaded banner"));
    EXPECT_EQ(network.Count("ShowBannerAd"), 1);

    // A repeated close, such as a double tap, must not report completion again.
    house.OnCrossPromotionInterstitialADClosed();
    EXPECT_EQ(completed.size(), 1u) << "the callbacks were dropped";
    EXPECT_TRUE(skipped.empty());
    EXPECT_TRUE(failed.empty());
}

TEST_F(CrossPromotionDisplayTest, AClickOpensTheStorePageOfTheGameOnShow) {
    MakeReady();
    // Several rounds are played because the picture may change from one show to the next. Each
    // round compares the address with the picture seen in that round, so the test does not depend
    // on the order in which games are picked.
    for (int round = 0; round < 6; ++round) {
        // Emptied every round so that the list compared below holds just this round's address.
        engine::Device::ClearOpenedUrls();
        ASSERT_TRUE(Show());
        const size_t shown = ShownIndex();
        ASSERT_NE(shown, SIZE_MAX);
        house.OnCrossPromotionInterstitialADClicked();
        EXPECT_EQ(engine::Device::OpenedUrls(),
                  (std::vector<std::string>{"market://details?id=" + house.interstitialStoreID[shown]}));
        EXPECT_FALSE(rig.overlay->activeSelf());
    }
    // A click ends the interstitial as completed, so six rounds give six completions without a
    // separate close.
    EXPECT_EQ(completed.size(), 6u);
    EXPECT_EQ(network.Count("ShowBannerAd"), 0) << "no network banner to bring back";
}

TEST_F(CrossPromotionDisplayTest, TheBannerShowsOnceAndYieldsToANetworkBanner) {
    MakeReady();
    EXPECT_TRUE(house.ShowCrossPromotionBannerAD());
    EXPECT_TRUE(rig.bottomBanner->gameObject()->activeSelf());
    EXPECT_TRUE(house._isCrossPromotionBannerAlreadyShowing);
    // Kept to show that the refused second call does not swap the picture.
    const auto picture = rig.bottomBanner->sprite;

    EXPECT_FALSE(house.ShowCrossPromotionBannerAD()) << "already up";
    EXPECT_EQ(rig.bottomBanner->sprite, picture);

    // The banner is counted down by an interstitial's end, and a network
    // banner has arrived meanwhile: the house banner hides, and says true.
    house._isCrossPromotionBannerAlreadyShowing = false;
    network.bannerLoaded = true;
    rig.facade->bannerNetworkType = Network::Admob;
    // The answer alone does not tell whether the house banner is visible: it is true here with the
    // widget hidden, and false above with the widget up.
    EXPECT_TRUE(house.ShowCrossPromotionBannerAD());
    EXPECT_FALSE(rig.bottomBanner->gameObject()->activeSelf());
    EXPECT_FALSE(house._isCrossPromotionBannerAlreadyShowing);
}

// Every listed game installed: the banner is ready with no picture, so the
// show fails, says why and answers false, leaving the widget down.
TEST_F(CrossPromotionDisplayTest, TheBannerReadyWithoutAPictureLogsTheFailureAndAnswersFalse) {
    house._isCrossPromotionBannerReady = true;
    // Switched on beforehand, so finding it inactive afterwards proves that the failure path
    // turned it off.
    rig.bottomBanner->gameObject()->SetActive(true);
    EXPECT_FALSE(house.ShowCrossPromotionBannerAD());
    EXPECT_TRUE(rig.tw().log().ContainsError("CrossPromotion: Exception : no banner picture to show"));
    EXPECT_FALSE(rig.bottomBanner->gameObject()->activeSelf());
    EXPECT_FALSE(house._isCrossPromotionBannerAlreadyShowing);
}

TEST_F(CrossPromotionDisplayTest, ANetworkBannerArrivingWhileTheHouseBannerIsUpTakesItsPlace) {
    MakeReady();
    ASSERT_TRUE(house.ShowCrossPromotionBannerAD());
    network.bannerLoaded = true;
    rig.facade->bannerNetworkType = Network::Admob;
    // Added after the network, which is the order StartCrossPromotion produces when the house
    // adapter is configured to fill.
    rig.facade->AddAdsProvider(rig.facade->gameObject()->AddComponent<CrossPromotionAdsProvider>());
    rig.facade->ShowBanner();
    EXPECT_EQ(network.Count("ShowBannerAd"), 1);
    EXPECT_FALSE(rig.bottomBanner->gameObject()->activeSelf()) << "never two banners at once";
    EXPECT_FALSE(house._isCrossPromotionBannerAlreadyShowing);
}

TEST_F(CrossPromotionDisplayTest, ATapOnTheBannerOpensTheStorePageAndLeavesEverythingElse) {
    MakeReady();
    ASSERT_TRUE(house.ShowCrossPromotionBannerAD());
    // The index is read after a successful show, when it names the entry on display. For example,
    // index 1 gives com.y, and the sprite at the same position must be the one on the widget.
    const std::string id = house.bannerStoreID[static_cast<size_t>(house._currentBannerADIndex)];
    EXPECT_EQ(rig.bottomBanner->sprite,
              house.bannerSprites[static_cast<size_t>(house._currentBannerADIndex)]);
    house.OnCrossPromotionBannerClicked();
    EXPECT_EQ(engine::Device::OpenedUrls(), (std::vector<std::string>{"market://details?id=" + id}));
    // Unlike a click on the interstitial, a tap here closes nothing and leaves the music at its
    // volume.
    EXPECT_TRUE(rig.bottomBanner->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(music->volume, 0.4f);
}

TEST_F(CrossPromotionDisplayTest, HidingTheBannerKeepsItsPicturesForTheNextShow) {
    MakeReady();
    ASSERT_TRUE(house.ShowCrossPromotionBannerAD());
    house.HideCrossPromotionBanner();
    EXPECT_FALSE(rig.bottomBanner->gameObject()->activeSelf());
    // The second show answers true, so hiding must also have cleared the already-showing flag;
    // otherwise the call would be refused as already up.
    EXPECT_TRUE(house.ShowCrossPromotionBannerAD());
    EXPECT_TRUE(rig.bottomBanner->gameObject()->activeSelf());
}

TEST_F(CrossPromotionDisplayTest, TheAdapterMapsTheContractOntoTheEngine) {
    auto* adapter = rig.facade->gameObject()->AddComponent<CrossPromotionAdsProvider>();
    int callbacks = 0;
    // One counter serves all three callbacks of every call below. The final count of 1 therefore
    // also shows that the rewarded, static and banner calls reported nothing.
    auto count = [&](const std::string&) { ++callbacks; };
    EXPECT_FALSE(adapter->CheckInterstitialIsAvailable());
    EXPECT_FALSE(adapter->CheckBannerIsAvailable());
    MakeReady();
    EXPECT_TRUE(adapter->CheckInterstitialIsAvailable());
    EXPECT_TRUE(adapter->CheckBannerIsAvailable());
    EXPECT_FALSE(adapter->CheckRewardIsAvailable());
    EXPECT_FALSE(adapter->ShowRewardedAd(count, count, count));
    EXPECT_TRUE(rig.tw().log().Contains("This is the log from cross promotion reward call."));
    // The adapter throws for static interstitials instead of answering false, so code that walks
    // the providers has to cope with the exception.
    EXPECT_THROW(adapter->ShowStaticInterstitialAd(count, count, count), engine::NotImplementedError);
    EXPECT_THROW(adapter->CheckStaticInterstitialIsAvailable(), engine::NotImplementedError);
    // These loads have no result to check; the test just requires that they do not throw.
    adapter->LoadInterstitialAD();
    adapter->LoadRewardedAD();
    adapter->LoadAppOpenAD();

    EXPECT_TRUE(adapter->ShowBannerAd(count, count, count));
    EXPECT_TRUE(rig.bottomBanner->gameObject()->activeSelf());
    adapter->HideBanner();
    EXPECT_FALSE(rig.bottomBanner->gameObject()->activeSelf());
    // From the hidden state this brings the banner up again.
    adapter->ShowHideBanner();
    EXPECT_TRUE(rig.bottomBanner->gameObject()->activeSelf());
    // Destroying takes the widget down but keeps the pictures, which is why LoadBannerAD can show
    // the banner again straight after.
    adapter->DestroyBanner();
    EXPECT_FALSE(rig.bottomBanner->gameObject()->activeSelf());
    adapter->LoadBannerAD();
    EXPECT_TRUE(rig.bottomBanner->gameObject()->activeSelf());

    EXPECT_TRUE(adapter->ShowInterstitialAd(count, count, count));
    EXPECT_TRUE(rig.overlay->activeSelf());
    house.OnCrossPromotionInterstitialADClosed();
    rig.tw().Frame();  // the caller hears of it on the first frame after the interstitial
    EXPECT_EQ(callbacks, 1);

    // Every game installed: ready, but nothing to show, so not available.
    house.interstitialSprites.clear();
    house.interstitialStoreID.clear();
    EXPECT_FALSE(adapter->CheckInterstitialIsAvailable());
}

// Adds a services configuration to the display fixture, for tests that start the house ads through
// the facade with StartCrossPromotion.
class CrossPromotionFacadeTest : public CrossPromotionDisplayTest {
  protected:
    void SetUp() override {
        CrossPromotionDisplayTest::SetUp();
        Configure(nlohmann::json::object());
    }
    void TearDown() override {
        // The configuration is static and would otherwise carry over into later tests.
        sdk::ServicesConfig::Set(nlohmann::json::object());
        CrossPromotionDisplayTest::TearDown();
    }
    // House ads configured, with `extra` keys in their section.
    static void Configure(const nlohmann::json& extra) {
        // The address names a file that is not meant to exist, so the tests get their pictures
        // from MakeReady and not from loaded data.
        nlohmann::json section = {{"dataUrl", "file:///nonexistent/house.json"}, {"accountName", "A"}};
        // Keys in extra are added to the section, and replace a default of the same name.
        section.update(extra);
        sdk::ServicesConfig::Set({{"crossPromotion", section}});
    }
};

// By default the house adapter sits on the facade's object for the house-ad
// engine to find, but takes no part in the routing; "fillWhenNoNetwork" puts
// it in the list behind the networks.
TEST(CrossPromotionRouting, TheHouseAdapterIsRoutedOnlyWhenConfiguredToFill) {
    // A null errorLine means that the log is not checked for that case, not that it must be free
    // of errors.
    struct Case {
        const char* name;
        nlohmann::json extra;
        bool routed;
        const char* errorLine;
    };
    const Case cases[] = {
        {"absent", nlohmann::json::object(), false, nullptr},
        {"false", {{"fillWhenNoNetwork", false}}, false, nullptr},
        {"true", {{"fillWhenNoNetwork", true}}, true, nullptr},
        {"not a boolean",
         {{"fillWhenNoNetwork", "yes"}},
         false,
         "CrossPromotion: services setting crossPromotion.fillWhenNoNetwork is not true or false; off"},
    };
    engine::testutil::TestDir dir;
    engine::Device::SetPersistentDataPath(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for every case keeps an adapter added in one from being found in the next.
        HouseRig rig;
        adstest::FakeAdsProvider network{Network::Admob};
        rig.facade->AddAdsProvider(&network);
        nlohmann::json section = {{"dataUrl", "file:///nonexistent/house.json"}, {"accountName", "A"}};
        section.update(c.extra);
        // Set before StartCrossPromotion, so that the start sees this case's section.
        sdk::ServicesConfig::Set({{"crossPromotion", section}});
        rig.facade->StartCrossPromotion();
        // The second start checks that neither a further adapter nor a further list entry appears.
        rig.facade->StartCrossPromotion();
        auto* adapter = rig.facade->gameObject()->GetComponent<CrossPromotionAdsProvider>();
        ASSERT_NE(adapter, nullptr) << "the house-ad engine looks its adapter up on the facade's object";
        EXPECT_EQ(rig.house->_accountName, "A") << "the loading chain starts either way";
        const auto providers = rig.facade->AdsProviders();
        // One entry is the network alone, two are the network and the house adapter. The size is
        // asserted because the lines below index into the list.
        ASSERT_EQ(providers.size(), c.routed ? 2u : 1u) << "one house adapter at most, however often started";
        EXPECT_EQ(providers[0], &network);
        if (c.routed) {
            EXPECT_EQ(providers[1], adapter);
        }
        if (c.errorLine) {
            EXPECT_TRUE(rig.tw().log().ContainsError(c.errorLine));
        }
    }
    // This is a plain test without the fixture, so it resets the static configuration and data
    // path itself.
    sdk::ServicesConfig::Set(nlohmann::json::object());
    engine::Device::SetPersistentDataPath(engine::Device::DefaultPersistentDataPath());
}

TEST_F(CrossPromotionFacadeTest, UnroutedTheHouseInterstitialNeverFillsForTheFacade) {
    rig.facade->StartCrossPromotion();
    // The house engine has pictures and is ready, so its missing place in the provider list is
    // what keeps it from showing.
    MakeReady();
    rig.facade->interstitialNetworkType = Network::Admob;
    network.interstitialReady = false;
    rig.facade->ShowInterstitial([this](const std::string& t) { completed.push_back(t); });
    EXPECT_FALSE(rig.overlay->activeSelf());
    EXPECT_TRUE(completed.empty());
    EXPECT_FALSE(rig.facade->CheckInterstitialIsAvailable());
    rig.facade->ShowBanner();
    EXPECT_FALSE(rig.bottomBanner->gameObject()->activeSelf()) << "no house banner through the facade";
}

TEST_F(CrossPromotionFacadeTest, ConfiguredToFillTheHouseAdapterJoinsLastAndFillsWhenNoNetworkDoes) {
    // Replaces the section written by SetUp, and has to come before StartCrossPromotion to count.
    Configure({{"fillWhenNoNetwork", true}});
    rig.facade->StartCrossPromotion();
    MakeReady();
    rig.facade->interstitialNetworkType = Network::Admob;
    network.interstitialReady = true;
    rig.facade->ShowInterstitial();
    EXPECT_EQ(network.Count("ShowInterstitialAd"), 1);
    EXPECT_FALSE(rig.overlay->activeSelf()) << "the network filled it";

    // The house banner is put up first so that the test can watch it go down with the interstitial
    // and come back afterwards.
    ASSERT_TRUE(house.ShowCrossPromotionBannerAD());
    network.interstitialReady = false;
    rig.facade->ShowInterstitial([this](const std::string& t) { completed.push_back(t); });
    EXPECT_TRUE(rig.overlay->activeSelf()) << "no network interstitial: the house one";
    EXPECT_FALSE(rig.bottomBanner->gameObject()->activeSelf()) << "the facade hid every banner";
    // It covers the game as a network's full-screen ad does; its own widgets take the pointer.
    EXPECT_TRUE(rig.tw()->suspended());
    // While the game is suspended, input is limited to the overlay's own tree; without this the
    // player could not close or click the ad.
    EXPECT_EQ(rig.tw()->suspendedInputRoot(), rig.overlay);
    house.OnCrossPromotionInterstitialADClosed();
    EXPECT_FALSE(rig.tw()->suspended());
    EXPECT_TRUE(completed.empty()) << "the caller hears of it on the first frame after";
    // The caller's callback is held back until the game is running again, so one frame must pass
    // before completed is filled.
    rig.tw().Frame();
    EXPECT_EQ(completed, (std::vector<std::string>{"Cross-promotion Interstitial"}));
    EXPECT_TRUE(rig.bottomBanner->gameObject()->activeSelf()) << "no network banner: the house one is back";

    // A static-interstitial walk that reaches the house adapter finds nothing.
    EXPECT_FALSE(rig.facade->CheckStaticInterstitialIsAvailable());
    // Called directly, the adapter throws NotImplementedError for static interstitials; through
    // the facade this must not reach the caller.
    EXPECT_NO_THROW(rig.facade->ShowStaticInterstitial());
}

TEST_F(CrossPromotionFacadeTest, WithoutADataAddressNoHouseAdapterJoins) {
    // Written out in full because Configure always adds a dataUrl. Filling is switched on here, so
    // the missing address alone has to keep the adapter out.
    sdk::ServicesConfig::Set({{"crossPromotion", {{"accountName", "A"}, {"fillWhenNoNetwork", true}}}});
    rig.facade->StartCrossPromotion();
    // The one provider left is the fake network that SetUp registered.
    EXPECT_EQ(rig.facade->AdsProviders().size(), 1u);
    EXPECT_EQ(rig.facade->gameObject()->GetComponent<CrossPromotionAdsProvider>(), nullptr);
}

}  // namespace
