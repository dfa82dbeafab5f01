/*
 * Checks 2D collider bounds, point and box queries, and loading colliders from prefab data.
 * Expected bounds follow from the transform chain, the size and the offset. The queries are static
 * calls that name no world; the tests place colliders in a test world and then switch, destroy or
 * wake them to see which ones the queries still return.
 */
#include <gtest/gtest.h>

#include "engine/backend/test/TestWorld.h"
#include "engine/data/Prefab.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "tests/TestTypes.h"

namespace {

using engine::BoxCollider2D;
using engine::CircleCollider2D;
using engine::Collider2D;
using engine::Physics2D;
using engine::Vec2;
using engine::Vec3;
using engine::test::TestWorld;

// Extents are half sizes: a 4 x 6 box at scale 1 has extents (2, 3). Z is 0 for a flat collider.
void ExpectBounds(const engine::Bounds& b, Vec3 center, Vec3 extents) {
    EXPECT_FLOAT_EQ(b.center.x, center.x);
    EXPECT_FLOAT_EQ(b.center.y, center.y);
    EXPECT_FLOAT_EQ(b.center.z, center.z);
    EXPECT_FLOAT_EQ(b.extents.x, extents.x);
    EXPECT_FLOAT_EQ(b.extents.y, extents.y);
    EXPECT_FLOAT_EQ(b.extents.z, extents.z);
}

TEST(Collider2DBounds, FollowWorldPositionOffsetAndLossyScale) {
    struct Case {
        const char* what;
        Vec3 parentPos, parentScale, localPos, localScale;
        Vec2 size, offset;
        Vec3 center, extents;
    };
    // Under the scaled parent, x is 100 + 10 * 2 = 120, and the offset of 2 at world scale 2 adds
    // 4, giving 124. The extents are 4 * 2 / 2 = 4 and 8 * (2 * 0.5) / 2 = 4. In the mirrored case
    // a scale of -2 moves the offset from 1 to -2, but the extents stay positive.
    const Case cases[] = {
        {"plain", {0, 0, 0}, {1, 1, 1}, {10, 20, 0}, {1, 1, 1}, {4, 6}, {0, 0}, {10, 20, 0}, {2, 3, 0}},
        {"offset scaled", {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {2, 3, 1}, {4, 6}, {1, -1}, {2, -3, 0}, {4, 9, 0}},
        {"under a scaled parent",
         {100, 50, 0},
         {2, 2, 1},
         {10, 0, 0},
         {1, 0.5f, 1},
         {4, 8},
         {2, 0},
         {124, 50, 0},
         {4, 4, 0}},
        {"mirrored", {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {-2, 1, 1}, {4, 2}, {1, 0}, {-2, 0, 0}, {4, 1, 0}},
        {"z from the position",
         {0, 0, 3},
         {1, 1, 1},
         {0, 0, 2},
         {1, 1, 1},
         {2, 2},
         {0, 0},
         {0, 0, 5},
         {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld tw;
        auto* parent = tw->CreateGameObject("Parent");
        parent->transform.localPosition = c.parentPos;
        parent->transform.localScale = c.parentScale;
        auto* g = tw->CreateGameObject("Box", parent);
        g->transform.localPosition = c.localPos;
        g->transform.localScale = c.localScale;
        auto* box = g->AddComponent<BoxCollider2D>();
        // Size and offset are set after the component is added, so bounds() must use the current
        // fields, not values from creation.
        box->size = c.size;
        box->offset = c.offset;
        ExpectBounds(box->bounds(), c.center, c.extents);
    }
}

TEST(Collider2DBounds, CircleUsesTheLargerScaleAndAnExactPointTest) {
    TestWorld tw;
    auto* g = tw->CreateGameObject("Ball");
    g->transform.localPosition = {10, 0, 0};
    g->transform.localScale = {2, 3, 1};
    auto* circle = g->AddComponent<CircleCollider2D>();
    circle->radius = 10;
    // The larger scale wins on both axes: 10 * 3 = 30. The rim therefore crosses the x axis at 10
    // + 30 = 40.
    ExpectBounds(circle->bounds(), {10, 0, 0}, {30, 30, 0});
    EXPECT_TRUE(circle->OverlapPoint({40, 0}));  // on the rim
    EXPECT_TRUE(circle->OverlapPoint({10, -30}));
    EXPECT_FALSE(circle->OverlapPoint({40.5f, 0}));
    // Inside the bounding box, outside the circle.
    EXPECT_TRUE(circle->bounds().Contains({35, 25}));
    // The point is 25 px off on each axis, about 35.4 from the centre and so outside the radius of
    // 30, though the box reaches 30 each way.
    EXPECT_FALSE(circle->OverlapPoint({35, 25}));
}

struct QueryFixture : ::testing::Test {
    TestWorld tw;
    // The world owns the object and its collider; the returned pointer is only good until the
    // object is destroyed.
    BoxCollider2D* MakeBox(const char* name, Vec3 pos, Vec2 size) {
        auto* g = tw->CreateGameObject(name);
        g->transform.localPosition = pos;
        auto* box = g->AddComponent<BoxCollider2D>();
        box->size = size;
        return box;
    }
};

TEST_F(QueryFixture, TouchingEdgesCountAsOverlapping) {
    // A covers -5 to 5 on both axes and B covers x from 5 to 15, so they share an edge but no
    // area.
    BoxCollider2D* a = MakeBox("A", {0, 0, 0}, {10, 10});
    BoxCollider2D* b = MakeBox("B", {10, 0, 0}, {10, 10});       // shares the edge x = 5
    BoxCollider2D* c = MakeBox("C", {10.01f, 20, 0}, {10, 10});  // only beyond
    EXPECT_TRUE(a->bounds().Intersects(b->bounds()));
    EXPECT_FALSE(a->bounds().Intersects(c->bounds()));

    EXPECT_TRUE(a->OverlapPoint({5, 5}));  // a corner
    EXPECT_FALSE(a->OverlapPoint({5.01f, 0}));

    // Covers x from -15 to -5 and meets A only along its left edge.
    auto hits = Physics2D::OverlapBoxAll({-10, 0}, {10, 2});  // right edge at x = -5 touches A
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], a);
    EXPECT_EQ(Physics2D::OverlapBoxAll({0, 0}, {12, 2}).size(), 2u);  // A and B (edge at 6 reaches B at 5)
}

TEST_F(QueryFixture, OnlyEnabledCollidersOnActiveObjectsTakePart) {
    BoxCollider2D* below = MakeBox("Below", {0, 0, 0}, {20, 20});
    BoxCollider2D* above = MakeBox("Above", {0, 0, 0}, {20, 20});
    // Both boxes cover the same square, so only their order can decide which one a single-result
    // query returns.
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), above);  // the later one

    above->SetEnabled(false);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), below);
    above->SetEnabled(true);
    above->gameObject()->SetActive(false);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), below);
    EXPECT_EQ(Physics2D::OverlapBox({0, 0}, {1, 1}), below);

    tw->Destroy(below->gameObject());
    // Below drops out as soon as it is destroyed, before the next frame, and above is still
    // inactive, so nothing is left to find.
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    tw.Frame();  // reclaimed: the registry must not hand out freed memory
    EXPECT_TRUE(Physics2D::OverlapPointAll({0, 0}).empty());
    // Waking the object brings its collider back into the queries without adding it again.
    above->gameObject()->SetActive(true);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), above);
}

