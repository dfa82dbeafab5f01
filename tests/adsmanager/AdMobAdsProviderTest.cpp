// The primary network's adapter over the SDK stand-in in scripted mode: the
// test decides every load's outcome and steps time by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "AdsTestSupport.h"
#include "adsmanager/Runtime/Ad Adapters/AdMobAdsProvider.h"
#include "adsmanager/Runtime/AdsManager.h"
#include "engine/device/Device.h"
#include "engine/device/Network.h"
#include "engine/overlay/Overlay.h"
#include "sdk/ServicesConfig.h"
#include "sdk/adsim/BannerAd.h"
#include "sdk/adsim/SimNetwork.h"
#include "sdk/primaryads/BannerView.h"
#include "sdk/primaryads/FullScreenAds.h"

namespace {

using sdk::adsim::Outcome;
using sdk::adsim::SimNetwork;

constexpr const char* kInterstitial = "int-1";
constexpr const char* kStatic = "static-1";
constexpr const char* kRewarded = "rew-1";
constexpr const char* kBanner = "banner-1";
constexpr const char* kRect = "rect-1";
const sdk::adsim::AdError kNoFill{3, "No fill."};

class AdMobProvider : public ::testing::Test {
  protected:
    void SetUp() override {
        _previousData = engine::Device::PersistentDataPath();
        engine::Device::SetPersistentDataPath(_data.path());
        // No consent form is owed in these tests unless one asks for it.
        sdk::ServicesConfig::Set(
            nlohmann::json::parse(R"({"ads": {"primary": {"consent": {"required": false}}}})"));
        AdsManager::primaryAdapterTypeName = "AdMobAdsProvider";
        facade = world.MakeFacade({{"accountName", "GooglePlay"},
                                   {"bannerNetworkType", "Admob"},
                                   {"interstitialNetworkType", "Admob"},
                                   {"rewardedNetworkType", "Admob"},
                                   {"appOpenNetworkType", "Admob"},
                                   {"admobAdPlacement", "AllPlacements"},
                                   {"admobBannerID", kBanner},
                                   {"admobRectBannerID", kRect},
                                   {"admobInterstitialID", {kInterstitial}},
                                   {"admobStaticInterstitialID", {kStatic}},
                                   {"admobRewardedID", {kRewarded}},
                                   {"admobAppOpenID", {"open-a", "open-b", "open-c"}}});
        ASSERT_TRUE(facade);
        net = SimNetwork::Of(tw().world(), "primary");
        net->SetScripted(true);
        provider = facade->gameObject()->AddComponent<AdMobAdsProvider>();
        facade->AddAdsProvider(provider);
    }
    void TearDown() override {
        sdk::ServicesConfig::Set(nlohmann::json::object());
        engine::Device::SetPersistentDataPath(_previousData);
    }

    engine::test::TestWorld& tw() { return world.tw(); }
    // Consent, then the SDK start; the start-up loads wait for their outcomes.
    void StartUp() {
        provider->Initialize();
        tw().Advance(1.5);
        ASSERT_TRUE(provider->CheckADsInitialized());
    }
    int Pending(const std::string& unit) const {
        auto p = net->PendingLoads();
        return static_cast<int>(std::count(p.begin(), p.end(), unit));
    }
    // Resolves the waiting load of `unit` and lets the answer arrive.
    void Answer(const std::string& unit, Outcome outcome) {
        ASSERT_TRUE(net->Resolve(unit, outcome)) << unit << " has no waiting load";
        tw().Advance(outcome.latency + 0.05);
    }
    // Seconds until a new load of `unit` is requested, searched in 0.05 s steps.
    double SecondsUntilNextLoad(const std::string& unit, double limit = 70) {
        const size_t before = std::count(net->requestedUnits().begin(), net->requestedUnits().end(), unit);
        double t = 0;
        while (t < limit) {
            tw().Advance(0.05);
            t += 0.05;
            if (static_cast<size_t>(
                    std::count(net->requestedUnits().begin(), net->requestedUnits().end(), unit)) > before)
                return t;
        }
        return -1;
    }
    void Press(const std::string& control) {
        auto view = engine::Overlay::Of(tw().world()).TopCapturing();
        ASSERT_TRUE(view) << "no card on screen";
        const engine::OverlayControl* c = view->FindControl(control);
        ASSERT_TRUE(c) << control;
        tw().Tap(c->rect.center());
    }
    // The splash's timed switch and scene hook as the start-up sets them up,
    // then the SDK start, whose app-open ad arrives before the switch.
    void ColdStartAdOnTheSplash() {
        facade->splashSceneSwitch = AdsManager::SplashSceneSwitcher::Enable;
        facade->Invoke("LoadScene", facade->splashSceneSwitchTime);
        facade->OnLoadSceneOnAppOpenCloseOnStart.AddListener(
            [this] { facade->LoadSceneOnAppOpenCloseOnStart(); });
        StartUp();
        Answer("open-a", Outcome::Fill(0.5));
    }
    std::string TopCard() {
        auto view = engine::Overlay::Of(tw().world()).TopCapturing();
        return view ? view->name : "";
    }

