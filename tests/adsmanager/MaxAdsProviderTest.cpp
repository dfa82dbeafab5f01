// The mediation adapter on the mediation SDK stand-in in scripted mode: the
// test decides every load and steps game and real time by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AdsTestSupport.h"
#include "adsmanager/Runtime/Ad Adapters/MaxAdsProvider.h"
#include "engine/device/Device.h"
#include "engine/device/Network.h"
#include "engine/overlay/Overlay.h"
#include "sdk/ServicesConfig.h"
#include "sdk/adsim/SimNetwork.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/mediationads/MaxSdk.h"

namespace {

using sdk::adsim::AdError;
using sdk::adsim::Outcome;
using sdk::analytics::Analytics;
using sdk::analytics::Parameter;
using sdk::mediationads::AdInfo;
using sdk::mediationads::MaxSdk;
using sdk::mediationads::MaxSdkCallbacks;

// The same strings go into the facade's fields and later name the loads that the tests resolve, so
// a load under any other identifier makes Fill or Fail stop with an assertion.
constexpr const char* kInter = "max-inter";
constexpr const char* kReward = "max-reward";
constexpr const char* kAppOpen = "max-appopen";
constexpr const char* kBanner = "max-banner";
constexpr const char* kMRec = "max-mrec";

// Records what the caller's three callbacks received.
struct Callbacks {
    // Each call appends the string it received, so the size is the number of calls and an element
    // "" means one call with an empty message.
    std::vector<std::string> complete, skipped, failed;
    // The returned functions capture this: the object has to stay alive and in place for as long
    // as the adapter may still call them.
    IAdsProvider::AdCallback onComplete() {
        return [this](const std::string& s) { complete.push_back(s); };
    }
    IAdsProvider::AdCallback onSkipped() {
        return [this](const std::string& s) { skipped.push_back(s); };
    }
    IAdsProvider::AdCallback onFailed() {
        return [this](const std::string& s) { failed.push_back(s); };
    }
};

class MaxAdsProviderTest : public ::testing::Test {
  protected:
    // The callback lists, the analytics record and the configuration are static, so they are put
    // into a known state before the world exists. The data path moves to a temporary folder first,
    // which keeps the events file of a test apart from others.
    void SetUp() override {
        _previousData = engine::Device::PersistentDataPath();
        engine::Device::SetPersistentDataPath(_data.path());
        sdk::ServicesConfig::Set(
            {{"ads",
              {{"mediation", {{"rewardSeconds", 2}, {"countryCode", "DE"}, {"networkName", "Mintegral"}}}}}});
        MaxSdkCallbacks::ClearAll();
        Analytics::Reset();
        Analytics::SetAnalyticsCollectionEnabled(true);
        _world = std::make_unique<adstest::AdsWorld>();
        AdsManager::mediationAdapterTypeName = "MaxAdsProvider";
    }
    void TearDown() override {
        // The world goes first, while the static state that its components use is still there. The
        // old data path comes back last.
        _world.reset();
        MaxSdkCallbacks::ClearAll();
        MRecBanner::mediationSdk = {};
        Analytics::Reset();
        sdk::ServicesConfig::Set(nlohmann::json::object());
        engine::Device::SetPersistentDataPath(_previousData);
    }

    engine::test::TestWorld& tw() { return _world->tw(); }

    // A facade with every mediation unit set and the interstitial and
    // rewarded formats on the mediation network; `fields` override.
    void Start(const nlohmann::json& fields = nlohmann::json::object()) {
        nlohmann::json f = {{"accountName", "GooglePlay"},
                            {"maxSdkKey", "max-key"},
                            {"bannerAdUnitId", kBanner},
                            {"interstitialAdUnitId", kInter},
                            {"rewardedAdUnitId", kReward},
                            {"appOpenAdUnitId", kAppOpen},
                            {"mRecAdUnitId", kMRec},
                            {"interstitialNetworkType", "Applovin"},
                            {"rewardedNetworkType", "Applovin"}};
        // An override replaces the value set above, so {"interstitialNetworkType", "Admob"} takes
        // that format off the mediation network; a field not listed above is added.
        for (auto& [k, v] : fields.items()) f[k] = v;
        ads = _world->MakeFacade(f);
        ASSERT_NE(ads, nullptr);
        net = MaxSdk::Network();
        // Scripted mode and the outcome of the initialisation have to be set before Initialize,
        // because start-up already requests the first loads, and those must wait for the test.
        net->SetScripted(true);
        net->ScriptInit(Outcome::Fill(0));
        provider = ads->gameObject()->AddComponent<MaxAdsProvider>();
        provider->Initialize();
        Settle();
        // A failed assertion in a helper leaves just the helper, not the test that called it, so
        // the first failure in a report is the one to read.
        ASSERT_TRUE(tw().log().Contains("MAX Applovin: MAX SDK Initialized"));
    }
    // Steps a few frames, so that a result just given to the network has reached the adapter's
    // handlers before the test looks.
    void Settle() { tw().Frames(3); }
    void Fill(const char* unit) {
        // Needs a pending load for this unit: the assertion catches a test that resolves a load
        // the adapter never asked for.
        ASSERT_TRUE(net->Resolve(unit, Outcome::Fill(0))) << unit;
        Settle();
    }
    void Fail(const char* unit, int code = sdk::adsim::SimNetwork::kNoFillCode) {
        ASSERT_TRUE(net->Resolve(unit, Outcome::Fail(AdError{code, "scripted"}, 0))) << unit;
        Settle();
    }
    bool Pending(const char* unit) const {
        for (const auto& u : net->PendingLoads())
            if (u == unit) return true;
        return false;
    }
    std::shared_ptr<engine::OverlayView> View(const std::string& name) {
        // Finds visible views alone, so an empty result doesn't tell a hidden view from a
        // destroyed one or one that was never made.
        return engine::Overlay::Of(tw().world()).FindVisible(name);
    }
    // Presses a control of a visible overlay view, as the player would.
    void Press(const std::string& view, const std::string& control) {
        auto v = View(view);
        ASSERT_TRUE(v) << view;
        auto* c = v->FindControl(control);
        // The control must exist and have a handler before it is pressed. The frames stepped
        // afterwards let the effects of the press, such as a dismissal, arrive.
        ASSERT_TRUE(c && c->onPress) << view << " " << control;
        c->onPress();
        Settle();
    }
    std::vector<Analytics::RecordedEvent> Impressions() const {
        std::vector<Analytics::RecordedEvent> out;
        for (auto& e : Analytics::RecordedEvents())
            if (e.name == "ad_impression") out.push_back(e);
        return out;
    }

