// Request routing over the adapters in list order, refusal without an
// account, the no-reward panel and the medium rectangles riding along.
#include <gtest/gtest.h>

#include <functional>

#include "AdsTestSupport.h"
#include "engine/core/World.h"

namespace {

using adstest::AdsWorld;
using adstest::FakeAdsProvider;
using Net = AdsManager::NetworkType;

// A facade with an account and the two network adapters in start-up order.
struct Dispatch : ::testing::Test {
    // Declared first, so it is built before the fakes and torn down after them; ads is only a
    // pointer to the facade made inside it and must not be used beyond it.
    AdsWorld w;
    AdsManager* ads = nullptr;
    FakeAdsProvider admob{Net::Admob};
    // Built without static interstitials, so the static test can set staticReady on both fakes and
    // still expect a refusal while Applovin is selected.
    FakeAdsProvider max{Net::Applovin, /*servesStatic=*/false};
    std::vector<std::string> fired;

    // Every test in this fixture starts with a valid account and both adapters registered. A
    // failed ASSERT here keeps the test body from running, so the bodies use ads without another
    // null check.
    void SetUp() override {
        ads = w.MakeFacade(
            {{"accountName", "GooglePlay"}, {"noRewardAdPanel", "asset:templates/no_reward_panel.json"}});
        ASSERT_NE(ads, nullptr);
        // The order of these two calls is the order in which the facade walks the adapters. Tests
        // on early stopping and on an adapter that throws depend on admob coming first.
        ads->AddAdsProvider(&admob);
        ads->AddAdsProvider(&max);
    }
    // Builds a callback that notes its tag and the text it was given, so a completion with
    // "banner" under the tag "complete" appears in fired as "complete:banner". The tag is copied
    // into the closure, but the fixture is captured by pointer, so the callback must not be called
    // after the test has ended.
    IAdsProvider::AdCallback Record(const std::string& tag) {
        return [this, tag](const std::string& text) { fired.push_back(tag + ":" + text); };
    }
    // Looks below the facade's own object, because the panel is made as its child. The result is
    // null as long as no panel has been shown, and several tests use that as proof that none was.
    engine::GameObject* NoRewardPanel() { return ads->gameObject()->transform.Find("NoRewardPanel"); }
};

// Which adapter serves a full-screen request, by the format's network field.
struct RouteCase {
    // Becomes the last part of the generated test name, so it must be unique in its table and hold
    // only letters, digits and underscores.
    const char* name;
    Net network;
    // What each fake reports as loaded. An adapter that is ready but not of the chosen network
    // must still be passed over.
    bool admobReady, maxReady;
    // "admob", "max" or "" (nothing shown, no callback).
    const char* shownBy;
};

// Dispatch derives from plain ::testing::Test, so the parameter access has to be mixed in
// separately. The two other tables in this file do the same.
class InterstitialRouting : public Dispatch, public ::testing::WithParamInterface<RouteCase> {};

// Checks the availability answer and the actual showing against the same expectation, so the two
// can't drift apart. In ApplovinNothingLoaded admob is ready, yet the format is bound to Applovin
// and max has nothing, so neither adapter shows and no callback runs: there is no fallback to the
// other network.
TEST_P(InterstitialRouting, FirstReadyEligibleAdapterShowsAndOnlyItsCallbacksFire) {
    const auto& c = GetParam();
    ads->interstitialNetworkType = c.network;
    admob.interstitialReady = c.admobReady;
    max.interstitialReady = c.maxReady;
    // Both fakes would complete with the same text, so fired alone can't tell them apart. The two
    // counts below identify the adapter, and the single entry in fired shows that no second
    // callback ran.
    admob.completeOnShow = max.completeOnShow = "Interstitial Shown";
    EXPECT_EQ(ads->CheckInterstitialIsAvailable(), std::string(c.shownBy) != "");
    ads->ShowInterstitial(Record("complete"), Record("skipped"), Record("failed"), "ignored placement");
    // The comparison yields a bool that is compared with a count, so it demands exactly one call
    // from the expected adapter and exactly zero from the other one. Showing twice would fail as
    // well.
    EXPECT_EQ(admob.Count("ShowInterstitialAd"), std::string(c.shownBy) == "admob");
    EXPECT_EQ(max.Count("ShowInterstitialAd"), std::string(c.shownBy) == "max");
    if (std::string(c.shownBy).empty()) {
        EXPECT_TRUE(fired.empty());
    } else {
        EXPECT_EQ(fired, std::vector<std::string>{"complete:Interstitial Shown"});
    }
}

// NoneServesNobody has both adapters ready and still expects nothing, which shows that None
// switches the format off and doesn't mean "take whichever is ready".
INSTANTIATE_TEST_SUITE_P(Cases, InterstitialRouting,
                         ::testing::Values(RouteCase{"AdmobReady", Net::Admob, true, true, "admob"},
                                           RouteCase{"AdmobNothingLoaded", Net::Admob, false, true, ""},
                                           RouteCase{"ApplovinReady", Net::Applovin, true, true, "max"},
                                           RouteCase{"ApplovinNothingLoaded", Net::Applovin, true, false, ""},
                                           RouteCase{"NoneServesNobody", Net::None, true, true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// ShowInterstitial asks the adapters about availability by itself. Admob comes first and says yes,
// so max must not even be asked; a walk that collected all answers before choosing would leave a
// call in max's record.
TEST_F(Dispatch, AvailabilityChecksStopAtTheFirstTrueAnswer) {
    ads->interstitialNetworkType = Net::Admob;
    admob.interstitialReady = true;
    ads->ShowInterstitial();
    EXPECT_EQ(max.Count("CheckInterstitialIsAvailable"), 0);
    EXPECT_EQ(admob.Count("ShowInterstitialAd"), 1);
}

TEST_F(Dispatch, StaticInterstitialOnlyThroughThePrimaryNetwork) {
    // Both claim to have a static ad, so the outcome below depends only on the selected network
    // and on which adapter serves this format.
    admob.staticReady = max.staticReady = true;
    ads->interstitialNetworkType = Net::Applovin;
    EXPECT_FALSE(ads->CheckStaticInterstitialIsAvailable());
    ads->ShowStaticInterstitial(Record("complete"));
    // The counts can't be negative, so a sum of zero proves that neither adapter was called.
    EXPECT_EQ(admob.Count("ShowStaticInterstitialAd") + max.Count("ShowStaticInterstitialAd"), 0);

    // Only the network changes between the two halves. The same request that did nothing before
    // now reaches admob, and fired holds one entry, which also confirms that the first request
    // never completed.
    ads->interstitialNetworkType = Net::Admob;
    admob.completeOnShow = "Static Interstitial Shown";
    EXPECT_TRUE(ads->CheckStaticInterstitialIsAvailable());
    ads->ShowStaticInterstitial(Record("complete"));
    EXPECT_EQ(admob.Count("ShowStaticInterstitialAd"), 1);
    EXPECT_EQ(fired, std::vector<std::string>{"complete:Static Interstitial Shown"});
}

TEST_F(Dispatch, RewardedAdGoesToTheReadyNetworkWithoutAPanel) {
    // Max is the only adapter made ready here, and it is second in the list, so the request has to
    // get past admob to be served.
    ads->rewardedNetworkType = Net::Applovin;
    max.rewardedReady = true;
    max.completeOnShow = "";
    EXPECT_TRUE(ads->CheckRewardIsAvailable());
    ads->ShowRewardAd(Record("complete"));
    EXPECT_EQ(max.Count("ShowRewardedAd"), 1);
    EXPECT_EQ(fired, std::vector<std::string>{"complete:"});
    EXPECT_EQ(NoRewardPanel(), nullptr);
}

TEST_F(Dispatch, NoRewardedAdShowsTheNoRewardPanelForOneAndAHalfSeconds) {
    // With None selected, two ready adapters count for nothing, and the request takes the same
    // path as if no ad had been loaded.
    ads->rewardedNetworkType = Net::None;
    admob.rewardedReady = max.rewardedReady = true;
    ads->ShowRewardAd(Record("complete"), Record("skipped"), Record("failed"));
    // Held as a Ref and not as a raw pointer: it turns false when the object is destroyed, so the
    // check after the panel's removal doesn't touch a dead object.
    engine::Ref<engine::GameObject> panel = NoRewardPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->transform.parent(), ads->gameObject());
    // The two steps bracket the limit: at 1.45 seconds the panel must still exist, and at 1.45 +
    // 0.1 = 1.55 it must be gone. Checking exactly at 1.5 would depend on how frames fall.
    w.tw().Advance(1.45);
    EXPECT_TRUE(panel);
    w.tw().Advance(0.1);
    EXPECT_FALSE(panel);
    // The caller hears nothing at all, neither skipped nor failed. Code that waits for one of the
    // three callbacks would wait forever when no ad is available.
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(admob.Count("ShowRewardedAd") + max.Count("ShowRewardedAd"), 0);
}

TEST_F(Dispatch, NoRewardedAdAndNoPanelTemplateDoesNothing) {
    // Takes away the template that SetUp configured. The request then has neither an ad nor a
    // panel to show, and it must end quietly without leaving a child object behind.
    ads->noRewardAdPanel = nullptr;
    ads->ShowRewardAd(Record("complete"));
    EXPECT_EQ(ads->gameObject()->transform.children().size(), 0u);
    EXPECT_FALSE(w.tw().log().ContainsError(""));
}

// Covers the time between the facade's creation and the adapters' registration, when callers may
// already ask for ads. It doesn't use Dispatch, because that fixture registers both fakes in
// SetUp.
TEST(AdsDispatchEmpty, BeforeTheAdaptersExistChecksAreFalseAndRewardShowsThePanel) {
    AdsWorld w;
    AdsManager* ads = w.MakeFacade(
        {{"accountName", "AppStore"}, {"noRewardAdPanel", "asset:templates/no_reward_panel.json"}});
    EXPECT_FALSE(ads->CheckInterstitialIsAvailable());
    EXPECT_FALSE(ads->CheckStaticInterstitialIsAvailable());
    EXPECT_FALSE(ads->CheckRewardIsAvailable());
    EXPECT_FALSE(ads->CheckBannerIsAvailable());
    ads->ShowBanner();
    ads->HideBanner();
    ads->ShowInterstitial();
    // A rewarded request still gives visible feedback with an empty list: no adapter can serve it,
    // so the panel appears, while the callback must stay unused.
    ads->ShowRewardAd([](const std::string&) { FAIL() << "no callback without an adapter"; });
    EXPECT_NE(ads->gameObject()->transform.Find("NoRewardPanel"), nullptr);
    EXPECT_FALSE(w.tw().log().ContainsError(""));
}

// Every request the account refuses, with how it is refused.
struct RefusalCase {
    const char* name;
    // Takes the callback as a second argument so that requests which accept one can pass on the
    // recorder; the others ignore it. A callback fired in spite of the refusal would then show up
    // in fired.
    std::function<void(AdsManager&, const IAdsProvider::AdCallback&)> request;
    // Number of error lines for one request: 1 for a refusal that is reported, 0 for a check that
    // just answers false.
    int errorLines;
};

class WithoutAccount : public Dispatch, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(WithoutAccount, RequestIsRefusedBeforeAnyAdapterIsAsked) {
    // The account is removed only after SetUp has registered the adapters, so the list is full and
    // the refusal can't be explained by an empty one.
    ads->accountName = AdsManager::Account::None;
    ads->bannerNetworkType = ads->interstitialNetworkType = ads->rewardedNetworkType = Net::Admob;
    // Everything an adapter could need to say yes is set, and all three formats are bound to
    // admob. If the account check were dropped or moved behind the walk, admob would record a call
    // and the test would fail.
    admob.interstitialReady = admob.staticReady = admob.rewardedReady = admob.bannerLoaded = true;
    admob.completeOnShow = "shown";
    GetParam().request(*ads, Record("complete"));
    EXPECT_EQ(w.tw().log().Count("No Account Selected!"), GetParam().errorLines);
    if (GetParam().errorLines) {
        EXPECT_TRUE(w.tw().log().ContainsError("No Account Selected!"));
    }
    EXPECT_TRUE(admob.calls.empty());
    EXPECT_TRUE(max.calls.empty());
    EXPECT_TRUE(fired.empty());
    // A refused rewarded request differs from one without an ad: it must not bring up the panel
    // either.
    EXPECT_EQ(NoRewardPanel(), nullptr);
}

// The table fixes an uneven rule that is easy to break: CheckRewardIsAvailable logs the error when
// it refuses, while the two interstitial checks return false without a line.
INSTANTIATE_TEST_SUITE_P(
    Cases, WithoutAccount,
    ::testing::Values(
        RefusalCase{"ShowBanner", [](AdsManager& a, const auto& cb) { a.ShowBanner(cb); }, 1},
        RefusalCase{"HideBanner", [](AdsManager& a, const auto&) { a.HideBanner(); }, 1},
        RefusalCase{"DestroyBanner", [](AdsManager& a, const auto&) { a.DestroyBanner(); }, 1},
        RefusalCase{"ShowHideBanner", [](AdsManager& a, const auto&) { a.ShowHideBanner(); }, 1},
        RefusalCase{"ShowInterstitial", [](AdsManager& a, const auto& cb) { a.ShowInterstitial(cb); }, 1},
        RefusalCase{"ShowStaticInterstitial",
                    [](AdsManager& a, const auto& cb) { a.ShowStaticInterstitial(cb); }, 1},
        RefusalCase{"ShowRewardAd", [](AdsManager& a, const auto& cb) { a.ShowRewardAd(cb); }, 1},
        RefusalCase{"CheckRewardIsAvailable",
                    [](AdsManager& a, const auto&) { EXPECT_FALSE(a.CheckRewardIsAvailable()); }, 1},
        RefusalCase{"CheckInterstitialIsAvailable",
                    [](AdsManager& a, const auto&) { EXPECT_FALSE(a.CheckInterstitialIsAvailable()); }, 0},
        RefusalCase{"CheckStaticInterstitialIsAvailable",
                    [](AdsManager& a, const auto&) { EXPECT_FALSE(a.CheckStaticInterstitialIsAvailable()); },
                    0}),
    [](const auto& info) { return std::string(info.param.name); });

// These two calls are not behind the account check. Max answers the question and receives the load
// although the account is None, and no error is logged.
TEST_F(Dispatch, WithoutAccountBannerLoadingAndTheBannerQuestionStillRun) {
    ads->accountName = AdsManager::Account::None;
    ads->bannerNetworkType = Net::Applovin;
    max.bannerLoaded = true;
    EXPECT_TRUE(ads->CheckBannerIsAvailable());
    ads->LoadBannerAd(nullptr);
    EXPECT_EQ(max.Count("LoadBannerAD"), 1);
    EXPECT_FALSE(w.tw().log().Contains("No Account Selected!"));
}

// Moving the banner is a destroy followed by a show, and each is refused with its own line, which
// gives 2. The placement is stored regardless of the refusals, so a later show with an account
// would use Top.
TEST_F(Dispatch, ShowBannerAtTopWithoutAccountRefusesTwiceYetMovesThePlacement) {
    ads->accountName = AdsManager::Account::None;
    ads->ShowBannerAtTop();
    EXPECT_EQ(w.tw().log().Count("No Account Selected!"), 2);
    EXPECT_EQ(ads->bannerPlacement, AdsManager::BannerPlacement::Top);
    EXPECT_TRUE(admob.calls.empty());
}

TEST_F(Dispatch, BannerPlacementMovesByDestroyThenShow) {
    ads->bannerNetworkType = Net::Admob;
    ads->ShowBannerAtTop();
    EXPECT_EQ(ads->bannerPlacement, AdsManager::BannerPlacement::Top);
    // The whole record is compared, so order matters: the old banner has to be destroyed before
    // the new one is shown at the other edge.
    EXPECT_EQ(admob.calls, (std::vector<std::string>{"DestroyBanner", "ShowBannerAd"}));
    ads->ShowBannerAtBottom();
    EXPECT_EQ(ads->bannerPlacement, AdsManager::BannerPlacement::Bottom);
    // One show from the move to the top and one from the move to the bottom. The count is exact,
    // so the requests that max ignores are not mixed in.
    EXPECT_EQ(admob.Count("ShowBannerAd"), 2);
}

TEST_F(Dispatch, BannerRequestsReachEveryAdapterAndOnlyTheBoundOneActs) {
    ads->bannerNetworkType = Net::Applovin;
    admob.completeOnShow = max.completeOnShow = "banner";
    ads->ShowBanner(Record("complete"));
    // The fake adds "(ignored)" to its record when the request isn't for its network. That makes
    // it visible that the facade passes banner requests to the whole list and leaves the decision
    // to each adapter.
    EXPECT_EQ(admob.calls, std::vector<std::string>{"ShowBannerAd(ignored)"});
    EXPECT_EQ(max.calls, std::vector<std::string>{"ShowBannerAd"});
    EXPECT_EQ(fired, std::vector<std::string>{"complete:banner"});
    // One line per adapter, also for the one that ignored the request.
    EXPECT_EQ(w.tw().log().Count("AdsManager : Showing Banner Ad... "), 2);
    EXPECT_TRUE(w.tw().log().Contains("AdsManager : Showing Banner Ad... FakeAdsProvider"));

    ads->HideBanner();
    ads->ShowHideBanner();
    ads->DestroyBanner();
    // HideBanner, ShowHideBanner and DestroyBanner each arrive once, in calling order, behind the
    // earlier show. Admob received them too, as its ignored DestroyBanner shows.
    EXPECT_EQ(max.calls,
              (std::vector<std::string>{"ShowBannerAd", "HideBanner", "ShowHideBanner", "DestroyBanner"}));
    EXPECT_EQ(admob.Count("DestroyBanner(ignored)"), 1);
    EXPECT_TRUE(w.tw().log().Contains("Destroy Banner"));
}

struct LoadBannerCase {
    const char* name;
    AdsManager::BannerInitState state;
    // When set, admob is passed to LoadBannerAd as the adapter to skip; otherwise nullptr is
    // passed and nobody is skipped.
    bool leaveOutAdmob;
    // Admob is the bound network, so its loads are counted under the plain name, while those of
    // max are counted as ignored calls. Both numbers tell whether the facade reached the adapter.
    int admobLoads, maxLoads;
    bool discardLine;
};

class LoadBanner : public Dispatch, public ::testing::WithParamInterface<LoadBannerCase> {};

// Two independent conditions meet here: the banner state must be automatic, and the adapter must
// not be the one left out. AutoLeaveOut meets the first, so admob gets 0 loads and max gets 1.
TEST_P(LoadBanner, LoadsEveryOtherAdapterUnderAutomaticBannersOnly) {
    const auto& c = GetParam();
    ads->bannerInitState = c.state;
    ads->bannerNetworkType = Net::Admob;
    ads->LoadBannerAd(c.leaveOutAdmob ? static_cast<IAdsProvider*>(&admob) : nullptr);
    EXPECT_EQ(admob.Count("LoadBannerAD"), c.admobLoads);
    EXPECT_EQ(max.Count("LoadBannerAD(ignored)"), c.maxLoads);
    EXPECT_EQ(w.tw().log().Contains("discarding the banner for  : FakeAdsProvider"), c.discardLine);
}

// ManualLeaveOut expects the discard line although nothing is loaded, so the skipped adapter is
// reported before or apart from the check of the banner state.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadBanner,
    ::testing::Values(
        LoadBannerCase{"AutoAll", AdsManager::BannerInitState::AutoInitialize, false, 1, 1, false},
        LoadBannerCase{"AutoLeaveOut", AdsManager::BannerInitState::AutoInitialize, true, 0, 1, true},
        LoadBannerCase{"ManualLeaveOut", AdsManager::BannerInitState::ManualInitialize, true, 0, 0, true},
        LoadBannerCase{"DisableAll", AdsManager::BannerInitState::Disable, false, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dispatch, BannerQuestionLeavesOutTheAskingAdapter) {
    ads->bannerNetworkType = Net::Admob;
    admob.bannerLoaded = true;
    // Admob holds the only loaded banner. Leaving out nobody or max keeps the answer true; leaving
    // out admob removes the one positive answer.
    EXPECT_TRUE(ads->CheckBannerIsAvailable(nullptr));
    EXPECT_TRUE(ads->CheckBannerIsAvailable(&max));
    EXPECT_FALSE(ads->CheckBannerIsAvailable(&admob));
    // An adapter outside the list (the cross-promotion one) leaves nothing out.
    FakeAdsProvider outsider{Net::None};
    EXPECT_TRUE(ads->CheckBannerIsAvailable(&outsider));
    EXPECT_TRUE(outsider.calls.empty());
}

TEST_F(Dispatch, AnAdapterFailureEndsTheWalkAndReachesTheCaller) {
    ads->bannerNetworkType = Net::Applovin;
    // The walk has no guard around each adapter. Admob throws although banners are bound to
    // Applovin, and because it comes first, max is never reached.
    admob.throwOnShowBanner = true;
    EXPECT_THROW(ads->ShowBanner(), std::runtime_error);
    EXPECT_TRUE(max.calls.empty());
}

TEST_F(Dispatch, DestroyedComponentAdaptersDropOutOfTheWalk) {
    // Combines a component, whose life ends with its game object, with the recording fake. The
    // plain fakes have no such owner, so only this kind of adapter can drop out of the list.
    struct ComponentProvider : engine::Component, FakeAdsProvider {
        ComponentProvider() : FakeAdsProvider(Net::Admob) {}
    };
    ads->bannerNetworkType = Net::Admob;
    auto* holder = w.tw()->CreateGameObject("Holder");
    auto* provider = holder->AddComponent<ComponentProvider>();
    ads->AddAdsProvider(provider);
    EXPECT_EQ(ads->AdsProviders().size(), 3u);
    w.tw()->Destroy(holder);
    // The list is already down to two right after Destroy, with no frame in between. The show that
    // follows logs one line for each remaining adapter.
    EXPECT_EQ(ads->AdsProviders().size(), 2u);
    ads->ShowBanner();
    EXPECT_EQ(w.tw().log().Count("AdsManager : Showing Banner Ad... "), 2);
    EXPECT_THROW(ads->AddAdsProvider(nullptr), engine::NullReferenceError);
}

// --- medium rectangles

TEST_F(Dispatch, BannerRequestsCarryBothMediumRectanglesAlong) {
    // Must exist before the widgets are added, so that whatever they call on enabling goes to the
    // recorder; those calls are cleared before the part under test.
    adstest::MediationRectRecorder sdk;
    // The facade looks for the primary adapter among the components of its own object, so it is
    // added there and not through AddAdsProvider.
    auto* primary = ads->gameObject()->AddComponent<adstest::FakePrimaryAdapter>();
    auto* widgets = w.tw()->CreateGameObject("Widgets");
    widgets->AddComponent<MRecBanner>();
    widgets->AddComponent<AdmobRectBanner>();
    ASSERT_TRUE(MRecBanner::Instance);
    ASSERT_TRUE(AdmobRectBanner::Instance);
    EXPECT_EQ(primary->showRect, 1);  // the rectangle widget's own enabling
    sdk.calls.clear();

    // Banners belong to the primary network; the mediation rectangle shows all the same.
    ads->bannerNetworkType = Net::Admob;
    ads->ShowBanner();
    EXPECT_EQ(sdk.calls, std::vector<std::string>{"Show ENTER_MREC_AD_UNIT_ID_HERE"});
    // One call came from the widget's enabling and one from ShowBanner, which makes 2. Hiding has
    // no such earlier call and stands at 1.
    EXPECT_EQ(primary->showRect, 2);
    ads->HideBanner();
    EXPECT_EQ(sdk.calls.back(), "Hide ENTER_MREC_AD_UNIT_ID_HERE");
    EXPECT_EQ(primary->hideRect, 1);
}

TEST_F(Dispatch, RectangleOperationsTurnNullReferencesIntoALogLine) {
    auto* primary = ads->gameObject()->AddComponent<adstest::FakePrimaryAdapter>();
    // Only the null-reference kind is caught and written to the log, one line for each of the two
    // calls. The other kind must reach the caller, so the catch must not be widened.
    primary->throwOnRect = adstest::FakePrimaryAdapter::Throw::NullReference;
    EXPECT_NO_THROW(ads->ShowRectBanner());
    EXPECT_NO_THROW(ads->HideRectBanner());
    EXPECT_EQ(w.tw().log().Count("rect view is gone"), 2);
    primary->throwOnRect = adstest::FakePrimaryAdapter::Throw::Other;
    EXPECT_THROW(ads->ShowRectBanner(), std::runtime_error);
}

// No primary adapter is added here, so both operations have to cope with a missing component
// instead of dereferencing it.
TEST_F(Dispatch, RectangleOperationsWithoutThePrimaryAdapterDoNothing) {
    EXPECT_NO_THROW(ads->ShowRectBanner());
    EXPECT_NO_THROW(ads->HideRectBanner());
    EXPECT_FALSE(w.tw().log().ContainsError(""));
}

TEST_F(Dispatch, HideRectBannerOnlyWhileTheFacadeObjectIsActive) {
    auto* primary = ads->gameObject()->AddComponent<adstest::FakePrimaryAdapter>();
    // Inactivity blocks hiding but not showing. The two calls look symmetrical, yet HideRectBanner
    // leaves the adapter untouched while ShowRectBanner still reaches it.
    ads->gameObject()->SetActive(false);
    ads->HideRectBanner();
    EXPECT_EQ(primary->hideRect, 0);
    ads->ShowRectBanner();
    EXPECT_EQ(primary->showRect, 1);
}

}  // namespace