TEST_F(QueryFixture, ColliderCreatedOnAnInactiveObjectJoinsWhenItWakes) {
    auto* g = tw->CreateGameObject("Late");
    g->SetActive(false);
    auto* box = g->AddComponent<BoxCollider2D>();
    // A 4 x 4 box around the origin contains the queried point, so only the inactive object can
    // explain the first null result.
    box->size = {4, 4};
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    g->SetActive(true);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), box);
}

// An authored reference of the base type, as the activities hold them.
struct ColliderHolder : engine::Component {
    engine::Ref<Collider2D> collider;
    static void Describe(engine::TypeInfo<ColliderHolder>& t) {
        t.Field("collider", &ColliderHolder::collider);
    }
};
// Makes the type name known to the loader, which the prefab below refers to as text.
TEST_REGISTER_COMPONENT(ColliderHolder)

TEST(Collider2DData, FieldsLoadByNameAndBaseRefsResolve) {
    TestWorld tw;
    // The holder comes before the colliders in the list, so its reference can only be resolved
    // once the later components exist. The path names the object, which carries two matching
    // colliders, and the box, listed first, is the expected one.
    nlohmann::json obj = R"({"name": "Tool", "components": [
        {"type": "ColliderHolder", "fields": {"collider": "ref:/Tool"}},
        {"type": "BoxCollider2D", "fields": {"size": [30, 40], "offset": [1, 2], "isTrigger": true}},
        {"type": "CircleCollider2D", "enabled": false, "fields": {"radius": 12}}]})"_json;
    auto* g = tw->Instantiate(engine::Prefab{"tool.json", "Tool", obj});
    ASSERT_NE(g, nullptr);
    auto* box = g->GetComponent<BoxCollider2D>();
    auto* circle = g->GetComponent<CircleCollider2D>();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(box->size, (Vec2{30, 40}));
    EXPECT_EQ(box->offset, (Vec2{1, 2}));
    EXPECT_TRUE(box->isTrigger);
    EXPECT_FLOAT_EQ(circle->radius, 12);
    // A component disabled in the data is still created and found by GetComponent.
    EXPECT_FALSE(circle->enabled());
    // The object has no rigidbody, so the lookup gives null.
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    EXPECT_EQ(g->GetComponent<ColliderHolder>()->collider.Get(), box);
}

}  // namespace
