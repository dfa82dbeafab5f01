// The ad widgets: the medium-rectangle widgets' enabling and disabling, the
// no-internet panel's own behaviour, the rewarded button, the consent dialog
// and the store-page button.
#include <gtest/gtest.h>

#include "AdsTestSupport.h"
#include "adsmanager/Runtime/ConsentManager.h"
#include "adsmanager/Runtime/GameUpdate.h"
#include "adsmanager/Runtime/InternetConnectivity.h"
#include "adsmanager/Runtime/RewardedButton.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/device/PlayerPrefs.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {

using adstest::AdsWorld;

// The adapter has to be on the facade before the rectangle is created, because the widget acts as
// soon as it is enabled. The recorder compares the whole call list, so the move must come before
// the show and nothing may come between them.
TEST(MRecBannerWidget, EnablingMovesThenShowsTheMediationRectangle) {
    AdsWorld w;
    adstest::MediationRectRecorder sdk;
    AdsManager* ads = w.MakeFacade({{"mRecAdUnitId", "mrec-1"}});
    ads->gameObject()->AddComponent<adstest::FakeMediationAdapter>();
    // The position is authored as an enumerator name. It must be applied before the widget is
    // enabled, since the first recorded call already carries BottomRight.
    nlohmann::json obj = R"({"name": "Rect", "components": [{"type": "MRecBanner",
        "fields": {"rectBannerPosition": "BottomRight"}}]})"_json;
    engine::GameObject* g = w.tw()->Instantiate(engine::Prefab{"rect.json", "Rect", obj});
    ASSERT_NE(g, nullptr);
    auto* widget = g->GetComponent<MRecBanner>();
    EXPECT_EQ(MRecBanner::Instance.Get(), widget);
    EXPECT_EQ(widget->position(), MRecBanner::RectBannerPosition::BottomRight);
    EXPECT_EQ(sdk.calls, (std::vector<std::string>{"Update mrec-1 BottomRight", "Show mrec-1"}));

    // Deactivating the object is enough to disable the widget: the shared Instance is emptied and
    // the rectangle is hidden under the same ad unit id.
    g->SetActive(false);
    EXPECT_FALSE(MRecBanner::Instance);
    EXPECT_EQ(sdk.calls.back(), "Hide mrec-1");
}

// With no adapter at the time of enabling, the widget still registers itself as Instance but no
// call reaches the SDK. The later ShowBanner produces a single Show with no Update before it, so a
// position chosen on the widget would not be applied on this path.
TEST(MRecBannerWidget, BeforeTheMediationAdapterExistsNothingIsShownUntilTheNextBanner) {
    AdsWorld w;
    adstest::MediationRectRecorder sdk;
    AdsManager* ads = w.MakeFacade({{"accountName", "GooglePlay"}, {"mRecAdUnitId", "mrec-1"}});
    auto* g = w.tw()->CreateGameObject("Rect");
    auto* widget = g->AddComponent<MRecBanner>();
    EXPECT_EQ(MRecBanner::Instance.Get(), widget);
    EXPECT_TRUE(sdk.calls.empty());
    EXPECT_EQ(widget->position(), MRecBanner::RectBannerPosition::TopLeft);
    ads->ShowBanner();
    // Shown where the adapter created it: only enabling moves it.
    EXPECT_EQ(sdk.calls, std::vector<std::string>{"Show mrec-1"});
}

// The exception is caught inside the widget's enabling and written to the log, so AddComponent
// returns normally. Instance is set all the same, so a filled Instance doesn't prove that a
// rectangle is on screen.
TEST(MRecBannerWidget, WithoutAFacadeTheFailureIsCaughtAndLogged) {
    AdsWorld w;
    adstest::MediationRectRecorder sdk;
    auto* g = w.tw()->CreateGameObject("Rect");
    EXPECT_NO_THROW(g->AddComponent<MRecBanner>());
    EXPECT_TRUE(w.tw().log().Contains("Exception : "));
    EXPECT_TRUE(MRecBanner::Instance);
    EXPECT_TRUE(sdk.calls.empty());
}

// The number 42 matches no position. The widget still sends both calls, using TopLeft, which is
// also what a widget with no authored position reports.
TEST(MRecBannerWidget, OutOfRangePositionKeepsTheLastOne) {
    AdsWorld w;
    adstest::MediationRectRecorder sdk;
    AdsManager* ads = w.MakeFacade({{"mRecAdUnitId", "u"}});
    ads->gameObject()->AddComponent<adstest::FakeMediationAdapter>();
    nlohmann::json obj = R"({"name": "Rect", "components": [{"type": "MRecBanner",
        "fields": {"rectBannerPosition": 42}}]})"_json;
    w.tw()->Instantiate(engine::Prefab{"rect.json", "Rect", obj});
    EXPECT_EQ(sdk.calls, (std::vector<std::string>{"Update u TopLeft", "Show u"}));
}

