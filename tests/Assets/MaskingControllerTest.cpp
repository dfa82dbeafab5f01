#include <gtest/gtest.h>

#include "Assets/Script/DragController.h"
#include "Assets/Script/MaskingController.h"
#include "ScreensFixture.h"
#include "engine/erase/ErasableSprite.h"
#include "engine/render/Texture.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using engine::test::TestWorld;
using Type = MaskingController::MaskingType;

// A tool over a row of 1000-pixel pictures placed well away from where the
// tests press, so the pictures' own brush never touches them; the tests set
// each picture's progress exactly through its mask.
class MaskingTest : public ::testing::Test {
  protected:
    void Build(Type type, int pictures, bool restoreMode = false) {
        for (int i = 0; i < pictures; ++i) {
            engine::GameObject* g = f.tw->CreateGameObject("Picture" + std::to_string(i));
            g->transform.localPosition = {-150.0f + 150.0f * i, 300, 0};
            g->SetActive(false);
            auto* card = g->AddComponent<engine::ErasableSprite>();
            auto texture = std::make_shared<engine::Texture>(100, 10);
            texture->Fill({1, 1, 1, 1});
            card->sprite = engine::Sprite::FromTexture(texture, "picture");
            card->mode = restoreMode ? engine::ErasableSprite::BrushMode::Restore
                                     : engine::ErasableSprite::BrushMode::Erase;
            card->startErased = restoreMode;
            g->SetActive(true);
            cards.push_back(card);
        }
        engine::GameObject* t = f.tw->CreateGameObject("Tool");
        t->transform.localPosition = {0, -300, 0};
        drag = t->AddComponent<DragController>();
        masking = t->AddComponent<MaskingController>();
        masking->maskingType = type;
        masking->processIcon = ScreensFixture::MakeSprite("icon");
        for (auto* c : cards) masking->maskingScratchCard.emplace_back(c);
        masking->onComplete.AddListener([this] {
            ++completions;
            // Raised before the masks are completed and the bar is hidden.
            barShownAtCompletion = f.progressBar->activeSelf();
            progressAtCompletion = cards.empty() ? -1 : cards[0]->progress();
        });
        f.Begin();
        f.game->gameState = GameState::Gameplay;
    }

    // Exactly `erased` of the picture's 1000 pixels erased.
    static void SetErased(engine::ErasableSprite* card, int erased) {
        engine::EraseMask* mask = card->mask();
        mask->Fill(engine::EraseMask::kIntact);
        engine::EraseMask::Brush single{0.5f, 1.0f, 1.0f};
        for (int k = 0; k < erased; ++k)
            mask->Stamp(engine::EraseMask::Mode::Erase, k % 100 + 0.5f, k / 100 + 0.5f, single);
        ASSERT_FLOAT_EQ(card->progress(), erased / 1000.0f);
    }

    void Press() {
        f.tw.PointerDown(kPress);
        f.tw.Frame();
    }
    void Release() {
        f.tw.PointerUp(kPress);
        f.tw.Frame();
    }

    static constexpr Vec2 kPress{270, 150};

    ScreensFixture f;
    std::vector<engine::ErasableSprite*> cards;
    DragController* drag = nullptr;
    MaskingController* masking = nullptr;
    int completions = 0;
    bool barShownAtCompletion = false;
    float progressAtCompletion = -1;
};

TEST_F(MaskingTest, FirstFrameShowsAnEmptyBarWithTheIconBeforeAnyDrag) {
    Build(Type::Erase, 2);
    EXPECT_TRUE(f.progressBar->activeSelf());
    EXPECT_FLOAT_EQ(f.progressFill->fillAmount, 0.0f);
    EXPECT_EQ(f.processIcon->sprite, masking->processIcon);
    EXPECT_EQ(masking->progressCheck(), (std::vector<bool>{false, false}));
    EXPECT_FALSE(masking->IsInvoking("CheckMaskingCompletedOrNot"));
}

