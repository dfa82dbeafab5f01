/*
 * Runs the ad and consent classes in pa against a simulated ad network, with time moved on by the
 * test instead of by waiting. The fixture gives each test its own data folder and a world to
 * advance, tap and inspect. Building a second world over the same folder stands for the next run
 * of the game, which is how the tests show that a consent answer lasts. Services settings and
 * network reachability are global to the process, so a test sets them before it builds the world
 * that should see them, and the fixture puts them back afterwards. Callbacks append short strings
 * to a list, and comparing that list checks the number, order and content of the answers at once.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/test/TestWorld.h"
#include "engine/device/Device.h"
#include "engine/device/Network.h"
#include "engine/overlay/Overlay.h"
#include "sdk/ServicesConfig.h"
#include "sdk/adsim/AdCardStyle.h"
#include "sdk/adsim/BannerAd.h"
#include "sdk/adsim/SimNetwork.h"
#include "sdk/primaryads/BannerView.h"
#include "sdk/primaryads/Consent.h"
#include "sdk/primaryads/FullScreenAds.h"
#include "sdk/primaryads/MobileAds.h"

namespace {

namespace pa = sdk::primaryads;
using sdk::adsim::Outcome;

// Owns a fresh temporary folder and makes it the device's persistent data path for as long as the
// object lives. What one world stores there can be read by the next world in the same test, but
// not by another test.
class DataFolder {
  public:
    DataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "scrub-primaryads-XXXXXX").string();
        // mkdtemp overwrites the trailing X characters in place and creates the folder, so it
        // needs the writable buffer of a string and the final name is known only after this call.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        _path = pattern;
        // The old path must be read before the next line replaces it, or the destructor would have
        // nothing to go back to.
        _previous = engine::Device::PersistentDataPath();
        engine::Device::SetPersistentDataPath(_path);
    }
    ~DataFolder() {
        // The path goes back first, so the device does not point at a folder that is being
        // deleted.
        engine::Device::SetPersistentDataPath(_previous);
        std::error_code ec;
        // The overload with an error code does not throw when a file can't be removed, which
        // matters in a destructor; a failed cleanup is ignored.
        std::filesystem::remove_all(_path, ec);
    }

  private:
    std::filesystem::path _path, _previous;
};

class PrimaryAds : public ::testing::Test {
  protected:
    void SetUp() override {
        // The override makes the result independent of the network of the machine that runs the
        // tests. Cases that need to be offline replace it themselves.
        engine::Network::SetOverride(engine::Network::Reachability::ReachableViaLocalAreaNetwork);
        sdk::ServicesConfig::Set(nlohmann::json::object());
    }
    void TearDown() override {
        engine::Network::SetOverride(std::nullopt);
        sdk::ServicesConfig::Set(nlohmann::json::object());
    }
    // Taps the centre of a named control in the topmost view that captures input, as a player
    // would. A failed ASSERT here only leaves this helper: the test is marked as failed, but its
    // next line still runs.
    void Press(const std::string& control) {
        auto view = engine::Overlay::Of(tw->world()).TopCapturing();
        ASSERT_TRUE(view);
        const engine::OverlayControl* c = view->FindControl(control);
        ASSERT_TRUE(c) << control;
        tw->Tap(c->rect.center());
    }
    std::string TopView() {
        // With no capturing view the result is the empty string, which the tests compare against
        // to show that no form is open.
        auto v = engine::Overlay::Of(tw->world()).TopCapturing();
        return v ? v->name : "";
    }

    // Declared before the world on purpose: members are built in order and destroyed in reverse,
    // so the folder is in place before the first world starts and is removed only after the last
    // one has gone. Both are built before SetUp runs.
    DataFolder data;
    std::unique_ptr<engine::test::TestWorld> tw = std::make_unique<engine::test::TestWorld>();
};

TEST_F(PrimaryAds, InitializationAnswersLaterWithAStatusOrNone) {
    struct Case {
        const char* name;
        bool online;
        bool configuredToFail;
        bool expectStatus;
    };
    // A status is expected only when the device is online and the settings do not ask for a
    // failure; either obstacle alone gives a null status.
    const Case cases[] = {
        {"online", true, false, true},
        {"offline", false, false, false},
        {"configured to fail", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sdk::ServicesConfig::Set({{"ads", {{"primary", {{"initFails", c.configuredToFail}}}}}});
        engine::Network::SetOverride(c.online ? engine::Network::Reachability::ReachableViaLocalAreaNetwork
                                              : engine::Network::Reachability::NotReachable);
        // Built after the settings and reachability of this case are in place. The assignment
        // constructs the new world completely before it destroys the old one, so the two overlap
        // for a moment.
        tw = std::make_unique<engine::test::TestWorld>();
        // Counting the calls, not just noting that one came, also catches a callback that is
        // raised twice.
        int answers = 0;
        bool gotStatus = false;
        pa::MobileAds::Initialize([&](std::shared_ptr<pa::InitializationStatus> s) {
            ++answers;
            gotStatus = s != nullptr;
        });
        EXPECT_EQ(answers, 0);  // never inside the call
        tw->Advance(1);
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(gotStatus, c.expectStatus);
        EXPECT_EQ(pa::MobileAds::IsInitialized(), c.expectStatus);
    }
}

TEST_F(PrimaryAds, BannerViewRaisesItsEventsAndShowsWhenLoaded) {
    auto net = pa::MobileAds::Network();
    // In scripted mode the test decides how each load ends by calling Resolve with the ad unit's
    // name, so a failure and a fill can be played in turn on one view.
    net->SetScripted(true);
    const pa::AdSize adaptive =
        pa::AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(pa::AdSize::FullWidth);
    EXPECT_EQ(adaptive.width, engine::Screen::width);
    pa::BannerView view("unit", adaptive, pa::AdPosition::Top);
    std::vector<std::string> events;
    view.OnBannerAdLoaded += [&] { events.push_back("loaded"); };
    view.OnBannerAdLoadFailed +=
        [&](const pa::LoadAdError& e) { events.push_back("failed " + e.ToString()); };
    // The number and the currency are joined without a space, so a value of 1500 in USD is noted
    // as "paid 1500USD".
    view.OnAdPaid +=
        [&](const pa::AdValue& v) { events.push_back("paid " + std::to_string(v.Value) + v.CurrencyCode); };
    view.OnAdImpressionRecorded += [&] { events.push_back("impression"); };
    view.OnAdClicked += [&] { events.push_back("clicked"); };
    EXPECT_FALSE(view.GetResponseInfo());

    view.LoadAd({});
    net->Resolve("unit", Outcome::Fail({3, "No fill."}, 0.1));
    // Going 0.2 forward passes the 0.1 given to the outcome, so the answer has arrived by the next
    // line.
    tw->Advance(0.2);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].find("failed Code: 3, Message: No fill."), std::string::npos);
    EXPECT_FALSE(view.ad()->visible());

    // Emptied so that the final comparison covers the second load alone. The same view is loaded
    // again, which shows that a failed load does not use it up.
    events.clear();
    view.LoadAd({});
    net->Resolve("unit", Outcome::Fill(0.1));
    tw->Advance(0.2);
    EXPECT_TRUE(view.ad()->visible());
    ASSERT_TRUE(view.GetResponseInfo());
    const engine::Rect r = view.ad()->view()->rect;
    // Screen y grows upwards, so a banner at the top has its upper edge at the screen height, not
    // at zero.
    EXPECT_EQ(r.yMax(), engine::Screen::height);  // at the top edge, full width
    EXPECT_EQ(r.w, engine::Screen::width);
    tw->Tap(r.center());
    tw->Frame();
    // The whole list is compared, so the order counts too: the impression and the payment come
    // before the click, and no event is raised twice.
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "impression", "paid 1500USD", "clicked"}));

    view.Destroy();
    EXPECT_FALSE(view.ad()->visible());
}

TEST_F(PrimaryAds, FullScreenLoadAnswersWithAnAdOrAnError) {
    auto net = pa::MobileAds::Network();
    net->SetScripted(true);
    std::vector<std::string> answers;
    // A generic lambda, because the three kinds of ad hand over different pointer types. "neither"
    // would show an answer that carries no ad and no error.
    auto note = [&](auto ad, std::shared_ptr<pa::LoadAdError> e) {
        answers.push_back(ad ? "ad" : e ? "error " + std::to_string(e->code) : "neither");
    };
    pa::InterstitialAd::Load("i", {}, note);
    pa::RewardedAd::Load("r", {}, note);
    pa::AppOpenAd::Load("o", {}, note);
    // The delays rise from 0.1 to 0.3 in the order of the loads, so the single step of 0.5 below
    // delivers the three answers in a fixed order: "ad", "error 2", "ad".
    net->Resolve("i", Outcome::Fill(0.1));
    net->Resolve("r", Outcome::Fail({2, "Network error."}, 0.2));
    net->Resolve("o", Outcome::Fill(0.3));
    tw->Advance(0.5);
    EXPECT_EQ(answers, (std::vector<std::string>{"ad", "error 2", "ad"}));
}

TEST_F(PrimaryAds, ConsentFormShowsOnceAndItsAnswerHoldsInLaterRuns) {
    std::vector<std::string> answers;
    auto note = [&](std::shared_ptr<pa::FormError> e) { answers.push_back(e ? e->Message : "none"); };
    // The update has to come first: it is what turns the status to Required, and the form is shown
    // on the strength of that status.
    pa::ConsentInformation::Update({}, note);
    tw->Advance(0.5);
    EXPECT_EQ(pa::ConsentInformation::GetConsentStatus(), pa::ConsentStatus::Required);
    EXPECT_FALSE(pa::ConsentInformation::CanRequestAds());
    pa::ConsentForm::LoadAndShowConsentFormIfRequired(note);
    tw->Frame();
    EXPECT_EQ(TopView(), "ConsentForm");
    EXPECT_FALSE(tw->world().suspended()) << "a form is no full-screen ad: the game runs on";
    tw->Advance(5);
    EXPECT_EQ(answers.size(), 1u);  // the form waits for the player
    Press("consent");
    tw->Advance(0.5);
    EXPECT_EQ(answers, (std::vector<std::string>{"none", "none"}));
    EXPECT_TRUE(pa::ConsentInformation::CanRequestAds());
    EXPECT_TRUE(pa::ConsentInformation::PersonalizedAds());
    EXPECT_EQ(TopView(), "");

    // The next run finds the answer in the data folder: no form.
    tw = std::make_unique<engine::test::TestWorld>();
    // Asked before any update in this world, so the answer can only come from what the earlier
    // world stored.
    EXPECT_TRUE(pa::ConsentInformation::CanRequestAds());
    pa::ConsentInformation::Update({}, note);
    tw->Advance(0.5);
    pa::ConsentForm::LoadAndShowConsentFormIfRequired(note);
    tw->Frame();
    EXPECT_EQ(TopView(), "");
    tw->Advance(0.5);
    // Two answers for each run, one from the update and one from the form call. The second form
    // call still answers although it shows nothing.
    EXPECT_EQ(answers.size(), 4u);
    EXPECT_EQ(pa::ConsentInformation::GetConsentStatus(), pa::ConsentStatus::Obtained);
}

// Looks for the exact label among the texts the view draws, so the tests check what the player
// sees and not only the ad's own flag.
bool SaysNonPersonalised(const engine::OverlayView& view) {
    for (const auto& t : view.texts)
        if (t.text == sdk::adsim::kNonPersonalisedText) return true;
    return false;
}

// The form's answer reaches both networks as a real consent string does:
// after "Do not consent" every later request is non-personalised and its
// test ad says so, in this run and the next; "Consent" leaves ads as usual.
TEST_F(PrimaryAds, TheFormsAnswerDecidesWhetherEitherNetworksAdsArePersonalised) {
    for (const char* answer : {"consent", "doNotConsent"}) {
        SCOPED_TRACE(answer);
        const bool refused = std::string(answer) == "doNotConsent";
        tw = std::make_unique<engine::test::TestWorld>();
        // Both passes share one data folder. Without the reset, the "consent" stored by the first
        // pass would still hold in the second, no form would open, and Press would find no view.
        pa::ConsentInformation::Reset();
        pa::ConsentInformation::Update({}, [](auto) {});
        tw->Advance(0.5);
        pa::ConsentForm::LoadAndShowConsentFormIfRequired([](auto) {});
        tw->Frame();
        Press(answer);
        tw->Advance(0.5);

        // The first round uses the world in which the form was answered. The second builds a new
        // world and calls neither the update nor the form, so the answer has to come from the data
        // folder.
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run == 0 ? "this run" : "the next run");
            if (run == 1) tw = std::make_unique<engine::test::TestWorld>();
            std::shared_ptr<pa::InterstitialAd> card;
            pa::InterstitialAd::Load("i", {}, [&](auto ad, auto) { card = ad; });
            // A second simulated network in the same world, known by its own name. Its banner is
            // created directly, not through pa, to show that the answer reaches beyond the classes
            // that asked for it.
            auto mediation = sdk::adsim::SimNetwork::Of(tw->world(), "mediation");
            auto strip = std::make_shared<sdk::adsim::BannerAd>(
                mediation, "b", "Banner", sdk::adsim::BannerAd::Size{},
                sdk::adsim::BannerAd::Place({}, sdk::adsim::BannerAd::Anchor::Bottom));
            strip->Load();
            tw->Advance(2);
            ASSERT_TRUE(card);
            EXPECT_EQ(card->ad()->nonPersonalised(), refused);
            // The flag can be read as soon as the ad is loaded, but the label needs a view to look
            // at, so the ad is shown and a frame run before the text is checked.
            card->Show();
            tw->Frame();
            ASSERT_TRUE(card->ad()->view());
            EXPECT_EQ(SaysNonPersonalised(*card->ad()->view()), refused);
            ASSERT_TRUE(strip->visible());
            EXPECT_EQ(strip->nonPersonalised(), refused);
            EXPECT_EQ(SaysNonPersonalised(*strip->view()), refused);
            EXPECT_EQ(tw->log().Contains("ads are requested non-personalised"), refused);
            Press("close");
            tw->Frame();
        }
    }
}

TEST_F(PrimaryAds, ConsentUpdateAndFormOutcomes) {
    struct Case {
        const char* name;
        nlohmann::json consent;
        bool online;
        bool underAge;
        std::string updateAnswer;  // "none" or a fragment of the message
        pa::ConsentStatus status;
        std::string formAnswer;
    };
    // Answers are matched as fragments. A null error is noted as "none", so "none" in the table
    // means success, while "offline" must occur somewhere in the real message.
    const Case cases[] = {
        {"not required", {{"required", false}}, true, false, "none", pa::ConsentStatus::NotRequired, "none"},
        {"under age", {}, true, true, "none", pa::ConsentStatus::NotRequired, "none"},
        {"offline", {}, false, false, "offline", pa::ConsentStatus::Unknown, "none"},
        {"update fails",
         {{"updateFails", true}},
         true,
         false,
         "Internal error",
         pa::ConsentStatus::Unknown,
         "none"},
        {"form fails",
         {{"formFails", true}},
         true,
         false,
         "none",
         pa::ConsentStatus::Required,
         "Form load failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sdk::ServicesConfig::Set({{"ads", {{"primary", {{"consent", c.consent}}}}}});
        engine::Network::SetOverride(c.online ? engine::Network::Reachability::ReachableViaLocalAreaNetwork
                                              : engine::Network::Reachability::NotReachable);
        tw = std::make_unique<engine::test::TestWorld>();
        // The cases share the fixture's data folder, so a status stored by the case before must be
        // cleared first.
        pa::ConsentInformation::Reset();
        std::vector<std::string> answers;
        auto note = [&](std::shared_ptr<pa::FormError> e) { answers.push_back(e ? e->Message : "none"); };
        pa::ConsentInformation::Update({c.underAge}, note);
        tw->Advance(0.5);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_NE(answers[0].find(c.updateAnswer), std::string::npos) << answers[0];
        EXPECT_EQ(pa::ConsentInformation::GetConsentStatus(), c.status);
        // The network is back for the form step in each case. In the "offline" case the form call
        // therefore answers "none" because the status is still Unknown, not because the device is
        // offline.
        engine::Network::SetOverride(engine::Network::Reachability::ReachableViaLocalAreaNetwork);
        pa::ConsentForm::LoadAndShowConsentFormIfRequired(note);
        tw->Advance(0.5);
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_NE(answers[1].find(c.formAnswer), std::string::npos) << answers[1];
        EXPECT_EQ(TopView(), "");
    }
}

}  // namespace
