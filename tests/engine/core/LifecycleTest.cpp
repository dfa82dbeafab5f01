/*
 * Checks when a world calls its components' callbacks, what destruction forbids, and how worlds,
 * refs and transforms behave around it. Recorder components append "label.Callback" strings to one
 * shared journal, and a test acts on objects, steps frames through TestWorld, then compares the
 * whole journal, so a missing, extra or misplaced call fails it. Small components that misbehave
 * inside their own callbacks cover re-entrant cases: destroying or hiding themselves, throwing, or
 * attaching to a dying object. The last test lets a world end with routines, tweens and posts
 * pending and counts the destructors that run.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/data/Prefab.h"
#include "engine/time/Routine.h"
#include "engine/tween/Tween.h"
#include "tests/TestTypes.h"

namespace {

using engine::test::TestWorld;
using enginetest::Journal;
using enginetest::Recorder;
using Calls = std::vector<std::string>;

class LifecycleTest : public ::testing::Test {
  protected:
    // The journal outlives each test, so entries left by an earlier one would break the exact
    // comparisons.
    void SetUp() override { Journal().clear(); }
    TestWorld tw;
    // On an active object AddComponent runs Awake and OnEnable before it returns, so those two are
    // logged under the default "r". On an inactive object they are still to come and carry the
    // given label, which is why the tests expect "r.Awake" in one case and "a.Awake" in the other.
    Recorder* Add(engine::GameObject* g, const std::string& label) {
        auto* r = g->AddComponent<Recorder>();
        // Awake already ran under the default label; relabel for later calls.
        r->label = label;
        return r;
    }
};

TEST_F(LifecycleTest, AwakeAndOnEnableAtCreationStartBeforeFirstUpdateOnNextFrame) {
    auto* g = tw->CreateGameObject("A");
    Add(g, "a");
    EXPECT_EQ(Journal(), (Calls{"r.Awake", "r.OnEnable"}));
    Journal().clear();
    // The two frames tell Start from Update: Start comes once, ahead of the first Update, and the
    // second frame adds only an Update.
    tw.Frame();
    tw.Frame();
    EXPECT_EQ(Journal(), (Calls{"a.Start", "a.Update", "a.Update"}));
}

TEST_F(LifecycleTest, InactiveObjectDefersAwakeUntilFirstActivation) {
    auto* g = tw->CreateGameObject("A");
    g->SetActive(false);
    Add(g, "a");
    // A whole frame passes to show that stepping does not wake an inactive object; only the
    // activation below does, and before SetActive returns.
    tw.Frame();
    EXPECT_TRUE(Journal().empty());
    g->SetActive(true);
    EXPECT_EQ(Journal(), (Calls{"a.Awake", "a.OnEnable"}));
    Journal().clear();
    g->SetActive(false);
    g->SetActive(true);
    EXPECT_EQ(Journal(), (Calls{"a.OnDisable", "a.OnEnable"}));  // Awake only once
}

TEST_F(LifecycleTest, SetActivePropagatesToChildrenAndActiveInHierarchy) {
    auto* parent = tw->CreateGameObject("P");
    auto* child = tw->CreateGameObject("C", parent);
    Add(child, "c");
    Journal().clear();
    parent->SetActive(false);
    // The child keeps its own flag and only its effective state changes, so reactivating the
    // parent brings it back without touching the child.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(Journal(), (Calls{"c.OnDisable"}));
    tw.Frame();
    EXPECT_EQ(Journal(), (Calls{"c.OnDisable"}));  // no Start or Update while inactive
    parent->SetActive(true);
    tw.Frame();
    EXPECT_EQ(Journal(), (Calls{"c.OnDisable", "c.OnEnable", "c.Start", "c.Update"}));
}

// The object stays active here and only the component is off. Start is held back rather than lost:
// it arrives in the first frame after enabling, before that frame's Update.
TEST_F(LifecycleTest, DisabledComponentGetsNoStartOrUpdateUntilEnabled) {
    auto* g = tw->CreateGameObject("A");
    auto* r = Add(g, "a");
    r->SetEnabled(false);
    Journal().clear();
    tw.Frames(2);
    EXPECT_TRUE(Journal().empty());
    r->SetEnabled(true);
    tw.Frame();
    EXPECT_EQ(Journal(), (Calls{"a.OnEnable", "a.Start", "a.Update"}));
}

TEST_F(LifecycleTest, DestroyMarksAtOnceAndCallsOnDisableThenOnDestroyForTheSubtree) {
    auto* parent = tw->CreateGameObject("P");
    auto* child = tw->CreateGameObject("C", parent);
    Add(parent, "p");
    Add(child, "c");
    // Taken while both objects are alive, so the checks below see existing refs turn empty.
    // Destroying the parent empties the child's ref as well.
    engine::Ref<engine::GameObject> pref(parent), cref(child);
    Journal().clear();
    tw->Destroy(parent);
    EXPECT_FALSE(pref);
    EXPECT_FALSE(cref);
    // The order is object by object, parent first: the parent gets both of its calls before the
    // child gets its first.
    EXPECT_EQ(Journal(), (Calls{"p.OnDisable", "p.OnDestroy", "c.OnDisable", "c.OnDestroy"}));
    EXPECT_THROW((void)pref->name, engine::NullReferenceError);
    tw.Frame();
    EXPECT_EQ(tw->RootObjects().size(), 0u);
}

TEST_F(LifecycleTest, DestroyOneComponentLeavesTheObject) {
    auto* g = tw->CreateGameObject("A");
    auto* r = Add(g, "a");
    auto* q = g->AddComponent<enginetest::Quiet>();
    tw->Destroy(r);
    EXPECT_EQ(g->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(g->GetComponent<enginetest::Quiet>(), q);
    // The lookup by type already misses the destroyed component before this frame; the count of
    // the component list is checked only after it.
    tw.Frame();
    EXPECT_EQ(g->components().size(), 1u);
}

TEST_F(LifecycleTest, DelayedDestroyHappensAfterItsGameTime) {
    auto* g = tw->CreateGameObject("A");
    engine::Ref<engine::GameObject> ref(g);
    // Due at 1.0 s of game time: still alive after 0.9, gone after 0.9 + 0.2 = 1.1.
    tw->Destroy(g, 1.0);
    tw.Advance(0.9);
    EXPECT_TRUE(ref);
    tw.Advance(0.2);
    EXPECT_FALSE(ref);
}

// A component that destroys itself in Awake (the single-instance rule of most managers).
class SelfDestroying : public engine::Component {
  public:
    // The component is marked destroyed while AddComponent is still in progress, so the world has
    // to check for that between Awake and OnEnable. OnDestroy still runs.
    void Awake() override {
        Journal().push_back("sd.Awake");
        engine::Destroy(this);
    }
    void OnEnable() override { Journal().push_back("sd.OnEnable"); }
    void OnDestroy() override { Journal().push_back("sd.OnDestroy"); }
};

TEST_F(LifecycleTest, ComponentDestroyedInAwakeGetsNoOnEnable) {
    auto* g = tw->CreateGameObject("A");
    g->AddComponent<SelfDestroying>();
    EXPECT_EQ(Journal(), (Calls{"sd.Awake", "sd.OnDestroy"}));
    EXPECT_TRUE(g->activeSelf());
}

class Spawner : public engine::Component {
  public:
    // Adds the recorder from inside the update pass, and only once, so the second frame shows the
    // new component's Start and Update alone.
    void Update() override {
        if (!spawned) {
            spawned = true;
            auto* r = gameObject()->AddComponent<Recorder>();
            r->label = "late";
        }
    }
    bool spawned = false;
};

TEST_F(LifecycleTest, ComponentCreatedDuringAFrameStartsOnTheNextFrame) {
    auto* g = tw->CreateGameObject("A");
    g->AddComponent<Spawner>();
    tw.Frame();
    // Awake and OnEnable run inside the AddComponent call, before the label is changed to "late";
    // Start and Update wait, although the frame is still under way.
    EXPECT_EQ(Journal(), (Calls{"r.Awake", "r.OnEnable"}));
    Journal().clear();
    tw.Frame();
    EXPECT_EQ(Journal(), (Calls{"late.Start", "late.Update"}));
}

class Thrower : public engine::Component {
  public:
    int updates = 0;
    void Update() override {
        ++updates;
        throw std::runtime_error("update failed");
    }
};

// Two frames are needed: the count of 2 shows that a component which throws is neither disabled
// nor dropped, and that its neighbour on the same object still gets each Update.
TEST_F(LifecycleTest, ExceptionInUpdateIsLoggedAndTheFrameGoesOn) {
    auto* g = tw->CreateGameObject("A");
    auto* t = g->AddComponent<Thrower>();
    Add(g, "after");
    tw.Frame();
    tw.Frame();
    EXPECT_EQ(t->updates, 2);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "after.Update"), 2);
    EXPECT_TRUE(tw.log().ContainsError("update failed"));
}

TEST_F(LifecycleTest, FocusAndPauseReachEnabledComponents) {
    struct Focus : engine::Component {
        std::vector<std::string> seen;
        void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
        void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
    };
    auto* g = tw->CreateGameObject("A");
    auto* f = g->AddComponent<Focus>();
    tw->SetApplicationFocus(false);
    tw->SetApplicationPause(true);
    tw->SetApplicationPause(false);
    tw->SetApplicationFocus(true);
    EXPECT_EQ(f->seen, (Calls{"blur", "pause", "resume", "focus"}));
}

TEST(RefTest, TestsFalseWhenNeverSetOrDestroyedAndFindsDerivedTypes) {
    TestWorld tw;
    engine::Ref<Recorder> empty;
    EXPECT_FALSE(empty);
    EXPECT_THROW(empty->Tick(), engine::NullReferenceError);
    auto* g = tw->CreateGameObject("A");
    auto* r = g->AddComponent<Recorder>();
    engine::Ref<engine::Component> base(r);
    EXPECT_EQ(engine::RefCast<Recorder>(base).Get(), r);
    EXPECT_FALSE(engine::RefCast<enginetest::Quiet>(base));
    tw->Destroy(r);
    EXPECT_FALSE(base);
    // The raw pointer can still be used because no frame has run since Destroy to reclaim the
    // component.
    EXPECT_FALSE(engine::Ref<Recorder>(r));  // a Ref made from a destroyed object is empty too
}

TEST(WorldTest, WorldsEndingOutOfOrderLeaveTheNewestLiveOneCurrent) {
    engine::World* before = engine::World::CurrentOrNull();
    auto first = std::make_unique<engine::World>();
    auto second = std::make_unique<engine::World>();
    EXPECT_EQ(&engine::World::Current(), second.get());
    second.reset();
    EXPECT_EQ(engine::World::CurrentOrNull(), first.get());
    // The current main thread queue must move together with the current world, or posts would go
    // to the queue of the world that ended.
    EXPECT_EQ(engine::MainThreadQueue::Current(), first->mainQueue());
    second = std::make_unique<engine::World>();
    first.reset();  // not the current one: nothing changes
    EXPECT_EQ(engine::World::CurrentOrNull(), second.get());
    second.reset();
    EXPECT_EQ(engine::World::CurrentOrNull(), before);             // never a world that is gone
    EXPECT_TRUE(engine::MainThreadQueue::Current()->Post([] {}));  // nor its closed queue
}

TEST(TransformTest, WorldPositionFollowsParentPositionAndScale) {
    TestWorld tw;
    auto* p = tw->CreateGameObject("P");
    auto* c = tw->CreateGameObject("C", p);
    p->transform.localPosition = {10, 20, 0};
    p->transform.localScale = {2, 2, 1};
    c->transform.localPosition = {5, -5, 1};
    // Scale applies before the parent's offset: x = 10 + 2 * 5 = 20, y = 20 + 2 * -5 = 10, z = 0 +
    // 1 * 1 = 1.
    EXPECT_EQ(c->transform.position(), (engine::Vec3{20, 10, 1}));
    c->transform.SetPosition({0, 0, 0});
    // The inverse: (0 - 10) / 2 = -5 and (0 - 20) / 2 = -10.
    EXPECT_EQ(c->transform.localPosition, (engine::Vec3{-5, -10, 0}));
    // With true the world placement is kept, so the parent's scale moves into the child's own: 1 *
    // 2 = 2 in x and y.
    c->transform.SetParent(nullptr, true);
    EXPECT_EQ(c->transform.position(), (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(c->transform.localScale, (engine::Vec3{2, 2, 1}));
    EXPECT_THROW(p->transform.SetParent(p), engine::ArgumentOutOfRangeError);
}

}  // namespace

namespace {

// Hides its own object while it wakes up (panels that start hidden).
class HidesInAwake : public engine::Component {
  public:
    void Awake() override {
        Journal().push_back("h.Awake");
        gameObject()->SetActive(false);
    }
    void OnEnable() override { Journal().push_back("h.OnEnable"); }
    void OnDisable() override { Journal().push_back("h.OnDisable"); }
};

TEST_F(LifecycleTest, ObjectDeactivatedInAwakeGetsItsOnEnableWhenShownAgain) {
    auto* g = tw->CreateGameObject("Panel");
    auto* h = g->AddComponent<HidesInAwake>();
    // Neither OnEnable nor OnDisable is logged: the object went inactive before it was ever
    // enabled, so there is nothing to undo. The two calls stay paired from the first showing on.
    EXPECT_EQ(Journal(), (Calls{"h.Awake"}));
    EXPECT_FALSE(h->isActiveAndEnabled());
    g->SetActive(true);
    g->SetActive(false);
    EXPECT_EQ(Journal(), (Calls{"h.Awake", "h.OnEnable", "h.OnDisable"}));
}

}  // namespace

namespace {

// Adds to, or creates under, an object while it is being destroyed.
class LateAdder : public engine::Component {
  public:
    enum class What { Component, Child, Reparent };
    What what = What::Component;
    engine::GameObject* stray = nullptr;
    // The refused attachment throws out of this callback. The world catches and logs it, so the
    // test looks for the error in the log instead of expecting an exception.
    void OnDestroy() override {
        if (what == What::Component) gameObject()->AddComponent<Recorder>();
        if (what == What::Child) engine::World::Current().CreateGameObject("late", gameObject());
        if (what == What::Reparent) stray->transform.SetParent(gameObject());
    }
};

TEST_F(LifecycleTest, NothingCanBeAttachedToAnObjectBeingDestroyed) {
    for (auto what : {LateAdder::What::Component, LateAdder::What::Child, LateAdder::What::Reparent}) {
        auto* g = tw->CreateGameObject("Doomed");
        auto* stray = tw->CreateGameObject("Stray" + std::to_string(static_cast<int>(what)));
        auto* adder = g->AddComponent<LateAdder>();
        adder->what = what;
        adder->stray = stray;
        Journal().clear();
        tw->Destroy(g);
        EXPECT_TRUE(tw.log().ContainsError("has been destroyed"));
        // Cleared on each pass, so that a message from one kind of attachment cannot satisfy the
        // check for the next.
        tw.log().Clear();
        tw.Frames(2);  // reclaim, then a frame that walks every component and object
        EXPECT_TRUE(Journal().empty()) << static_cast<int>(what);
        EXPECT_EQ(stray->transform.parent(), nullptr);
        EXPECT_EQ(tw->Find(stray->name), stray);
        for (engine::Component* c : tw->components()) EXPECT_FALSE(c->IsDestroyed());
    }
    // Outside a callback the same refusals reach the caller as exceptions. Instantiate differs: it
    // returns null and logs an error naming the prefab and the parent.
    auto* gone = tw->CreateGameObject("Gone");
    tw->Destroy(gone);
    EXPECT_THROW(gone->AddComponent<Recorder>(), engine::NullReferenceError);
    EXPECT_THROW(tw->CreateGameObject("x", gone), engine::NullReferenceError);
    auto* kept = tw->CreateGameObject("Kept");
    EXPECT_THROW(kept->transform.SetParent(gone), engine::NullReferenceError);
    EXPECT_EQ(kept->transform.parent(), nullptr);
    engine::Prefab plain{"plain.json", "Plain", nlohmann::json{{"name", "Plain"}}};
    EXPECT_EQ(tw->Instantiate(plain, gone), nullptr);
    EXPECT_TRUE(tw.log().ContainsError("plain.json: the parent 'Gone' has been destroyed"));
}

}  // namespace

namespace {

// Tidies up after itself in its destructor, as RAII code does.
class TidiesInDestructor : public engine::Component {
  public:
    static inline int destroyed = 0;
    // Each of these calls reaches for the component's scheduled work, so they must still be
    // harmless when the component is deleted during the world's teardown.
    ~TidiesInDestructor() override {
        CancelInvoke();
        StopAllCoroutines();
        engine::Tween::Kill(this);
        ++destroyed;
    }
    // Registers the method under a name, since InvokeRepeating below finds it by string.
    static void Describe(engine::TypeInfo<TidiesInDestructor>& t) {
        t.Operation("Nothing", &TidiesInDestructor::Nothing);
    }
    void Nothing() {}
};

// A routine local whose destructor reaches the world when the frame is dropped.
struct RoutineGuard {
    TidiesInDestructor* owner;
    int* dropped;
    // Reads through owner, so routine frames have to be dropped while their component and its
    // object still exist.
    ~RoutineGuard() {
        owner->StopAllCoroutines();
        engine::Tween::Kill(owner->gameObject());
        ++*dropped;
    }
};

// Posts to the main thread when it goes, as a request object might.
struct PostsWhenDropped {
    // Shared ownership keeps the queue itself alive for the destructor, even if the world has let
    // go of it.
    std::shared_ptr<engine::MainThreadQueue> queue;
    int* dropped;
    ~PostsWhenDropped() {
        EXPECT_FALSE(queue->Post([] {}));  // the queue is closed by now
        ++*dropped;
    }
};

// The guard lives in the coroutine frame. The 100 second wait never finishes in the test, so the
// guard is destroyed only when the unfinished frame is dropped.
engine::Routine Waits(TidiesInDestructor* owner, int* dropped) {
    RoutineGuard guard{owner, dropped};
    co_await engine::WaitForSeconds{100};
}

TEST(WorldTeardownTest, LiveCallsRoutinesAndTweensGoQuietlyWithTheWorld) {
    TidiesInDestructor::destroyed = 0;
    int dropped = 0;
    {
        TestWorld tw;
        for (int i = 0; i < 3; ++i) {
            auto* g = tw->CreateGameObject("g");
            auto* c = g->AddComponent<TidiesInDestructor>();
            c->InvokeRepeating("Nothing", 1, 1);
            c->StartCoroutine(Waits(c, &dropped));
            engine::Tween::Delay(c, 50, [] {});
            engine::Tween::LocalMoveX(g, 10, 50).OnComplete([] { FAIL() << "completed at teardown"; });
        }
        tw.Frames(2);
        // Posted after the last frame, so the closure is never run. After the reset it is the sole
        // owner, and the object dies when the closing queue discards it.
        auto posts = std::make_shared<PostsWhenDropped>(tw->mainQueue(), &dropped);
        tw->mainQueue()->Post([posts] {});
        posts.reset();
    }
    EXPECT_EQ(TidiesInDestructor::destroyed, 3);
    // Three routine guards and one posted object. A routine that had never started would have
    // built no guard and left the count short.
    EXPECT_EQ(dropped, 4);
}

}  // namespace

TEST_REGISTER_COMPONENT(TidiesInDestructor)
