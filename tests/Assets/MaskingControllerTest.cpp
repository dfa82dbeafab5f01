#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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

// Short dabs: the finger lifts before the next poll. The release looks once
// more, so a picture finished between polls completes at once; one short of
// the threshold leaves the activity waiting, with no poll left running.
struct DabCase {
    const char* what;
    Type type;
    int erased;  // of 1000 pixels, set between the press and the release
    int completions;
};

class MaskingDab : public MaskingTest, public ::testing::WithParamInterface<DabCase> {};

TEST_P(MaskingDab, LiftingBeforeThePollChecksOnceMoreAtTheRelease) {
    const DabCase& c = GetParam();
    Build(c.type, 1, c.type == Type::Restore);
    Press();
    f.tw.Advance(0.05);  // no poll yet
    SetErased(cards[0], c.erased);
    Release();
    EXPECT_EQ(completions, c.completions);
    f.tw.Advance(1.0);
    EXPECT_EQ(completions, c.completions);
    EXPECT_FALSE(masking->IsInvoking("CheckMaskingCompletedOrNot"));
    EXPECT_EQ(drag->isDragDone, c.completions == 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MaskingDab,
                         ::testing::Values(DabCase{"erase finished by a dab", Type::Erase, 999, 1},
                                           DabCase{"erase short of the threshold", Type::Erase, 960, 0},
                                           DabCase{"restore finished by a dab", Type::Restore, 50, 1},
                                           DabCase{"restore short of the threshold", Type::Restore, 200, 0}),
                         [](const ::testing::TestParamInfo<DabCase>& info) {
                             std::string name = info.param.what;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// The same with the real brush: dabs of two frames each (press, release)
// over a small picture created after the tool, so its stamps land after the
// tool's release in the frame. No poll ever runs during so short a press; the
// checks at the releases complete the activity.
TEST(MaskingDabs, DabsThatWipeThePictureCompleteTheActivity) {
    ScreensFixture f;
    engine::GameObject* t = f.tw->CreateGameObject("Tool");
    t->transform.localPosition = {0, -300, 0};
    t->AddComponent<DragController>();
    auto* masking = t->AddComponent<MaskingController>();
    masking->maskingType = Type::Erase;
    engine::GameObject* g = f.tw->CreateGameObject("Picture");
    g->SetActive(false);
    auto* card = g->AddComponent<engine::ErasableSprite>();
    auto texture = std::make_shared<engine::Texture>(40, 40);
    texture->Fill({1, 1, 1, 1});
    card->sprite = engine::Sprite::FromTexture(texture, "picture");
    card->brushRadius = 24;
    g->SetActive(true);
    masking->maskingScratchCard.emplace_back(card);
    int completions = 0;
    masking->onComplete.AddListener([&] { ++completions; });
    f.Begin();
    f.game->gameState = GameState::Gameplay;

    for (int k = 0; k < 9; ++k) {
        const Vec2 d{-14.0f + 14.0f * (k % 3), -14.0f + 14.0f * (k / 3)};
        Vec2 at = TestWorld::WorldToScreen({d.x, d.y, 0});
        f.tw.PointerDown(at);
        f.tw.Frame();
        f.tw.PointerUp(at);
        f.tw.Frame();
        f.tw.Advance(0.3);
    }
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(card->progress(), 1.0f);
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
