// The mediation SDK stand-in on its simulated network in scripted mode.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/backend/test/TestWorld.h"
#include "engine/device/Network.h"
#include "engine/overlay/Overlay.h"
#include "sdk/ServicesConfig.h"
#include "sdk/adsim/SimNetwork.h"
#include "sdk/mediationads/MaxSdk.h"

namespace {

using sdk::adsim::AdError;
using sdk::adsim::Outcome;
using namespace sdk::mediationads;

// The network is scripted: an ad load stays pending until the test resolves it, so each test
// decides when an answer arrives. Callback lists, configuration and the reachability override are
// static and are put back after each test.
class MaxSdkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // One second of reward countdown keeps the rewarded test short, and the country code is
        // the value that the initialisation event must carry.
        sdk::ServicesConfig::Set({{"ads", {{"mediation", {{"rewardSeconds", 1}, {"countryCode", "FR"}}}}}});
        // Handlers capture locals of their test by reference, so one left in a static list would
        // later write to variables that no longer exist.
        MaxSdkCallbacks::ClearAll();
        engine::Network::SetOverride(engine::Network::Reachability::ReachableViaLocalAreaNetwork);
        tw = std::make_unique<engine::test::TestWorld>();
        net = MaxSdk::Network();
        net->SetScripted(true);
        // Initialisation gets its answer in advance, unlike ad loads, which wait for Resolve.
        net->ScriptInit(Outcome::Fill(0));
    }
    void TearDown() override {
        tw.reset();
        MaxSdkCallbacks::ClearAll();
        engine::Network::SetOverride(std::nullopt);
        sdk::ServicesConfig::Set(nlohmann::json::object());
    }
    // Initialisation finishes during later frames, not inside the call, hence the three frames. A
    // failed ASSERT leaves only this helper; the calling test runs on.
    void Init() {
        MaxSdk::SetSdkKey("key");
        MaxSdk::InitializeSdk();
        tw->Frames(3);
        ASSERT_TRUE(MaxSdk::IsInitialized());
    }
    // Resolve returns false when the unit has no pending load, so this also checks that the SDK
    // really asked the network. The frames let the answer reach the callbacks.
    void Fill(const std::string& unit) {
        ASSERT_TRUE(net->Resolve(unit, Outcome::Fill(0))) << unit;
        tw->Frames(3);
    }
    // The result is empty when no visible view has this name, so tests use it as a yes or no
    // answer too.
    std::shared_ptr<engine::OverlayView> View(const std::string& name) {
        return engine::Overlay::Of(tw->world()).FindVisible(name);
    }
    void Press(const std::string& view, const std::string& control) {
        // The local pointer keeps the view alive while its own handler takes it off the overlay.
        auto v = View(view);
        ASSERT_TRUE(v) << view;
        v->FindControl(control)->onPress();
        tw->Frames(3);
    }

    std::unique_ptr<engine::test::TestWorld> tw;
    std::shared_ptr<sdk::adsim::SimNetwork> net;
    std::vector<std::string> events;
};

TEST_F(MaxSdkTest, InitialisationRaisesTheEventWithTheConfiguredCountry) {
    std::vector<SdkConfiguration> got;
    MaxSdkCallbacks::OnSdkInitializedEvent.Add([&](const SdkConfiguration& c) { got.push_back(c); });
    MaxSdk::SetSdkKey("key");
    MaxSdk::InitializeSdk();
    EXPECT_TRUE(got.empty());  // never inside the call
    tw->Frames(3);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].IsSuccessfullyInitialized);
    EXPECT_EQ(got[0].CountryCode, "FR");
}

