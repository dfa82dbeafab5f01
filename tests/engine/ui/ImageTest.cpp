/*
 * Checks what UI images and buttons put on the render list: each test builds a canvas with a 200 x
 * 100 box centred at (200, 150), changes public fields, then compares draw items or the image's
 * own rectangle. DrawsOf filters a freshly collected list down to one object, so every reading
 * reflects the fields as they stand at that moment. Screen y grows upwards while sprite source
 * rows count from the top, so vertical fills have opposite offsets in the two rectangles.
 */
#include <gtest/gtest.h>

#include "engine/backend/test/TestWorld.h"
#include "engine/render/RenderList.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageTween.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestUtil.h"

namespace {

using engine::DrawItem;
using engine::Image;
using engine::Rect;
using engine::RectInt;
using engine::RenderList;
using engine::Sprite;
using engine::Texture;
using engine::test::TestWorld;

std::shared_ptr<Sprite> MakeSprite(int w, int h) {
    return Sprite::FromTexture(std::make_shared<Texture>(w, h), "s");
}

// Matches the source object itself, so a child's items are left out and need a call of their own,
// as the button test does for its label.
std::vector<DrawItem> DrawsOf(engine::World& w, const engine::GameObject* g) {
    RenderList list;
    list.Collect(w);
    std::vector<DrawItem> out;
    for (auto& item : list.items())
        if (item.sourceObject == g) out.push_back(item);
    return out;
}

TEST(Image, FillShowsThePartFromItsOrigin) {
    struct Case {
        const char* what;
        Image::FillMethod method;
        int origin;
        float amount;
        Rect dest;       // box at (100, 100) size 200 x 100
        RectInt source;  // sprite 40 x 20, rows top down
    };
    // Box and sprite are cut by the same fraction. For "right quarter", 200 * 0.25 gives a 50 wide
    // strip starting at 100 + 150 = 250, and 40 * 0.25 gives 10 source columns starting at 30.
    const Case cases[] = {
        {"full", Image::FillMethod::Horizontal, 0, 1, {100, 100, 200, 100}, {0, 0, 40, 20}},
        {"left quarter", Image::FillMethod::Horizontal, 0, 0.25f, {100, 100, 50, 100}, {0, 0, 10, 20}},
        {"right quarter", Image::FillMethod::Horizontal, 1, 0.25f, {250, 100, 50, 100}, {30, 0, 10, 20}},
        {"bottom half", Image::FillMethod::Vertical, 0, 0.5f, {100, 100, 200, 50}, {0, 10, 40, 10}},
        {"top half", Image::FillMethod::Vertical, 1, 0.5f, {100, 150, 200, 50}, {0, 0, 40, 10}},
        {"no fill method", Image::FillMethod::None, 0, 0.25f, {100, 100, 200, 100}, {0, 0, 40, 20}},
        {"over one clamps", Image::FillMethod::Horizontal, 0, 3, {100, 100, 200, 100}, {0, 0, 40, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld tw;
        auto* g = uitest::MakeBox(tw.world(), uitest::MakeCanvas(tw.world()), "Bar", {200, 150}, {200, 100});
        auto* image = g->GetComponent<Image>();
        image->sprite = MakeSprite(40, 20);
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillAmount = c.amount;
        auto draws = DrawsOf(tw.world(), g);
        // Fatal, because the next lines index the first item.
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].dest, c.dest);
        EXPECT_EQ(draws[0].source, c.source);
    }
}

TEST(Image, EmptyFillAndZeroOpacityDrawNothing) {
    TestWorld tw;
    auto* g = uitest::MakeBox(tw.world(), uitest::MakeCanvas(tw.world()), "Bar", {200, 150}, {200, 100});
    auto* image = g->GetComponent<Image>();
    image->fillAmount = 0;
    EXPECT_TRUE(DrawsOf(tw.world(), g).empty());
    // Back to a full fill, so that zero opacity alone accounts for the empty result.
    image->fillAmount = 1;
    image->color.a = 0;
    EXPECT_TRUE(DrawsOf(tw.world(), g).empty());
}

TEST(Image, PreserveAspectFitsInsideAndNativeSizeUsesPixels) {
    TestWorld tw;
    auto* g = uitest::MakeBox(tw.world(), uitest::MakeCanvas(tw.world()), "Icon", {200, 150}, {200, 100});
    auto* image = g->GetComponent<Image>();
    image->sprite = MakeSprite(50, 50);
    image->preserveAspect = true;
    // The smaller of 200 / 50 and 100 / 50 sets the scale, 2, giving 100 x 100 centred in the box:
    // x = 200 - 50 = 150.
    EXPECT_EQ(image->DrawRect(), (Rect{150, 100, 100, 100}));
    image->sprite = MakeSprite(400, 100);
    // Here the width limits: 200 / 400 = 0.5 gives 200 x 50, and y = 150 - 25 = 125.
    EXPECT_EQ(image->DrawRect(), (Rect{100, 125, 200, 50}));
    image->SetNativeSize();
    EXPECT_EQ(image->DrawRect(), (Rect{0, 100, 400, 100}));  // centred on the same point
}

TEST(Image, FadeAndFillTweensDriveOpacityAndFill) {
    TestWorld tw;
    auto* g = uitest::MakeBox(tw.world(), uitest::MakeCanvas(tw.world()), "Bar", {200, 150}, {200, 100});
    auto* image = g->GetComponent<Image>();
    image->fillAmount = 0;
    bool filled = false;
    // Linear easing is what makes the fill 0.5 after one of its two seconds.
    engine::ImageTween::Fill(image, 1, 2).SetEase(engine::Ease::Linear).OnComplete([&] { filled = true; });
    engine::ImageTween::Fade(image, 0, 1);
    tw.Advance(1);
    EXPECT_NEAR(image->fillAmount, 0.5f, 0.02f);
    EXPECT_NEAR(image->color.a, 0, 0.02f);
    // Goes slightly past the two-second end, so the last step and the completion callback have
    // both run.
    tw.Advance(1.05);
    EXPECT_TRUE(filled);
    EXPECT_FLOAT_EQ(image->fillAmount, 1);
    EXPECT_THROW(engine::ImageTween::Fade(nullptr, 1, 1), engine::NullReferenceError);
}

TEST(Button, DimsItsSubtreeWhenNotInteractableAndDarkensWhilePressed) {
    TestWorld tw;
    auto* b = uitest::MakeBox(tw.world(), uitest::MakeCanvas(tw.world()), "B", {200, 150}, {200, 100});
    auto* label = tw->CreateGameObject("Label", b);
    label->AddComponent<engine::Text>()->text = "Go";
    auto* button = b->AddComponent<engine::Button>();
    // Lists the button's own image first and the label's text second; the indexes below rely on
    // that order.
    auto colours = [&] {
        std::vector<engine::Color> out;
        for (auto& d : DrawsOf(tw.world(), b)) out.push_back(d.color);
        for (auto& d : DrawsOf(tw.world(), label)) out.push_back(d.color);
        return out;
    };
    auto normal = colours();
    ASSERT_EQ(normal.size(), 2u);
    button->interactable = false;
    auto dim = colours();
    EXPECT_LT(dim[0].a, normal[0].a);
    EXPECT_LT(dim[1].a, normal[1].a);
    button->interactable = true;
    // The pointer goes down at the box's centre and stays down, so the colours are read mid-press.
    // Only the red channel may drop here, since unchanged alpha is what tells pressed from
    // disabled.
    tw.PointerDown({200, 150});
    tw.Frame();
    auto held = colours();
    EXPECT_LT(held[0].r, normal[0].r);
    EXPECT_FLOAT_EQ(held[0].a, normal[0].a);
}

}  // namespace