    adstest::TempContent _data;
    std::filesystem::path _previousData;
    std::unique_ptr<adstest::AdsWorld> _world;
    // Both pointers refer to components inside _world and are valid until TearDown resets it, or
    // until a test destroys the object itself.
    AdsManager* ads = nullptr;
    MaxAdsProvider* provider = nullptr;
    // The adapter as the facade calls it: through the contract, whose defaults leave callbacks out.
    IAdsProvider* contract() const { return provider; }
    std::shared_ptr<sdk::adsim::SimNetwork> net;
};

TEST_F(MaxAdsProviderTest, StartUpHandsTheKeyOverAndLoadsOnlyTheFormatsOnTheMediationNetwork) {
    Start({{"appOpenNetworkType", "Admob"}, {"bannerNetworkType", "Admob"}});
    EXPECT_TRUE(MaxSdk::IsInitialized());
    // The vector is compared as a whole, so this fixes the order of the requests as well as the
    // absence of the two formats that were moved to the other network.
    EXPECT_EQ(MaxSdk::GetSdkConfiguration().CountryCode, "DE");
    // Interstitial, MREC (no gate), rewarded; no banner and no app-open ad.
    EXPECT_EQ(net->requestedUnits(), (std::vector<std::string>{kInter, kMRec, kReward}));
    EXPECT_FALSE(View("MediationDebugger"));
}

TEST_F(MaxAdsProviderTest, WithoutAnSdkKeyTheSdkNeverStarts) {
    // Built by hand because Start asserts that the SDK has initialised, which must not happen
    // here.
    ads = _world->MakeFacade({{"accountName", "GooglePlay"}, {"maxSdkKey", ""}});
    provider = ads->gameObject()->AddComponent<MaxAdsProvider>();
    provider->Initialize();
    // Gives a start that comes late the time to show up in the log before its absence is checked.
    tw().Advance(2);
    EXPECT_TRUE(tw().log().ContainsError("no SDK key"));
    EXPECT_FALSE(tw().log().Contains("MAX SDK Initialized"));
}

TEST_F(MaxAdsProviderTest, StartUpInvokesTheFacadesStartHookAndKeepsIt) {
    ads = _world->MakeFacade({{"accountName", "GooglePlay"}, {"maxSdkKey", "k"}});
    int started = 0;
    ads->StartLoadingNextScene.AddListener([&] { ++started; });
    provider = ads->gameObject()->AddComponent<MaxAdsProvider>();
    provider->Initialize();
    // Read without stepping a frame, so the hook has to run inside Initialize. The listener count
    // below shows that invoking it doesn't remove the listener.
    EXPECT_EQ(started, 1);
    EXPECT_EQ(ads->StartLoadingNextScene.ListenerCount(), 1u);
}

TEST_F(MaxAdsProviderTest, TestAdsOpenTheMediationDebuggerWithTheIdentifiersUnchanged) {
    Start({{"enableApplovinTestAds", true}});
    EXPECT_TRUE(tw().log().Contains("Mediation Debugger opened"));
    ASSERT_TRUE(View("MediationDebugger"));
    // Test mode still requests the interstitial under the identifier from the facade's field, not
    // under a replacement.
    EXPECT_EQ(net->requestedUnits().front(), kInter);
    Press("MediationDebugger", "close");
    EXPECT_FALSE(View("MediationDebugger"));
}

// Seven failed interstitial loads in a row: each retry waits 2^min(6, n)
// seconds; 1 s of real time after each failure the gate is open again and the
// stored on-failed callback receives "".
TEST_F(MaxAdsProviderTest, InterstitialLoadFailuresBackOffUpToSixtyFourSeconds) {
    Start();
    Fill(kInter);
    Callbacks cb;
    // A show that succeeds is what stores the callbacks; the failures below call the stored
    // on-failed one again and again. The show also shuts the app-open gate.
    ASSERT_TRUE(contract()->ShowInterstitialAd(cb.onComplete(), cb.onSkipped(), cb.onFailed()));
    EXPECT_FALSE(ads->isReadyToShowAppOpen);
    Press("Ad_Interstitial", "close");
    tw().Advance(1.0);
    EXPECT_EQ(cb.complete, std::vector<std::string>{""});

    // For failure n the wait is 2^min(6, n): n = 1 gives 2, n = 6 gives 64, and n = 7 stays at 64
    // because the exponent is capped.
    const double waits[] = {2, 4, 8, 16, 32, 64, 64};
    for (size_t i = 0; i < std::size(waits); ++i) {
        SCOPED_TRACE("failure " + std::to_string(i + 1));
        // Shut by hand in each round; otherwise the gate would still be open from the round before
        // and its reopening could not be seen.
        ads->isReadyToShowAppOpen = false;
        Fail(kInter);
        EXPECT_EQ(provider->interstitialRetryAttempt(), static_cast<int>(i + 1));
        EXPECT_TRUE(tw().log().Contains("MAX Applovin: Interstitial failed to load with error code: NoFill"));
        tw().Advance(0.9);
        // At 0.9 s the callback of this failure is still due, so the count is that of the earlier
        // rounds; 0.1 s later it has grown by one.
        EXPECT_EQ(cb.failed.size(), i);
        EXPECT_FALSE(ads->isReadyToShowAppOpen);
        tw().Advance(0.1);
        EXPECT_EQ(cb.failed.size(), i + 1);
        EXPECT_TRUE(ads->isReadyToShowAppOpen);
        // One second of the wait is already used up. For the first failure 2 - 1.0 - 0.1 = 0.9, so
        // the check comes at 1.9 s, just before the retry; the next step goes to 2.1 s, just after
        // it.
        tw().Advance(waits[i] - 1.0 - 0.1);
        EXPECT_FALSE(Pending(kInter));
        tw().Advance(0.2);
        ASSERT_TRUE(Pending(kInter));
    }
    EXPECT_EQ(cb.failed, std::vector<std::string>(7, ""));
    EXPECT_TRUE(cb.skipped.empty());
    Fill(kInter);
    // A load that succeeds sets the count back, so the next failure would wait 2 s again and not
    // 64.
    EXPECT_EQ(provider->interstitialRetryAttempt(), 0);
}

TEST_F(MaxAdsProviderTest, RewardedLoadFailuresBackOffTheSameWay) {
    Start();
    // Each round checks 0.1 s before and 0.1 s after the wait is over. The load found pending at
    // the end of one round is the one that fails in the next, which takes the count to 3.
    for (double wait : {2.0, 4.0, 8.0}) {
        Fail(kReward, static_cast<int>(sdk::mediationads::ErrorCode::NetworkTimeout));
        EXPECT_TRUE(
            tw().log().Contains("MAX Applovin: Rewarded ad failed to load with error code: NetworkTimeout"));
        tw().Advance(wait - 0.1);
        EXPECT_FALSE(Pending(kReward));
        tw().Advance(0.2);
        ASSERT_TRUE(Pending(kReward));
    }
    EXPECT_EQ(provider->rewardedRetryAttempt(), 3);
}

// A load asked for outside the retry chain (through the contract, or the
// reload after a dismissal) that fails while a retry waits used to schedule a
// second retry beside it: two chains, loading side by side for the rest of
// the run. Its failure now takes the waiting retry's place.
TEST_F(MaxAdsProviderTest, AFailedLoadWhileARetryWaitsKeepsOneRetryChain) {
    struct Case {
        const char* unit;
        // A pointer to a method of the contract lets one loop run both formats. The call stays
        // virtual and so reaches the adapter's own version.
        void (IAdsProvider::*load)();
    };
    const Case cases[] = {{kInter, &IAdsProvider::LoadInterstitialAD},
                          {kReward, &IAdsProvider::LoadRewardedAD}};
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        Fail(c.unit);  // the start-up load: a retry in 2 s
        (contract()->*c.load)();
        ASSERT_TRUE(Pending(c.unit));
        Fail(c.unit);               // the second failure: a retry in 4 s, and only that one
        std::vector<long> loadsAt;  // seconds after the second failure
        const double t0 = tw()->clock().time;
        // The window of 70 s covers four retries, as 4 + 8 + 16 + 32 = 60. The fifth would come 64
        // s later, at about 124 s, outside it.
        while (tw()->clock().time - t0 < 70) {
            // The small step finds a load soon after it starts, and rounding to whole seconds then
            // hides the remaining delay: a load seen at 4.05 s counts as 4.
            tw().Advance(0.05);
            if (!Pending(c.unit)) continue;
            loadsAt.push_back(std::lround(tw()->clock().time - t0));
            Fail(c.unit);
        }
        // The times are running sums: 4, 4 + 8 = 12, 12 + 16 = 28, 28 + 32 = 60. The 2 s retry of
        // the first failure, had it survived, would add an entry before 4 and further ones after
        // it.
        EXPECT_EQ(loadsAt, (std::vector<long>{4, 12, 28, 60})) << "waits of 4, 8, 16 and 32 s";
    }
}

