/*
 * Exercises a simulated ad network in a test world, from load request to ad events. SimNetwork
 * settles a load either from a scripted outcome or by a seeded draw from the services
 * configuration; a filled result is turned into a FullScreenAd, while a BannerAd makes its own
 * request. Ads appear as overlay views that the tests tap, and their events are journaled as text
 * so that order and number can be compared. Time moves only through Advance() and Frame(), so
 * latencies and countdowns are exact. The configuration and the network override are static and
 * are reset around each test.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/backend/test/TestWorld.h"
#include "engine/core/Component.h"
#include "engine/device/Network.h"
#include "engine/overlay/Overlay.h"
#include "sdk/ServicesConfig.h"
#include "sdk/adsim/BannerAd.h"
#include "sdk/adsim/FullScreenAd.h"
#include "sdk/adsim/SimNetwork.h"

namespace {

using sdk::adsim::AdError;
using sdk::adsim::BannerAd;
using sdk::adsim::FullScreenAd;
using sdk::adsim::LoadResult;
using sdk::adsim::Outcome;
using sdk::adsim::SimNetwork;

class FocusProbe : public engine::Component {
  public:
    // Set this right after AddComponent: both callbacks write through it without a check. The
    // pointer is not owned.
    std::vector<std::string>* journal = nullptr;
    void OnApplicationFocus(bool f) override { journal->push_back(f ? "focus" : "blur"); }
    void OnApplicationPause(bool p) override { journal->push_back(p ? "pause" : "resume"); }
};

class AdSimTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sdk::ServicesConfig::Set(nlohmann::json::object());
        // Loads fail while the network is unreachable, so reachability is fixed here and does not
        // depend on the machine running the tests.
        engine::Network::SetOverride(engine::Network::Reachability::ReachableViaLocalAreaNetwork);
    }
    void TearDown() override {
        engine::Network::SetOverride(std::nullopt);
        sdk::ServicesConfig::Set(nlohmann::json::object());
    }

    // In scripted mode a load waits until Script() or Resolve() gives it an outcome, instead of
    // drawing one at random.
    std::shared_ptr<SimNetwork> Scripted() {
        auto net = SimNetwork::Of(tw.world(), "test");
        net->SetScripted(true);
        return net;
    }
    // Loads a full-screen ad through a scripted fill and returns it, its events journaled.
    std::shared_ptr<FullScreenAd> LoadedAd(FullScreenAd::Format format) {
        auto net = Scripted();
        // Scripted ahead of the request, so the load finds its outcome at once; 0.3 seconds then
        // pass the latency of 0.2.
        net->Script("u", Outcome::Fill(0.2));
        std::optional<LoadResult> got;
        // Without Detach() the dropped handle would cancel the request and got would stay empty.
        net->RequestLoad("u", [&](const LoadResult& r) { got = r; }).Detach();
        tw.Advance(0.3);
        EXPECT_TRUE(got && !got->error);
        auto ad = std::make_shared<FullScreenAd>(net, format, *got);
        // Captures the bare text pointer, so pass string literals only: the callbacks run long
        // after note() has returned.
        auto note = [this](const char* e) { return [this, e] { events.push_back(e); }; };
        ad->events.opened = note("opened");
        ad->events.impression = note("impression");
        ad->events.clicked = note("clicked");
        ad->events.reward = note("reward");
        ad->events.closed = note("closed");
        ad->events.failedToOpen = [this](const AdError&) { events.push_back("failedToOpen"); };
        // Journals the currency alone; the amount is not compared in these tests.
        ad->events.paid = [this](int64_t, const std::string& c) { events.push_back("paid " + c); };
        return ad;
    }
    // Looks the control up at the moment of the press, so a button that is not on the card at that
    // time fails the test. The tap goes through the screen position, as a finger would. A failed
    // assertion leaves only this helper, not the calling test.
    void Press(const std::shared_ptr<engine::OverlayView>& view, const std::string& control) {
        ASSERT_TRUE(view);
        const engine::OverlayControl* c = view->FindControl(control);
        ASSERT_TRUE(c) << control;
        tw.Tap(c->rect.center());
    }

    engine::test::TestWorld tw;
    std::vector<std::string> events;
};

TEST_F(AdSimTest, InterstitialShowsOnceWithEventsInOrderAndFocusGoesAndComesBack) {
    std::vector<std::string> focus;
    tw->CreateGameObject("probe")->AddComponent<FocusProbe>()->journal = &focus;
    auto ad = LoadedAd(FullScreenAd::Format::Interstitial);
    ASSERT_TRUE(ad->CanShow());

    ad->Show();
    tw.Frame();
    // Focus is lost before the pause starts; on closing the order is reversed, with resume before
    // focus.
    EXPECT_EQ(focus, (std::vector<std::string>{"blur", "pause"}));
    EXPECT_FALSE(tw->hasFocus());
    EXPECT_TRUE(tw->suspended()) << "the game stands still under the card";
    EXPECT_EQ(engine::Overlay::Of(tw.world()).TopCapturing(), ad->view());
    EXPECT_EQ(ad->view()->name, "Ad_Interstitial");
    Press(ad->view(), "click");
    // The game is suspended under the card, so opened, impression and paid are held back as well,
    // not just the click.
    EXPECT_TRUE(events.empty()) << "what the card raises waits for it to go";
    Press(ad->view(), "close");
    // Closing lifts the suspension at once, but the held events need the following frame to be
    // delivered.
    EXPECT_FALSE(tw->suspended());
    tw.Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "paid USD", "clicked", "closed"}));
    EXPECT_EQ(focus, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
    EXPECT_FALSE(engine::Overlay::Of(tw.world()).TopCapturing());

    // Used up: a second show only fails to open.
    events.clear();
    // A loaded ad is good for one show. A further Show() raises failedToOpen and leaves focus with
    // the game.
    EXPECT_FALSE(ad->CanShow());
    ad->Show();
    tw.Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"failedToOpen"}));
    EXPECT_TRUE(tw->hasFocus());
}

TEST_F(AdSimTest, RewardedGrantsTheRewardOnceAfterTheCountdownAndNeverWhenSkipped) {
    for (bool waitOut : {true, false}) {
        SCOPED_TRACE(waitOut ? "waited out" : "skipped");
        events.clear();
        // Each pass loads its own ad, since one that has been shown cannot be shown again.
        auto ad = LoadedAd(FullScreenAd::Format::Rewarded);
        ad->Show();
        tw.Frame();
        ASSERT_TRUE(ad->view()->FindControl("countdown"));
        // While the countdown runs there is no close button, so leaving early goes through skip
        // and forfeits the reward.
        EXPECT_FALSE(ad->view()->FindControl("close"));
        if (waitOut) {
            // With the default of 5 seconds this advances 5.1, just past the end of the countdown,
            // where close takes its place.
            tw.Advance(ad->network()->rewardSeconds() + 0.1);
            EXPECT_FALSE(ad->view()->FindControl("countdown"));
            Press(ad->view(), "close");
        } else {
            // 1.5 seconds lie well inside the countdown, so skip is pressed before the reward has
            // been earned.
            tw.Advance(1.5);
            Press(ad->view(), "skip");
        }
        tw.Frame();
        std::vector<std::string> expected{"opened", "impression", "paid USD"};
        // The reward comes before closed, so a game that acts on closed already knows whether it
        // was granted.
        if (waitOut) expected.push_back("reward");
        expected.push_back("closed");
        EXPECT_EQ(events, expected);
        EXPECT_EQ(ad->rewardGranted(), waitOut);
        EXPECT_TRUE(tw->hasFocus());
    }
}

TEST_F(AdSimTest, CardOnScreenOutlivesDestroyAndItsOwnerUntilClosed) {
    auto ad = LoadedAd(FullScreenAd::Format::AppOpen);
    ad->Show();
    tw.Frame();
    // Destroying an ad whose card is up must not pull the card away: the player still has to close
    // it, and closed still has to be raised.
    ad->Destroy();
    std::weak_ptr<FullScreenAd> weak = ad;
    ad.reset();  // the owner lets go while the card is up
    tw.Frame();
    // The test gave up its pointer to the ad, so the card is reached through the overlay.
    auto card = engine::Overlay::Of(tw.world()).TopCapturing();
    ASSERT_TRUE(card);
    EXPECT_FALSE(tw->hasFocus());
    Press(card, "close");
    // The test's own hold on the view must go as well, or it could keep the ad alive and spoil the
    // expiry check below.
    card.reset();
    tw.Frame();
    EXPECT_EQ(std::count(events.begin(), events.end(), "closed"), 1);
    EXPECT_TRUE(tw->hasFocus());
    EXPECT_FALSE(engine::Overlay::Of(tw.world()).TopCapturing());
    // Whatever kept the ad alive while its card was up has let go after closing, so nothing leaks.
    EXPECT_TRUE(weak.expired());
}

TEST_F(AdSimTest, ScriptedLoadWaitsForItsOutcomeAndArrivesAfterItsLatency) {
    auto net = Scripted();
    std::vector<std::string> got;
    // Writes a failure as its code and a success as "fill", so one list shows both outcome and
    // order of arrival.
    auto record = [&](const LoadResult& r) {
        got.push_back(r.error ? std::to_string(r.error->code) : "fill");
    };
    net->RequestLoad("a", record).Detach();
    net->RequestLoad("b", record).Detach();
    tw.Advance(5);
    // Five seconds without an outcome bring nothing: time alone does not settle a scripted load,
    // and both stay pending in the order requested.
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(net->PendingLoads(), (std::vector<std::string>{"a", "b"}));

    // Latency counts from the moment of resolving. At 0.9 seconds nothing has arrived, at 1.1 the
    // failure of b is in, and at 2.1 the fill of a, although a was requested first.
    EXPECT_TRUE(net->Resolve("b", Outcome::Fail({3, "No fill."}, 1.0)));
    EXPECT_TRUE(net->Resolve("a", Outcome::Fill(2.0)));
    // The request is no longer pending once it has an outcome, so resolving it again reports
    // false.
    EXPECT_FALSE(net->Resolve("a", Outcome::Fill()));
    tw.Advance(0.9);
    EXPECT_TRUE(got.empty());  // nothing arrives before its latency
    tw.Advance(0.2);
    EXPECT_EQ(got, (std::vector<std::string>{"3"}));
    tw.Advance(1.0);
    EXPECT_EQ(got, (std::vector<std::string>{"3", "fill"}));

    // A cancelled request drops its result.
    net->Script("", Outcome::Fill(0.1));
    { auto handle = net->RequestLoad("c", record); }
    // The handle went out of scope without Detach(), which cancels the request. The wait runs well
    // past the 0.1 latency, and the list still holds two entries.
    tw.Advance(0.5);
    EXPECT_EQ(got.size(), 2u);
}

// A long run makes loads for ever: the record of them stays bounded and
// keeps the latest.
TEST_F(AdSimTest, TheRecordOfRequestsKeepsTheLatestAndStaysBounded) {
    auto net = SimNetwork::Of(tw.world(), "test");
    // Three times the kept amount plus 7 exceeds the upper bound of twice that amount, so old
    // entries must have been dropped along the way.
    const size_t total = 3 * SimNetwork::kRequestsKept + 7;
    for (size_t i = 0; i < total; ++i) net->RequestLoad("u" + std::to_string(i), nullptr).Detach();
    const auto& units = net->requestedUnits();
    EXPECT_LE(units.size(), 2 * SimNetwork::kRequestsKept);
    ASSERT_GE(units.size(), SimNetwork::kRequestsKept);
    EXPECT_EQ(units.back(), "u" + std::to_string(total - 1));
    // Counting back kRequestsKept entries from the end must land on the request made that many
    // places before the last, so the kept stretch has no gaps at its edges.
    EXPECT_EQ(units[units.size() - SimNetwork::kRequestsKept],
              "u" + std::to_string(total - SimNetwork::kRequestsKept));
    // Lets the outstanding loads arrive; with a null callback their results are simply dropped.
    tw.Advance(5);
}

TEST_F(AdSimTest, RandomOutcomesFollowTheConfigAndRepeatWithTheSeed) {
    sdk::ServicesConfig::Set(nlohmann::json::parse(R"({
      "seed": 99,
      "ads": {"net": {"units": {
        "default": {"fillRate": 1.0, "latencySeconds": [0.1, 0.2]},
        "never": {"fillRate": 0.0, "errors": [{"code": 0, "message": "Internal error.", "weight": 1},
                                              {"code": 3, "message": "No fill.", "weight": 3}]},
        "bare": {"fillRate": 0.0}
      }}}})"));
    // Each run uses a world of its own, so the random draws start again from the seed. Fills are
    // noted as -1 to set them apart from the error codes.
    auto run = [this](const std::string& unit) {
        engine::test::TestWorld local;
        auto net = SimNetwork::Of(local.world(), "net");
        std::vector<int> codes;
        for (int i = 0; i < 40; ++i)
            net->RequestLoad(unit,
                             [&](const LoadResult& r) { codes.push_back(r.error ? r.error->code : -1); })
                .Detach();
        local.Advance(2.0);
        return codes;
    };
    // No unit has this name, so the "default" entry applies, and its fill rate of 1.0 makes all 40
    // loads succeed.
    std::vector<int> filled = run("anything");
    EXPECT_EQ(filled, std::vector<int>(40, -1));
    std::vector<int> never = run("never");
    ASSERT_EQ(never.size(), 40u);
    const auto zeros = std::count(never.begin(), never.end(), 0);
    const auto threes = std::count(never.begin(), never.end(), 3);
    EXPECT_EQ(zeros + threes, 40);
    // Weights 1 and 3 give about 10 and 30 out of 40 on average. The check asks only for more
    // threes than zeros, since the draw is random.
    EXPECT_GT(threes, zeros);        // weighted 3 to 1
    EXPECT_EQ(run("never"), never);  // same seed, same run
    // A unit that does not fill and lists no errors falls back to the no-fill code.
    EXPECT_EQ(run("bare"), std::vector<int>(40, SimNetwork::kNoFillCode));
}

TEST_F(AdSimTest, BadConfigValuesAreLoggedAndDefaultsUsed) {
    sdk::ServicesConfig::Set(nlohmann::json::parse(R"({"ads": {"net": {
        "rewardSeconds": "five", "units": {"default": {"fillRate": "all", "latencySeconds": [3, 1],
        "errors": [{"message": "no code"}]}}},
        "long": {"rewardSeconds": 1e300}}})"));
    auto net = SimNetwork::Of(tw.world(), "net");
    auto b = net->BehaviourOf("x");
    // Each unusable value falls back by itself: "all" gives a fill rate of 1.0, [3, 1] is refused
    // because its minimum exceeds its maximum, and an error entry without a code is left out.
    EXPECT_EQ(b.fillRate, 1.0);
    EXPECT_EQ(b.latencyMin, 0.5);
    EXPECT_TRUE(b.errors.empty());
    EXPECT_EQ(net->rewardSeconds(), 5);
    // A countdown past all reason is held to ten minutes.
    EXPECT_EQ(SimNetwork::Of(tw.world(), "long")->rewardSeconds(), 600);
    EXPECT_TRUE(tw.log().Contains("\"rewardSeconds\" is not a number"));
    EXPECT_TRUE(tw.log().Contains("\"latencySeconds\" is not [min, max] seconds"));
}

// Latencies are drawn as float; one past its range would be an undefined
// conversion at every load, so it is refused with the default kept.
TEST_F(AdSimTest, LatenciesPastAnHourAreRefused) {
    sdk::ServicesConfig::Set(nlohmann::json::parse(R"({"ads": {"net": {
        "initLatencySeconds": 1e308, "units": {
        "single": {"latencySeconds": 1e308}, "pair": {"latencySeconds": [0, 1e308]},
        "hour": {"latencySeconds": [3600, 3600]}}}}})"));
    auto net = SimNetwork::Of(tw.world(), "net");
    struct Case {
        const char* unit;
        double min, max;
    };
    // A single number and a pair are both valid forms, and both are refused here, keeping 0.5 to
    // 1.5. Exactly 3600 is accepted, so the limit is inclusive.
    for (const Case& c : {Case{"single", 0.5, 1.5}, Case{"pair", 0.5, 1.5}, Case{"hour", 3600, 3600}}) {
        auto b = net->BehaviourOf(c.unit);
        EXPECT_EQ(b.latencyMin, c.min) << c.unit;
        EXPECT_EQ(b.latencyMax, c.max) << c.unit;
    }
    EXPECT_TRUE(tw.log().Contains("\"initLatencySeconds\" is not [min, max] seconds from 0 to 3600"));
    // Two lines, for single and pair. The opening quote in the search text keeps the
    // initLatencySeconds line out of this count.
    EXPECT_EQ(tw.log().Count("\"latencySeconds\" is not [min, max] seconds from 0 to 3600"), 2);
}

TEST_F(AdSimTest, RevenueBeyondTheRangeOfWholeNumbersIsCapped) {
    sdk::ServicesConfig::Set(nlohmann::json::parse(R"({"ads": {"net": {"units": {
        "huge": {"revenueMicros": 1e300}, "negative": {"revenueMicros": -1e300}}}}})"));
    auto net = SimNetwork::Of(tw.world(), "net");
    // 1e300 is far beyond int64_t, whose largest value is about 9.2e18, so it has to be capped
    // before conversion. The cap of 10^15 micros equals 10^9 whole currency units.
    EXPECT_EQ(net->BehaviourOf("huge").revenueMicros, int64_t{1'000'000'000'000'000});
    EXPECT_EQ(net->BehaviourOf("negative").revenueMicros, 0);
}

TEST_F(AdSimTest, OfflineEveryLoadAndInitialisationFailsWithTheNetworkError) {
    auto net = Scripted();
    net->Script("", Outcome::Fill());  // scripting does not beat a missing network
    engine::Network::SetOverride(engine::Network::Reachability::NotReachable);
    std::optional<LoadResult> load;
    // The outer optional tells whether the callback ran at all, the inner one whether it reported
    // an error.
    std::optional<std::optional<AdError>> init;
    net->RequestLoad("u", [&](const LoadResult& r) { load = r; }).Detach();
    net->RequestInit([&](std::optional<AdError> e) { init = e; });
    tw.Advance(0.5);
    ASSERT_TRUE(load && load->error);
    EXPECT_EQ(load->error->code, SimNetwork::kNetworkErrorCode);
    // Both levels are checked before the double dereference below: called, and called with an
    // error.
    ASSERT_TRUE(init && *init);
    EXPECT_EQ((*init)->code, SimNetwork::kNetworkErrorCode);
}

TEST_F(AdSimTest, EventsRaisedOnAWorkerRunOnTheMainThreadInOrder) {
    auto net = SimNetwork::Of(tw.world(), "test");
    const std::thread::id mainId = std::this_thread::get_id();
    std::vector<int> order;
    bool onMain = true;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            net->relay().Raise([&, i] {
                order.push_back(i);
                onMain = onMain && std::this_thread::get_id() == mainId;
            });
    });
    // Joining first means all three events are queued before the check. The vector needs no lock,
    // since only the main thread's frame writes to it.
    worker.join();
    EXPECT_TRUE(order.empty());  // nothing runs on the worker
    tw.Frame();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(onMain);
}

TEST_F(AdSimTest, BannerIsOnScreenWhenLoadedAndShownWithOneImpressionPerAd) {
    auto net = Scripted();
    for (bool shownAtStart : {true, false}) {
        SCOPED_TRACE(shownAtStart ? "shown at start" : "hidden at start");
        events.clear();
        auto banner =
            std::make_shared<BannerAd>(net, "b", "Banner", BannerAd::Size{320, 50},
                                       BannerAd::Place({320, 50}, BannerAd::Anchor::Bottom), shownAtStart);
        banner->events.loaded = [this] { events.push_back("loaded"); };
        banner->events.impression = [this] { events.push_back("impression"); };
        banner->Load();
        tw.Frame();
        // Being set to show is not enough: without a loaded ad the banner stays off the screen.
        EXPECT_FALSE(banner->visible());  // nothing loaded yet
        net->Resolve("b", Outcome::Fill(0.1));
        tw.Advance(0.2);
        // The fill has arrived, so visibility now follows the starting choice alone.
        EXPECT_EQ(banner->visible(), shownAtStart);
        // Repeated hiding and showing must not count again. When the banner starts hidden, its one
        // impression comes from the first Show() here.
        banner->Hide();
        banner->Show();
        banner->Hide();
        banner->Show();
        tw.Frame();
        EXPECT_TRUE(banner->visible());
        EXPECT_EQ(banner->view()->name, "Ad_Banner");
        EXPECT_EQ(events, (std::vector<std::string>{"loaded", "impression"}));

        banner->Destroy();
        // Checked without a frame: destroying the banner takes it off the screen at once.
        EXPECT_FALSE(banner->visible());
        EXPECT_TRUE(engine::Overlay::Of(tw.world()).VisibleViews().empty());
    }
}

TEST_F(AdSimTest, PlacementsOnTheScreen) {
    const BannerAd::Size box{300, 250};
    struct Case {
        BannerAd::Anchor anchor;
        engine::Rect rect;
    };
    // The rectangles follow from a screen of 540 by 960 with y counted upwards. Top gives x = (540
    // - 300) / 2 = 120 and y = 960 - 250 = 710, the right edge x = 540 - 300 = 240, and the centre
    // y = (960 - 250) / 2 = 355.
    const Case cases[] = {
        {BannerAd::Anchor::Top, {120, 710, 300, 250}},    {BannerAd::Anchor::Bottom, {120, 0, 300, 250}},
        {BannerAd::Anchor::TopLeft, {0, 710, 300, 250}},  {BannerAd::Anchor::TopRight, {240, 710, 300, 250}},
        {BannerAd::Anchor::BottomLeft, {0, 0, 300, 250}}, {BannerAd::Anchor::BottomRight, {240, 0, 300, 250}},
        {BannerAd::Anchor::Center, {120, 355, 300, 250}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BannerAd::Place(box, c.anchor), c.rect) << static_cast<int>(c.anchor);
    // x, y count from the top-left corner.
    EXPECT_EQ(BannerAd::PlaceAt(box, 12, -3), (engine::Rect{12, 713, 300, 250}));
}

}  // namespace
