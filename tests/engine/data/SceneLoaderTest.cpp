/*
 * Drives scene and template loading through a TestWorld and checks the objects that result, what
 * survives from the old scene and which errors are logged. The component and record types declared
 * first give the loader different kinds of fields to fill, and they are registered at global scope
 * so that JSON can name them. A load by build index is a request that takes effect in the next
 * Frame(), while LoadSceneFile and Instantiate build at once and tell of failure by their result.
 * Recorders write to a Journal that outlives a test, so the fixture clears it first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "../core/TestComponents.h"
#include "../device/TestDir.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/data/Prefab.h"
#include "engine/data/SceneLoader.h"
#include "tests/TestTypes.h"

namespace {

using engine::test::TestWorld;
using enginetest::Journal;
using enginetest::Recorder;

class Persist : public engine::Component {
  public:
    // The mark is set in Awake, so the object has to be awake before the next scene load if it is
    // to survive it.
    void Awake() override { engine::DontDestroyOnLoad(gameObject()); }
};

// A component whose Component part is not at the start of the object.
struct Tagged {
    // Being polymorphic and the first base, Tagged takes the start of a MixedIn, which puts the
    // Component part at an offset. A pointer to the Component is then not the address of the whole
    // object.
    virtual ~Tagged() = default;
    int tagValue = 7;
};
class MixedIn : public Tagged, public engine::Component {
  public:
    int amount = 0;
    std::string title;
    static void Describe(engine::TypeInfo<MixedIn>& t) {
        t.Field("amount", &MixedIn::amount);
        t.Field("title", &MixedIn::title);
    }
};

// A reference field of a base type that is not registered itself.
class Shape : public engine::Component {};
class Square : public Shape {};
class ShapeHolder : public engine::Component {
  public:
    engine::Ref<Shape> shape;
    // Refers to the root component type itself, so a component of whatever class may be the
    // target.
    engine::Ref<engine::Component> any;
    static void Describe(engine::TypeInfo<ShapeHolder>& t) {
        t.Field("shape", &ShapeHolder::shape);
        t.Field("any", &ShapeHolder::any);
    }
};

// An asset kind whose loader fails with something other than a LoadError.
struct Explosive {};

class Exploder : public engine::Component {
  public:
    // Filled from a value such as "asset:x.bin", which goes through AssetLoader<Explosive> and so
    // throws while the field is being read.
    std::shared_ptr<Explosive> charge;
    static void Describe(engine::TypeInfo<Exploder>& t) { t.Field("charge", &Exploder::charge); }
};

class FailsToConstruct : public engine::Component {
  public:
    // Fails with a standard exception instead of one of the engine's, before there is a component
    // to attach.
    FailsToConstruct() { throw std::bad_alloc(); }
};

// A record used as a list element. It mixes a number, an enum written by name and a reference to
// another asset, and its initializers stand in for the keys an entry omits.
struct TestEntry {
    enum class Kind { Small, Big };
    int count = 1;
    Kind kind = Kind::Small;
    std::shared_ptr<engine::Prefab> item;
    static void Describe(engine::TypeInfo<TestEntry>& t) {
        t.Field("count", &TestEntry::count);
        t.Field("kind", &TestEntry::kind);
        t.Field("item", &TestEntry::item);
    }
};

struct TestPlacement {
    engine::Vec3 offset;
    static void Describe(engine::TypeInfo<TestPlacement>& t) { t.Field("offset", &TestPlacement::offset); }
};

struct TestRecordList {
    std::string name;
    std::vector<TestEntry> entries;
    static void Describe(engine::TypeInfo<TestRecordList>& t) {
        t.Field("name", &TestRecordList::name);
        t.Field("entries", &TestRecordList::entries);
    }
};

}  // namespace

// The numbers must match the enumerators' values: Small is 0 and Big is 1. This and the
// registrations stand outside the unnamed namespace, which is closed above and opened again below.
ENGINE_ENUM_NAMES(TestEntry::Kind, {"Small", 0}, {"Big", 1})
TEST_REGISTER_COMPONENT(Persist)
TEST_REGISTER_COMPONENT(Exploder)
TEST_REGISTER_COMPONENT(MixedIn)
TEST_REGISTER_COMPONENT(Square)
TEST_REGISTER_COMPONENT(ShapeHolder)
TEST_REGISTER_COMPONENT(FailsToConstruct)

template <>
struct engine::AssetLoader<Explosive> {
    // Throws a std::runtime_error on purpose, so that the loader has to turn a foreign exception
    // into an error with the object and field in it. The specialization must be declared in a
    // namespace that encloses engine, which the unnamed one does not.
    static std::shared_ptr<Explosive> Load(const std::string&, engine::AssetStore&) {
        throw std::runtime_error("kaboom");
    }
};

namespace {

// The outer braces make the Options and the inner ones its list of content folders, here with one
// entry. SCRUB_TEST_FIXTURES has to be defined by the build.
engine::World::Options Fixtures() {
    return {{std::filesystem::path(SCRUB_TEST_FIXTURES) / "core"}};
}

class SceneLoaderTest : public ::testing::Test {
  protected:
    // Without this, a "local.Awake" left by an earlier test in the same process could satisfy a
    // later one. The world is a member, so it is already built when this runs.
    void SetUp() override { Journal().clear(); }
    TestWorld tw{Fixtures()};
    // Null means either that no object has this path or that the object has no Recorder.
    Recorder* Find(const std::string& path) {
        auto* g = tw->Find(path);
        return g ? g->GetComponent<Recorder>() : nullptr;
    }
};

TEST_F(SceneLoaderTest, LoadsByBuildIndexAtTheEndOfTheFrameWithFieldsReferencesAndEvents) {
    ASSERT_TRUE(tw->LoadBuild());
    EXPECT_EQ(tw->sceneCount(), 2);
    tw->LoadScene(0);
    EXPECT_EQ(tw->RootObjects().size(), 0u);  // not before the frame ends
    tw.Frame();
    EXPECT_EQ(tw->activeSceneIndex(), 0);
    Recorder* local = Find("/Local");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->gameObject()->transform.localPosition, (engine::Vec3{1, 2, 3}));
    EXPECT_EQ(local->numbers, (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(local->target);
    EXPECT_EQ(local->target->name, "Child");
    // Fire() runs the listeners that were read from the scene file. It is expected to leave the
    // child with one tick and switched off, which shows that their targets and operations were
    // resolved.
    local->Fire();
    EXPECT_EQ(Find("/Local/Child")->ticks, 1);
    EXPECT_FALSE(tw->Find("/Local/Child")->activeSelf());
    // Awake runs only after every field is set.
    EXPECT_NE(std::find(Journal().begin(), Journal().end(), "local.Awake"), Journal().end());
}

TEST_F(SceneLoaderTest, NestedTemplatesResolveInsideTheirCopyThenInTheScene) {
    ASSERT_TRUE(tw->LoadSceneFile("scenes/first.json"));
    Recorder* outer = Find("/Level");
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->label, "outer");
    EXPECT_EQ(outer->gameObject()->transform.localPosition.x, 5);
    ASSERT_TRUE(outer->target);
    EXPECT_EQ(outer->target->name, "Inner");
    EXPECT_FALSE(outer->target->activeSelf());
    auto* inner = outer->target->GetComponent<Recorder>();
    // The inner object's reference to itself must lead to this copy, the same object the outer one
    // points at.
    EXPECT_EQ(inner->target.Get(), outer->target.Get());
    inner->Fire();
    EXPECT_EQ(Find("/Local")->ticks, 1);  // a scene object, reached from inside the template
    // The inner object is inactive: its Awake waits.
    EXPECT_EQ(std::find(Journal().begin(), Journal().end(), "inner.Awake"), Journal().end());
}

TEST_F(SceneLoaderTest, SceneLoadKeepsObjectsMarkedToSurvive) {
    ASSERT_TRUE(tw->LoadBuild());
    tw->LoadScene(0);
    tw.Frame();
    // Held as Refs because the next load destroys one of the two: a Ref to a destroyed object
    // tests false, where a plain pointer would dangle.
    engine::Ref<engine::GameObject> keeper(tw->Find("/Keeper"));
    engine::Ref<engine::GameObject> local(tw->Find("/Local"));
    tw->LoadScene(1);
    tw.Frame();
    EXPECT_TRUE(keeper);
    EXPECT_FALSE(local);
    EXPECT_EQ(tw->activeSceneIndex(), 1);
    ASSERT_NE(Find("/Second"), nullptr);
    EXPECT_EQ(Find("/Second")->target.Get(), keeper.Get());  // references reach surviving objects
    EXPECT_NE(std::find(Journal().begin(), Journal().end(), "local.OnDestroy"), Journal().end());
    // The build has two scenes, so 7 is out of range. The error is logged by the request itself,
    // without waiting for a frame.
    tw->LoadScene(7);
    EXPECT_TRUE(tw.log().ContainsError("build index 7"));
}

// The file read ahead of a load by build index (to start its pictures) is
// what that load builds, unless the file changed since or another load took
// its place.
TEST(SceneLoadByIndex, BuildsTheFileAsItIsWhenTheLoadHappens) {
    // Makes a scene with a single root object, so that the name of that root tells which file, and
    // which version of it, was built.
    auto scene = [](const std::string& name) { return R"({"objects": [{"name": ")" + name + R"("}]})"; };
    struct Case {
        const char* what;
        std::function<void(TestWorld&, const engine::testutil::TestDir&)> between;  // after LoadScene(1)
        const char* expected;  // the root object after the frame
    };
    // Build index 0 is a.json and 1 is b.json. Every case asks for 1 first; the last then asks for
    // 0, and the later request wins, so the root is A.
    const Case cases[] = {
        {"unchanged", [](TestWorld&, const engine::testutil::TestDir&) {}, "B"},
        {"rewritten",
         [&](TestWorld&, const engine::testutil::TestDir& d) {
             engine::testutil::WriteText(d / "b.json", scene("B2"));
         },
         "B2"},
        {"another load asked for", [](TestWorld& tw, const engine::testutil::TestDir&) { tw->LoadScene(0); },
         "A"},
    };
    // A new folder and world for each case, so that a rewritten b.json or a pending request cannot
    // reach the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::testutil::TestDir dir;
        engine::testutil::WriteText(dir / "build.json", R"({"scenes": ["a.json", "b.json"]})");
        engine::testutil::WriteText(dir / "a.json", scene("A"));
        engine::testutil::WriteText(dir / "b.json", scene("B"));
        TestWorld tw(engine::World::Options{{dir.path()}});
        ASSERT_TRUE(tw->LoadBuild());
        tw->LoadScene(1);
        c.between(tw, dir);
        tw.Frame();
        ASSERT_EQ(tw->RootObjects().size(), 1u);
        EXPECT_EQ(tw->RootObjects()[0]->name, c.expected);
        EXPECT_FALSE(tw->sceneLoadFailed());
    }

    // A file broken after the request fails the load as a broken file does.
    engine::testutil::TestDir dir;
    engine::testutil::WriteText(dir / "build.json", R"({"scenes": ["a.json"]})");
    engine::testutil::WriteText(dir / "a.json", scene("A"));
    TestWorld tw(engine::World::Options{{dir.path()}});
    ASSERT_TRUE(tw->LoadBuild());
    tw->LoadScene(0);
    // The list is never closed. The file was good when LoadScene read it, so the failure shows
    // that the change was noticed when the load took place.
    engine::testutil::WriteText(dir / "a.json", "{\"objects\": [");
    tw.Frame();
    EXPECT_TRUE(tw->sceneLoadFailed());
    EXPECT_TRUE(tw.log().ContainsError("a.json"));
    EXPECT_TRUE(tw->RootObjects().empty());
}

// Leaves debris behind when it goes, as an effect spawner might.
class SpawnsOnDestroy : public engine::Component {
  public:
    int generations = 1;
    // Each destruction makes one Debris object, which carries the component on while the count
    // lasts. Starting from 3, the first Debris gets 2, the second gets 1 and the third is a plain
    // object, so three are made in all.
    void OnDestroy() override {
        auto* debris = engine::World::Current().CreateGameObject("Debris");
        if (--generations > 0) debris->AddComponent<SpawnsOnDestroy>()->generations = generations;
    }
};

TEST_F(SceneLoaderTest, ObjectsSpawnedWhileTheOldSceneGoesDoNotLeakIntoTheNewOne) {
    ASSERT_TRUE(tw->LoadBuild());
    tw->LoadScene(0);
    tw.Frame();
    // Three rounds of spawning happen while the old scene is being destroyed. Clearing the old
    // objects in a single pass would leave a later Debris standing in the new scene.
    tw->CreateGameObject("Spawner")->AddComponent<SpawnsOnDestroy>()->generations = 3;
    tw->LoadScene(1);
    tw.Frame();
    EXPECT_EQ(tw->Find("/Debris"), nullptr);
    EXPECT_NE(tw->Find("/Keeper"), nullptr);  // marked to survive
    EXPECT_NE(tw->Find("/Second"), nullptr);

    // One that never stops spawning is cut off with an error, not a hang.
    tw->CreateGameObject("Spawner")->AddComponent<SpawnsOnDestroy>()->generations = 1 << 30;
    // A billion generations would not end in practice. The clean-up has to give up and log, and
    // the requested scene must still be loaded afterwards.
    tw->LoadScene(0);
    tw.Frame();
    EXPECT_TRUE(tw.log().ContainsError("kept creating objects"));
    EXPECT_NE(tw->Find("/Local"), nullptr);
}

TEST_F(SceneLoaderTest, FieldsLandInTheRightPlaceWhenComponentIsNotTheFirstBase) {
    nlohmann::json obj = R"({"name": "M", "components": [{"type": "MixedIn",
        "fields": {"amount": 5, "title": "fifth"}}]})"_json;
    auto* g = tw->Instantiate(engine::Prefab{"mixed.json", "M", obj});
    ASSERT_NE(g, nullptr);
    auto* m = g->GetComponent<MixedIn>();
    EXPECT_EQ(m->amount, 5);
    EXPECT_EQ(m->title, "fifth");
    // Writing the fields through the Component's address, without adjusting it to the start of the
    // MixedIn, would land in the wrong place. The 7 shows that the Tagged part was left alone.
    EXPECT_EQ(m->tagValue, 7);
}

TEST_F(SceneLoaderTest, ReferenceFieldsOfABaseTypeFindAnyComponentOfThatType) {
    // The holder's fields come before the child they name, so the references can be resolved only
    // once Box exists. Their paths start at the template's own root, /H.
    nlohmann::json obj = R"({"name": "H", "components": [{"type": "ShapeHolder",
        "fields": {"shape": "ref:/H/Box", "any": "ref:/H/Box"}}],
        "children": [{"name": "Box", "components": [{"type": "Square"}]}]})"_json;
    auto* g = tw->Instantiate(engine::Prefab{"shapes.json", "H", obj});
    ASSERT_NE(g, nullptr);
    auto* holder = g->GetComponent<ShapeHolder>();
    auto* square = g->transform.Find("Box")->GetComponent<Square>();
    EXPECT_EQ(holder->shape.Get(), square);
    EXPECT_EQ(holder->any.Get(), square);
}

TEST_F(SceneLoaderTest, InstantiateBuildsAFreshCopyUnderAParent) {
    auto prefab = tw->assets().Load<engine::Prefab>("templates/plain.json");
    auto* parent = tw->CreateGameObject("Holder");
    // Moves the parent so that local and world positions differ. A copy whose world x is 100 has
    // kept its own local x of 0 under the new parent.
    parent->transform.localPosition = {100, 0, 0};
    auto* a = tw->Instantiate(*prefab, parent);
    auto* b = tw->Instantiate(*prefab);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->transform.parent(), parent);
    EXPECT_EQ(a->transform.position().x, 100);
    EXPECT_EQ(b->transform.parent(), nullptr);
    // The template refers to its own root, and each copy must point at itself. A reference
    // resolved once and shared would make b point at a.
    EXPECT_EQ(a->GetComponent<Recorder>()->target.Get(), a);
    EXPECT_EQ(b->GetComponent<Recorder>()->target.Get(), b);
}

TEST_F(SceneLoaderTest, DataAssetRecordsReadFieldsByNameWithDefaults) {
    auto list = tw->assets().Load<TestRecordList>("data/record.json");
    EXPECT_EQ(list->name, "list");
    ASSERT_EQ(list->entries.size(), 2u);
    EXPECT_EQ(list->entries[0].count, 2);
    EXPECT_EQ(list->entries[0].kind, TestEntry::Kind::Big);
    ASSERT_TRUE(list->entries[0].item);
    EXPECT_EQ(list->entries[0].item->name, "InnerRoot");
    EXPECT_EQ(list->entries[1].kind, TestEntry::Kind::Small);
    EXPECT_EQ(list->entries[1].item, nullptr);
    EXPECT_EQ(tw->assets().Load<TestRecordList>("data/record.json"), list);  // loaded once
}

TEST_F(SceneLoaderTest, DataAssetOfTheWrongShapeFailsWithALoadErrorNamingFileAndField) {
    try {
        tw->assets().Load<TestPlacement>("data/bad_vector.json");
        ADD_FAILURE() << "loaded";
    } catch (const engine::LoadError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("data/bad_vector.json"));
        EXPECT_THAT(e.what(), ::testing::HasSubstr("field 'offset'"));
        EXPECT_THAT(e.what(), ::testing::HasSubstr("vector components must be numbers"));
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not a LoadError: " << e.what();
    }
}

// One template that must be refused. `what` labels the failure messages, and each string in
// `mentions` must appear in the error log.
struct BadCase {
    const char* what;
    const char* json;
    std::vector<const char*> mentions;
};

class BadTemplateTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadTemplateTest, FailsAtLoadNamingFileObjectAndNameAndLeavesNothingBehind) {
    const BadCase& c = GetParam();
    TestWorld tw{Fixtures()};
    // The JSON of these cases is well formed, so this parse succeeds and the fault is left for
    // Instantiate to find. The prefab is made in memory, and the name "bad.json" is what the error
    // lines are expected to quote.
    nlohmann::json obj = nlohmann::json::parse(c.json);
    engine::Prefab prefab{"bad.json", obj.value("name", "Root"), obj};
    size_t before = tw->RootObjects().size();
    EXPECT_EQ(tw->Instantiate(prefab), nullptr) << c.what;
    // A failed build may leave objects waiting to be removed until the frame ends, so the counts
    // are taken after one. No scene was loaded into this world, which is why the component count
    // must be exactly 0.
    tw.Frame();
    EXPECT_EQ(tw->RootObjects().size(), before) << c.what;
    EXPECT_EQ(tw->components().size(), 0u) << c.what;
    for (const char* m : c.mentions) EXPECT_TRUE(tw.log().ContainsError(m)) << c.what << ": " << m;
}

// The paths in the errors follow the names in force: an instance renamed to Copy is reported as
// '/Root/Copy', but when the new name itself is the bad value the path is '/Root/Plain'. A fault
// inside a listener is reported under the field that holds it, 'onFire', together with the
// operation's name. The last two cases expect the loop to be found from a template that is not
// part of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadTemplateTest,
    ::testing::Values(
        BadCase{"unknown type",
                R"({"name": "Root", "components": [{"type": "Nope"}]})",
                {"bad.json", "/Root", "unknown component type 'Nope'"}},
        BadCase{"unknown field",
                R"({"name": "Root", "children": [{"name": "Kid",
                "components": [{"type": "Recorder", "fields": {"lable": "x"}}]}]})",
                {"bad.json", "/Root/Kid", "unknown field 'lable'"}},
        BadCase{"unknown operation",
                R"({"name": "Root", "components": [{"type": "Recorder", "fields":
                {"onFire": [{"target": "ref:/Root", "call": "Recorder.Explode"}]}}]})",
                {"bad.json", "/Root", "Recorder.Explode"}},
        BadCase{"dangling reference",
                R"({"name": "Root", "components": [{"type": "Recorder", "fields":
                {"target": "ref:/Root/Missing"}}]})",
                {"bad.json", "/Root", "target", "ref:/Root/Missing"}},
        BadCase{"wrong value type",
                R"({"name": "Root", "components": [{"type": "Recorder", "fields":
                {"ticks": "three"}}]})",
                {"bad.json", "ticks", "whole number"}},
        BadCase{"missing template",
                R"({"name": "Root", "children": [{"prefab": "templates/none.json"}]})",
                {"bad.json", "templates/none.json"}},
        BadCase{"unsafe asset path",
                R"({"name": "Root", "children": [{"prefab": "../../etc/passwd"}]})",
                {"leaves the content folder"}},
        BadCase{"instance active flag of the wrong type",
                R"({"name": "Root", "children": [{"prefab": "templates/plain.json", "name": "Copy",
                "active": "yes"}]})",
                {"bad.json: object '/Root/Copy', field 'active'", "expected true or false"}},
        BadCase{"instance name that is not text",
                R"({"name": "Root", "children": [{"prefab": "templates/plain.json", "name": 5}]})",
                {"bad.json: object '/Root/Plain', field 'name'", "expected text"}},
        BadCase{"tag that is not text",
                R"({"name": "Root", "tag": 3})",
                {"bad.json: object '/Root', field 'tag'", "expected text"}},
        BadCase{"position with a text component",
                R"({"name": "Root", "children": [{"name": "Kid", "position": {"x": "left"}}]})",
                {"bad.json: object '/Root/Kid', field 'position'", "must be numbers"}},
        BadCase{
            "listener argument of the wrong type",
            R"({"name": "Root", "components": [{"type": "Recorder", "fields":
                {"onFire": [{"target": "ref:/Root", "call": "GameObject.SetActive", "arg": "false"}]}}]})",
            {"bad.json: object '/Root', field 'onFire'", "GameObject.SetActive", "expected true or false"}},
        BadCase{"listener argument that is not a whole number",
                R"({"name": "Root", "components": [{"type": "Recorder", "fields":
                {"onFire": [{"target": "ref:/Root", "call": "Recorder.AddTicks", "arg": 1.5}]}}]})",
                {"bad.json: object '/Root', field 'onFire'", "Recorder.AddTicks", "expected a whole number"}},
        BadCase{
            "asset loader failing with another exception",
            R"({"name": "Root", "components": [{"type": "Exploder", "fields": {"charge": "asset:x.bin"}}]})",
            {"bad.json: object '/Root', field 'charge'", "kaboom"}},
        BadCase{"component that cannot be made",
                R"({"name": "Root", "components": [{"type": "FailsToConstruct"}]})",
                {"bad.json: object '/Root'", "bad_alloc"}},
        BadCase{"template that includes itself",
                R"({"name": "Root", "children": [{"prefab": "templates/self.json"}]})",
                {"bad.json: object '/Root'", "template 'templates/self.json' includes itself"}},
        BadCase{"templates that include each other",
                R"({"name": "Root", "children": [{"prefab": "templates/loop_a.json"}]})",
                {"bad.json: object '/Root'",
                 "templates/loop_a.json > templates/loop_b.json > templates/loop_a.json"}}));

// No copy is made here: loading alone must find the loop.
TEST_F(SceneLoaderTest, ATemplateThatIncludesItselfFailsWhenItIsReadNotWhenACopyIsMade) {
    struct Case {
        const char* file;
        const char* chain;
    };
    // The chain begins and ends with the file that was asked for, so the same loop reads a > b > a
    // or b > a > b depending on where the load started.
    const Case cases[] = {
        {"templates/self.json",
         "template 'templates/self.json' includes itself (templates/self.json > templates/self.json)"},
        {"templates/loop_a.json", "templates/loop_a.json > templates/loop_b.json > templates/loop_a.json"},
        {"templates/loop_b.json", "templates/loop_b.json > templates/loop_a.json > templates/loop_b.json"},
    };
    // The cases share one asset store, so the failed load of loop_a must not keep loop_b from
    // being read and reported with its own chain.
    for (const Case& c : cases) {
        try {
            tw->assets().Load<engine::Prefab>(c.file);
            ADD_FAILURE() << c.file << " loaded";
        } catch (const engine::LoadError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.chain));
        }
    }
    // A template that uses another one (which uses a third) is no loop.
    EXPECT_NO_THROW(tw->assets().Load<engine::Prefab>("templates/outer.json"));
}

// A loop means that a template is reached again from inside itself. Here plain.json is used twice,
// but neither use is inside the other, so a check that remembered each template seen so far would
// refuse a valid file.
TEST_F(SceneLoaderTest, TheSameTemplateMayAppearTwiceSideBySideOrOneLevelDown) {
    nlohmann::json obj = R"({"name": "Twice", "children": [{"prefab": "templates/plain.json", "name": "One"},
        {"name": "Holder", "children": [{"prefab": "templates/plain.json", "name": "Two"}]}]})"_json;
    auto* g = tw->Instantiate(engine::Prefab{"twice.json", "Twice", obj});
    ASSERT_NE(g, nullptr);
    EXPECT_NE(g->transform.Find("One"), nullptr);
    EXPECT_NE(g->transform.Find("Holder/Two"), nullptr);
}

TEST(SceneLoaderFileTest, BrokenSceneFileIsLoggedAndTheWorldGoesOn) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("scrub-scene-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // the world reads the file. The same goes for the next one, whose text breaks off inside an
    // object.
    std::ofstream(dir / "build.json") << R"({"scenes": ["scenes/broken.json"]})";
    std::ofstream(dir / "scenes" / "broken.json") << R"({"objects": [{"name": "A", )";
    TestWorld tw{{{dir}}};
    ASSERT_TRUE(tw->LoadBuild());
    tw->LoadScene(0);
    tw.Frame();
    EXPECT_TRUE(tw.log().ContainsError("scenes/broken.json"));
    EXPECT_TRUE(tw.log().ContainsError("not valid JSON"));
    // One more frame after the failed load shows that the world can still run.
    tw.Frame();
    std::filesystem::remove_all(dir);
}

}  // namespace
