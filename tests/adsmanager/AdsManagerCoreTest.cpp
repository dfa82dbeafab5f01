// The facade's lifetime, the splash-to-main switch with its app-open hook,
// and the no-internet panel.
#include <gtest/gtest.h>

#include "AdsTestSupport.h"
#include "adsmanager/Runtime/InternetConnectivity.h"
#include "engine/core/World.h"

namespace {

using adstest::AdsWorld;
using Reach = engine::Network::Reachability;

// The common starting point for tests that need the switch. The panel template belongs to it
// because the panel is made during the switch to the main scene; without the template there would
// be nothing to check.
const nlohmann::json kEnabled = {
    {"splashSceneSwitch", "Enable"},
    {"internetConnectivityPanelPrefab", "asset:templates/no_internet_panel.json"}};

// An empty field object means that no value comes from the scene data, so what is compared here
// are the initial values in the class itself. Changing a default there must be matched here.
TEST(AdsManagerCore, NewFacadeStartsFromTheDocumentedDefaults) {
    AdsWorld w;
    AdsManager* ads = w.MakeFacade(nlohmann::json::object());
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->accountName, AdsManager::Account::None);
    EXPECT_EQ(ads->splashSceneSwitch, AdsManager::SplashSceneSwitcher::Disable);
    EXPECT_EQ(ads->splashSceneSwitchTime, 9);
    EXPECT_EQ(ads->bannerInitState, AdsManager::BannerInitState::AutoInitialize);
    EXPECT_EQ(ads->bannerPlacement, AdsManager::BannerPlacement::Bottom);
    EXPECT_EQ(ads->bannerType, AdsManager::BannerType::Banner);
    EXPECT_EQ(ads->admobAdPlacement, AdsManager::AdmobAdPlacements::None);
    EXPECT_EQ(ads->admobRectBannerPlacement, AdsManager::AdmobRectBannerPlacement::TopCenter);
    EXPECT_EQ(ads->userConsent, AdsManager::UserConsent::None);
    for (auto t : {ads->bannerNetworkType, ads->interstitialNetworkType, ads->rewardedNetworkType,
                   ads->appOpenNetworkType})
        EXPECT_EQ(t, AdsManager::NetworkType::None);
    EXPECT_TRUE(ads->isReadyToShowAppOpen);
    EXPECT_FALSE(ads->isSceneSwitchedForAppOpen);
    EXPECT_FALSE(ads->internetConnectivityState);
    EXPECT_EQ(ads->maxSdkKey, "ENTER_MAX_SDK_KEY_HERE");
    EXPECT_EQ(ads->appOpenAdUnitId, "ENTER_AppOpen_AD_UNIT_ID_HERE");
    EXPECT_EQ(ads->mRecAdUnitId, "ENTER_MREC_AD_UNIT_ID_HERE");
    EXPECT_EQ(ads->bannerRemoteConfigId, "banner");
    EXPECT_EQ(ads->adaptiveBannerRemoteConfigId, "adaptiveBanner");
    EXPECT_EQ(ads->interstitialRemoteConfigId, "interstitial");
    EXPECT_EQ(ads->rewardRemoteConfigId, "reward");
    EXPECT_EQ(ads->appOpenRemoteConfigId, "appOpen");
    EXPECT_EQ(ads->internetConnectivity, "internetConnectivity");
    EXPECT_TRUE(ads->AdsProviders().empty());
    // Disable still arms the guard.
    EXPECT_TRUE(ads->checkSceneIsAlreadyInLoading());
}