// Instance holds one widget per type, and the latest to be enabled replaces the earlier one.
// Disabling does not compare the holder with the widget being disabled: here b's widgets are held,
// a is switched off, and both Instances become empty while b is still active. An empty Instance
// therefore doesn't mean that no widget is enabled.
TEST(RectangleWidgets, LastEnabledIsHeldAndDisablingAnyClearsIt) {
    AdsWorld w;
    w.MakeFacade(nlohmann::json::object());
    auto* a = w.tw()->CreateGameObject("A");
    auto* b = w.tw()->CreateGameObject("B");
    a->AddComponent<MRecBanner>();
    a->AddComponent<AdmobRectBanner>();
    auto* mb = b->AddComponent<MRecBanner>();
    auto* rb = b->AddComponent<AdmobRectBanner>();
    EXPECT_EQ(MRecBanner::Instance.Get(), mb);
    EXPECT_EQ(AdmobRectBanner::Instance.Get(), rb);
    a->SetActive(false);
    EXPECT_FALSE(MRecBanner::Instance);
    EXPECT_FALSE(AdmobRectBanner::Instance);
}

// This one toggles the component through SetEnabled and leaves its object active, so showing and
// hiding follow the component's own state as well. Each change reaches the adapter exactly once.
TEST(AdmobRectBannerWidget, FollowsItsEnablingThroughTheFacade) {
    AdsWorld w;
    AdsManager* ads = w.MakeFacade(nlohmann::json::object());
    auto* primary = ads->gameObject()->AddComponent<adstest::FakePrimaryAdapter>();
    auto* g = w.tw()->CreateGameObject("Rect");
    auto* widget = g->AddComponent<AdmobRectBanner>();
    EXPECT_EQ(AdmobRectBanner::Instance.Get(), widget);
    EXPECT_EQ(primary->showRect, 1);
    widget->SetEnabled(false);
    EXPECT_EQ(primary->hideRect, 1);
    EXPECT_FALSE(AdmobRectBanner::Instance);
    // A failure inside the adapter is the facade's to catch.
    primary->throwOnRect = adstest::FakePrimaryAdapter::Throw::NullReference;
    // The fake now throws on the rectangle call, yet the widget must still end up registered.
    EXPECT_NO_THROW(widget->SetEnabled(true));
    EXPECT_TRUE(AdmobRectBanner::Instance);
}

// The network is forced to NotReachable, so the panel's hiding can't be put down to a working
// connection. It is still active right after being added and goes only once a frame has run.
TEST(InternetConnectivityWidget, PanelHidesItselfInItsFirstFrameWhileTheCheckIsOff) {
    AdsWorld w;
    w.MakeFacade(nlohmann::json::object());
    engine::Network::SetOverride(engine::Network::Reachability::NotReachable);
    auto* panel = w.tw()->CreateGameObject("Panel");
    panel->AddComponent<InternetConnectivity>();
    EXPECT_TRUE(panel->activeSelf());
    w.tw().Frame();
    EXPECT_FALSE(panel->activeSelf());
}

}  // namespace

// --- rewarded button, consent dialog, store page