TEST_F(MaxSdkTest, OfflineTheSdkStartsButEveryLoadFailsWithNoNetwork) {
    // The override must come before Init, because initialisation is where the missing network
    // first shows. The fixture has scripted a successful answer, so being offline takes precedence
    // over it.
    engine::Network::SetOverride(engine::Network::Reachability::NotReachable);
    Init();
    // Two separate facts: IsInitialized, asserted inside Init, is true once the SDK has started,
    // while this flag says whether the start succeeded.
    EXPECT_FALSE(MaxSdk::GetSdkConfiguration().IsSuccessfullyInitialized);
    std::vector<ErrorCode> codes;
    MaxSdkCallbacks::Rewarded::OnAdLoadFailedEvent.Add(
        [&](const std::string&, const ErrorInfo& e) { codes.push_back(e.Code); });
    MaxSdk::LoadRewardedAd("r");
    tw->Advance(0.2);
    EXPECT_EQ(codes, std::vector<ErrorCode>{ErrorCode::NoNetwork});
}

TEST_F(MaxSdkTest, ALoadBeforeInitialisationFails) {
    std::vector<ErrorCode> codes;
    MaxSdkCallbacks::Interstitial::OnAdLoadFailedEvent.Add(
        [&](const std::string&, const ErrorInfo& e) { codes.push_back(e.Code); });
    MaxSdk::LoadInterstitial("i");
    tw->Frames(2);
    EXPECT_EQ(codes, std::vector<ErrorCode>{ErrorCode::SdkNotInitialized});
    // The SDK refuses the load itself and reports it through the usual failure event; the network
    // never hears of it.
    EXPECT_TRUE(net->PendingLoads().empty());
}

// Function pointers let one test body run for each full screen format. The first optional argument
// of show is the placement, and order lists the events expected from load to close.
struct FullScreenCase {
    const char* name;
    void (*load)(const std::string&);
    bool (*ready)(const std::string&);
    void (*show)(const std::string&, const std::optional<std::string>&, const std::optional<std::string>&);
    const char* format;
    const char* view;
    std::vector<std::string> order;
};
void PrintTo(const FullScreenCase& c, std::ostream* os) {
    *os << c.name;
}

class FullScreenFormats : public MaxSdkTest, public ::testing::WithParamInterface<FullScreenCase> {
  protected:
    // Subscribes a recorder to every list of the case's format.
    template <class Lists>
    void RecordLists() {
        // An event is noted by its name, followed by "@" and the placement if there is one.
        // Loading happens before a placement is known, so it gives "loaded", while showing with
        // "menu" gives "displayed@menu". The name is captured as a pointer, which is fine for
        // string literals.
        auto add = [&](auto& list, const char* what) {
            list.Add([this, what](const std::string&, const AdInfo& i) {
                events.push_back(std::string(what) + (i.Placement.empty() ? "" : "@" + i.Placement));
            });
        };
        add(Lists::OnAdLoadedEvent, "loaded");
        add(Lists::OnAdDisplayedEvent, "displayed");
        add(Lists::OnAdRevenuePaidEvent, "paid");
        add(Lists::OnAdHiddenEvent, "hidden");
        // This list passes an error as well as the ad, so the generic recorder above doesn't fit
        // its signature.
        Lists::OnAdDisplayFailedEvent.Add([this](const std::string&, const ErrorInfo& e, const AdInfo&) {
            events.push_back("displayFailed " + ToString(e.Code));
        });
    }
    void Record() {
        const std::string f = GetParam().format;
        if (f == "INTER") RecordLists<MaxSdkCallbacks::Interstitial>();
        if (f == "APPOPEN") RecordLists<MaxSdkCallbacks::AppOpen>();
        if (f == "REWARDED") {
            RecordLists<MaxSdkCallbacks::Rewarded>();
            // Only the rewarded format has this list, so it is subscribed here and not in the
            // shared template.
            MaxSdkCallbacks::Rewarded::OnAdReceivedRewardEvent.Add(
                [this](const std::string&, const Reward& r, const AdInfo&) {
                    events.push_back("reward " + std::to_string(r.Amount));
                });
        }
    }
};

