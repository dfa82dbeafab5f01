/*
 * Checks a tool that strikes targets off a list while it is held down. A level built from JSON
 * wires the tool's press and release to TriggerObjectChecker, which starts and stops a poll; a
 * poll removes the targets whose boxes overlap the tool's, and a target with a rigid body is also
 * pushed towards the tool's centre with sound, vibration and a log line. Once the list is empty,
 * completion is counted, the tool is locked and the poll ends. Build must come before any press,
 * and a poll needs 0.1 s to pass after it.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "Assets/Script/DragController.h"
#include "Assets/Script/MiniActivitiesCompletion.h"
#include "Assets/Script/TriggerObjectChecker.h"
#include "engine/audio/AudioSource.h"
#include "engine/data/Prefab.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "tests/Assets/ActivityTestSupport.h"

namespace {

using activity_test::ActivityWorld;
using activity_test::MediumVibrations;
using engine::Vec3;

struct TargetDesc {
    std::string name;
    Vec3 position;
    bool body = true;
};

constexpr const char* kPop = "sounds/item_remove.wav";

// A level as its author writes it (forceMagnitude left at its default): a tool (100 x 100 box at the origin)
// whose press and release are wired to the checker, targets of 40 x 40, and
// the completion counted by a MiniActivitiesCompletion.
class TriggerLevel : public ::testing::Test {
  protected:
    // Writes the level as JSON and instantiates it, then looks up the parts the tests work with.
    // References are paths under /Level, so target names must differ from each other and from Tool
    // and Counter. The order of the descriptions becomes the order of triggerObject, on which the
    // last-first removal depends.
    void Build(const std::vector<TargetDesc>& targets) {
        nlohmann::json refs = nlohmann::json::array();
        nlohmann::json children = nlohmann::json::array();
        for (const TargetDesc& t : targets) {
            refs.push_back("ref:/Level/" + t.name);
            nlohmann::json components = nlohmann::json::array();
            components.push_back({{"type", "BoxCollider2D"}, {"fields", {{"size", {40, 40}}}}});
            if (t.body) components.push_back({{"type", "Rigidbody2D"}});
            children.push_back({{"name", t.name},
                                {"position", {t.position.x, t.position.y, t.position.z}},
                                {"components", components}});
        }
        // The tool carries the whole chain: DragController's mouseDown and mouseUp call the
        // checker on the same object, and the checker's onComplete calls the counter. The path to
        // Counter may be written here although that object is added later, as it is only text
        // until the level is instantiated.
        nlohmann::json tool = {
            {"name", "Tool"},
            {"position", {0, 0}},
            {"components",
             {{{"type", "BoxCollider2D"}, {"fields", {{"size", {100, 100}}}}},
              {{"type", "AudioSource"}, {"fields", {{"playOnAwake", false}}}},
              {{"type", "DragController"},
               {"fields",
                {{"mouseDown", {{{"target", "ref:/Level/Tool"}, {"call", "TriggerObjectChecker.MouseDown"}}}},
                 {"mouseUp", {{{"target", "ref:/Level/Tool"}, {"call", "TriggerObjectChecker.MouseUp"}}}}}}},
              {{"type", "TriggerObjectChecker"},
               {"fields",
                {{"referenceCollider", "ref:/Level/Tool"},
                 {"triggerObject", refs},
                 {"itemRemove", "ref:/Level/Tool"},
                 {"onComplete",
                  {{{"target", "ref:/Level/Counter"},
                    {"call", "MiniActivitiesCompletion.CheckActivityCompletion"}}}}}}}}}};
        children.push_back(tool);
        children.push_back(
            {{"name", "Counter"},
             {"components",
              {{{"type", "MiniActivitiesCompletion"}, {"fields", {{"totalActivityCount", 1}}}}}}});
        nlohmann::json level = {{"name", "Level"}, {"children", children}};

        engine::GameObject* root = w.tw->Instantiate(engine::Prefab{"trigger_level.json", "Level", level});
        ASSERT_NE(root, nullptr);
        toolObject = root->transform.Find("Tool");
        checker = toolObject->GetComponent<TriggerObjectChecker>();
        drag = toolObject->GetComponent<DragController>();
        counter = root->transform.Find("Counter")->GetComponent<MiniActivitiesCompletion>();
        toolObject->GetComponent<engine::AudioSource>()->clip = w.Clip(kPop);
        // this-> is needed because the parameter hides the member of the same name. Objects are
        // stored in description order, so Body(0) belongs to the first one passed to Build.
        for (const TargetDesc& t : targets) this->targets.push_back(root->transform.Find(t.name));
        // The checker takes its DragController on its first frame.
        w.tw.Frame();
    }

    engine::Vec2 Screen(Vec3 world) const { return engine::test::TestWorld::WorldToScreen(world); }

    // Presses on the tool and keeps the finger still.
    void PressOnTool() {
        w.tw.PointerDown(Screen(toolObject->transform.position()));
        w.tw.Frame();
    }
    void Release() {
        w.tw.PointerUp(Screen(toolObject->transform.position()));
        w.tw.Frame();
    }
    // Runs just past the first poll, 0.1 s after the press.
    void FirstPoll() { w.tw.Advance(0.11); }

    std::vector<std::string> Remaining() const {
        std::vector<std::string> names;
        for (auto& c : checker->triggerObject) names.push_back(c->gameObject()->name);
        return names;
    }
    engine::Rigidbody2D* Body(int i) const { return targets[i]->GetComponent<engine::Rigidbody2D>(); }

    ActivityWorld w;
    engine::GameObject* toolObject = nullptr;
    TriggerObjectChecker* checker = nullptr;
    DragController* drag = nullptr;
    MiniActivitiesCompletion* counter = nullptr;
    std::vector<engine::GameObject*> targets;
};

TEST_F(TriggerLevel, FirstFrameTakesTheToolOnTheSameObjectAndNoPollRunsYet) {
    Build({{"A", {300, 0, 0}}});
    EXPECT_EQ(checker->dragController().Get(), drag);
    EXPECT_FALSE(checker->IsInvoking("CheckTriggerObject"));
}

TEST_F(TriggerLevel, PushesEveryOverlappedTargetLastFirstAndKeepsTheRest) {
    Build({{"A", {30, 0, 0}}, {"B", {-30, 20, 0}}, {"Far", {300, 0, 0}}});
    PressOnTool();
    EXPECT_TRUE(checker->IsInvoking("CheckTriggerObject"));
    const int vibrationsBefore = MediumVibrations();
    w.tw.log().Clear();

    FirstPoll();

    EXPECT_EQ(Remaining(), std::vector<std::string>{"Far"});
    EXPECT_EQ(w.Plays(kPop), 2);
    EXPECT_EQ(MediumVibrations() - vibrationsBefore, 2);
    std::vector<std::string> pushes;
    // The lines are collected in order, which shows that the list is walked from its end: B was
    // listed second and comes first. Walking backwards lets an entry be erased without shifting
    // those still to be visited.
    for (auto& line : w.tw.log().Lines())
        if (line.text.find("Added force to ") != std::string::npos) pushes.push_back(line.text);
    EXPECT_EQ(pushes, (std::vector<std::string>{"Added force to B in opposite direction.",
                                                "Added force to A in opposite direction."}));
    EXPECT_EQ(counter->currentActivityCount, 0);
    // Despite its name, isDragDone is true while the tool may still be dragged and turns false
    // once it is locked.
    EXPECT_TRUE(drag->isDragDone);

    // Impulse of forceMagnitude along the unit vector towards the tool's centre (mass 1).
    EXPECT_NEAR(Body(0)->velocity.x, -5.0f, 1e-4);
    EXPECT_NEAR(Body(0)->velocity.y, 0.0f, 1e-4);
    // B sits at (-30, 20), so its distance is sqrt(900 + 400) = 36.06 and the push is 5 * (30,
    // -20) / 36.06, about (4.16, -2.77).
    EXPECT_NEAR(Body(1)->velocity.x, 5.0f * 30 / std::sqrt(1300.0f), 1e-4);
    EXPECT_NEAR(Body(1)->velocity.y, -5.0f * 20 / std::sqrt(1300.0f), 1e-4);

    // Struck off for good: later polls leave them alone while the finger stays down.
    w.tw.Advance(0.5);
    EXPECT_EQ(w.Plays(kPop), 2);
    EXPECT_EQ(Remaining(), std::vector<std::string>{"Far"});
}

TEST_F(TriggerLevel, APushedTargetMovesTowardsTheToolCentre) {
    Build({{"A", {40, 30, 0}}, {"Far", {300, 0, 0}}});
    PressOnTool();
    FirstPoll();
    // Taken after the poll that gives the push, so only the movement that follows is compared. A
    // starts 50 away at (40, 30), giving a velocity near (-4, -3); since that keeps y / x at 0.75,
    // the last check holds for any distance covered short of the centre.
    const Vec3 start = targets[0]->transform.position();
    w.tw.Advance(1.0);
    const Vec3 end = targets[0]->transform.position();
    EXPECT_LT(end.x, start.x);
    EXPECT_LT(end.y, start.y);
    // Along the line through the tool's centre.
    EXPECT_NEAR(end.y / end.x, 30.0f / 40.0f, 1e-3);
}

TEST_F(TriggerLevel, TargetOnTheToolCentreGetsNoPushButIsStillStruckOffWithFeedback) {
    Build({{"Centre", {0, 0, 0}}, {"Far", {300, 0, 0}}});
    PressOnTool();
    const int vibrationsBefore = MediumVibrations();
    FirstPoll();
    EXPECT_EQ(Remaining(), std::vector<std::string>{"Far"});
    // The offset to the centre is zero and has no direction. A plain division by its length would
    // give NaN, which these comparisons would also reject.
    EXPECT_FLOAT_EQ(Body(0)->velocity.x, 0.0f);
    EXPECT_FLOAT_EQ(Body(0)->velocity.y, 0.0f);
    EXPECT_EQ(w.Plays(kPop), 1);
    EXPECT_EQ(MediumVibrations() - vibrationsBefore, 1);
    EXPECT_EQ(w.tw.log().Count("Added force to Centre in opposite direction."), 1);
}

TEST_F(TriggerLevel, TargetWithoutBodyIsStruckOffSilently) {
    Build({{"Loose", {20, 0, 0}, false}, {"Far", {300, 0, 0}}});
    PressOnTool();
    const int vibrationsBefore = MediumVibrations();
    w.tw.log().Clear();
    FirstPoll();
    EXPECT_EQ(Remaining(), std::vector<std::string>{"Far"});
    EXPECT_EQ(w.Plays(kPop), 0);
    EXPECT_EQ(MediumVibrations(), vibrationsBefore);
    EXPECT_FALSE(w.tw.log().Contains("Added force"));
}

// Boxes are compared in all three coordinates; touching counts.
struct OverlapCase {
    const char* label;
    Vec3 position;
    bool reached;
    friend std::ostream& operator<<(std::ostream& os, const OverlapCase& c) { return os << c.label; }
};

// The cases show that the axes are compared one by one. The corner case at (70, 70) is about 99
// from the tool's centre and still counts, while 70.5 on a single axis does not. The flat boxes
// have no depth, so a target at z = 1 misses a tool at z = 0.
class TriggerOverlap : public TriggerLevel, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(TriggerOverlap, ReachesTargetsWhoseBoxesTouchTheTool) {
    const OverlapCase& c = GetParam();
    // Far is out of reach, so the list does not empty and the tool is not locked; one name left
    // means T was reached, two mean it was not.
    Build({{"T", c.position}, {"Far", {300, 0, 0}}});
    PressOnTool();
    FirstPoll();
    EXPECT_EQ(Remaining().size(), c.reached ? 1u : 2u) << c.label;
}

// Tool half size 50, target half size 20: edges meet at a centre distance of 70.
INSTANTIATE_TEST_SUITE_P(Boxes, TriggerOverlap,
                         ::testing::Values(OverlapCase{"edges touch on x", {70, 0, 0}, true},
                                           OverlapCase{"edges touch on y", {0, -70, 0}, true},
                                           OverlapCase{"corners touch", {70, 70, 0}, true},
                                           OverlapCase{"just apart on x", {70.5f, 0, 0}, false},
                                           OverlapCase{"just apart on y", {0, 70.5f, 0}, false},
                                           OverlapCase{"same place, other depth", {10, 0, 1}, false}));

TEST_F(TriggerLevel, LastTargetCompletesLocksTheToolAndStopsThePoll) {
    Build({{"A", {30, 0, 0}}});
    PressOnTool();
    FirstPoll();

    EXPECT_TRUE(checker->triggerObject.empty());
    EXPECT_FALSE(drag->isDragDone);
    EXPECT_EQ(counter->currentActivityCount, 1);
    // The raised mouseUp reached MouseUp through the level's wiring.
    EXPECT_FALSE(checker->IsInvoking("CheckTriggerObject"));

    // Locked: neither the release nor a new press does anything any more.
    const int vibrations = MediumVibrations();
    // The finger is still down here, since the mouseUp so far was raised by the completion and not
    // by the pointer.
    Release();
    PressOnTool();
    w.tw.Advance(0.5);
    EXPECT_EQ(counter->currentActivityCount, 1);
    EXPECT_EQ(MediumVibrations(), vibrations);
    EXPECT_FALSE(drag->isDragging);
}

TEST_F(TriggerLevel, EmptyTargetListCompletesAtTheFirstPoll) {
    Build({});
    PressOnTool();
    // 0.05 s is short of the first poll; the next 0.11 s bring the time to 0.16 s, past it. An
    // empty list then counts as finished without any target having been touched.
    w.tw.Advance(0.05);
    EXPECT_EQ(counter->currentActivityCount, 0);
    FirstPoll();
    EXPECT_EQ(counter->currentActivityCount, 1);
    EXPECT_FALSE(drag->isDragDone);
}

TEST_F(TriggerLevel, LiftingTheFingerStopsThePollAndTheNextDragResumes) {
    Build({{"Near", {30, 0, 0}}, {"Far", {300, 0, 0}}});
    PressOnTool();
    FirstPoll();
    EXPECT_EQ(Remaining(), std::vector<std::string>{"Far"});

    Release();
    EXPECT_FALSE(checker->IsInvoking("CheckTriggerObject"));
    // Move the tool over the last target without a drag: nothing happens.
    toolObject->transform.SetPosition({300, 0, 0});
    w.tw.Advance(0.5);
    EXPECT_EQ(Remaining(), std::vector<std::string>{"Far"});
    EXPECT_EQ(counter->currentActivityCount, 0);

    // A new press there resumes the poll with the target still left.
    PressOnTool();
    FirstPoll();
    EXPECT_TRUE(checker->triggerObject.empty());
    EXPECT_EQ(counter->currentActivityCount, 1);
    EXPECT_FALSE(drag->isDragDone);
}

TEST_F(TriggerLevel, DraggingTheToolOntoATargetReachesIt) {
    Build({{"Far", {200, 100, 0}}});
    const Vec3 to{200, 100, 0};
    w.tw.PointerDown(Screen({0, 0, 0}));
    w.tw.Frame();
    // The finger moves in tenths, and the tool was gripped at its centre. The boxes first meet at
    // step 7, where the tool is at (140, 70), 60 and 30 short of the target; at step 6 the x
    // distance is still 80, over the limit of 70.
    for (int i = 1; i <= 10; ++i) {
        w.tw.PointerMove(Screen(to * (i / 10.0f)));
        w.tw.Frame();
    }
    w.tw.Advance(0.2);
    EXPECT_TRUE(checker->triggerObject.empty());
    EXPECT_EQ(counter->currentActivityCount, 1);
}

}  // namespace