TEST_F(MaxAdsProviderTest, DismissalThenFailedReloadCallsCompleteThenFailedOneRealSecondLater) {
    Start();
    Fill(kInter);
    Callbacks cb;
    ASSERT_TRUE(contract()->ShowInterstitialAd(cb.onComplete(), cb.onSkipped(), cb.onFailed()));
    EXPECT_FALSE(tw().world().hasFocus());
    Press("Ad_Interstitial", "close");
    EXPECT_TRUE(tw().world().hasFocus());
    EXPECT_TRUE(tw().log().Contains("MAX Applovin: Interstitial dismissed"));
    // The gate stays shut while the focus comes back.
    EXPECT_FALSE(ads->isReadyToShowAppOpen);
    // The dismissal has already requested the next ad, and its failure comes while the complete
    // callback is still waiting. Both wait about one second, so neither has run at 0.9 s and both
    // have at 1.05 s.
    Fail(kInter);
    tw().Advance(0.9);
    EXPECT_TRUE(cb.complete.empty());
    EXPECT_TRUE(cb.failed.empty());
    tw().Advance(0.15);
    EXPECT_EQ(cb.complete, std::vector<std::string>{""});
    EXPECT_EQ(cb.failed, std::vector<std::string>{""});
    // Kept after the ad was dismissed: the next failure calls it again.
    tw().Advance(2);
    // The retry was due 2 s after the failure and 3.05 s have passed, so there is a pending load
    // again that can fail.
    Fail(kInter);
    tw().Advance(1.1);
    EXPECT_EQ(cb.failed.size(), 2u);
}

