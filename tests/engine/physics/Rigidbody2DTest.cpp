/*
 * Checks how Rigidbody2D moves an object: impulses, forces, drag, gravity, body types, sleep and
 * time scale. The fixture gives each test a fresh world with one body on one object; a test sets
 * fields or adds a force, runs frames, then reads velocity and world position. Impulses show in
 * the velocity at once, while forces and movement wait for the next step. Where a frame length is
 * passed, it is chosen so that the result can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/backend/test/TestWorld.h"
#include "engine/data/Prefab.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace {

using engine::ForceMode2D;
using engine::Rigidbody2D;
using engine::Vec2;
using engine::Vec3;
using engine::test::TestWorld;

// The order of the members matters: they are initialised as declared, so the world exists before
// the object and the object before its body.
struct BodyFixture : ::testing::Test {
    TestWorld tw;
    engine::GameObject* object = tw->CreateGameObject("Body");
    Rigidbody2D* body = object->AddComponent<Rigidbody2D>();
};

// The step as documented, run by hand: semi-implicit Euler with v *= 1 / (1 + drag dt).
struct Expected {
    float x = 0, v = 0;
    // Drag comes first and the position then uses the reduced velocity. With v = 60, drag 1 and dt
    // 0.1, v becomes 54.55 and x grows by 5.455; swapping the lines would add 6.
    void Step(float dt, float drag) {
        v = v / (1 + drag * dt);
        x += v * dt;
    }
};

TEST_F(BodyFixture, ImpulseChangesVelocityAtOnceThenDragSlowsTheMotion) {
    struct Case {
        float mass, drag, impulse;
    };
    // The first two rows both start at speed 5, from 5 / 1 and 10 / 2, and have no drag. The last
    // two start at 60, from 60 / 1 and 30 / 0.5, with different drag.
    for (Case c : {Case{1, 0, 5}, Case{2, 0, 10}, Case{1, 1, 60}, Case{0.5f, 3, 30}}) {
        SCOPED_TRACE(::testing::Message() << "mass " << c.mass << " drag " << c.drag);
        // The same body serves all rows, so position and velocity left from the row before must be
        // cleared.
        object->transform.SetPosition({0, 0, 0});
        body->velocity = {};
        body->mass = c.mass;
        body->drag = c.drag;
        body->AddForce({c.impulse, 0}, ForceMode2D::Impulse);
        EXPECT_FLOAT_EQ(body->velocity.x, c.impulse / c.mass);
        EXPECT_FLOAT_EQ(object->transform.position().x, 0);  // nothing moves before a step

        Expected e{0, c.impulse / c.mass};
        // The hand-run copy takes one kStep for each frame of the world. Both must use the same
        // step length, because the drag formula gives slightly different results for different
        // steps.
        for (int i = 0; i < 30; ++i) {
            tw.Frame();
            e.Step(static_cast<float>(TestWorld::kStep), c.drag);
        }
        EXPECT_NEAR(body->velocity.x, e.v, 1e-3f);
        EXPECT_NEAR(object->transform.position().x, e.x, 1e-3f);
        EXPECT_FLOAT_EQ(body->velocity.y, 0);
    }
}

TEST_F(BodyFixture, DraggedBodyComesToRestAndStaysPut) {
    body->drag = 2;
    body->AddForce({-40, 30}, ForceMode2D::Impulse);
    tw.Advance(1.0);
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_LT(object->transform.position().x, -5);
    EXPECT_GT(object->transform.position().y, 5);
    tw.Advance(10.0);
    // Division by 1 + drag dt shrinks the speed without bringing it to exactly zero in this time,
    // so the exact zero below comes with the body falling asleep. That also allows the position to
    // be compared without a tolerance.
    EXPECT_TRUE(body->IsSleeping());
    EXPECT_EQ(body->velocity, (Vec2{0, 0}));
    Vec3 rest = object->transform.position();
    tw.Advance(1.0);
    EXPECT_EQ(object->transform.position(), rest);

    // A new push wakes it.
    body->AddForce({10, 0}, ForceMode2D::Impulse);
    EXPECT_FALSE(body->IsSleeping());
    tw.Frame();
    EXPECT_GT(object->transform.position().x, rest.x);
}

TEST_F(BodyFixture, ForceActsForOneStepOnly) {
    body->mass = 2;
    // Without ForceMode2D::Impulse the push is held until the next step, so the velocity is still
    // 0 on the next line.
    body->AddForce({120, 0});
    EXPECT_FLOAT_EQ(body->velocity.x, 0);
    tw.Frame(0.1);
    EXPECT_FLOAT_EQ(body->velocity.x, 6);  // 120 / 2 * 0.1
    EXPECT_FLOAT_EQ(object->transform.position().x, 0.6f);
    // The force was used up by the first step. Were it still acting, the velocity would now be 12.
    tw.Frame(0.1);
    EXPECT_FLOAT_EQ(body->velocity.x, 6);
}

TEST_F(BodyFixture, GravityOnlyWhenAuthored) {
    // Nothing has set gravityScale yet, so half a second must leave the body exactly where it was.
    tw.Advance(0.5);
    EXPECT_EQ(object->transform.position(), (Vec3{0, 0, 0}));
    body->gravityScale = 1;
    tw.Frame(0.1);
    EXPECT_FLOAT_EQ(body->velocity.y, engine::Physics2D::gravity.y * 0.1f);
    EXPECT_LT(object->transform.position().y, 0);
}

TEST_F(BodyFixture, BodyTypesDecideWhatMoves) {
    body->bodyType = Rigidbody2D::BodyType::Kinematic;
    body->AddForce({100, 0}, ForceMode2D::Impulse);
    EXPECT_FLOAT_EQ(body->velocity.x, 0);  // kinematic bodies ignore forces
    // A velocity set directly still carries a kinematic body: 50 * 0.1 = 5.
    body->velocity = {50, 0};
    tw.Frame(0.1);
    EXPECT_FLOAT_EQ(object->transform.position().x, 5);

    // The velocity is not reset here, so it is the Static type that holds the body at 5.
    body->bodyType = Rigidbody2D::BodyType::Static;
    tw.Frame(0.1);
    EXPECT_FLOAT_EQ(object->transform.position().x, 5);
}

TEST_F(BodyFixture, StepMovesWorldPositionUnderAScaledParentAndKeepsZ) {
    auto* parent = tw->CreateGameObject("Parent");
    parent->transform.localPosition = {100, 0, 0};
    parent->transform.localScale = {2, 2, 1};
    object->transform.SetParent(parent, false);
    object->transform.localPosition = {0, 0, 7};
    body->velocity = {60, 0};
    // The body starts at world x = 100 and moves 60 * 0.25 = 15. Had the step been added to the
    // local position, the parent's scale of 2 would have doubled it and given 130.
    tw.Frame(0.25);
    EXPECT_FLOAT_EQ(object->transform.position().x, 115);  // world units, not local
    EXPECT_FLOAT_EQ(object->transform.position().z, 7);
}

TEST_F(BodyFixture, NothingMovesWhileTimeIsStoppedOrTheBodyIsDisabled) {
    body->velocity = {60, 0};
    tw->clock().timeScale = 0;
    tw.Frames(5);
    EXPECT_FLOAT_EQ(object->transform.position().x, 0);
    // Time runs again before the body is disabled, so the second half tests the disabled state
    // alone.
    tw->clock().timeScale = 1;
    body->SetEnabled(false);
    tw.Frames(5);
    EXPECT_FLOAT_EQ(object->transform.position().x, 0);
}

TEST_F(BodyFixture, NonPositiveMassIsRejected) {
    body->mass = 0;
    // The impulse is divided by the mass, so zero has no usable result. The velocity must be
    // untouched after the throw.
    EXPECT_THROW(body->AddForce({1, 0}, ForceMode2D::Impulse), engine::ArgumentOutOfRangeError);
    EXPECT_EQ(body->velocity, (Vec2{0, 0}));
}

TEST(Rigidbody2DData, FieldsLoadByName) {
    TestWorld tw;
    // The field names in the data match the members. The velocity is written as a two-number array
    // and the body type as the name of its enum value.
    nlohmann::json obj = R"({"name": "Leaf", "components": [{"type": "Rigidbody2D", "fields": {
        "velocity": [3, 4], "mass": 2.5, "drag": 1.5, "gravityScale": 0.5, "bodyType": "Kinematic"}}]})"_json;
    auto* g = tw->Instantiate(engine::Prefab{"leaf.json", "Leaf", obj});
    // A failed load would give null, so stop here before the pointer is used.
    ASSERT_NE(g, nullptr);
    auto* b = g->GetComponent<Rigidbody2D>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->velocity, (Vec2{3, 4}));
    EXPECT_FLOAT_EQ(b->mass, 2.5f);
    EXPECT_FLOAT_EQ(b->drag, 1.5f);
    EXPECT_FLOAT_EQ(b->gravityScale, 0.5f);
    EXPECT_EQ(b->bodyType, Rigidbody2D::BodyType::Kinematic);
}

}  // namespace