TEST(AdsManagerCore, EnabledSwitchLoadsTheMainSceneAfterNineSecondsAndKeepsTheFacade) {
    AdsWorld w;
    AdsManager* ads = w.MakeFacade(kEnabled);
    ASSERT_TRUE(AdsManager::Instance);
    // Steps to 8.95 and then to 9.05 seconds, one on each side of the default 9, so that neither
    // an early nor a late switch passes.
    w.tw().Advance(8.95);
    EXPECT_FALSE(w.tw().log().Contains("Next Scene Loaded..."));
    EXPECT_FALSE(ads->isSceneSwitchedForAppOpen);
    w.tw().Advance(0.1);
    EXPECT_EQ(w.tw().log().Count("Next Scene Loaded..."), 1);
    EXPECT_TRUE(w.MainSceneLoaded());
    EXPECT_EQ(w.tw()->Find("/SplashMarker"), nullptr);
    ASSERT_TRUE(AdsManager::Instance);
    // Compares the address, not just whether an instance exists: the same facade must survive the
    // scene change, not be replaced by a new one.
    EXPECT_EQ(AdsManager::Instance.Get(), ads);
    EXPECT_TRUE(ads->isSceneSwitchedForAppOpen);
    auto panel = ads->internetConnectivityPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->transform.parent(), ads->gameObject());
    // The panel is created inactive during the switch. It becomes visible only through a later
    // connectivity check.
    EXPECT_FALSE(panel->activeSelf());
    // Well past a second period of 9 seconds, so a repeating timer would have logged again.
    w.tw().Advance(20);
    EXPECT_EQ(w.tw().log().Count("Next Scene Loaded..."), 1);
}

TEST(AdsManagerCore, AuthoredSwitchTimeIsHonoured) {
    AdsWorld w;
    nlohmann::json fields = kEnabled;
    // The two checks lie at 11.9 and 12.1 seconds. Since 11.9 is beyond the default 9, a facade
    // that ignored the authored value would fail the first one.
    fields["splashSceneSwitchTime"] = 12;
    w.MakeFacade(fields);
    w.tw().Advance(11.9);
    EXPECT_FALSE(w.MainSceneLoaded());
    w.tw().Advance(0.2);
    EXPECT_TRUE(w.MainSceneLoaded());
}

TEST(AdsManagerCore, DisabledSwitchNeverLeavesTheSplashScene) {
    AdsWorld w;
    AdsManager* ads =
        w.MakeFacade({{"internetConnectivityPanelPrefab", "asset:templates/no_internet_panel.json"}});
    // The app-open hook must not get round the setting: with the switch disabled, calling it
    // directly does as little as the timer does.
    ads->LoadSceneOnAppOpenCloseOnStart();
    w.tw().Advance(30);
    EXPECT_FALSE(w.tw().log().Contains("Next Scene Loaded..."));
    EXPECT_FALSE(w.MainSceneLoaded());
    EXPECT_FALSE(ads->isSceneSwitchedForAppOpen);
    EXPECT_FALSE(ads->internetConnectivityPanel());
}

// A second facade in the same process must give way with its whole object, not just the component,
// and the static Instance must keep pointing at the first.
TEST(AdsManagerCore, SecondFacadeRemovesItsWholeObjectSilently) {
    AdsWorld w;
    AdsManager* first = w.MakeFacade(kEnabled);
    w.MakeFacade(kEnabled, "SecondAds");
    EXPECT_EQ(w.tw()->Find("/SecondAds"), nullptr);
    EXPECT_EQ(AdsManager::Instance.Get(), first);
    EXPECT_FALSE(w.tw().log().ContainsError(""));
    // Only the first one's timer runs.
    w.tw().Advance(10);
    EXPECT_EQ(w.tw().log().Count("Next Scene Loaded..."), 1);
}

TEST(AdsManagerCore, LoadMainSceneRunsOnlyOnce) {
    AdsWorld w;
    AdsManager* ads = w.MakeFacade(kEnabled);
    w.tw().Advance(5);
    // The manual call comes at 5 seconds and the timer would fire at 9. After 4.1 more seconds
    // that moment has passed, and the count stays at 1 because the guard was taken by the first
    // caller.
    ads->LoadMainScene();
    w.tw().Advance(4.1);
    EXPECT_EQ(w.tw().log().Count("Next Scene Loaded..."), 1);
    w.tw().Advance(10);
    EXPECT_EQ(w.tw().log().Count("Next Scene Loaded..."), 1);
}