TEST_F(MaskingTest, EraseCompletesAtTheThresholdAndNotBelowIt) {
    Build(Type::Erase, 1);
    Press();
    SetErased(cards[0], 969);
    f.tw.Advance(0.35);
    EXPECT_EQ(completions, 0);
    EXPECT_NEAR(f.progressFill->fillAmount, 0.969f, 1e-6);

    SetErased(cards[0], 970);
    f.tw.Advance(0.1);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(barShownAtCompletion);
    EXPECT_FLOAT_EQ(progressAtCompletion, 0.97f);
    // What was left is erased at once; the tool is locked, the bar gone.
    EXPECT_FLOAT_EQ(cards[0]->progress(), 1.0f);
    EXPECT_FALSE(drag->isDragDone);
    EXPECT_FALSE(f.progressBar->activeSelf());
    EXPECT_FLOAT_EQ(f.progressFill->fillAmount, 1.0f);
    EXPECT_FALSE(masking->IsInvoking("CheckMaskingCompletedOrNot"));
    f.tw.Advance(1.0);
    EXPECT_EQ(completions, 1);
}

TEST_F(MaskingTest, TwoPicturesStayDoneOnceReachedAndTheFirstDrivesTheBar) {
    Build(Type::Erase, 2);
    Press();
    SetErased(cards[0], 980);
    SetErased(cards[1], 500);
    f.tw.Advance(0.15);
    EXPECT_EQ(masking->progressCheck(), (std::vector<bool>{true, false}));
    EXPECT_NEAR(f.progressFill->fillAmount, 0.98f, 1e-6);

    // The first picture falls back while the player works on the second: still done.
    SetErased(cards[0], 100);
    SetErased(cards[1], 990);
    f.tw.Advance(0.1);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(cards[0]->progress(), 1.0f);
    EXPECT_FLOAT_EQ(cards[1]->progress(), 1.0f);
}

TEST_F(MaskingTest, RestoreCompletesAtOrBelowItsThresholdAndShowsWhatCameBack) {
    Build(Type::Restore, 1, true);
    EXPECT_FLOAT_EQ(cards[0]->progress(), 1.0f);  // starts fully erased
    Press();
    SetErased(cards[0], 110);
    f.tw.Advance(0.25);
    EXPECT_EQ(completions, 0);
    EXPECT_NEAR(f.progressFill->fillAmount, 0.89f, 1e-6);

    SetErased(cards[0], 100);
    f.tw.Advance(0.1);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(cards[0]->progress(), 0.0f);  // fully intact
    EXPECT_FALSE(f.progressBar->activeSelf());
}

TEST_F(MaskingTest, LiftingBeforeThePollWaitsForTheNextDrag) {
    Build(Type::Erase, 1);
    Press();
    f.tw.Advance(0.12);  // one poll done
    SetErased(cards[0], 999);
    Release();  // before the next poll
    f.tw.Advance(2.0);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(masking->IsInvoking("CheckMaskingCompletedOrNot"));

    Press();
    f.tw.Advance(0.08);
    EXPECT_EQ(completions, 0);
    f.tw.Advance(0.04);
    EXPECT_EQ(completions, 1);
}

TEST_F(MaskingTest, ACompletedToolNeitherDragsNorPolls) {
    Build(Type::Erase, 1);
    Press();
    SetErased(cards[0], 1000);
    f.tw.Advance(0.15);
    ASSERT_EQ(completions, 1);
    Release();
    Vec3 at = drag->transform().position();
    f.tw.PointerDown({100, 100});
    f.tw.Frame();
    f.tw.PointerMove({120, 140});
    f.tw.Advance(0.5);
    EXPECT_EQ(drag->transform().position(), at);
    EXPECT_FALSE(drag->isDragging);
    EXPECT_FALSE(masking->IsInvoking("CheckMaskingCompletedOrNot"));
    EXPECT_EQ(completions, 1);
}

TEST_F(MaskingTest, NoneNeverCompletesWithPicturesAndCompletesAtOnceWithout) {
    Build(Type::None, 1);
    Press();
    SetErased(cards[0], 1000);
    f.tw.Advance(0.5);
    EXPECT_EQ(completions, 0);
    EXPECT_FLOAT_EQ(cards[0]->progress(), 1.0f);
}

TEST_F(MaskingTest, NoneWithoutPicturesCompletesAtTheFirstPoll) {
    Build(Type::None, 0);
    Press();
    f.tw.Advance(0.15);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(drag->isDragDone);
}

TEST_F(MaskingTest, EraseWithoutPicturesFailsEachPollAndNeverCompletes) {
    Build(Type::Erase, 0);
    Press();
    f.tw.Advance(0.35);
    EXPECT_EQ(completions, 0);
    EXPECT_GE(f.tw.log().Count("no picture in maskingScratchCard"), 3);
}

}  // namespace