    adstest::TempContent _data;
    std::filesystem::path _previousData;
    adstest::AdsWorld world;
    AdsManager* facade = nullptr;
    AdMobAdsProvider* provider = nullptr;
    // The adapter as the facade calls it: through the contract, whose defaults leave callbacks out.
    IAdsProvider* contract() const { return provider; }
    std::shared_ptr<SimNetwork> net;
};

TEST_F(AdMobProvider, StartUpLoadsTheAllPlacementsFormatsInOrderAndTheBannerOnlyAtTheSwitch) {
    StartUp();
    EXPECT_EQ(net->requestedUnits(), (std::vector<std::string>{kRewarded, kInterstitial, kStatic, "open-a"}));
    EXPECT_TRUE(tw().log().Contains("Google Mobile Ads Initializing."));
    EXPECT_TRUE(tw().log().Contains("Google Mobile Ads initialization complete."));
    ASSERT_TRUE(provider->rectBannerView());  // created, not loaded
    EXPECT_FALSE(provider->bannerView());
    provider->LoadAdsPlacements();
    EXPECT_EQ(Pending(kBanner), 1);
}

TEST_F(AdMobProvider, BannerRetriesBackOffFiveToSixtySecondsAndASuccessStartsAgainAtFive) {
    StartUp();
    provider->LoadBannerAD();
    for (int wait : {5, 10, 20, 40, 60, 60}) {
        SCOPED_TRACE(wait);
        Answer(kBanner, Outcome::Fail(kNoFill, 0.1));
        EXPECT_TRUE(
            tw().log().ContainsError("Banner view loading after : " + std::to_string(wait) + " seconds"));
        EXPECT_NEAR(SecondsUntilNextLoad(kBanner), wait, 0.1);
    }
    Answer(kBanner, Outcome::Fill(0.1));
    EXPECT_TRUE(provider->CheckBannerIsAvailable());
    EXPECT_TRUE(provider->bannerView()->ad()->visible());  // displayed without a further call
    provider->LoadBannerAD();
    Answer(kBanner, Outcome::Fail(kNoFill, 0.1));
    EXPECT_NEAR(SecondsUntilNextLoad(kBanner), 5, 0.1);
}

TEST_F(AdMobProvider, FullScreenRetriesWaitTwoToSixteenSecondsWithEachFormatsLine) {
    struct Case {
        const char* unit;
        const char* linePrefix;  // empty: the format writes no line
        bool lineIsError;
        bool lineCountsFailures;  // else it names the wait in seconds
    };
    const Case cases[] = {
        {kInterstitial, "Interstitial ad loading after : ", true, true},
        {kStatic, "", false, false},
        {kRewarded, "Rewarded ad loading after : ", true, false},
    };
    StartUp();
    const int waits[] = {2, 4, 8, 16, 16};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        for (int i = 0; i < 5; ++i) {
            tw().log().Clear();
            Answer(c.unit, Outcome::Fail(kNoFill, 0.1));
            if (*c.linePrefix) {
                const std::string line =
                    c.linePrefix + std::to_string(c.lineCountsFailures ? i + 1 : waits[i]);
                EXPECT_TRUE(c.lineIsError ? tw().log().ContainsError(line) : tw().log().Contains(line))
                    << line;
            }
            EXPECT_NEAR(SecondsUntilNextLoad(c.unit), waits[i], 0.1);
        }
        // A success sets the counter back: the next failure waits 2 seconds again.
        Answer(c.unit, Outcome::Fill(0.1));
        tw().Advance(1);
    }
}