TEST_F(MaxAdsProviderTest, CallbacksWaitOnRealTimeNotOnTheGamesTimeScale) {
    Start();
    Fill(kReward);
    Callbacks cb;
    ASSERT_TRUE(contract()->ShowRewardedAd(cb.onComplete(), nullptr, nullptr));
    // With game time stopped, a wait that counted scaled time would never end and the complete
    // callback would not come.
    tw().world().clock().timeScale = 0;
    tw().Advance(2.1);  // the countdown
    Press("Ad_Rewarded", "close");
    ASSERT_TRUE(tw().log().Contains("MAX Applovin: Rewarded ad received reward"));
    tw().Advance(1.0);
    EXPECT_EQ(cb.complete, std::vector<std::string>{""});
}

TEST_F(MaxAdsProviderTest, NoCallbackOnceTheFacadeIsGone) {
    Start();
    Fill(kInter);
    Callbacks cb;
    ASSERT_TRUE(contract()->ShowInterstitialAd(cb.onComplete(), nullptr, nullptr));
    Press("Ad_Interstitial", "close");
    // Falls between the dismissal and the callback that is due one second after it. The 1.5 s that
    // follow would be enough for the callback if the facade were still there.
    tw()->Destroy(ads);
    tw().Advance(1.5);
    EXPECT_TRUE(cb.complete.empty());
}

TEST_F(MaxAdsProviderTest, ShowWhileNothingIsReadyDropsTheStoredCallbacks) {
    Start();
    Fill(kInter);
    Callbacks first, second;
    ASSERT_TRUE(contract()->ShowInterstitialAd(first.onComplete(), nullptr, first.onFailed()));
    Press("Ad_Interstitial", "close");
    // Lets the first ad's complete callback run, so that what is left stored afterwards is its
    // on-failed callback.
    tw().Advance(1.1);
    // The reload after the dismissal is still pending, so nothing is ready. The refused show
    // clears the callbacks of the first one and doesn't store its own.
    EXPECT_FALSE(contract()->ShowInterstitialAd(second.onComplete(), nullptr, second.onFailed()));
    EXPECT_TRUE(tw().log().Contains("MAX Applovin: Interstitial Not ready Yet!"));
    Fail(kInter);
    tw().Advance(1.1);
    EXPECT_TRUE(first.failed.empty());
    EXPECT_TRUE(second.failed.empty());
    // The gate opens after a failed load even with no callback stored; if it depended on one,
    // app-open ads would stay blocked from here on.
    EXPECT_TRUE(ads->isReadyToShowAppOpen);
}

TEST_F(MaxAdsProviderTest, ARewardedAdCompletesOnTheRewardAndReloadsWhenDismissed) {
    Start();
    EXPECT_FALSE(provider->CheckRewardIsAvailable());
    Fill(kReward);
    EXPECT_TRUE(provider->CheckRewardIsAvailable());
    Callbacks cb;
    // Clears the lines of start-up and loading, so the ones collected below belong to this one
    // show.
    tw().log().Clear();
    ASSERT_TRUE(contract()->ShowRewardedAd(cb.onComplete(), cb.onSkipped(), cb.onFailed()));
    EXPECT_FALSE(provider->CheckRewardIsAvailable());
    tw().Advance(2.1);
    // The game is suspended under the card: its events wait for the close.
    EXPECT_FALSE(tw().log().Contains("MAX Applovin: Rewarded ad displayed"));
    Press("Ad_Rewarded", "close");
    std::vector<std::string> lines;
    for (const auto& line : tw().log().Lines())
        if (line.text.starts_with("MAX Applovin: Rewarded ad")) lines.push_back(line.text);
    // The order matters: the reward comes before the dismissal, and the complete callback hangs on
    // the reward, not on the close.
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "MAX Applovin: Rewarded ad displayed", "MAX Applovin: Rewarded ad revenue paid",
                  "MAX Applovin: Rewarded ad received reward", "MAX Applovin: Rewarded ad dismissed"}));
    EXPECT_TRUE(Pending(kReward));
    tw().Advance(1.0);
    EXPECT_EQ(cb.complete, std::vector<std::string>{""});
    EXPECT_TRUE(cb.failed.empty());
}