TEST(AdsManagerCore, AppOpenClosingBeforeTheTimerBringsTheSwitchForward) {
    AdsWorld w;
    AdsManager* ads = w.MakeFacade(kEnabled);
    // The hook carries no behaviour of its own; the test adds the listener that the start-up would
    // otherwise add on a loaded notification.
    ads->OnLoadSceneOnAppOpenCloseOnStart.AddListener([ads] { ads->LoadSceneOnAppOpenCloseOnStart(); });
    w.tw().Advance(4);
    // The adapter whose cold-start ad closed invokes the hook and empties it.
    ads->OnLoadSceneOnAppOpenCloseOnStart.Invoke();
    ads->OnLoadSceneOnAppOpenCloseOnStart.RemoveAllListeners();
    EXPECT_EQ(w.tw().log().Count("Next Scene Loaded..."), 1);
    EXPECT_TRUE(ads->isSceneSwitchedForAppOpen);
    // The log line and the flag are there at once, but the scene itself is replaced only when a
    // frame runs.
    w.tw().Frame();
    EXPECT_TRUE(w.MainSceneLoaded());
    w.tw().Advance(10);
    EXPECT_EQ(w.tw().log().Count("Next Scene Loaded..."), 1);
    // The timer still reaches 9 seconds during the last advance. One load in total shows that
    // bringing the switch forward used it up.
    EXPECT_EQ(w.tw()->sceneLoadCount(), 1u);
}

TEST(AdsManagerCore, SingleSceneBuildStaysButStillSwitchesTheFlagAndMakesThePanel) {
    // With a single scene in the build there is no next one to load. The steps around the load
    // must still happen: the line, the app-open flag and the panel.
    AdsWorld w(1);
    AdsManager* ads = w.MakeFacade(kEnabled);
    w.tw().Advance(9.1);
    EXPECT_EQ(w.tw().log().Count("Next Scene Loaded..."), 1);
    EXPECT_NE(w.tw()->Find("/SplashMarker"), nullptr);
    EXPECT_EQ(w.tw()->sceneLoadCount(), 0u);
    EXPECT_FALSE(w.tw().log().ContainsError("build index"));
    EXPECT_TRUE(ads->isSceneSwitchedForAppOpen);
    EXPECT_TRUE(ads->internetConnectivityPanel());
}

TEST(AdsManagerCore, SwitchAsksThePrimaryAdapterForTheMainScenePlacements) {
    AdsWorld w;
    AdsManager* ads = w.MakeFacade(kEnabled);
    // Placed on the facade's own object, where the switch looks for it; it counts the request for
    // main scene placements, which must come exactly once.
    auto* primary = ads->gameObject()->AddComponent<adstest::FakePrimaryAdapter>();
    w.tw().Advance(9.1);
    EXPECT_EQ(primary->loadAdsPlacements, 1);
}

TEST(AdsManagerCore, EachLaterLoadSceneMakesANewPanelAndKeepsTheNewest) {
    AdsWorld w(1);
    AdsManager* ads = w.MakeFacade(kEnabled);
    // LoadScene is called directly, past the guard that limits LoadMainScene to one run, so it can
    // repeat.
    ads->LoadScene();
    auto first = ads->internetConnectivityPanel();
    ads->LoadScene();
    ASSERT_TRUE(ads->internetConnectivityPanel());
    EXPECT_NE(ads->internetConnectivityPanel().Get(), first.Get());
    // The earlier panel isn't destroyed. Both remain as children, and internetConnectivityPanel
    // returns only the newest one.
    EXPECT_EQ(ads->gameObject()->transform.children().size(), 2u);
}

// The panel: shown 1 second after a level-start check made offline with the
// check on, hidden in the first frame in which the network is back.
struct ConnectivityCase {
    const char* name;
    // The facade's internetConnectivityState, set by the test after the switch and before the
    // check.
    bool checkOn;
    bool offline;
    bool panelShown;
};

class NoInternetPanel : public ::testing::TestWithParam<ConnectivityCase> {};