namespace {

// Preferences are reached through static calls and outlive a single test's world. Clearing at both
// ends keeps earlier values out and leaves none behind.
struct PrefsCleared {
    PrefsCleared() { engine::PlayerPrefs::DeleteAll(); }
    ~PrefsCleared() { engine::PlayerPrefs::DeleteAll(); }
};

// A facade whose rewarded ads come from one scripted network adapter.
struct RewardedScene {
    // Member order matters: w must exist before ads is initialised from it, and the preferences
    // are cleared before the facade is built.
    AdsWorld w;
    PrefsCleared prefs;
    adstest::FakeAdsProvider network{AdsManager::NetworkType::Admob};
    AdsManager* ads = w.MakeFacade({{"accountName", "GooglePlay"},
                                    {"rewardedNetworkType", "Admob"},
                                    {"noRewardAdPanel", "asset:templates/no_reward_panel.json"}});
    RewardedScene() {
        ads->AddAdsProvider(&network);
        // The fake reports this result when an ad is shown, which lets a test check the unlock
        // straight after a click, with no frame in between.
        network.completeOnShow = "Rewarded Completed";
    }
    // Builds the object from a prefab so that the fields go through the same loading as authored
    // data. Preferences a test depends on must be set before this call, since the widget reads
    // them as it comes up.
    engine::GameObject* Button(const nlohmann::json& fields, bool withButton = true) {
        nlohmann::json components = nlohmann::json::array();
        if (withButton) components.push_back({{"type", "Button"}});
        components.push_back({{"type", "RewardedButton"}, {"fields", fields}});
        nlohmann::json obj = {{"name", "Unlock"}, {"components", components}};
        return w.tw()->Instantiate(engine::Prefab{"unlock.json", "Unlock", obj});
    }
    bool PanelShown() { return w.tw()->Find("/AdsManager/NoRewardPanel") != nullptr; }
};

// The two passes keep the sources apart: the first stores 1 and authors false, the second stores
// nothing and authors true. Each pass has its own scene, whose cleared preferences stop the first
// pass's 1 from unlocking the second.
TEST(RewardedButtonWidget, AnUnlockStoredOrAuthoredHidesItAtOnceWithoutAskingForAnAd) {
    for (bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "stored" : "authored");
        RewardedScene s;
        if (stored) engine::PlayerPrefs::SetInt("unlock_brush", 1);
        nlohmann::json fields = {{"prefName", "unlock_brush"}, {"isItemUnlocked", !stored}};
        engine::GameObject* g = s.Button(fields);
        ASSERT_NE(g, nullptr);
        EXPECT_FALSE(g->activeSelf());
        EXPECT_TRUE(g->GetComponent<RewardedButton>()->isItemUnlocked);
        EXPECT_TRUE(s.network.calls.empty());
    }
}

TEST(RewardedButtonWidget, AClickWithoutAReadyAdShowsThePanelAndOneWithAnAdUnlocksForGood) {
    RewardedScene s;
    engine::GameObject* g = s.Button({{"prefName", "unlock_brush"}});
    auto* widget = g->GetComponent<RewardedButton>();
    ASSERT_TRUE(widget->itemButton());

    // No ad is ready yet, so the click must leave the item locked. HasKey is checked, not the
    // value, to show that nothing was written at all.
    widget->itemButton()->Click();
    EXPECT_TRUE(s.PanelShown());
    EXPECT_TRUE(g->activeSelf());
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("unlock_brush"));

    // The same widget must still respond after the failed attempt. The ad completes during the
    // click, which sets the flag, stores 1 and hides the object.
    s.network.rewardedReady = true;
    widget->itemButton()->Click();
    EXPECT_EQ(s.network.Count("ShowRewardedAd"), 1);
    EXPECT_FALSE(g->activeSelf());
    EXPECT_TRUE(widget->isItemUnlocked);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("unlock_brush"), 1);
}

// Enabling runs twice here. If each run added another click listener, one click would ask for
// availability twice; the count of 1 rules that out.
TEST(RewardedButtonWidget, EnabledAgainWhileLockedAClickStillAsksOnce) {
    RewardedScene s;
    engine::GameObject* g = s.Button({{"prefName", "unlock_brush"}});
    g->SetActive(false);
    g->SetActive(true);
    g->GetComponent<RewardedButton>()->itemButton()->Click();
    EXPECT_EQ(s.network.Count("CheckRewardIsAvailable"), 1);
}

TEST(RewardedButtonWidget, WithoutAButtonItSaysSo) {
    RewardedScene s;
    s.Button({{"prefName", "unlock_brush"}}, false);
    EXPECT_TRUE(s.w.tw().log().ContainsError("the object carries no Button"));
}

// A dialog built in code: label, continue button, the widget.
struct Dialog {
    engine::GameObject* root;
    engine::Text* label;
    engine::Button* go;
    ConsentManager* consent;
    // The references are assigned after AddComponent, so they are still unset while the component
    // is being added. The consent component sits on the very object it hides, and the button
    // starts non-interactable so that a later true can only come from the slider.
    explicit Dialog(engine::World& world) {
        root = world.CreateGameObject("ConsentDialog");
        label = world.CreateGameObject("Age", root)->AddComponent<engine::Text>();
        go = world.CreateGameObject("Continue", root)->AddComponent<engine::Button>();
        go->interactable = false;
        consent = root->AddComponent<ConsentManager>();
        consent->ageCounter = label;
        consent->continueButton = go;
        consent->consentDialogue = root;
    }
};