TEST_F(MaxAdsProviderTest, ARewardedAdSkippedBeforeTheRewardCompletesNothing) {
    Start();
    Fill(kReward);
    Callbacks cb;
    ASSERT_TRUE(contract()->ShowRewardedAd(cb.onComplete(), nullptr, nullptr));
    // Pressed before the configured 2 s countdown has run, so the ad closes without a reward.
    Press("Ad_Rewarded", "skip");
    tw().Advance(1.5);
    EXPECT_TRUE(cb.complete.empty());
    // No callback opens the gate after a dismissal without reward.
    EXPECT_FALSE(ads->isReadyToShowAppOpen);
}

// Interstitial network on the primary network at SDK initialisation and
// switched to the mediation network afterwards: loads and shows go through,
// but no handler hears the ad's events.
TEST_F(MaxAdsProviderTest, AFormatSwitchedToTheMediationNetworkAfterStartUpGetsNoHandlers) {
    Start({{"interstitialNetworkType", "Admob"}});
    EXPECT_FALSE(Pending(kInter));
    ads->interstitialNetworkType = AdsManager::NetworkType::Applovin;
    // The load reads the network field at the time of the call and goes through. The handlers are
    // attached at initialisation by the value the field had then, so they are missing for this
    // format.
    provider->LoadInterstitialAD();
    Fill(kInter);
    EXPECT_FALSE(tw().log().Contains("MAX Applovin: Interstitial loaded"));
    // True although no handler noted the load, so the answer doesn't depend on the adapter having
    // heard the loaded event.
    ASSERT_TRUE(provider->CheckInterstitialIsAvailable());
    Callbacks cb;
    ASSERT_TRUE(contract()->ShowInterstitialAd(cb.onComplete(), nullptr, cb.onFailed()));
    Press("Ad_Interstitial", "close");
    tw().Advance(1.5);
    EXPECT_TRUE(cb.complete.empty());
    // The show shut the gate, and without a dismissal handler nothing opens it again.
    EXPECT_FALSE(ads->isReadyToShowAppOpen);
    EXPECT_FALSE(tw().log().Contains("MAX Applovin: Interstitial dismissed"));
    EXPECT_TRUE(Impressions().empty());
}

TEST_F(MaxAdsProviderTest, EveryOperationFollowsTheFacadesNetworkFieldAtTheMomentOfUse) {
    Start({{"bannerNetworkType", "Applovin"}});
    Fill(kInter);
    Fill(kReward);
    // Both ads are loaded by now, so the refusals below come from the changed fields and not from
    // a lack of ads. None turns a format away just as another network does.
    ads->interstitialNetworkType = AdsManager::NetworkType::Admob;
    ads->rewardedNetworkType = AdsManager::NetworkType::None;
    ads->bannerNetworkType = AdsManager::NetworkType::Admob;
    EXPECT_FALSE(provider->CheckInterstitialIsAvailable());
    EXPECT_FALSE(contract()->ShowInterstitialAd());
    EXPECT_FALSE(provider->CheckRewardIsAvailable());
    EXPECT_FALSE(contract()->ShowRewardedAd());
    EXPECT_FALSE(contract()->ShowBannerAd());
    EXPECT_FALSE(provider->CheckBannerIsAvailable());
    // A refusal because of the network leaves no such line: that check comes before the one for a
    // ready ad. The gate is untouched too, as no ad was shown.
    EXPECT_FALSE(tw().log().Contains("Not ready"));
    EXPECT_TRUE(ads->isReadyToShowAppOpen);
}

TEST_F(MaxAdsProviderTest, StaticInterstitialsAreNeverServed) {
    Start();
    Fill(kInter);
    // Refused even with a normal interstitial loaded, so that ad doesn't step in for the static
    // one.
    EXPECT_FALSE(contract()->ShowStaticInterstitialAd());
    EXPECT_FALSE(provider->CheckStaticInterstitialIsAvailable());
    EXPECT_TRUE(tw().log().Contains("MAX Applovin: Static Interstitial Not applicable!"));
    ads->interstitialNetworkType = AdsManager::NetworkType::Admob;
    tw().log().Clear();
    // On another network the call returns false without a log line; the message is kept for
    // formats that belong to this adapter.
    EXPECT_FALSE(contract()->ShowStaticInterstitialAd());
    EXPECT_FALSE(tw().log().Contains("Not applicable"));
}

// --- banner

TEST_F(MaxAdsProviderTest, TheBannerIsCreatedAtThePlacementAsAnAdaptiveBlackBannerAndShown) {
    Start({{"bannerNetworkType", "Applovin"}, {"bannerPlacement", "Top"}, {"bannerType", "Adaptive"}});
    ASSERT_TRUE(Pending(kBanner));
    EXPECT_FALSE(provider->CheckBannerIsAvailable());
    Fill(kBanner);
    EXPECT_TRUE(tw().log().Contains("MAX Applovin: Banner ad loaded"));
    EXPECT_TRUE(provider->CheckBannerIsAvailable());
    auto view = View("Ad_Banner");
    ASSERT_TRUE(view);
    // An adaptive banner takes the full screen width. The y axis points up, so a top edge equal to
    // the screen height means the top of the screen.
    EXPECT_EQ(view->rect.w, engine::Screen::width);
    EXPECT_EQ(view->rect.yMax(), engine::Screen::height);
    EXPECT_EQ(view->background, (engine::Color{0, 0, 0, 1}));

    provider->HideBanner();
    EXPECT_FALSE(View("Ad_Banner"));
    provider->ShowHideBanner();
    EXPECT_TRUE(View("Ad_Banner"));
    provider->DestroyBanner();
    EXPECT_FALSE(View("Ad_Banner"));
    // Destroying leaves the flag alone; showing again reaches an ad unit without banner.
    EXPECT_TRUE(provider->CheckBannerIsAvailable());
    // The result is true though no view appears: it says that the request was passed on, not that
    // a banner can be seen.
    EXPECT_TRUE(contract()->ShowBannerAd());
    EXPECT_FALSE(View("Ad_Banner"));
}