TEST_P(NoInternetPanel, ShowsOnlyWhileTheCheckIsOnAndTheNetworkIsDown) {
    const auto& c = GetParam();
    AdsWorld w;
    AdsManager* ads = w.MakeFacade(kEnabled);
    // Lets the timer switch scenes first, because the panel doesn't exist before that.
    w.tw().Advance(9.1);
    auto panel = ads->internetConnectivityPanel();
    ASSERT_TRUE(panel);
    ads->internetConnectivityState = c.checkOn;
    engine::Network::SetOverride(c.offline ? Reach::NotReachable : Reach::ReachableViaCarrierDataNetwork);
    ads->CheckInternetConnectionStatus();
    // The delay is 1 second, so nothing may be visible at 0.95 in any case, and the outcome is
    // settled at 1.05. The further 2 seconds show that a visible panel stays while the network is
    // down.
    w.tw().Advance(0.95);
    EXPECT_FALSE(panel->activeSelf());
    w.tw().Advance(0.1);
    EXPECT_EQ(panel->activeSelf(), c.panelShown);
    w.tw().Advance(2);
    EXPECT_EQ(panel->activeSelf(), c.panelShown);
    // The cases with a visible panel need just one frame to lose it, so the network is looked at
    // each frame and not only when a check is made. In the other cases the panel simply stays
    // hidden.
    engine::Network::SetOverride(Reach::ReachableViaLocalAreaNetwork);
    w.tw().Frame();
    EXPECT_FALSE(panel->activeSelf());
}

// Covers all four combinations; the panel belongs to exactly one of them, check on and offline.
INSTANTIATE_TEST_SUITE_P(Cases, NoInternetPanel,
                         ::testing::Values(ConnectivityCase{"OnOffline", true, true, true},
                                           ConnectivityCase{"OnOnline", true, false, false},
                                           ConnectivityCase{"OffOffline", false, true, false},
                                           ConnectivityCase{"OffOnline", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AdsManagerCore, SwitchingTheCheckOffHidesAShownPanel) {
    AdsWorld w;
    AdsManager* ads = w.MakeFacade(kEnabled);
    w.tw().Advance(9.1);
    ads->internetConnectivityState = true;
    engine::Network::SetOverride(Reach::NotReachable);
    ads->CheckInternetConnectionStatus();
    w.tw().Advance(1.1);
    ASSERT_TRUE(ads->internetConnectivityPanel()->activeSelf());
    // The network is still down here, so only the switched-off check can be the reason for hiding
    // the panel.
    ads->internetConnectivityState = false;
    w.tw().Frame();
    EXPECT_FALSE(ads->internetConnectivityPanel()->activeSelf());
}

TEST(AdsManagerCore, EveryOfflineCheckSchedulesItsOwnShowing) {
    AdsWorld w;
    AdsManager* ads = w.MakeFacade(kEnabled);
    w.tw().Advance(9.1);
    auto panel = ads->internetConnectivityPanel();
    ads->internetConnectivityState = true;
    engine::Network::SetOverride(Reach::NotReachable);
    // The first check falls due at 1.0 seconds and the second, made at 0.5, at 1.5. At 1.1 the
    // first has shown the panel, the frame online hides it, and at about 1.6 the second one shows
    // it again. Sharing one timer between the checks would break this.
    ads->CheckInternetConnectionStatus();
    w.tw().Advance(0.5);
    ads->CheckInternetConnectionStatus();
    w.tw().Advance(0.6);
    ASSERT_TRUE(panel->activeSelf());
    // Back online briefly: hidden; offline again, the second call still shows it.
    engine::Network::SetOverride(Reach::ReachableViaLocalAreaNetwork);
    w.tw().Frame();
    EXPECT_FALSE(panel->activeSelf());
    engine::Network::SetOverride(Reach::NotReachable);
    w.tw().Advance(0.5);
    EXPECT_TRUE(panel->activeSelf());
}

TEST(AdsManagerCore, CheckWithoutAMainSceneSwitchHasNoPanelToShow) {
    AdsWorld w;
    // The check is on, but the splash switch keeps its default Disable, so no panel was ever made.
    // The delayed showing must find that out without an error.
    AdsManager* ads = w.MakeFacade({{"internetConnectivityState", true}});
    engine::Network::SetOverride(Reach::NotReachable);
    ads->CheckInternetConnectionStatus();
    w.tw().Advance(2);
    EXPECT_FALSE(ads->internetConnectivityPanel());
    EXPECT_FALSE(w.tw().log().ContainsError(""));
}

}  // namespace