TEST(ConsentDialog, TheSliderShowsTheRealValuePassesItCutAndGatesContinue) {
    struct Case {
        float value;
        const char* label;
        int32_t age;
        bool clickable;
    };
    AdsWorld w;
    Dialog d(w.tw().world());
    // The age is cut toward zero, so 12.6 gives 12 and -4.5 gives -4, not -5. The button is gated
    // on the raw value instead: 0.4 passes an age of 0 yet still enables it, while 0 and -4.5 do
    // not. One dialog serves all cases, so the button has to switch both ways.
    for (const Case& c : {Case{12.6f, "12.6 Year(s) old", 12, true}, Case{0, "0 Year(s) old", 0, false},
                          Case{30, "30 Year(s) old", 30, true}, Case{0.4f, "0.4 Year(s) old", 0, true},
                          Case{-4.5f, "-4.5 Year(s) old", -4, false}}) {
        SCOPED_TRACE(c.label);
        d.consent->OnSliderValueChange(c.value);
        EXPECT_EQ(d.label->text, c.label);
        EXPECT_EQ(d.consent->userAge(), c.age);
        EXPECT_EQ(d.go->interactable, c.clickable);
    }
}

// With the account "None" the facade refuses: the consent preference reads 0, the age stays 0 and
// an error is logged. The dialog closes in both passes, so its disappearance doesn't mean consent
// was recorded.
TEST(ConsentDialog, ContinueHandsTheAgeToTheFacadeAndHidesTheDialogEvenWhenRefused) {
    for (const char* account : {"GooglePlay", "None"}) {
        SCOPED_TRACE(account);
        AdsWorld w;
        PrefsCleared prefs;
        AdsManager* ads = w.MakeFacade({{"accountName", account}, {"userConsent", "ShowConsent"}});
        Dialog d(w.tw().world());
        d.consent->OnSliderValueChange(19);
        d.consent->OnConsentButtonPressed();
        EXPECT_FALSE(d.root->activeSelf());
        bool accepted = std::string(account) != "None";
        EXPECT_EQ(engine::PlayerPrefs::GetInt("consent"), accepted ? 1 : 0);
        EXPECT_EQ(ads->GetUserCurrentAge(), accepted ? 19 : 0);
        EXPECT_EQ(w.tw().log().ContainsError("No Account Selected!"), !accepted);
    }
}

struct PressCounter : engine::Component {
    int presses = 0;
    void OnMouseDown() override { ++presses; }
};

// The dialog stands in front of the game: a press on its shade reaches no
// dirt item or tool beneath it, and one beside a hidden dialog does.
TEST(ConsentDialog, APressOnTheDialogReachesNothingBeneath) {
    AdsWorld w;
    engine::World& world = w.tw().world();
    engine::GameObject* item = world.CreateGameObject("DirtItem");
    item->AddComponent<engine::BoxCollider2D>()->size = {200, 200};
    auto* counter = item->AddComponent<PressCounter>();
    Dialog d(world);
    d.root->AddComponent<engine::Canvas>();
    // Anchors from 0,0 to 1,1 with a zero size delta stretch the shade over its whole parent, so
    // the tap lands on it whatever the canvas size.
    auto* shade = world.CreateGameObject("Shade", d.root)->AddComponent<engine::RectTransform>();
    shade->anchorMin = {0, 0};
    shade->anchorMax = {1, 1};
    shade->sizeDelta = {0, 0};
    shade->gameObject()->AddComponent<engine::Image>();
    w.tw().Frame();

    w.tw().Tap(engine::test::TestWorld::WorldToScreen({0, 0, 0}));
    EXPECT_EQ(counter->presses, 0);
    // The second tap hits the same point. Its one press shows that the item was within reach all
    // along, so the earlier zero was the dialog's doing and not a missed aim.
    d.root->SetActive(false);
    w.tw().Tap(engine::test::TestWorld::WorldToScreen({0, 0, 0}));
    EXPECT_EQ(counter->presses, 1);
}

TEST(ConsentDialog, LinksOpenTheFacadesAddressesAndTheUpdateButtonTheStorePage) {
    AdsWorld w;
    w.MakeFacade({{"privacyPolicyLink", "https://example.org/privacy"},
                  {"termOfUseLink", "https://example.org/terms"}});
    Dialog d(w.tw().world());
    auto* update = d.root->AddComponent<GameUpdate>();
    // Opened addresses collect in a static list, so it is emptied before the three presses. The
    // comparison covers order too, and the store address is built from the device identifier, not
    // from a facade setting.
    engine::Device::ClearOpenedUrls();
    d.consent->OnPrivacyPolicyButtonClicked();
    d.consent->OnTermsOfUserButtonClicked();
    update->OnUpdateButtonPressed();
    EXPECT_EQ(engine::Device::OpenedUrls(),
              (std::vector<std::string>{"https://example.org/privacy", "https://example.org/terms",
                                        "market://details?id=" + engine::Device::Identifier()}));
}

}  // namespace
