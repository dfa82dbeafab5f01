/*
 * Tests the selection step of an activity: a row of item buttons, the picture each choice shows,
 * and the Next button that ends the step. A tap goes from ItemsButton to SelectionHandler, which
 * either applies the choice at once or first asks the ads manager for a rewarded ad. The fake
 * network holds the ad's completion callback until a test calls EarnReward. Next hides the row
 * and, a second later, raises the completion event that SelectionHandler keeps for the whole
 * class. A step therefore has to be added, and a frame run, before its buttons can be tapped.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Assets/Script/ItemsButton.h"
#include "Assets/Script/SelectionHandler.h"
#include "Assets/Script/SetSelectedSprite.h"
#include "Assets/Script/UiManager.h"
#include "adsmanager/Runtime/AdsManager.h"
#include "adsmanager/Runtime/IAdsProvider.h"
#include "engine/data/Prefab.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/Assets/ActivityTestSupport.h"
#include "tests/adsmanager/FakeAdsProvider.h"

namespace {

using activity_test::ActivityWorld;
using activity_test::MakeSprite;
using activity_test::MediumVibrations;
using Type = ItemsButton::ButtonType;

nlohmann::json ItemButtonTemplate() {
    // The references name objects inside the template, so each button made from it works with its
    // own icon and badge. The badge is a bare object, as the tests look only at whether it is
    // active.
    return R"({"name": "ItemButton", "components": [
        {"type": "Image"}, {"type": "Button"},
        {"type": "ItemsButton", "fields": {"button": "ref:/ItemButton", "icon": "ref:/ItemButton/Icon",
                                           "rewardIcon": "ref:/ItemButton/Badge"}}],
        "children": [{"name": "Icon", "components": [{"type": "Image"}]}, {"name": "Badge"}]})"_json;
}

// Returned by value from AddStep. The counter is shared with the listener, so it can still be read
// after the handler has been destroyed.
struct Step {
    SelectionHandler* handler = nullptr;
    engine::SpriteRenderer* renderer = nullptr;
    std::shared_ptr<int> completions = std::make_shared<int>(0);
};

// The game scene's selection row (UiManager with its Next button, scroll
// view and button template) and the ads manager with one scripted network.
class SelectionScene : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* ads = w.tw->CreateGameObject("AdsManager")->AddComponent<AdsManager>();
        ads->accountName = AdsManager::Account::GooglePlay;
        // Rewarded ads are available by default; a test that wants none turns this off before it
        // taps.
        network.rewardedReady = true;
        ads->AddAdsProvider(&network);

        ui = w.tw->CreateGameObject("UiManager")->AddComponent<UiManager>();
        engine::GameObject* next = w.tw->CreateGameObject("NextButton");
        ui->nextButton = next->AddComponent<engine::Button>();
        // The Next button and the scroll view start hidden, so a test that finds them shown knows
        // the step or a choice did it.
        next->SetActive(false);
        scrollView = w.tw->CreateGameObject("ScrollView");
        content = w.tw->CreateGameObject("Content", scrollView);
        scrollView->SetActive(false);
        ui->scrollView = scrollView;
        ui->content = content;
        ui->buttonPrefab = std::make_shared<engine::Prefab>(
            engine::Prefab{"templates/item_button.json", "ItemButton", ItemButtonTemplate()});
        // Lets the ads manager and UiManager start with their references set, before any step is
        // added.
        w.tw.Frame();
    }

    // A step whose item i has the icon "icon<tag><i>" and the picture "object<tag><i>".
    Step AddStep(const std::vector<Type>& types, bool premiumObjectCheck, const std::string& tag = "") {
        // The handler is filled completely before the frame at the end, because it builds its row
        // from this data when it starts. Once this returns, the buttons exist and can be tapped.
        Step step;
        engine::GameObject* obj = w.tw->CreateGameObject("Step" + tag);
        engine::GameObject* picture = w.tw->CreateGameObject("Picture", obj);
        step.renderer = picture->AddComponent<engine::SpriteRenderer>();
        step.handler = obj->AddComponent<SelectionHandler>();
        step.handler->selectionRenderer = step.renderer;
        step.handler->premiumObjectCheck = premiumObjectCheck;
        for (size_t i = 0; i < types.size(); ++i) {
            SelectionData data;
            data.buttonType = types[i];
            // The width differs by item, so item 1 is 11 by 12 and its size cannot be mistaken for
            // that of a neighbour.
            data.selectionIcon = MakeSprite("icon" + tag + std::to_string(i), 10 + static_cast<int>(i), 12);
            data.objectIcon = MakeSprite("object" + tag + std::to_string(i));
            step.handler->selection.selection.push_back(data);
        }
        // The listener holds its own copy of the shared pointer, which keeps the counter alive for
        // as long as the event does.
        std::shared_ptr<int> completions = step.completions;
        step.handler->onComplete.AddListener([completions] { ++*completions; });
        w.tw.Frame();
        return step;
    }

    // Buttons lie under the content object in the order of the selection list, so a child's index
    // is also the item's index.
    ItemsButton* Item(int i) const { return content->transform.GetChild(i)->GetComponent<ItemsButton>(); }
    bool Badge(int i) const { return Item(i)->rewardIcon->activeSelf(); }
    // Clicks the button directly, with no screen position, so the row's layout plays no part in
    // these tests.
    void Tap(int i) { Item(i)->GetButton()->Click(); }
    bool NextShown() const { return ui->nextButton->gameObject()->activeSelf(); }
    // Returns an empty name while no picture has been set.
    static std::string Shown(const Step& s) { return s.renderer->sprite ? s.renderer->sprite->name() : ""; }

    // The player watches the rewarded ad to its end.
    void EarnReward() {
        // The callback is taken out before it is called, so one ad can pay out once, and a null
        // callback afterwards means that no ad is waiting. The assertion fails when a test claims
        // a reward without having asked for an ad; it leaves this helper but not the test.
        IAdsProvider::AdCallback complete = std::exchange(network.rewarded.complete, nullptr);
        ASSERT_TRUE(complete);
        complete("rewarded");
    }

    // Serves rewarded ads; the test decides when (and whether) the reward is earned.
    adstest::FakeAdsProvider network;
    ActivityWorld w;
    UiManager* ui = nullptr;
    engine::GameObject* scrollView = nullptr;
    engine::GameObject* content = nullptr;
};

TEST_F(SelectionScene, BuildsTheRowWithIconsAndBadges) {
    Step step = AddStep({Type::SimpleItem, Type::SimpleItem, Type::RewardItem}, false);
    EXPECT_TRUE(scrollView->activeSelf());
    ASSERT_EQ(content->transform.childCount(), 3);
    EXPECT_FALSE(Badge(0));
    EXPECT_FALSE(Badge(1));
    EXPECT_TRUE(Badge(2));
    EXPECT_EQ(Item(2)->GetButtonType(), Type::RewardItem);
    EXPECT_EQ(Item(1)->icon->sprite->name(), "icon1");
    // Native size of the icon picture.
    auto* rect = Item(1)->icon->GetComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_FLOAT_EQ(rect->sizeDelta.x, 11);
    EXPECT_FLOAT_EQ(rect->sizeDelta.y, 12);
    // The class-wide pointer must lead to this very step's event, since Next has no other link to
    // the step here.
    EXPECT_EQ(SelectionHandler::OnComplete(), &step.handler->onComplete);
    EXPECT_FALSE(NextShown());
    EXPECT_EQ(step.handler->GetSelectedSprite(), nullptr);
}

TEST_F(SelectionScene, FreeItemIsChosenAtOnceRewardItemWaitsForTheReward) {
    Step step = AddStep({Type::SimpleItem, Type::SimpleItem, Type::RewardItem}, false);
    // Vibrations are a running total, so the checks use the difference from this starting value.
    const int v0 = MediumVibrations();

    Tap(1);
    EXPECT_EQ(Shown(step), "object1");
    EXPECT_EQ(step.handler->GetSelectedSprite(), step.renderer->sprite);
    EXPECT_TRUE(NextShown());
    EXPECT_EQ(MediumVibrations() - v0, 1);

    // Tapping a reward item vibrates and asks for an ad, but the earlier choice, the badge and the
    // claimed flag must stay as they were.
    Tap(2);
    EXPECT_EQ(MediumVibrations() - v0, 2);
    EXPECT_EQ(network.Count("ShowRewardedAd"), 1);
    // Only the completion callback is handed over.
    EXPECT_FALSE(network.rewarded.skipped);
    EXPECT_FALSE(network.rewarded.failed);
    EXPECT_EQ(Shown(step), "object1");
    EXPECT_TRUE(Badge(2));
    EXPECT_FALSE(step.handler->isRewardClaimed());

    // The choice is applied inside the callback itself; no frame is run before the checks.
    EarnReward();
    EXPECT_EQ(Shown(step), "object2");
    EXPECT_EQ(step.handler->GetSelectedSprite()->name(), "object2");
    EXPECT_TRUE(step.handler->isRewardClaimed());
    EXPECT_FALSE(Badge(2));

    // Each choice replaces the last; the Next button stays.
    Tap(0);
    EXPECT_EQ(Shown(step), "object0");
    EXPECT_TRUE(NextShown());
}

// The level-complete picture follows the last choice: an item that names
// one hands it to the screens, an item without one takes the last one back
// (the premium rule decides then).
TEST_F(SelectionScene, TheLastChoiceDecidesTheLevelCompletePicture) {
    Step step = AddStep({Type::SimpleItem, Type::SimpleItem, Type::RewardItem}, true);
    // These pictures are set after the row has been built and still count, so the handler looks
    // them up when an item is chosen.
    step.handler->selection.selection[0].levelCompleteIcon = MakeSprite("done0");
    step.handler->selection.selection[1].levelCompleteIcon = MakeSprite("done1");
    auto chosen = [&] {
        return ui->chosenLevelCompleteSprite ? ui->chosenLevelCompleteSprite->name() : std::string("none");
    };
    EXPECT_EQ(chosen(), "none");
    Tap(1);
    EXPECT_EQ(chosen(), "done1");
    Tap(0);
    EXPECT_EQ(chosen(), "done0");
    Tap(2);
    EXPECT_EQ(chosen(), "done0") << "nothing is chosen before the reward";
    EarnReward();
    // Item 2 names no picture of its own, so the earlier "done0" is taken back, and as a reward
    // item in a checked step it raises the premium flag.
    EXPECT_EQ(chosen(), "none");
    EXPECT_TRUE(ui->showPremiumIcon);
}

// Every tap clicks; a choice adds the pick, an earned reward the unlock
// instead; with the sound off the same taps make no sound at all.
TEST_F(SelectionScene, AChoicePicksAnEarnedRewardUnlocks) {
    using activity_test::kClick;
    using activity_test::kPick;
    using activity_test::kUnlock;
    // Both passes share one world. The recorded sounds are cleared first, and the second step,
    // tagged "b", replaces the row of the first.
    for (bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        w.audio->Clear();
        GameSfxController::Instance->ChangeGameSoundState(soundOn ? GameSfxController::GameSfxState::UnPause
                                                                  : GameSfxController::GameSfxState::Pause);
        Step step = AddStep({Type::SimpleItem, Type::RewardItem}, false, soundOn ? "a" : "b");
        struct Moment {
            const char* what;
            std::function<void()> act;
            int clicks, picks, unlocks;
        };
        // The numbers are totals since the clear, not per moment: the fourth row's 3 clicks and 2
        // picks include those before it. Once claimed, the reward item picks like a free one, with
        // no second unlock.
        const std::vector<Moment> moments = {
            {"free item tapped", [&] { Tap(0); }, 1, 1, 0},
            {"reward item tapped, its ad shown", [&] { Tap(1); }, 2, 1, 0},
            {"reward earned", [&] { EarnReward(); }, 2, 1, 1},
            {"claimed reward item tapped again", [&] { Tap(1); }, 3, 2, 1},
        };
        for (const Moment& m : moments) {
            m.act();
            // With the sound off each expected total becomes zero, so one table serves both
            // passes.
            const int on = soundOn ? 1 : 0;
            EXPECT_EQ(w.Plays(kClick), m.clicks * on) << m.what;
            EXPECT_EQ(w.Plays(kPick), m.picks * on) << m.what;
            EXPECT_EQ(w.Plays(kUnlock), m.unlocks * on) << m.what;
        }
        // The choice itself must work the same with the sound off.
        EXPECT_EQ(Shown(step), soundOn ? "objecta1" : "objectb1");
        if (!soundOn) {
            // Checked apart from the counts above, which cover three named sounds; here no voice
            // of any kind may have been started.
            EXPECT_TRUE(w.audio->voices().empty());
        }
    }
}

TEST_F(SelectionScene, OneEarnedRewardFreesEveryRewardItemOfTheStep) {
    Step step = AddStep({Type::RewardItem, Type::RewardItem}, false);
    Tap(0);
    EarnReward();
    EXPECT_EQ(Shown(step), "object0");

    Tap(1);
    // The claim is kept by the step's handler and not by the button, so the second reward item is
    // chosen without another ad.
    EXPECT_EQ(network.Count("ShowRewardedAd"), 1);
    EXPECT_EQ(Shown(step), "object1");
    // Only the button whose ad was watched lost its badge.
    EXPECT_FALSE(Badge(0));
    EXPECT_TRUE(Badge(1));
}

TEST_F(SelectionScene, NoRewardedAdMeansNoChoiceAndTheItemCanBeTappedAgain) {
    Step step = AddStep({Type::SimpleItem, Type::RewardItem}, true);
    // Set to a known value, so the later change to true can come only from the earned reward.
    ui->showPremiumIcon = false;
    network.rewardedReady = false;

    Tap(1);
    // Readiness is looked at before the ad is requested, so the network sees no request and no
    // callback is left waiting.
    EXPECT_EQ(network.Count("ShowRewardedAd"), 0);
    EXPECT_EQ(Shown(step), "");
    EXPECT_FALSE(NextShown());
    EXPECT_FALSE(ui->showPremiumIcon);
    EXPECT_TRUE(Badge(1));

    // The failed attempt must leave nothing behind: the same tap now asks for the ad and the
    // choice goes through.
    network.rewardedReady = true;
    Tap(1);
    EXPECT_EQ(network.Count("ShowRewardedAd"), 1);
    EarnReward();
    EXPECT_EQ(Shown(step), "object1");
    EXPECT_TRUE(ui->showPremiumIcon);
}

struct PremiumCase {
    const char* label;
    bool premiumObjectCheck;
    bool flagBefore;
    // Taps in order; 'S' the free item, 'R' the reward item with the reward
    // earned if an ad is asked for, 'r' the reward item whose ad is not watched
    // to the end.
    std::string taps;
    bool flagAfter;
    friend std::ostream& operator<<(std::ostream& os, const PremiumCase& c) { return os << c.label; }
};

// The scene already derives from ::testing::Test, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SelectionPremium : public SelectionScene, public ::testing::WithParamInterface<PremiumCase> {};

TEST_P(SelectionPremium, TheLastChoiceDecidesThePremiumFlagOnlyWhenAsked) {
    const PremiumCase& c = GetParam();
    AddStep({Type::SimpleItem, Type::RewardItem}, c.premiumObjectCheck);
    // Set after the step has started and before the first tap, so the taps alone can change it.
    ui->showPremiumIcon = c.flagBefore;
    for (char tap : c.taps) {
        Tap(tap == 'S' ? 0 : 1);
        // A second 'R' finds the reward already claimed and asks for no ad. The callback is then
        // null, and calling EarnReward would fail the test.
        if (tap == 'R' && network.rewarded.complete) EarnReward();
    }
    EXPECT_EQ(ui->showPremiumIcon, c.flagAfter) << c.label;
}

// In "RSR" the first R earns the reward and sets the flag, S clears it, and the last R sets it
// again with no ad. In the unchecked steps the flag must keep its starting value whatever is
// chosen, so both starting values are tried.
INSTANTIATE_TEST_SUITE_P(
    Flags, SelectionPremium,
    ::testing::Values(PremiumCase{"reward then free ends normal", true, false, "RS", false},
                      PremiumCase{"free then reward ends premium", true, false, "SR", true},
                      PremiumCase{"claimed reward chosen again is premium", true, false, "RSR", true},
                      PremiumCase{"unwatched ad leaves the flag", true, true, "r", true},
                      PremiumCase{"unchecked step keeps a premium flag", false, true, "SR", true},
                      PremiumCase{"unchecked step keeps a normal flag", false, false, "RR", false}));

TEST_F(SelectionScene, NextHidesTheRowAtOnceAndCompletesTheStepOneSecondLater) {
    Step step = AddStep({Type::SimpleItem}, false);
    Tap(0);
    // Taken after the tap, whose own vibration would otherwise be counted; pressing Next must add
    // none.
    const int v0 = MediumVibrations();

    ui->OnActivityNextButtonClick();
    EXPECT_FALSE(NextShown());
    EXPECT_FALSE(scrollView->activeSelf());
    EXPECT_EQ(MediumVibrations(), v0);

    // The checks at 0.95 and 1.05 seconds close in on the one-second delay, and the one after 3.05
    // shows that the event is not raised twice.
    w.tw.Advance(0.95);
    EXPECT_EQ(*step.completions, 0);
    w.tw.Advance(0.1);
    EXPECT_EQ(*step.completions, 1);
    w.tw.Advance(2.0);
    EXPECT_EQ(*step.completions, 1);
}

TEST_F(SelectionScene, ASecondStepReplacesTheRowAndTheClassWideCompletion) {
    Step first = AddStep({Type::SimpleItem, Type::RewardItem, Type::SimpleItem}, false, "A");
    ItemsButton* oldButton = Item(0);
    // The Ref turns false once the button is destroyed, so the old row can be checked without
    // touching a dead pointer.
    engine::Ref<ItemsButton> oldRef(oldButton);
    Tap(0);
    ui->OnActivityNextButtonClick();
    // The first step's delay has to run out before the second step starts, because the class-wide
    // event then moves to the new one.
    w.tw.Advance(1.05);
    EXPECT_EQ(*first.completions, 1);

    Step second = AddStep({Type::RewardItem, Type::SimpleItem}, false, "B");
    EXPECT_FALSE(oldRef);
    // Two buttons and not five: the old three are removed, not added to.
    ASSERT_EQ(content->transform.childCount(), 2);
    EXPECT_TRUE(Badge(0));
    EXPECT_EQ(Item(1)->icon->sprite->name(), "iconB1");
    EXPECT_EQ(SelectionHandler::OnComplete(), &second.handler->onComplete);

    Tap(1);
    EXPECT_EQ(Shown(second), "objectB1");
    // The new step draws on its own renderer, so the picture chosen in the first step stays in
    // place.
    EXPECT_EQ(Shown(first), "objectA0");
    ui->OnActivityNextButtonClick();
    w.tw.Advance(1.05);
    // The second Next must reach the second step's listener alone, so the first counter stays at
    // 1.
    EXPECT_EQ(*first.completions, 1);
    EXPECT_EQ(*second.completions, 1);
}

TEST_F(SelectionScene, DelayForNextWithTheStepGoneRaisesNothing) {
    Step step = AddStep({Type::RewardItem}, true);
    // Leaves an ad waiting, so the network still holds a callback that leads to the step destroyed
    // next.
    Tap(0);
    w.tw->Destroy(step.handler->gameObject());
    // The class-wide pointer is already null with no frame run since the destroy, so a later Next
    // cannot follow it to a dead event.
    EXPECT_EQ(SelectionHandler::OnComplete(), nullptr);

    // A late reward and a late Next find nothing to act on.
    EarnReward();
    // Next still starts its one-second delay, and at the end of it there is no event to raise.
    ui->OnActivityNextButtonClick();
    w.tw.Advance(1.5);
    EXPECT_EQ(*step.completions, 0);
    EXPECT_FALSE(w.tw.log().ContainsError(""));
}

TEST_F(SelectionScene, SetSelectedSpriteTakesThePictureChosenBeforeItsFirstFrame) {
    Step step = AddStep({Type::SimpleItem, Type::SimpleItem}, false);
    // The handler is assigned before the frame runs, because the viewer reads the chosen picture
    // when it starts.
    auto addViewer = [&](const std::string& name) {
        engine::GameObject* obj = w.tw->CreateGameObject(name);
        auto* renderer = obj->AddComponent<engine::SpriteRenderer>();
        obj->AddComponent<SetSelectedSprite>()->selectionHandler = step.handler;
        w.tw.Frame();
        return renderer;
    };
    engine::SpriteRenderer* early = addViewer("Early");
    // Nothing had been chosen at that point, so the viewer has no picture, and a later choice does
    // not give it one.
    EXPECT_EQ(early->sprite, nullptr);

    Tap(0);
    engine::SpriteRenderer* late = addViewer("Late");
    ASSERT_NE(late->sprite, nullptr);
    EXPECT_EQ(late->sprite->name(), "object0");

    // The viewer copies the picture once and does not follow the handler, so a new choice changes
    // neither of the two.
    Tap(1);
    EXPECT_EQ(early->sprite, nullptr);
    EXPECT_EQ(late->sprite->name(), "object0");
}

TEST_F(SelectionScene, StepAndViewerLoadFromAuthoredData) {
    // A button type may be written by name or by number: the third item's 0 loads as SimpleItem
    // and gets no badge. The items name no icons, and the row must still be built from them.
    nlohmann::json level = R"({"name": "Level", "children": [
        {"name": "Step", "components": [{"type": "SelectionHandler", "fields": {
            "selection": {"selection": [{"buttonType": "SimpleItem"}, {"buttonType": "RewardItem"},
                                        {"buttonType": 0}]},
            "selectionRenderer": "ref:/Level/Step/Picture",
            "premiumObjectCheck": true,
            "onComplete": [{"target": "ref:/Level/Step/Picture", "call": "GameObject.SetActive", "arg": false}]}}],
         "children": [{"name": "Picture", "components": [{"type": "SpriteRenderer"}]}]},
        {"name": "Viewer", "components": [{"type": "SpriteRenderer"},
            {"type": "SetSelectedSprite", "fields": {"selectionHandler": "ref:/Level/Step"}}]}]})"_json;
    engine::GameObject* root = w.tw->Instantiate(engine::Prefab{"selection_level.json", "Level", level});
    ASSERT_NE(root, nullptr);
    auto* handler = root->transform.Find("Step")->GetComponent<SelectionHandler>();
    EXPECT_TRUE(handler->premiumObjectCheck);
    // The reference names an object, and the field receives the component of its own type found on
    // that object.
    EXPECT_EQ(handler->selectionRenderer.Get(),
              root->transform.Find("Step/Picture")->GetComponent<engine::SpriteRenderer>());
    EXPECT_EQ(root->transform.Find("Viewer")->GetComponent<SetSelectedSprite>()->selectionHandler.Get(),
              handler);
    // Loading alone has not built the row; the handler does that in its first frame.
    w.tw.Frame();

    ASSERT_EQ(content->transform.childCount(), 3);
    EXPECT_FALSE(Badge(0));
    EXPECT_TRUE(Badge(1));
    EXPECT_FALSE(Badge(2));

    Tap(0);
    ui->OnActivityNextButtonClick();
    w.tw.Advance(1.05);
    // The authored completion call, with its argument false, has switched the picture object off
    // after the one-second delay.
    EXPECT_FALSE(root->transform.Find("Step/Picture")->activeSelf());
}

// The type is a plain int, so a case can hold numbers that name no button type.
struct TypeCase {
    const char* label;
    int type;
    bool badgeBefore;
    bool badgeAfter;
    friend std::ostream& operator<<(std::ostream& os, const TypeCase& c) { return os << c.label; }
};

class ItemsButtonType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ItemsButtonType, SetsTheTypeAndTheBadge) {
    const TypeCase& c = GetParam();
    engine::test::TestWorld tw;
    engine::GameObject* obj = tw->CreateGameObject("Item");
    // The button stands alone, with no handler or row, so the badge can change only through
    // SetButtonType.
    auto* item = obj->AddComponent<ItemsButton>();
    item->rewardIcon = tw->CreateGameObject("Badge", obj);
    item->rewardIcon->SetActive(c.badgeBefore);
    item->SetButtonType(static_cast<Type>(c.type));
    // The type is stored as given even when it is unknown; only the badge is left alone in that
    // case.
    EXPECT_EQ(static_cast<int>(item->GetButtonType()), c.type) << c.label;
    EXPECT_EQ(item->rewardIcon->activeSelf(), c.badgeAfter) << c.label;
}

// An unknown type is tried with the badge shown and with it hidden, since a single case could not
// tell "left alone" from "always shown" or "always hidden".
INSTANTIATE_TEST_SUITE_P(Types, ItemsButtonType,
                         ::testing::Values(TypeCase{"free hides", 0, true, false},
                                           TypeCase{"reward shows", 1, false, true},
                                           TypeCase{"unknown leaves shown", 7, true, true},
                                           TypeCase{"unknown leaves hidden", -1, false, false}));

TEST_F(SelectionScene, AButtonOfUnknownTypeOnlyVibrates) {
    Step step = AddStep({Type::SimpleItem}, true);
    // Starts true because choosing a free item in a checked step would clear it, so a choice made
    // by mistake would show.
    ui->showPremiumIcon = true;
    // Changed after the row was built, so the tap must go by the button's present type and not by
    // the SimpleItem in the step's data.
    Item(0)->SetButtonType(static_cast<Type>(5));
    const int v0 = MediumVibrations();
    Tap(0);
    EXPECT_EQ(MediumVibrations() - v0, 1);
    EXPECT_EQ(Shown(step), "");
    EXPECT_EQ(network.Count("ShowRewardedAd"), 0);
    EXPECT_TRUE(ui->showPremiumIcon);
    EXPECT_FALSE(NextShown());
}

}  // namespace
