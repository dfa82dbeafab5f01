/*
 * Checks what RenderList collects from a world, in which order, and with which geometry and style.
 * World sprites come first, sorted by layer, order and creation; canvases follow by their own
 * order, each with parents before children. The first two tests reduce the list to object names
 * through Order, the others examine a single draw item.
 */
#include <gtest/gtest.h>

#include "engine/backend/test/TestWorld.h"
#include "engine/render/RenderList.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestUtil.h"

namespace {

using engine::DrawItem;
using engine::RenderList;
using engine::SpriteRenderer;
using engine::test::TestWorld;

// An item without a source object is listed as "?" and not dropped, so an unexpected item still
// shows up in the comparison.
std::vector<std::string> Order(engine::World& w) {
    RenderList list;
    list.Collect(w);
    std::vector<std::string> names;
    for (auto& item : list.items()) names.push_back(item.sourceObject ? item.sourceObject->name : "?");
    return names;
}

// The explicit size lets the renderer appear in the list without a sprite being set.
SpriteRenderer* AddSprite(TestWorld& tw, const std::string& name, int layer, int order) {
    auto* r = tw->CreateGameObject(name)->AddComponent<SpriteRenderer>();
    r->size = {10, 10};
    r->sortingLayer = layer;
    r->sortingOrder = order;
    return r;
}

TEST(RenderList, WorldSortsByLayerOrderThenCreationAndUiDrawsOnTop) {
    TestWorld tw;
    auto* back = uitest::MakeCanvas(tw.world(), 0, "Back");
    uitest::MakeBox(tw.world(), back, "BackPanel", {50, 50}, {10, 10});
    auto* front = uitest::MakeCanvas(tw.world(), 3, "Front");
    auto* panel = uitest::MakeBox(tw.world(), front, "Panel", {50, 50}, {10, 10});
    uitest::MakeBox(tw.world(), panel, "Child", {5, 5}, {4, 4});
    uitest::MakeBox(tw.world(), front, "Sibling", {50, 50}, {10, 10});
    auto* early = uitest::MakeCanvas(tw.world(), -1, "Early");  // created last, drawn first of the canvases
    uitest::MakeBox(tw.world(), early, "EarlyPanel", {50, 50}, {10, 10});

    // The layer outweighs the order: Bottom has order 100 but layer -1 and comes first, while Top
    // has order -10 but layer 1 and comes last of the sprites.
    AddSprite(tw, "C", 0, 5);
    AddSprite(tw, "A", 0, 1);
    AddSprite(tw, "B", 0, 1);  // same order as A: creation order
    AddSprite(tw, "Top", 1, -10);
    AddSprite(tw, "Bottom", -1, 100);

    EXPECT_EQ(Order(tw.world()), (std::vector<std::string>{"Bottom", "A", "B", "C", "Top", "EarlyPanel",
                                                           "BackPanel", "Panel", "Child", "Sibling"}));
}

TEST(RenderList, SkipsInactiveDisabledAndHiddenThings) {
    TestWorld tw;
    auto* canvas = uitest::MakeCanvas(tw.world());
    auto* panel = uitest::MakeBox(tw.world(), canvas, "Panel", {50, 50}, {10, 10});
    uitest::MakeBox(tw.world(), panel, "Inside", {5, 5}, {4, 4});
    auto* s = AddSprite(tw, "Sprite", 0, 0);
    // Turning off the panel must hide Inside as well, though Inside itself is left active.
    panel->SetActive(false);
    s->SetEnabled(false);
    EXPECT_TRUE(Order(tw.world()).empty());
    s->SetEnabled(true);
    // The sprite is enabled again but fully transparent, so it adds no item.
    s->color.a = 0;
    EXPECT_TRUE(Order(tw.world()).empty());
    // The panel is active again, so the disabled Canvas component is now what hides the boxes. The
    // sprite is still transparent.
    panel->SetActive(true);
    canvas->GetComponent<engine::Canvas>()->SetEnabled(false);
    EXPECT_TRUE(Order(tw.world()).empty());
}

TEST(RenderList, SpriteRendererDrawsCentredAndScaledInWorldUnits) {
    TestWorld tw;
    auto* r = AddSprite(tw, "S", 0, 0);
    r->sprite = engine::Sprite::FromTexture(std::make_shared<engine::Texture>(30, 20));
    // With an empty size the renderer takes the picture's own, 30 by 20.
    r->size = {};
    r->gameObject()->transform.localPosition = {100, -50, 3};
    r->gameObject()->transform.localScale = {-2, 1, 1};
    RenderList list;
    list.Collect(tw.world());
    ASSERT_EQ(list.size(), 1u);
    const DrawItem& item = list.items()[0];
    EXPECT_EQ(item.space, DrawItem::Space::World);
    // The x scale of -2 gives a width of 60 and a flip, not a negative width. Centred on (100,
    // -50), the rectangle starts at 100 - 30 = 70 and -50 - 10 = -60.
    EXPECT_EQ(item.dest, (engine::Rect{70, -60, 60, 20}));
    EXPECT_TRUE(item.flipX);
    EXPECT_EQ(r->bounds().extents.x, 30);
    EXPECT_EQ(r->bounds().center.y, -50);
}

TEST(RenderList, TextCarriesItsStyleAndScalesWithItsRect) {
    TestWorld tw;
    auto* canvas = uitest::MakeCanvas(tw.world());
    auto* g = uitest::MakeBox(tw.world(), canvas, "Title", {270, 800}, {400, 60}, false);
    auto* text = g->AddComponent<engine::Text>();
    text->text = "Scrubbly";
    text->fontSize = 40;
    text->bold = true;
    text->alignment = engine::Text::Alignment::UpperLeft;
    // The scale applies about the centre (270, 800): 400 by 60 becomes 200 by 30 starting at (170,
    // 785), and the font size goes from 40 to 20.
    g->transform.localScale = {0.5f, 0.5f, 1};
    RenderList list;
    list.Collect(tw.world());
    ASSERT_EQ(list.size(), 1u);
    const DrawItem& item = list.items()[0];
    EXPECT_EQ(item.kind, DrawItem::Kind::Text);
    EXPECT_EQ(item.text, "Scrubbly");
    EXPECT_EQ(item.fontSize, 20);
    EXPECT_TRUE(item.bold);
    EXPECT_EQ(item.align, DrawItem::Align::UpperLeft);
    EXPECT_EQ(item.dest, (engine::Rect{170, 785, 200, 30}));
}

}  // namespace
