/*
 * Checks how anchors, pivot, offsets, scale and local position combine into a screen rectangle,
 * with the origin at the bottom left and y growing upwards. A table of cases covers one child in a
 * fixed parent, and two further tests follow the result down a hierarchy from the canvas.
 */
#include <gtest/gtest.h>

#include "engine/backend/test/TestWorld.h"
#include "tests/engine/ui/UiTestUtil.h"

namespace {

using engine::Rect;
using engine::RectTransform;
using engine::Vec2;
using engine::test::TestWorld;

void ExpectRect(Rect actual, Rect expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.w, expected.w);
    EXPECT_FLOAT_EQ(actual.h, expected.h);
}

struct LayoutCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expected;  // inside a 200 x 100 parent at (100, 200)
};

class RectLayout : public ::testing::TestWithParam<LayoutCase> {};

// The size is the anchor span times the parent's size plus sizeDelta, and the pivot is placed
// within that span. For "StretchInset" the width is 200 - 20 = 180 about the centre x of 200, so
// the left edge is 200 - 90 = 110.
TEST_P(RectLayout, PlacesTheRectInsideItsParent) {
    const LayoutCase& c = GetParam();
    TestWorld tw;
    auto* canvas = uitest::MakeCanvas(tw.world());
    auto* parent = uitest::MakeBox(tw.world(), canvas, "Parent", {200, 250}, {200, 100});
    auto* child = tw->CreateGameObject("Child", parent);
    auto* rt = child->AddComponent<RectTransform>();
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.anchoredPosition;
    rt->sizeDelta = c.sizeDelta;
    ExpectRect(rt->ScreenRect(), c.expected);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectLayout,
    ::testing::Values(
        LayoutCase{
            "CentredPoint", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 20}, {180, 240, 40, 20}},
        LayoutCase{"BottomLeftCorner", {0, 0}, {0, 0}, {0, 0}, {10, 5}, {40, 20}, {110, 205, 40, 20}},
        LayoutCase{"TopRightPivot", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {40, 20}, {260, 280, 40, 20}},
        LayoutCase{"StretchInset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {110, 205, 180, 90}},
        LayoutCase{"StretchAcrossTop", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}, {100, 270, 200, 30}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RectTransform, CanvasIsTheScreenAndBareObjectsFillTheirParent) {
    TestWorld tw;
    auto* canvas = uitest::MakeCanvas(tw.world());
    canvas->transform.localPosition = {500, 500, 0};  // a canvas ignores its transform
    ExpectRect(RectTransform::ScreenRectOf(canvas), {0, 0, 540, 960});
    auto* panel = tw->CreateGameObject("Panel", canvas);
    // The panel has no RectTransform, so it takes its parent's whole rectangle; its local position
    // then shifts that without resizing it.
    ExpectRect(RectTransform::ScreenRectOf(panel), {0, 0, 540, 960});
    panel->transform.localPosition = {10, -20, 0};
    ExpectRect(RectTransform::ScreenRectOf(panel), {10, -20, 540, 960});
}

TEST(RectTransform, ScaleAndLocalPositionCarryDownToChildren) {
    TestWorld tw;
    auto* canvas = uitest::MakeCanvas(tw.world());
    auto* popup = uitest::MakeBox(tw.world(), canvas, "Popup", {270, 480}, {200, 100});
    auto* button = tw->CreateGameObject("Button", popup);
    auto* rt = button->AddComponent<RectTransform>();
    rt->SetAnchor({1, 1});
    rt->pivot = {1, 1};
    rt->anchoredPosition = {-10, -10};
    rt->sizeDelta = {20, 20};
    // The popup's top-right corner is (370, 530). The offset puts the button's pivot at (360,
    // 520), and its 20 x 20 size extends left and down to (340, 500).
    ExpectRect(rt->ScreenRect(), {340, 500, 20, 20});

    // Scaling the popup about its centre halves everything inside it, offsets included.
    popup->transform.localScale = {0.5f, 0.5f, 1};
    ExpectRect(RectTransform::ScreenRectOf(popup), {220, 455, 100, 50});
    // The scaled corner is (320, 505); the offset shrinks to -5 and the size to 10, giving 320 - 5
    // - 10 = 305.
    ExpectRect(rt->ScreenRect(), {305, 490, 10, 10});
    Vec2 scale;
    RectTransform::ScreenRectOf(button, &scale);
    EXPECT_FLOAT_EQ(scale.x, 0.5f);

    // A move tween on the transform moves the whole popup.
    popup->transform.localScale = {1, 1, 1};
    popup->transform.localPosition = {-270, 0, 0};
    // The local position adds to the anchored one: 340 - 270 = 70.
    ExpectRect(rt->ScreenRect(), {70, 500, 20, 20});
}

}  // namespace
