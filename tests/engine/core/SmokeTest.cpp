/*
 * Runs the engine's main parts together on a test world as a quick check that they fit. One
 * component logs its lifecycle calls and offers fields, an operation and a routine. The first test
 * creates it in code and moves time forward; the second builds it from prefab data, follows its
 * reference and event, and expects a faulty prefab to be refused.
 */
#include <gtest/gtest.h>

#include "engine/backend/test/TestWorld.h"
#include "engine/data/Prefab.h"
#include "engine/data/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/tween/Tween.h"
#include "tests/TestTypes.h"

namespace {

using engine::test::TestWorld;

struct Probe : engine::Component {
    // Shared by all probes; null turns recording off, and a test that sets it must clear it again
    // before its vector goes.
    static inline std::vector<std::string>* events = nullptr;
    int count = 0;
    float speed = 1;
    engine::Ref<engine::GameObject> other;
    engine::Event onDone;
    static void Describe(engine::TypeInfo<Probe>& t) {
        t.Field("count", &Probe::count);
        t.Field("speed", &Probe::speed);
        t.Field("other", &Probe::other);
        t.Field("onDone", &Probe::onDone);
        t.Operation("Tick", &Probe::Tick);
    }
    void Tick() {
        ++count;
        if (events) events->push_back("Tick");
    }
    void Awake() override {
        if (events) events->push_back("Awake");
    }
    void OnEnable() override {
        if (events) events->push_back("OnEnable");
    }
    void Start() override {
        if (events) events->push_back("Start");
    }
    void OnDisable() override {
        if (events) events->push_back("OnDisable");
    }
    void OnDestroy() override {
        if (events) events->push_back("OnDestroy");
    }
    // The result is written through the pointer after the wait, so the target must outlive the
    // routine.
    engine::Routine Wait(float s, int* out) {
        co_await engine::WaitForSeconds{s};
        *out = 1;
    }
};
TEST_REGISTER_COMPONENT(Probe)

TEST(Smoke, LifecycleInvokeRoutineTween) {
    TestWorld tw;
    std::vector<std::string> ev;
    Probe::events = &ev;
    auto* g = tw->CreateGameObject("A");
    auto* p = g->AddComponent<Probe>();
    // Awake and OnEnable run inside AddComponent, while Start has not run yet.
    EXPECT_EQ(ev, (std::vector<std::string>{"Awake", "OnEnable"}));
    p->Invoke("Tick", 0.5);
    int done = 0;
    p->StartCoroutine(p->Wait(1.0f, &done));
    engine::Tween::LocalMoveX(g, 100, 1.0f);
    // At 0.6 s the call due at 0.5 s has run but the 1 s wait has not ended; the next 0.5 s makes
    // 1.1 s, past both the wait and the tween.
    tw.Advance(0.6);
    EXPECT_EQ(p->count, 1);
    EXPECT_EQ(done, 0);
    tw.Advance(0.5);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(g->transform.localPosition.x, 100);
    engine::Ref<Probe> ref(p);
    tw->Destroy(g);
    // The reference reads as empty right after Destroy, before another frame, and using it throws.
    EXPECT_FALSE(ref);
    EXPECT_THROW(ref->Tick(), engine::NullReferenceError);
    tw.Frame();
    Probe::events = nullptr;
}

TEST(Smoke, PrefabWithRefsAndEvents) {
    TestWorld tw;
    nlohmann::json obj = R"({"name": "Root", "components": [{"type": "Probe", "fields": {"count": 3,
        "other": "ref:/Root/Child", "onDone": [{"target": "ref:/Root/Child", "call": "Probe.Tick"}]}}],
        "children": [{"name": "Child", "components": [{"type": "Probe"}]}]})"_json;
    engine::Prefab prefab{"test.json", "Root", obj};
    auto* g = tw->Instantiate(prefab);
    ASSERT_NE(g, nullptr);
    auto* p = g->GetComponent<Probe>();
    EXPECT_EQ(p->count, 3);
    ASSERT_TRUE(p->other);
    EXPECT_EQ(p->other->name, "Child");
    p->onDone.Invoke();
    EXPECT_EQ(p->other->GetComponent<Probe>()->count, 1);

    nlohmann::json bad = R"({"name": "Root", "components": [{"type": "Probe", "fields": {"nope": 1}}]})"_json;
    // One unknown field makes the whole instantiation return null, and the logged error names the
    // file, the object's path and the field.
    EXPECT_EQ(tw->Instantiate(engine::Prefab{"bad.json", "Root", bad}), nullptr);
    EXPECT_TRUE(tw.log().ContainsError("bad.json: object '/Root'"));
    EXPECT_TRUE(tw.log().ContainsError("unknown field 'nope'"));
}

}  // namespace