TEST_P(FullScreenFormats, LoadShowOnceTakeFocusAndGiveItBack) {
    const FullScreenCase& c = GetParam();
    Init();
    Record();
    c.load("u");
    // A load that the network hasn't answered yet doesn't count as ready.
    EXPECT_FALSE(c.ready("u"));
    Fill("u");
    ASSERT_TRUE(c.ready("u"));
    c.show("u", std::string("menu"), std::nullopt);
    EXPECT_FALSE(tw->world().hasFocus());
    // Showing uses the ad up at once, not when it closes, so the game has to load another one
    // before the next show.
    EXPECT_FALSE(c.ready("u"));
    tw->Advance(1.2);  // past a rewarded countdown
    Press(c.view, "close");
    EXPECT_TRUE(tw->world().hasFocus());
    EXPECT_EQ(events, c.order);

    // The second show has no ad left. It must report the failure through the event and must not
    // take the focus, or the game would stay without it with no view to close.
    events.clear();
    c.show("u", std::nullopt, std::nullopt);
    tw->Frames(2);
    EXPECT_EQ(events, std::vector<std::string>{"displayFailed FullscreenAdNotReady"});
    EXPECT_TRUE(tw->world().hasFocus());
}

// The three formats share one sequence, except that the rewarded one reports its reward after the
// payment and before the ad is hidden.
INSTANTIATE_TEST_SUITE_P(
    Formats, FullScreenFormats,
    ::testing::Values(FullScreenCase{"Interstitial",
                                     MaxSdk::LoadInterstitial,
                                     MaxSdk::IsInterstitialReady,
                                     MaxSdk::ShowInterstitial,
                                     "INTER",
                                     "Ad_Interstitial",
                                     {"loaded", "displayed@menu", "paid@menu", "hidden@menu"}},
                      FullScreenCase{"Rewarded",
                                     MaxSdk::LoadRewardedAd,
                                     MaxSdk::IsRewardedAdReady,
                                     MaxSdk::ShowRewardedAd,
                                     "REWARDED",
                                     "Ad_Rewarded",
                                     {"loaded", "displayed@menu", "paid@menu", "reward 1", "hidden@menu"}},
                      FullScreenCase{"AppOpen",
                                     MaxSdk::LoadAppOpenAd,
                                     MaxSdk::IsAppOpenAdReady,
                                     MaxSdk::ShowAppOpenAd,
                                     "APPOPEN",
                                     "Ad_AppOpen",
                                     {"loaded", "displayed@menu", "paid@menu", "hidden@menu"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MaxSdkTest, OnlyOneFullScreenAdIsUpAtATime) {
    Init();
    std::vector<ErrorCode> failed;
    MaxSdkCallbacks::AppOpen::OnAdDisplayFailedEvent.Add(
        [&](const std::string&, const ErrorInfo& e, const AdInfo&) { failed.push_back(e.Code); });
    MaxSdk::LoadInterstitial("i");
    MaxSdk::LoadAppOpenAd("a");
    Fill("i");
    Fill("a");
    MaxSdk::ShowInterstitial("i");
    // The second show is refused while the interstitial is up, but its failure event is held back
    // until the first ad closes, as the empty list and then the single code below show.
    MaxSdk::ShowAppOpenAd("a");
    tw->Frames(2);
    EXPECT_TRUE(failed.empty()) << "the game hears of it once the interstitial is gone";
    Press("Ad_Interstitial", "close");
    EXPECT_EQ(failed, std::vector<ErrorCode>{ErrorCode::FullscreenAdAlreadyShowing});
    // A refused show doesn't use up the ad; it can be shown later without a new load.
    EXPECT_TRUE(MaxSdk::IsAppOpenAdReady("a"));
}

TEST_F(MaxSdkTest, ANewLoadWhileAnAdIsUpKeepsItsCardUntilItCloses) {
    Init();
    int hidden = 0;
    MaxSdkCallbacks::AppOpen::OnAdHiddenEvent.Add([&](const std::string&, const AdInfo&) { ++hidden; });
    MaxSdk::LoadAppOpenAd("a");
    Fill("a");
    MaxSdk::ShowAppOpenAd("a");
    // The unit's ready ad was used up by the show, so this load goes to the network although the
    // same unit is still on screen. The new ad is kept apart from the one being shown.
    MaxSdk::LoadAppOpenAd("a");
    Fill("a");
    EXPECT_TRUE(MaxSdk::IsAppOpenAdReady("a"));
    ASSERT_TRUE(View("Ad_AppOpen"));
    EXPECT_FALSE(tw->world().hasFocus());
    Press("Ad_AppOpen", "close");
    // Exactly one hidden event: closing affects only the ad that was on screen.
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(tw->world().hasFocus());
}

TEST_F(MaxSdkTest, ASecondLoadWhileLoadingOrReadyAsksTheNetworkNothing) {
    Init();
    MaxSdk::LoadRewardedAd("r");
    MaxSdk::LoadRewardedAd("r");
    // The first repeat meets a pending load and the second a filled one. Both are dropped, so the
    // network's count of requests stays at 1.
    EXPECT_EQ(net->requestedUnits().size(), 1u);
    Fill("r");
    MaxSdk::LoadRewardedAd("r");
    EXPECT_EQ(net->requestedUnits().size(), 1u);
}

TEST_F(MaxSdkTest, ABannerLoadsOnceCreatedAndPaysWhenFirstOnScreen) {
    // The banner is created before Init on purpose, so its load has to be remembered and sent once
    // the SDK has started.
    MaxSdk::CreateBanner("b", BannerPosition::BottomCenter);
    EXPECT_TRUE(net->PendingLoads().empty());  // waits for initialisation
    std::vector<std::string> got;
    MaxSdkCallbacks::Banner::OnAdLoadedEvent.Add(
        [&](const std::string& u, const AdInfo& i) { got.push_back("loaded " + u + " " + i.AdFormat); });
    MaxSdkCallbacks::Banner::OnAdRevenuePaidEvent.Add(
        [&](const std::string&, const AdInfo& i) { got.push_back("paid " + std::to_string(i.Revenue)); });
    Init();
    Fill("b");
    // Loading alone earns nothing: the paid event is absent until the banner is first shown.
    EXPECT_EQ(got, std::vector<std::string>{"loaded b BANNER"});
    EXPECT_FALSE(View("Ad_Banner"));
    MaxSdk::ShowBanner("b");
    tw->Frames(2);
    ASSERT_TRUE(View("Ad_Banner"));
    // std::to_string writes six decimals, so a revenue of 0.0015 reads "0.001500".
    EXPECT_EQ(got.back(), "paid 0.001500");
    MaxSdk::HideBanner("b");
    tw->Advance(31);  // hidden: no refresh
    EXPECT_TRUE(net->PendingLoads().empty());
    MaxSdk::ShowBanner("b");
    // The same 31 seconds that brought no request while hidden now bring one, so the refresh runs
    // only for a banner on screen.
    tw->Advance(31);
    EXPECT_EQ(net->PendingLoads(), std::vector<std::string>{"b"});
}

TEST_F(MaxSdkTest, ADestroyedBannerIsGoneAndRequestsForItAreLogged) {
    Init();
    int loaded = 0;
    MaxSdkCallbacks::Banner::OnAdLoadedEvent.Add([&](const std::string&, const AdInfo&) { ++loaded; });
    MaxSdk::CreateBanner("b", BannerPosition::TopCenter);
    // The banner is destroyed while its load is still pending, the case in which a late answer
    // could bring it back.
    MaxSdk::ShowBanner("b");
    MaxSdk::DestroyBanner("b");
    EXPECT_FALSE(net->Resolve("b", Outcome::Fill(0)));  // its load was dropped
    tw->Frames(3);
    EXPECT_EQ(loaded, 0);
    // Showing a destroyed unit neither creates it again nor throws; the request only leaves a log
    // line.
    MaxSdk::ShowBanner("b");
    EXPECT_TRUE(tw.get()->log().Contains("there is no BANNER of ad unit b"));
    EXPECT_FALSE(View("Ad_Banner"));
}

struct PositionCase {
    AdViewPosition position;
    float x, y;  // bottom-left corner of the 300 x 250 box
};
void PrintTo(const PositionCase& c, std::ostream* os) {
    *os << static_cast<int>(c.position);
}
class MRecPositions : public MaxSdkTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(MRecPositions, TheBoxSitsAtEachOfTheNinePositions) {
    const float W = engine::Screen::width, H = engine::Screen::height;
    const PositionCase& c = GetParam();
    Init();
    // Every case starts at the top left and is moved before it is shown, so for the other eight
    // positions the result proves that the update took effect.
    MaxSdk::CreateMRec("m", AdViewPosition::TopLeft);
    Fill("m");
    MaxSdk::UpdateMRecPosition("m", c.position);
    MaxSdk::ShowMRec("m");
    auto v = View("Ad_MRec");
    ASSERT_TRUE(v);
    // The codes of the case become pixels here: negative centres, positive moves to the far edge,
    // zero stays at the near one. On a 1920 x 1080 screen, CenterRight (1, -1) gives x = 1920 -
    // 300 = 1620 and y = (1080 - 250) / 2 = 415.
    const float cx = (W - 300) / 2, cy = (H - 250) / 2;
    const float x = c.x < 0 ? cx : (c.x > 0 ? W - 300 : 0);
    const float y = c.y < 0 ? cy : (c.y > 0 ? H - 250 : 0);
    EXPECT_EQ(v->rect.x, x);
    EXPECT_EQ(v->rect.y, y);
    MaxSdk::HideMRec("m");
    EXPECT_FALSE(View("Ad_MRec"));
}

// x, y: 0 the low edge, 1 the high edge, -1 centred.
INSTANTIATE_TEST_SUITE_P(Nine, MRecPositions,
                         ::testing::Values(PositionCase{AdViewPosition::TopLeft, 0, 1},
                                           PositionCase{AdViewPosition::TopCenter, -1, 1},
                                           PositionCase{AdViewPosition::TopRight, 1, 1},
                                           PositionCase{AdViewPosition::Centered, -1, -1},
                                           PositionCase{AdViewPosition::CenterLeft, 0, -1},
                                           PositionCase{AdViewPosition::CenterRight, 1, -1},
                                           PositionCase{AdViewPosition::BottomLeft, 0, 0},
                                           PositionCase{AdViewPosition::BottomCenter, -1, 0},
                                           PositionCase{AdViewPosition::BottomRight, 1, 0}));

TEST_F(MaxSdkTest, AHandlerWhoseOwnerIsGoneIsNotCalled) {
    Init();
    auto* owner = tw->world().CreateGameObject("Owner");
    int calls = 0;
    MaxSdkCallbacks::Interstitial::OnAdLoadedEvent.Add(owner,
                                                       [&](const std::string&, const AdInfo&) { ++calls; });
    // The owner goes before the load is even requested, so the handler would be called if the list
    // didn't look at its owner.
    tw->world().Destroy(owner);
    MaxSdk::LoadInterstitial("i");
    Fill("i");
    EXPECT_EQ(calls, 0);
    // The entry is removed from the list, not just skipped, so handlers of dead owners don't pile
    // up.
    EXPECT_EQ(MaxSdkCallbacks::Interstitial::OnAdLoadedEvent.Count(), 0u);
}

TEST_F(MaxSdkTest, ErrorCodesPrintByName) {
    EXPECT_EQ(ToString(ErrorCode::NoFill), "NoFill");
    EXPECT_EQ(ToString(ErrorCode::FullscreenAdNotReady), "FullscreenAdNotReady");
    // A code without a name prints as its number, so an unexpected one can still be read in a log.
    EXPECT_EQ(ToString(static_cast<ErrorCode>(12345)), "12345");
    EXPECT_EQ(ErrorCodeNamed("NetworkTimeout"), ErrorCode::NetworkTimeout);
    // An unknown name gives an empty optional, which leaves it to the caller to decide what a
    // wrong name means.
    EXPECT_EQ(ErrorCodeNamed("Bogus"), std::nullopt);
}

TEST_F(MaxSdkTest, TheDebuggerIsAViewThePlayerCloses) {
    Init();
    MaxSdk::LoadInterstitial("i");
    MaxSdk::ShowMediationDebugger();
    auto v = View("MediationDebugger");
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->CapturesAll());
    // The test's own pointer is released before the press, so it can't be what keeps the view
    // around when the last line looks for it.
    v.reset();
    Press("MediationDebugger", "close");
    EXPECT_FALSE(View("MediationDebugger"));
}

}  // namespace