TEST_F(AdMobProvider, AppOpenFailuresAreNeverForgottenAndTheIdentifierRotatesOnSuccessOnly) {
    facade->isSceneSwitchedForAppOpen = true;  // no cold-start show in the way
    StartUp();
    for (int wait : {2, 4, 8, 16}) {
        Answer("open-a", Outcome::Fail(kNoFill, 0.1));
        EXPECT_TRUE(tw().log().Contains("App Open ad loading after : "));
        EXPECT_NEAR(SecondsUntilNextLoad("open-a"), wait, 0.1);
    }
    Answer("open-a", Outcome::Fill(0.1));
    EXPECT_EQ(provider->appOpenTierIndex(), 1);
    provider->LoadAppOpenAD();  // destroys the held ad; the next identifier
    Answer("open-b", Outcome::Fail(kNoFill, 0.1));
    EXPECT_NEAR(SecondsUntilNextLoad("open-b"), 16, 0.1);  // the counter went on at 5
    Answer("open-b", Outcome::Fill(0.1));
    provider->LoadAppOpenAD();
    Answer("open-c", Outcome::Fill(0.1));
    EXPECT_EQ(provider->appOpenTierIndex(), 0);

    // With test ads the test identifier is used while the index still moves.
    facade->enableAdmobTestAds = true;
    provider->LoadAppOpenAD();
    Answer(AdMobAdsProvider::kTestAppOpenId, Outcome::Fill(0.1));
    EXPECT_EQ(provider->appOpenTierIndex(), 1);
}

// Without fill every return to the app used to start one more app-open load
// and with it one more retry chain without end. Now a focus gain while a load
// or its retry is pending says the ad is not ready and starts nothing, so the
// loads follow the one chain's waits (2, 4, 8, 16 s) however often the
// player comes back; a fill still ends the chain.
TEST_F(AdMobProvider, FocusGainsWhileAnAppOpenLoadIsPendingStartNoSecondChain) {
    facade->isSceneSwitchedForAppOpen = true;  // no cold-start show in the way
    StartUp();
    auto loads = [&] {
        return std::count(net->requestedUnits().begin(), net->requestedUnits().end(), "open-a");
    };
    auto comeBack = [&] {
        tw()->SetApplicationActive(false);
        tw()->SetApplicationActive(true);
    };
    // The start-up load and the next four fail: no fill.
    for (int i = 0; i < 5; ++i) net->Script("open-a", Outcome::Fail(kNoFill, 0.05));
    const double t0 = tw()->clock().time;
    auto until = [&](double elapsed) { tw().Advance(t0 + elapsed - tw()->clock().time); };
    tw().log().Clear();
    for (double at : {1.0, 5.0, 9.0, 13.0, 17.0}) {
        until(at);
        comeBack();
    }
    until(32);
    // The start-up load, then the retries 2, 6, 14 and 30 s after its failure.
    EXPECT_EQ(loads(), 5);
    EXPECT_EQ(tw().log().Count("App open ad is not ready yet."), 5);
    EXPECT_EQ(tw().log().Count("Loading app open ad."), 4) << "only the retries loaded";

    // Offline, likewise: of four returns none loads; the chain's next retry does.
    engine::Network::SetOverride(engine::Network::Reachability::NotReachable);
    const auto before = loads();
    for (double at : {36.0, 40.0, 44.0, 48.0}) {
        until(at);
        comeBack();
    }
    engine::Network::SetOverride(engine::Network::Reachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(loads() - before, 1) << "the retry 16 s after the last failure";

    // Once an ad arrives nothing is pending: the next return shows it.
    net->Script("open-a", Outcome::Fill(0.05));
    until(64);
    comeBack();
    tw().Frame();
    EXPECT_EQ(TopCard(), "Ad_AppOpen");
}

// Without fill, a show request at a level's end used to load while a retry
// was scheduled; that load's failure scheduled a second retry, and from then
// on two chains (one more per request) loaded side by side without end. Now a
// load that starts takes the scheduled retry's place and a request while one
// is on its way starts none, so once the requests stop the one chain's 16 s
// wait is all that is left.
TEST_F(AdMobProvider, ShowRequestsWhileARetryWaitsKeepOneRetryChain) {
    struct Case {
        const char* unit;
        bool (IAdsProvider::*show)(IAdsProvider::AdCallback, IAdsProvider::AdCallback,
                                   IAdsProvider::AdCallback);
    };
    const Case cases[] = {{kInterstitial, &IAdsProvider::ShowInterstitialAd},
                          {kRewarded, &IAdsProvider::ShowRewardedAd}};
    facade->isSceneSwitchedForAppOpen = true;  // no cold-start show in the way
    StartUp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        auto loads = [&] {
            return std::count(net->requestedUnits().begin(), net->requestedUnits().end(), c.unit);
        };
        Outcome answer = Outcome::Fail(kNoFill, 0.05);
        int mostAtOnce = 0;
        auto play = [&](double seconds, double requestEvery) {
            for (double t = 0; t < seconds; t += 0.05) {
                if (requestEvery > 0 && std::fmod(t, requestEvery) < 0.05) {
                    EXPECT_FALSE((contract()->*c.show)(nullptr, nullptr, nullptr));
                }
                tw().Advance(0.05);
                mostAtOnce = std::max(mostAtOnce, Pending(c.unit));
                while (net->Resolve(c.unit, answer)) {
                }
            }
        };
        play(30, 3);  // a level ends every 3 s
        EXPECT_EQ(mostAtOnce, 1) << "loads of one format never overlap";
        const auto before = loads();
        play(64, 0);
        EXPECT_EQ(loads() - before, 4) << "one chain, 16 s apart";
        answer = Outcome::Fill(0.05);  // the next load fills and ends the chain
        play(20, 0);
        EXPECT_EQ(loads() - before, 5);
        EXPECT_TRUE(c.unit == std::string(kInterstitial) ? provider->CheckInterstitialIsAvailable()
                                                         : provider->CheckRewardIsAvailable());
    }
}