TEST_F(MaxAdsProviderTest, AStandardBottomBannerIsNarrow) {
    // Neither placement nor type is given here, so this covers the values the facade has without
    // them: 320 wide, with y = 0 at the bottom edge.
    Start({{"bannerNetworkType", "Applovin"}});
    Fill(kBanner);
    auto view = View("Ad_Banner");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->rect.w, 320);
    EXPECT_EQ(view->rect.y, 0);
}

TEST_F(MaxAdsProviderTest, ABannerLoadFailureClearsTheLoadedFlag) {
    Start({{"bannerNetworkType", "Applovin"}});
    Fill(kBanner);
    ASSERT_TRUE(provider->CheckBannerIsAvailable());
    // Long enough for the refresh to start a new load, which Fail needs. Its failure clears the
    // flag that the first fill had set.
    tw().Advance(31);  // the SDK's own refresh
    Fail(kBanner, static_cast<int>(sdk::mediationads::ErrorCode::NoNetwork));
    EXPECT_FALSE(provider->CheckBannerIsAvailable());
    EXPECT_TRUE(tw().log().Contains("MAX Applovin: Banner ad failed to load with error code: NoNetwork"));
}

TEST_F(MaxAdsProviderTest, AManualBannerIsNeverCreated) {
    Start({{"bannerNetworkType", "Applovin"}, {"bannerInitState", "ManualInitialize"}});
    EXPECT_FALSE(Pending(kBanner));
    // True again without a visible banner: in the manual state start-up never creates one, and
    // showing doesn't make up for it.
    EXPECT_TRUE(contract()->ShowBannerAd());
    tw().Advance(1);
    EXPECT_FALSE(View("Ad_Banner"));
}

// --- MREC and its widget

TEST_F(MaxAdsProviderTest, TheRectangleWidgetMovesShowsAndHidesTheMRec) {
    // The banner is on the other network, yet the rectangle is loaded, since its loading doesn't
    // look at that field.
    Start({{"bannerNetworkType", "Admob"}});
    Fill(kMRec);
    // Created at top centre, hidden until asked for.
    EXPECT_FALSE(View("Ad_MRec"));
    // Built from prefab data, so the position is read from text as it would be for a stored
    // prefab.
    nlohmann::json obj = R"({"name": "Rect", "components": [{"type": "MRecBanner",
        "fields": {"rectBannerPosition": "BottomRight"}}]})"_json;
    engine::GameObject* widget = tw()->Instantiate(engine::Prefab{"rect.json", "Rect", obj});
    ASSERT_NE(widget, nullptr);
    auto view = View("Ad_MRec");
    ASSERT_TRUE(view);
    // A right edge at the screen width together with y = 0 is the bottom right corner, so the
    // widget has moved the view away from top centre.
    EXPECT_EQ(view->rect.xMax(), engine::Screen::width);
    EXPECT_EQ(view->rect.y, 0);
    EXPECT_EQ(view->rect.w, 300);
    EXPECT_EQ(view->rect.h, 250);

    // The facade's banner calls reach the rectangle as well, even with the banner format on the
    // other network.
    ads->HideBanner();
    EXPECT_FALSE(View("Ad_MRec"));
    ads->ShowBanner();
    EXPECT_TRUE(View("Ad_MRec"));
    widget->SetActive(false);
    EXPECT_FALSE(View("Ad_MRec"));
}

// --- revenue

struct RevenueCase {
    // The name becomes the suffix of the generated test. The format picks the event list to raise
    // and is also the expected "ad_format" value; the lines are the whole log expected for the
    // event.
    const char* name;
    const char* format;  // which SDK list raises it
    std::vector<std::string> lines;
};
// GoogleTest finds this function by argument lookup and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const RevenueCase& c, std::ostream* os) {
    *os << c.name;
}

class RevenueEvents : public MaxAdsProviderTest, public ::testing::WithParamInterface<RevenueCase> {};

