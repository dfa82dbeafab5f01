/*
 * Plays a level step with two brushes through simulated pointer input and checks how picking one
 * of them works. A press on a resting brush makes ToolChoice pick that option: its listeners run,
 * the other brush is put away, and the same finger goes on to drag and paint with the picked one.
 * The fixture wires counters to the listeners, so the tests can tell a single pick from a repeated
 * or missing one. The remaining cases cover a press on empty ground, a second pick, and option
 * numbers out of range, which leave the choice as it was.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Assets/Script/DragController.h"
#include "Assets/Script/MaskingController.h"
#include "Assets/Script/MouseDown.h"
#include "Assets/Script/ToolChoice.h"
#include "ScreensFixture.h"
#include "engine/core/Log.h"
#include "engine/erase/ErasableSprite.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Texture.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using engine::test::TestWorld;

// A paint step as a level lays it out: two brushes at rest at the bottom, each
// with a tap collider and a restore activity over its own colour of the same
// house, whose picture stays hidden until that brush is picked.
class ToolChoiceTest : public ::testing::Test {
  protected:
    // chosen counts calls of this option's own onChosen and done counts completions of its
    // painting; stepChosen below counts the onChosen of the whole choice.
    struct Brush {
        DragController* tool = nullptr;
        engine::ErasableSprite* paint = nullptr;
        int chosen = 0, done = 0;
    };

    void SetUp() override {
        step = f.tw->CreateGameObject("Step");
        for (int i = 0; i < 2; ++i) {
            auto& b = brushes[i];
            engine::GameObject* paint = f.tw->CreateGameObject("Paint" + std::to_string(i), step);
            paint->transform.localPosition = {0, 100, 0};
            paint->SetActive(false);
            b.paint = paint->AddComponent<engine::ErasableSprite>();
            auto texture = std::make_shared<engine::Texture>(200, 100);
            texture->Fill({1, 1, 1, 1});
            b.paint->sprite = engine::Sprite::FromTexture(texture, "house" + std::to_string(i));
            b.paint->mode = engine::ErasableSprite::BrushMode::Restore;
            b.paint->startErased = true;
            b.paint->brushRadius = 30;

            engine::GameObject* tool = f.tw->CreateGameObject("Brush" + std::to_string(i), step);
            tool->transform.localPosition = kRest[i];
            tool->AddComponent<engine::BoxCollider2D>()->size = {60, 60};
            tool->AddComponent<MouseDown>();
            b.tool = tool->AddComponent<DragController>();
            auto* masking = tool->AddComponent<MaskingController>();
            masking->maskingType = MaskingController::MaskingType::Restore;
            masking->maskingScratchCard.emplace_back(b.paint);
            // b names an element of the brushes array, not a loop variable, so the captured
            // reference stays good after the loop and for as long as the fixture lives.
            masking->onComplete.AddListener([&b] { ++b.done; });
        }
        // The options are filled before f.Begin(), so their listeners are in place when the world
        // starts running.
        choice = step->AddComponent<ToolChoice>();
        choice->options.resize(2);
        for (int i = 0; i < 2; ++i) {
            ToolOption& o = choice->options[i];
            o.tool = brushes[i].tool;
            o.levelCompleteIcon = ScreensFixture::MakeSprite("complete_" + std::to_string(i));
            Brush* b = &brushes[i];
            o.onChosen.AddListener([b] {
                ++b->chosen;
                b->paint->gameObject()->SetActive(true);
            });
        }
        choice->onChosen.AddListener([this] { ++stepChosen; });
        f.Begin();
        f.game->gameState = GameState::Gameplay;
        f.tw.Frame();
    }

    static Vec2 Screen(Vec3 world) { return TestWorld::WorldToScreen(world); }
    void Press(Vec3 at) {
        f.tw.PointerDown(Screen(at));
        f.tw.Frame();
    }
    void MoveTo(Vec3 at) {
        f.tw.PointerMove(Screen(at));
        f.tw.Frame();
    }
    void Release(Vec3 at) {
        f.tw.PointerUp(Screen(at));
        f.tw.Frame();
    }
    // Paints the house in rows, finger held, then lifts.
    void PaintHouse() {
        // The picture is centred at y = 100 and its texture is 100 high. Counting texels as world
        // units, it spans y 50 to 150, and with a radius of 30 the rows cover 100 to 160, 60 to
        // 120 and 30 to 90, so the bands overlap and leave no gap.
        for (float y : {130.0f, 90.0f, 60.0f}) {
            MoveTo({-90, y, 0});
            MoveTo({90, y, 0});
        }
        Release({90, 60, 0});
        for (int i = 0; i < 12; ++i) f.tw.Frame();
    }

    // The colliders are 60 wide, so the brushes cover x -150 to -90 and 90 to 150; a press at one
    // centre cannot hit the other, and a press at the origin hits neither.
    static constexpr Vec3 kRest[2] = {{-120, -268, 0}, {120, -268, 0}};

    ScreensFixture f;
    engine::GameObject* step = nullptr;
    ToolChoice* choice = nullptr;
    Brush brushes[2];
    int stepChosen = 0;
};

TEST_F(ToolChoiceTest, NoPressDragsAToolBeforeOneIsPicked) {
    Press({0, 0, 0});
    MoveTo({40, 40, 0});
    for (auto& b : brushes) {
        EXPECT_FALSE(b.tool->isDragging);
        // The loop takes b by reference, so its address minus the array start is the brush's
        // index; a copy would have an unrelated address.
        EXPECT_EQ(b.tool->transform().position(), kRest[&b - brushes]);
        EXPECT_FALSE(b.paint->gameObject()->activeSelf()) << "a picture shows before its tool is picked";
    }
    Release({40, 40, 0});
    EXPECT_EQ(choice->chosen(), -1);
    EXPECT_EQ(stepChosen, 0);
}

// Each brush, picked by the press that grabs it, paints its own picture in
// the same stroke; the other brush is put away and its picture never shows.
class ToolChoicePick : public ToolChoiceTest, public ::testing::WithParamInterface<int> {};

TEST_P(ToolChoicePick, ThePressThatPicksABrushAlsoPaintsWithIt) {
    const int pick = GetParam();
    auto& picked = brushes[pick];
    auto& left = brushes[1 - pick];
    Press(kRest[pick]);
    EXPECT_EQ(choice->chosen(), pick);
    EXPECT_EQ(picked.chosen, 1);
    EXPECT_EQ(left.chosen, 0);
    EXPECT_EQ(stepChosen, 1);
    EXPECT_TRUE(picked.tool->isDragging) << "the picking press drags the brush";
    EXPECT_FALSE(left.tool->gameObject()->activeSelf()) << "the other brush is put away";
    ASSERT_TRUE(f.ui->chosenLevelCompleteSprite);
    EXPECT_EQ(f.ui->chosenLevelCompleteSprite->name(), "complete_" + std::to_string(pick));

    MoveTo({-90, 130, 0});
    EXPECT_EQ(picked.tool->transform().position(), (Vec3{-90, 130, 0}));
    // The picture starts erased with progress at 1, and restoring lowers it, so a value below 1
    // shows paint from the move just made.
    EXPECT_LT(picked.paint->progress(), 1.0f) << "the picking stroke painted nothing";
    PaintHouse();
    EXPECT_EQ(picked.done, 1) << "progress " << picked.paint->progress();
    EXPECT_FALSE(left.paint->gameObject()->activeSelf());
    EXPECT_EQ(left.done, 0);
}

INSTANTIATE_TEST_SUITE_P(EitherBrush, ToolChoicePick, ::testing::Values(0, 1));

TEST_F(ToolChoiceTest, OnlyTheFirstPickCounts) {
    Press(kRest[1]);
    Release(kRest[1]);
    // The picked brush's collider is off: a press on it again is a drag, not a pick.
    Press(brushes[1].tool->transform().position());
    Release(brushes[1].tool->transform().position());
    choice->Choose(0);  // an authored call after the pick
    EXPECT_EQ(choice->chosen(), 1);
    EXPECT_EQ(brushes[1].chosen, 1);
    EXPECT_EQ(brushes[0].chosen, 0);
    EXPECT_EQ(stepChosen, 1);
    EXPECT_FALSE(brushes[0].tool->gameObject()->activeSelf());
}

TEST_F(ToolChoiceTest, AnOptionOutOfRangeIsNamedAndPicksNothing) {
    {
        engine::ScopedLogCapture log;
        // -1 and 2 lie just outside the two options 0 and 1. -1 is also what chosen() returns
        // while nothing is picked, so it must not be taken for a choice.
        for (int bad : {-1, 2}) choice->Choose(bad);
        EXPECT_TRUE(log->ContainsError("ToolChoice on '/Step': no option -1"));
        EXPECT_TRUE(log->ContainsError("ToolChoice on '/Step': no option 2"));
    }
    EXPECT_EQ(choice->chosen(), -1);
    // Still open: a tap picks as usual.
    Press(kRest[0]);
    EXPECT_EQ(choice->chosen(), 0);
}

}  // namespace