// Every full-screen format clears the gate before it shows; closing gives
// focus back while it is still clear, so no app-open ad follows at once.
TEST_F(AdMobProvider, GateAroundEveryFullScreenFormat) {
    struct Case {
        const char* name;
        const char* unit;
        bool (AdMobAdsProvider::*show)(IAdsProvider::AdCallback, IAdsProvider::AdCallback,
                                       IAdsProvider::AdCallback);
        double rearmSeconds;
    };
    const Case cases[] = {
        {"interstitial", kInterstitial, &AdMobAdsProvider::ShowInterstitialAd, 1},
        {"static interstitial", kStatic, &AdMobAdsProvider::ShowStaticInterstitialAd, 1},
        {"rewarded", kRewarded, &AdMobAdsProvider::ShowRewardedAd, 2},
    };
    facade->isSceneSwitchedForAppOpen = true;
    StartUp();
    Answer("open-a", Outcome::Fill(0.1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (Pending(c.unit)) Answer(c.unit, Outcome::Fill(0.1));
        ASSERT_TRUE(facade->isReadyToShowAppOpen);
        std::vector<std::string> completed;
        ASSERT_TRUE(
            (provider->*c.show)([&](const std::string& s) { completed.push_back(s); }, nullptr, nullptr));
        EXPECT_FALSE(facade->isReadyToShowAppOpen);
        tw().Frame();
        EXPECT_FALSE(tw()->hasFocus());
        if (std::string(c.unit) == kRewarded) tw().Advance(net->rewardSeconds() + 0.1);
        tw().log().Clear();
        Press("close");
        tw().Frame();
        EXPECT_TRUE(tw()->hasFocus());
        EXPECT_EQ(TopCard(), "");  // no app-open card after the close
        EXPECT_FALSE(tw().log().Contains("Showing App Open AD"));
        EXPECT_EQ(completed.size(), 1u);
        tw().Advance(c.rearmSeconds + 0.1);
        EXPECT_TRUE(facade->isReadyToShowAppOpen);
        EXPECT_TRUE(tw().log().Contains("MY LOG: Activating App Open Check"));
    }
    // With the gate open, leaving the game and coming back shows the app-open ad.
    tw()->SetApplicationFocus(false);
    tw()->SetApplicationFocus(true);
    tw().Frame();
    EXPECT_EQ(TopCard(), "Ad_AppOpen");
    EXPECT_FALSE(facade->isReadyToShowAppOpen);
}

TEST_F(AdMobProvider, ColdStartAppOpenAdBeforeTheSwitchBringsTheMainSceneForward) {
    ColdStartAdOnTheSplash();
    EXPECT_EQ(TopCard(), "Ad_AppOpen");
    EXPECT_FALSE(world.MainSceneLoaded());
    Press("close");
    tw().Frames(2);
    EXPECT_TRUE(world.MainSceneLoaded());
    EXPECT_LT(tw()->clock().time, 9);
    EXPECT_EQ(facade->OnLoadSceneOnAppOpenCloseOnStart.ListenerCount(), 0u);
    // The timer was cancelled: no second scene load.
    const auto loads = tw()->sceneLoadCount();
    tw().Advance(9);
    EXPECT_EQ(tw()->sceneLoadCount(), loads);
}

// The game stands still under a full-screen ad, as on a phone: the re-arming
// 2 s after a reward cannot run while the card is up, so however long the
// player keeps it open past the reward, its close brings no app-open ad.
TEST_F(AdMobProvider, ARewardedCardHeldPastItsRewardIsFollowedByNoAppOpenAd) {
    facade->isSceneSwitchedForAppOpen = true;
    StartUp();
    Answer("open-a", Outcome::Fill(0.1));
    for (double held : {3.0, 10.0}) {
        SCOPED_TRACE(held);
        while (Pending(kRewarded)) Answer(kRewarded, Outcome::Fill(0.1));
        ASSERT_TRUE(facade->isReadyToShowAppOpen);
        std::vector<std::string> got;
        ASSERT_TRUE(contract()->ShowRewardedAd([&](const std::string& s) { got.push_back(s); }));
        const double time = tw()->clock().time;
        tw().Advance(net->rewardSeconds() + held);
        EXPECT_TRUE(got.empty()) << "the reward reaches the game after the card";
        EXPECT_FALSE(facade->isReadyToShowAppOpen);
        EXPECT_NEAR(tw()->clock().time, time, 0.05) << "game time stood still";
        tw().log().Clear();
        Press("close");
        tw().Frame();
        EXPECT_EQ(TopCard(), "");
        EXPECT_FALSE(tw().log().Contains("Showing App Open AD"));
        EXPECT_EQ(got, (std::vector<std::string>{"Rewarded Completed"}));
        EXPECT_FALSE(facade->isReadyToShowAppOpen);
        tw().Advance(2.1);
        EXPECT_TRUE(facade->isReadyToShowAppOpen) << "re-armed 2 s of play after the card";
        EXPECT_EQ(TopCard(), "");
    }
    // An app-open ad was there all along: the next return to the app shows it.
    tw()->SetApplicationActive(false);
    tw()->SetApplicationActive(true);
    tw().Frame();
    EXPECT_EQ(TopCard(), "Ad_AppOpen");
}

// Held past the splash timer, the cold-start app-open ad still brings the
// main scene in once, at its close: the timer did not run under it.
TEST_F(AdMobProvider, AColdStartAppOpenAdHeldPastTheSplashTimerLoadsTheMainSceneOnce) {
    ColdStartAdOnTheSplash();
    ASSERT_EQ(TopCard(), "Ad_AppOpen");
    const auto loads = tw()->sceneLoadCount();
    tw().Advance(20);
    EXPECT_FALSE(world.MainSceneLoaded());
    EXPECT_FALSE(tw().log().Contains("Next Scene Loaded..."));
    Press("close");
    tw().Frames(2);
    EXPECT_TRUE(world.MainSceneLoaded());
    tw().Advance(12);
    EXPECT_EQ(tw()->sceneLoadCount(), loads + 1);
    EXPECT_EQ(tw().log().Count("Next Scene Loaded..."), 1);
}

TEST_F(AdMobProvider, AppOpenAdAfterTheTimedSwitchIsKeptAndClearsTheHook) {
    facade->splashSceneSwitch = AdsManager::SplashSceneSwitcher::Enable;
    facade->Invoke("LoadScene", facade->splashSceneSwitchTime);  // the timer of an enabled switch
    int hookRuns = 0;
    facade->OnLoadSceneOnAppOpenCloseOnStart.AddListener([&] { ++hookRuns; });
    StartUp();
    tw().Advance(9);
    EXPECT_TRUE(world.MainSceneLoaded());
    Answer("open-a", Outcome::Fill(0.1));
    EXPECT_EQ(TopCard(), "");
    EXPECT_EQ(facade->OnLoadSceneOnAppOpenCloseOnStart.ListenerCount(), 0u);
    EXPECT_EQ(hookRuns, 0);
}

TEST_F(AdMobProvider, ColdStartAdWhileTheGateIsClosedIsReplacedAndTheNextOneWaits) {
    StartUp();
    facade->isReadyToShowAppOpen = false;
    Answer("open-a", Outcome::Fill(0.1));
    EXPECT_TRUE(tw().log().ContainsError("App open ad is not ready yet."));
    EXPECT_EQ(Pending("open-b"), 1);  // a fresh load of the next identifier
    facade->OnLoadSceneOnAppOpenCloseOnStart.AddListener([] {});
    Answer("open-b", Outcome::Fill(0.1));
    EXPECT_EQ(TopCard(), "");
    EXPECT_EQ(facade->OnLoadSceneOnAppOpenCloseOnStart.ListenerCount(), 0u);
}

TEST_F(AdMobProvider, UsedUpInterstitialIsDestroyedOnTheNextLoad) {
    StartUp();
    Answer(kInterstitial, Outcome::Fill(0.1));
    auto first = provider->interstitialAd();
    provider->LoadInterstitialAD();  // still showable: nothing new
    EXPECT_TRUE(tw().log().Contains("Interstitial Ad already loaded and ready to show..."));
    EXPECT_EQ(Pending(kInterstitial), 0);
    ASSERT_TRUE(contract()->ShowInterstitialAd());
    tw().Frame();
    Press("close");
    tw().Frame();
    provider->LoadInterstitialAD();
    EXPECT_EQ(first->ad()->state(), sdk::adsim::FullScreenAd::State::Destroyed);
    EXPECT_EQ(provider->interstitialAd(), first);  // kept until the next ad arrives
    Answer(kInterstitial, Outcome::Fill(0.1));
    EXPECT_NE(provider->interstitialAd(), first);
    EXPECT_TRUE(provider->CheckInterstitialIsAvailable());
}

TEST_F(AdMobProvider, CallersCallbacksFireAtMostOnce) {
    StartUp();
    std::vector<std::string> got;
    auto note = [&](const char* which) {
        return [&, which](const std::string& s) { got.push_back(std::string(which) + ":" + s); };
    };

    // Closed after the ad: on-complete once.
    Answer(kInterstitial, Outcome::Fill(0.1));
    ASSERT_TRUE(contract()->ShowInterstitialAd(note("complete"), note("skipped"), note("failed")));
    tw().Frame();
    Press("close");
    tw().Frames(3);
    EXPECT_EQ(got, (std::vector<std::string>{"complete:Interstitial Shown"}));

    // Fails to open: on-failed once, on-complete never.
    got.clear();
    tw().Advance(1.1);
    Answer(kInterstitial, Outcome::Fill(0.1));
    ASSERT_TRUE(contract()->ShowInterstitialAd(note("complete"), note("skipped"), note("failed")));
    provider->interstitialAd()->ad()->Show();  // shown a second time underneath: fails to open
    tw().Frame();
    Press("close");
    tw().Frames(3);
    EXPECT_EQ(got, (std::vector<std::string>{"failed:Interstitial Failed To Show"}));

    // A rewarded ad closed before its reward: no callback at all, and the gate stays clear.
    got.clear();
    tw().Advance(1.1);
    while (Pending(kRewarded)) Answer(kRewarded, Outcome::Fill(0.1));
    ASSERT_TRUE(contract()->ShowRewardedAd(note("complete"), note("skipped"), note("failed")));
    tw().Advance(1);
    Press("skip");
    tw().Advance(3);
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(facade->isReadyToShowAppOpen);
}

// A reload while the rewarded card is up (the re-arming of an interstitial
// that closed just before) must not take the card or the reward away.
TEST_F(AdMobProvider, RewardedCardOutlivesAReloadWhileItIsUp) {
    StartUp();
    Answer(kRewarded, Outcome::Fill(0.1));
    std::vector<std::string> got;
    ASSERT_TRUE(contract()->ShowRewardedAd([&](const std::string& s) { got.push_back(s); }));
    tw().Frame();
    provider->LoadRewardedAD();
    EXPECT_TRUE(tw().log().Contains("Destroying rewarded ad."));
    EXPECT_EQ(TopCard(), "Ad_Rewarded");
    tw().Advance(net->rewardSeconds() + 0.1);
    Press("close");
    tw().Frame();
    EXPECT_EQ(got, (std::vector<std::string>{"Rewarded Completed"}));
    EXPECT_TRUE(tw()->hasFocus());
    EXPECT_EQ(TopCard(), "");
}

TEST_F(AdMobProvider, ANetworkFieldChangedAtRunTimeTakesEffectAtTheNextOperation) {
    StartUp();
    Answer(kInterstitial, Outcome::Fill(0.1));
    facade->interstitialNetworkType = AdsManager::NetworkType::Applovin;
    EXPECT_FALSE(provider->CheckInterstitialIsAvailable());
    EXPECT_FALSE(contract()->ShowInterstitialAd());
    EXPECT_EQ(TopCard(), "");
    facade->interstitialNetworkType = AdsManager::NetworkType::Admob;
    EXPECT_TRUE(contract()->ShowInterstitialAd());

    facade->bannerNetworkType = AdsManager::NetworkType::None;
    EXPECT_FALSE(contract()->ShowBannerAd());
    EXPECT_EQ(Pending(kBanner), 0);
}

TEST_F(AdMobProvider, ShowWithoutAReadyAdLoadsForInterstitialAndRewardedButNotForStatic) {
    StartUp();
    Answer(kInterstitial, Outcome::Fail(kNoFill, 0.1));
    Answer(kStatic, Outcome::Fail(kNoFill, 0.1));
    Answer(kRewarded, Outcome::Fail(kNoFill, 0.1));
    const size_t before = net->requestedUnits().size();
    EXPECT_FALSE(contract()->ShowStaticInterstitialAd());
    EXPECT_EQ(net->requestedUnits().size(), before);
    EXPECT_FALSE(contract()->ShowInterstitialAd());
    EXPECT_FALSE(contract()->ShowRewardedAd());
    EXPECT_TRUE(tw().log().ContainsError("Rewarded ad is not ready yet."));
    EXPECT_EQ(std::vector<std::string>(net->requestedUnits().begin() + before, net->requestedUnits().end()),
              (std::vector<std::string>{kInterstitial, kRewarded}));
}

TEST_F(AdMobProvider, ManualInitializeHidesTheBannerOnLoadUntilShown) {
    facade->bannerInitState = AdsManager::BannerInitState::ManualInitialize;
    StartUp();
    EXPECT_FALSE(contract()->ShowBannerAd());  // no view: a load
    EXPECT_TRUE(tw().log().Contains("Banner Ad is not loaded now loading..."));
    Answer(kBanner, Outcome::Fill(0.1));
    EXPECT_TRUE(tw().log().Contains("Hide Banner on load for manual initialization..."));
    EXPECT_FALSE(provider->bannerView()->ad()->visible());
    EXPECT_TRUE(contract()->ShowBannerAd());
    EXPECT_TRUE(provider->bannerView()->ad()->visible());
    provider->DestroyBanner();
    EXPECT_FALSE(provider->CheckBannerIsAvailable());
    provider->DestroyBanner();
    EXPECT_EQ(tw().log().Count("Banner is destroyed"), 2);
}

TEST_F(AdMobProvider, TestAdsUseThePublishedIdentifiersEvenForEmptySettings) {
    facade->enableAdmobTestAds = true;
    facade->admobBannerID.clear();
    facade->admobRectBannerID.clear();
    facade->admobInterstitialID.clear();
    StartUp();
    EXPECT_TRUE(tw().log().Contains("<color=red> Test Ads Enabled for Admob</color>"));
    EXPECT_TRUE(tw().log().Contains("Interstitial ID is empty..."));
    EXPECT_EQ(Pending(AdMobAdsProvider::kTestInterstitialId), 1);  // the static one, from its own list
    provider->LoadBannerAD();
    EXPECT_EQ(Pending(AdMobAdsProvider::kTestBannerId), 1);
    provider->ShowRectBanner();
    EXPECT_EQ(Pending(AdMobAdsProvider::kTestRectBannerId), 1);
}

TEST_F(AdMobProvider, RectanglePlacementsIncludingTheTruncatedCustomPosition) {
    struct Case {
        AdsManager::AdmobRectBannerPlacement placement;
        engine::Vec2 custom;
        engine::Rect rect;
    };
    using P = AdsManager::AdmobRectBannerPlacement;
    const Case cases[] = {
        {P::TopCenter, {}, {120, 710, 300, 250}},
        {P::BottomRight, {}, {240, 0, 300, 250}},
        {P::Custom, {12.9f, -3.7f}, {12, 713, 300, 250}},  // (12, -3) from the top-left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.placement));
        facade->admobRectBannerPlacement = c.placement;
        facade->admobRectBannerCustomPosition = c.custom;
        // A fresh adapter creates its rectangle at the end of its start-up.
        auto* fresh = tw()->CreateGameObject("adapter")->AddComponent<AdMobAdsProvider>();
        fresh->Initialize();
        tw().Advance(1.5);
        ASSERT_TRUE(fresh->rectBannerView());
        EXPECT_EQ(fresh->rectBannerView()->ad()->view()->rect, c.rect);
        EXPECT_FALSE(fresh->rectBannerView()->ad()->visible());  // not loaded
        fresh->ShowRectBanner();
        EXPECT_TRUE(tw().log().Contains("Loading Rect banner ad."));
        Answer(kRect, Outcome::Fill(0.1));
        EXPECT_TRUE(fresh->rectBannerLoaded());
        EXPECT_TRUE(fresh->rectBannerView()->ad()->visible());
        fresh->HideRectBanner();
        EXPECT_FALSE(fresh->rectBannerView()->ad()->visible());
        tw()->Destroy(fresh->gameObject());
    }
}

TEST_F(AdMobProvider, WithoutARectangleIdentifierNoViewIsMadeAndShowOnlyLogs) {
    facade->admobRectBannerID.clear();
    StartUp();
    EXPECT_TRUE(tw().log().Contains("Rect Banner ID is empty"));
    EXPECT_FALSE(provider->rectBannerView());
    provider->ShowRectBanner();
    provider->HideRectBanner();
    EXPECT_TRUE(tw().log().Contains("Loading Rect banner ad."));
    EXPECT_EQ(Pending(kRect), 0);
}

TEST_F(AdMobProvider, ConsentFailuresStartTheSdkThreeSecondsLater) {
    struct Case {
        const char* name;
        nlohmann::json consent;
        const char* line;
    };
    const Case cases[] = {
        {"update fails", {{"updateFails", true}}, "Error from OnConsentInfoUpdated Method start : "},
        {"form fails", {{"required", true}, {"formFails", true}}, "Error From Load and Show Form Method: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sdk::ServicesConfig::Set({{"ads", {{"primary", {{"consent", c.consent}}}}}});
        auto* fresh = tw()->CreateGameObject("adapter")->AddComponent<AdMobAdsProvider>();
        tw().log().Clear();
        fresh->Initialize();
        tw().Advance(0.6);
        EXPECT_TRUE(tw().log().ContainsError(c.line));
        EXPECT_FALSE(tw().log().Contains("Google Mobile Ads Initializing."));
        tw().Advance(3);
        EXPECT_TRUE(tw().log().Contains("Google Mobile Ads Initializing."));
        tw()->Destroy(fresh->gameObject());
    }
}

TEST_F(AdMobProvider, ConsentFormAnsweredByThePlayerThenTheSdkStarts) {
    sdk::ServicesConfig::Set({{"ads", {{"primary", {{"consent", {{"required", true}}}}}}}});
    provider->Initialize();
    tw().Advance(0.5);
    EXPECT_EQ(TopCard(), "ConsentForm");
    EXPECT_FALSE(provider->CheckADsInitialized());
    Press("doNotConsent");
    tw().Advance(1.5);
    EXPECT_EQ(TopCard(), "");
    EXPECT_TRUE(provider->CheckADsInitialized());
}

TEST_F(AdMobProvider, SdkStartFailureIsLoggedOnceAndNotRetried) {
    sdk::ServicesConfig::Set(
        {{"ads", {{"primary", {{"consent", {{"required", false}}}, {"initFails", true}}}}}});
    // The network reads its settings when first used; start from a fresh one.
    adstest::AdsWorld other;
    AdsManager::primaryAdapterTypeName = "AdMobAdsProvider";
    AdsManager* f = other.MakeFacade({{"accountName", "GooglePlay"}});
    auto* p = f->gameObject()->AddComponent<AdMobAdsProvider>();
    p->Initialize();
    other.tw().Advance(30);
    EXPECT_EQ(other.tw().log().Count("Google Mobile Ads initialization failed."), 1);
    EXPECT_FALSE(p->CheckADsInitialized());
}

}  // namespace