TEST_P(RevenueEvents, LogTheirLinesAndRecordOneImpressionWithTheSixParameters) {
    const RevenueCase& c = GetParam();
    // Puts the remaining two gated formats on the mediation network as well, because handlers are
    // attached at start-up just for formats that are on it then.
    Start({{"bannerNetworkType", "Applovin"}, {"appOpenNetworkType", "Applovin"}});
    // The event is raised directly with made-up data and no ad is shown. "Pangle" differs from the
    // "Mintegral" in the configuration, so the expected source can only come from this info.
    AdInfo info{"unit-7", c.format, "Pangle", "level_end", 0.00125};
    tw().log().Clear();
    const std::string f = c.format;
    if (f == "BANNER") MaxSdkCallbacks::Banner::OnAdRevenuePaidEvent.Raise("unit-7", info);
    if (f == "MREC") MaxSdkCallbacks::MRec::OnAdRevenuePaidEvent.Raise("unit-7", info);
    if (f == "INTER") MaxSdkCallbacks::Interstitial::OnAdRevenuePaidEvent.Raise("unit-7", info);
    if (f == "REWARDED") MaxSdkCallbacks::Rewarded::OnAdRevenuePaidEvent.Raise("unit-7", info);
    if (f == "APPOPEN") MaxSdkCallbacks::AppOpen::OnAdRevenuePaidEvent.Raise("unit-7", info);

    std::vector<std::string> lines;
    for (const auto& l : tw().log().Lines()) lines.push_back(l.text);
    // Compares the whole log since the clearing above, so a line too many fails as well as a
    // missing one. The country code in the data lines is the configured "DE", since the info
    // carries none.
    EXPECT_EQ(lines, c.lines);
    auto events = Impressions();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].parameters,
              (std::vector<Parameter>{Parameter("ad_platform", "AppLovin"), Parameter("ad_source", "Pangle"),
                                      Parameter("ad_unit_name", "unit-7"), Parameter("ad_format", c.format),
                                      Parameter("value", 0.00125), Parameter("currency", "USD")}));
}

