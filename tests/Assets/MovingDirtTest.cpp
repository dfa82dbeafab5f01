/*
 * Tests how MovingDirt carries an item along a path, first alone and then together with DirtItems
 * and a completion counter. The lone cases step a world frame by frame and compare the item with
 * the path's geometry. The trail test loads three authored ants, taps them in turn and follows the
 * chain from tap to slide, count and unlock. Its steps depend on elapsed time, since each ant is
 * tapped at the place its walk has brought it to.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "Assets/Script/DirtItems.h"
#include "Assets/Script/MiniActivitiesCompletion.h"
#include "Assets/Script/MovingDirt.h"
#include "engine/data/Prefab.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/Assets/ActivityTestSupport.h"

namespace {

using activity_test::ActivityWorld;
using engine::Vec2;

// Distance from p to the nearest segment of the path (closed when `loop`).
float OffPath(Vec2 p, const std::vector<Vec2>& path, bool loop) {
    // An open path of n points has n - 1 segments; a closed one has n, the modulo joining the last
    // point to the first.
    float best = 1e9f;
    const size_t n = path.size();
    for (size_t i = 0; i + 1 < n + (loop ? 1 : 0); ++i) {
        Vec2 a = path[i], b = path[(i + 1) % n], ab = b - a;
        float len2 = ab.x * ab.x + ab.y * ab.y;
        // The projection is clamped to 0..1, so beyond a segment's end the distance is measured to
        // that end point. Two equal neighbouring points give len2 of 0; t is then 0 and the
        // division is skipped.
        float t = len2 > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, (p - (a + ab * t)).Length());
    }
    return best;
}

// One item alone on a path, stepped by frames of `dt`; at every frame it
// must be on its path (so inside the path's box), and at the end at `end`.
TEST(MovingDirt, WalksItsPathAndNeverLeavesIt) {
    const std::vector<Vec2> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    struct Case {
        const char* what;
        std::vector<Vec2> path;
        bool loop;
        float speed, startAt;
        double seconds, dt;
        Vec2 end;
    };
    // `end` is worked out from the distance startAt + speed * seconds. The square is 400 round, so
    // 50 * 7 = 350 ends halfway down its last side, at (0, 50). On an open path the distance folds
    // back: 150 on a length of 100 leaves 50. The triangle is about 34.142 round, so 310 is nine
    // laps and 2.7208 more. A speed of -50 for one second ends where 350 forwards would.
    const Case cases[] = {
        {"round a square", square, true, 50, 0, 3, 1.0 / 60, {100, 50}},
        {"round it, past the last point back to the first", square, true, 50, 0, 7, 1.0 / 60, {0, 50}},
        {"starting part of the way round", square, true, 50, 150, 1, 1.0 / 60, {100, 100}},
        {"back and forth, on its way back", {{0, 0}, {100, 0}}, false, 50, 0, 3, 1.0 / 60, {50, 0}},
        {"back and forth on a bend, past the far end",
         {{0, 0}, {100, 0}, {100, 100}},
         false,
         100,
         0,
         2.5,
         1.0 / 60,
         {100, 50}},
        // Many laps inside one long frame: wrapped, never carried off the end.
        {"a long frame crossing many laps back and forth",
         {{0, 0}, {10, 0}},
         false,
         1000,
         0,
         0.3,
         0.3,
         {0, 0}},
        {"a long frame crossing many laps round",
         {{0, 0}, {10, 0}, {10, 10}},
         true,
         1000,
         0,
         0.31,
         0.31,
         {2.7208f, 0}},
        {"a negative speed goes the other way round", square, true, -50, 0, 1, 1.0 / 60, {0, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ActivityWorld w;
        engine::GameObject* bug = w.tw->CreateGameObject("Bug");
        // The start is far from each path, so the check after the first frame also shows that the
        // mover puts the item on its path at once. Depth 3 must survive that move.
        bug->transform.localPosition = {500, 500, 3};
        bug->AddComponent<engine::BoxCollider2D>();
        auto* mover = bug->AddComponent<MovingDirt>();
        mover->path = c.path;
        mover->loop = c.loop;
        mover->speed = c.speed;
        mover->startAt = c.startAt;
        // Rounded, because a quotient such as 3 / (1.0 / 60) may land just under 180 and a plain
        // cast would lose a frame.
        const int frames = static_cast<int>(std::lround(c.seconds / c.dt));
        for (int i = 0; i < frames; ++i) {
            w.tw.Frame(c.dt);
            Vec2 at{bug->transform.localPosition.x, bug->transform.localPosition.y};
            ASSERT_LT(OffPath(at, c.path, c.loop), 1e-3f)
                << "off the path at frame " << i << ": " << at.x << ", " << at.y;
        }
        // At speed 50 one frame covers about 0.83 units, so a tolerance of 0.05 still catches a
        // walk that is one frame early or late.
        EXPECT_NEAR(bug->transform.localPosition.x, c.end.x, 0.05f);
        EXPECT_NEAR(bug->transform.localPosition.y, c.end.y, 0.05f);
        EXPECT_FLOAT_EQ(bug->transform.localPosition.z, 3) << "its depth is the author's";
    }
}

// Three ants on one trail, tapped where they are as a player's finger would:
// a tapped ant stops walking and goes as any dirt item does, the third waits
// still until the second unlocks it, and the count completes with the third.
nlohmann::json Trail() {
    // In these braces a list of pairs that each begin with a string becomes a JSON object, while
    // number pairs, such as the path's points, stay arrays. Keep the nesting when adding fields.
    auto ant = [](const char* name, float startAt, bool tappable, const char* next) {
        nlohmann::json dirt = {{"referenceCollider", std::string("ref:/Level/") + name},
                               {"onComplete",
                                {{{"target", "ref:/Level/Counter"},
                                  {"call", "MiniActivitiesCompletion.CheckActivityCompletion"}}}}};
        // With no `next` the field is left out altogether. Ant2 alone names a target, Ant3, whose
        // collider starts disabled.
        if (next) dirt["targetCollider"] = std::string("ref:/Level/") + next;
        return nlohmann::json{
            {"name", name},
            {"components",
             {{{"type", "BoxCollider2D"}, {"enabled", tappable}, {"fields", {{"size", {40, 30}}}}},
              {{"type", "MouseDown"},
               {"fields",
                {{"mouseDown",
                  {{{"target", std::string("ref:/Level/") + name}, {"call", "DirtItems.MouseDown"}}}}}}},
              {{"type", "DirtItems"}, {"fields", dirt}},
              {{"type", "MovingDirt"},
               {"fields",
                {{"path", {{-150, 0}, {150, 0}, {150, 200}, {-150, 200}}},
                 {"speed", 60},
                 {"startAt", startAt},
                 {"picture", std::string("ref:/Level/") + name + "/Picture"}}}}}},
            {"children", {{{"name", "Picture"}, {"components", {{{"type", "SpriteRenderer"}}}}}}}};
    };
    // The rectangle is 300 by 200, so 1000 round. Start 400 is (150, 100) on the right side, and
    // start 700 is (-50, 200) on the top side, which is walked leftwards.
    return {{"name", "Level"},
            {"children",
             {ant("Ant1", 0, true, nullptr),
              ant("Ant2", 400, true, "Ant3"),
              ant("Ant3", 700, false, nullptr),
              {{"name", "Counter"},
               {"components",
                {{{"type", "MiniActivitiesCompletion"}, {"fields", {{"totalActivityCount", 3}}}}}}}}}};
}

TEST(MovingDirt, ATapStillTakesAMovingItemOffAndCounts) {
    ActivityWorld w;
    engine::GameObject* root = w.tw->Instantiate(engine::Prefab{"trail.json", "Level", Trail()});
    ASSERT_NE(root, nullptr);
    auto* counter = root->transform.Find("Counter")->GetComponent<MiniActivitiesCompletion>();
    int completed = 0;
    counter->activityCompleted.AddListener([&] { ++completed; });
    engine::GameObject* ant1 = root->transform.Find("Ant1");
    engine::GameObject* ant2 = root->transform.Find("Ant2");
    engine::GameObject* ant3 = root->transform.Find("Ant3");
    // The position is read at the moment of the tap, because a walking ant has left any point
    // noted earlier.
    auto tapWhereItIs = [&](engine::GameObject* ant) {
        w.tw.Tap(engine::test::TestWorld::WorldToScreen(ant->transform.position()));
    };

    // One second at speed 60 brings the first ant from x -150 to about -90, still on the bottom
    // side and heading right.
    w.tw.Advance(1.0);
    const engine::Vec3 ant3Waiting = ant3->transform.localPosition;
    EXPECT_NE(ant1->transform.localPosition.x, -150.0f) << "the first ant walks";
    EXPECT_FALSE(ant1->transform.Find("Picture")->GetComponent<engine::SpriteRenderer>()->flipX)
        << "going right it faces right";

    tapWhereItIs(ant1);
    // The collider is off as soon as the tap is handled, well before the slide ends and the count
    // goes up.
    EXPECT_FALSE(ant1->GetComponent<engine::Collider2D>()->enabled());
    w.tw.Advance(1.1);
    // The tap's slide, not the walk, moved it: to local x 15 at its old height.
    EXPECT_FLOAT_EQ(ant1->transform.localPosition.x, 15.0f);
    EXPECT_FLOAT_EQ(ant1->transform.localPosition.y, 0.0f);
    EXPECT_EQ(counter->currentActivityCount, 1);

    // Ant 2 has turned the far corner by now and walks left, facing left.
    EXPECT_TRUE(ant2->transform.Find("Picture")->GetComponent<engine::SpriteRenderer>()->flipX);
    // Ant 2 has covered about 400 + 126 = 526 by now, past the corner at 500. Ant 3 has had the
    // same time and must not have moved at all.
    EXPECT_EQ(ant3->transform.localPosition, ant3Waiting) << "a locked ant waits";
    tapWhereItIs(ant2);
    w.tw.Advance(1.1);
    EXPECT_EQ(counter->currentActivityCount, 2);
    // Completing the second ant is what enables the third one's collider; after that it both walks
    // and takes taps.
    EXPECT_TRUE(ant3->GetComponent<engine::Collider2D>()->enabled());

    w.tw.Advance(0.5);
    EXPECT_NE(ant3->transform.localPosition, ant3Waiting) << "unlocked, it walks";
    // The count stands at 2 of 3, so the completion event must still be silent here.
    EXPECT_EQ(completed, 0);
    tapWhereItIs(ant3);
    w.tw.Advance(1.1);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(w.tw.log().ContainsError(""));
}

TEST(MovingDirt, APathOfOnePointIsLoggedAndTheItemStaysPut) {
    ActivityWorld w;
    engine::GameObject* bug = w.tw->CreateGameObject("Bug");
    bug->transform.localPosition = {20, 30, 0};
    bug->AddComponent<engine::BoxCollider2D>();
    bug->AddComponent<MovingDirt>()->path = {{100, 100}};
    w.tw.Advance(1.0);
    // The item keeps its authored place instead of jumping to the single point at (100, 100).
    EXPECT_EQ(bug->transform.localPosition, (engine::Vec3{20, 30, 0}));
    EXPECT_TRUE(w.tw.log().ContainsError("needs a path of two points or more"));
}

}  // namespace