// The formats differ in what they log: interstitial writes a paid line and a data line, banner and
// rewarded just the paid line, app-open and MREC just the data line. The recorded impression has
// the same shape for all five.
INSTANTIATE_TEST_SUITE_P(
    PerFormat, RevenueEvents,
    ::testing::Values(
        RevenueCase{"Banner", "BANNER", {"MAX Applovin: Banner ad revenue paid"}},
        RevenueCase{
            "Interstitial",
            "INTER",
            {"MAX Applovin: Interstitial revenue paid",
             "MAX Applovin: Interstitial Data : Revenue: 0.00125 CountryCode: DE Network Name: Pangle "
             "adUnitIdentifier: unit-7 Placement:level_end"}},
        RevenueCase{"Rewarded", "REWARDED", {"MAX Applovin: Rewarded ad revenue paid"}},
        RevenueCase{"AppOpen",
                    "APPOPEN",
                    {"MAX Applovin: AppOpen Data : Revenue: 0.00125 CountryCode: DE Network Name: Pangle "
                     "adUnitIdentifier: unit-7 Placement:level_end"}},
        RevenueCase{"MRec",
                    "MREC",
                    {"MAX Applovin: MREC Data : Revenue: 0.00125 CountryCode: DE Network Name: Pangle "
                     "adUnitIdentifier: unit-7 Placement:level_end"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A shown interstitial pays once; the event reaches the events file with a
// number for "value" and text for the rest, also before analytics readiness
// would let the game's own events through.
TEST_F(MaxAdsProviderTest, AShownAdIsRecordedInTheEventsFileWithTypedValues) {
    // Replaces the configuration from SetUp and has to come before Start. The revenue is given in
    // millionths, so 2500 becomes the 0.0025 checked below.
    sdk::ServicesConfig::Set(
        {{"ads",
          {{"mediation", {{"networkName", "AppLovin"}, {"units", {{kInter, {{"revenueMicros", 2500}}}}}}}}}});
    Start();
    Fill(kInter);
    ASSERT_TRUE(contract()->ShowInterstitialAd());
    Settle();
    Press("Ad_Interstitial", "close");
    ASSERT_EQ(Impressions().size(), 1u);
    std::ifstream in(Analytics::EventsFile());
    nlohmann::json last;
    // The file holds one JSON object per line, so after the loop the last event written is left.
    // It stays null if the file is empty or can't be opened, and the check of the name would then
    // not pass.
    for (std::string line; std::getline(in, line);) last = nlohmann::json::parse(line);
    ASSERT_EQ(last.value("name", ""), "ad_impression");
    const auto& p = last["parameters"];
    EXPECT_TRUE(p["value"].is_number());
    EXPECT_DOUBLE_EQ(p["value"].get<double>(), 0.0025);
    EXPECT_EQ(p["ad_format"], "INTER");
    EXPECT_EQ(p["ad_unit_name"], kInter);
    EXPECT_EQ(p["ad_source"], "AppLovin");
    EXPECT_EQ(p["currency"], "USD");
    EXPECT_EQ(p["ad_platform"], "AppLovin");
}

// --- app-open

TEST_F(MaxAdsProviderTest, TheColdStartAdShowsDespiteAClosedGateAndItsCloseLoadsTheMainScene) {
    Start({{"appOpenNetworkType", "Applovin"}, {"splashSceneSwitch", "Enable"}});
    int hook = 0;
    ads->OnLoadSceneOnAppOpenCloseOnStart.AddListener([&] { ++hook; });
    // Shut by hand to show that the first ad after a cold start doesn't ask the gate: it appears
    // as soon as its load is filled.
    ads->isReadyToShowAppOpen = false;
    Fill(kAppOpen);
    ASSERT_TRUE(View("Ad_AppOpen"));
    // The cold-start check is used up once the ad is shown, so later ads have to wait for a focus
    // gain.
    EXPECT_FALSE(provider->appOpenCheckForColdStart());
    EXPECT_TRUE(provider->bannerIsHiddenForAppOpen());
    Press("Ad_AppOpen", "close");
    EXPECT_TRUE(tw().log().Contains("OnDismiss App Open Ad..."));
    EXPECT_EQ(hook, 1);
    // The close runs the hook once and then empties it, so a later app-open ad can't load the main
    // scene a second time.
    EXPECT_EQ(ads->OnLoadSceneOnAppOpenCloseOnStart.ListenerCount(), 0u);
    EXPECT_TRUE(Pending(kAppOpen));
    // The gate and the hidden-banner flag come back about one second after the close, not with it.
    tw().Advance(1.05);
    EXPECT_TRUE(ads->isReadyToShowAppOpen);
    EXPECT_FALSE(provider->bannerIsHiddenForAppOpen());
}

TEST_F(MaxAdsProviderTest, AfterTheTimedSwitchAnAppOpenAdWaitsForAFocusGainWithTheGateOpen) {
    Start({{"appOpenNetworkType", "Applovin"}});
    int hook = 0;
    ads->OnLoadSceneOnAppOpenCloseOnStart.AddListener([&] { ++hook; });
    // Set before the fill, as if the scene had already been switched by the timer. The loaded ad
    // then stays unshown, and the listeners are dropped without being called, which is why the
    // hook count is still 0 at the end.
    ads->isSceneSwitchedForAppOpen = true;
    Fill(kAppOpen);
    EXPECT_FALSE(View("Ad_AppOpen"));
    EXPECT_EQ(ads->OnLoadSceneOnAppOpenCloseOnStart.ListenerCount(), 0u);
    EXPECT_TRUE(provider->appOpenCheckForColdStart());

    // Three focus changes separate the conditions: a gain with the gate shut shows nothing, a loss
    // with the gate open shows nothing, and a gain with the gate open shows the ad.
    ads->isReadyToShowAppOpen = false;
    tw()->SetApplicationFocus(true);
    EXPECT_FALSE(View("Ad_AppOpen"));
    ads->isReadyToShowAppOpen = true;
    tw()->SetApplicationFocus(false);
    EXPECT_FALSE(View("Ad_AppOpen"));
    tw()->SetApplicationFocus(true);
    ASSERT_TRUE(View("Ad_AppOpen"));
    EXPECT_FALSE(ads->isReadyToShowAppOpen);
    Press("Ad_AppOpen", "close");
    EXPECT_EQ(hook, 0);
    // The focus that came back with the close did not show another; the
    // dismissal asked for the next one.
    EXPECT_FALSE(View("Ad_AppOpen"));
    EXPECT_TRUE(Pending(kAppOpen));
    tw().Advance(1.05);
    EXPECT_TRUE(ads->isReadyToShowAppOpen);
}

// The mediation side of the app-open retries: its SDK keeps one load per ad
// unit and the adapter has no retry of its own, so returns to the app while
// a load is pending start nothing, and a failed load is not retried.
TEST_F(MaxAdsProviderTest, FocusGainsWhileAnAppOpenLoadIsPendingStartNothing) {
    Start({{"appOpenNetworkType", "Applovin"}});
    ads->isSceneSwitchedForAppOpen = true;
    // Counts the requests made for this unit since the start, finished ones included, so the load
    // at start-up is the first.
    auto loads = [&] {
        return std::count(net->requestedUnits().begin(), net->requestedUnits().end(), kAppOpen);
    };
    ASSERT_TRUE(Pending(kAppOpen));
    // Five returns to the app, 4 s apart, while the start-up load is left open; the count has to
    // stay at 1.
    for (int i = 0; i < 5; ++i) {
        tw()->SetApplicationActive(false);
        tw()->SetApplicationActive(true);
        tw().Advance(4);
    }
    EXPECT_EQ(loads(), 1);
    Fail(kAppOpen);
    tw().Advance(60);
    EXPECT_EQ(loads(), 1) << "no retry chain";
    // The next return asks once more, offline as well.
    engine::Network::SetOverride(engine::Network::Reachability::NotReachable);
    // Nothing resolves these loads by hand, yet each one has ended before the next return, so each
    // return may ask again: 1 from start-up plus 3 gives 4.
    for (int i = 0; i < 3; ++i) {
        tw()->SetApplicationActive(false);
        tw()->SetApplicationActive(true);
        tw().Advance(4);
    }
    // The override is static and TearDown doesn't undo it, so it is set back here for the tests
    // that follow.
    engine::Network::SetOverride(engine::Network::Reachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(loads(), 4) << "one load per return, each failing before the next";
    EXPECT_FALSE(Pending(kAppOpen));
}

TEST_F(MaxAdsProviderTest, AFullScreenAdClosingGivesFocusBackWithoutAnAppOpenAd) {
    Start({{"appOpenNetworkType", "Applovin"}});
    ads->isSceneSwitchedForAppOpen = true;
    Fill(kAppOpen);
    Fill(kInter);
    ASSERT_TRUE(contract()->ShowInterstitialAd());
    // Focus comes back with the close while the gate, shut by the show, has not reopened yet. The
    // waiting app-open ad is therefore held back and stays loaded for a later return.
    Press("Ad_Interstitial", "close");
    EXPECT_TRUE(tw().world().hasFocus());
    EXPECT_FALSE(View("Ad_AppOpen"));
    EXPECT_TRUE(MaxSdk::IsAppOpenAdReady(kAppOpen));
}

}  // namespace
