// Content nested far deeper than any authored file, and values shown in
// error lines: a load fails with a LoadError naming the file (and the object
// path where it can), never by running out of stack, and an error line shows
// a short excerpt of a bad value rather than all of it.
#include <gtest/gtest.h>

#include <string>

#include "../core/TestComponents.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/core/Errors.h"
#include "engine/data/JsonText.h"
#include "engine/data/Prefab.h"
#include "engine/data/SceneLoader.h"
#include "tests/engine/device/TestDir.h"

namespace {

using engine::JsonText;
using engine::test::TestWorld;

// Repeats `open`, then puts `inner` in the middle, then repeats `close`: Nested(2, "[", "", "]")
// gives "[[]]". It uses loops, not recursion, so a depth of 70,000 costs no stack here.
std::string Nested(size_t depth, const std::string& open, const std::string& inner,
                   const std::string& close) {
    std::string s;
    s.reserve(depth * (open.size() + close.size()) + inner.size());
    for (size_t i = 0; i < depth; ++i) s += open;
    s += inner;
    for (size_t i = 0; i < depth; ++i) s += close;
    return s;
}

// {"name": "N", "children": [ ... ]} nested `depth` objects deep.
std::string NestedObjects(size_t depth) {
    // The leaf is itself one object, so only depth - 1 wrappers go around it: a depth of 3 gives
    // two objects named N and the leaf. The depth must be at least 1, since 0 - 1 wraps round to
    // the largest size_t.
    return Nested(depth - 1, R"({"name": "N", "children": [)", R"({"name": "Leaf"})", "]}");
}

TEST(JsonText, DepthCountsArraysAndObjectsButNotBracketsInStrings) {
    struct Case {
        const char* text;
        size_t depth;
    };
    // In the third case the outer object is level 1, the array 2, the object inside it 3 and the
    // empty array 4. The fourth case holds an escaped quote, which must not end its string, and an
    // escaped backslash, which must not hide the closing quote; an error in either would count
    // brackets that are text.
    const Case cases[] = {
        {"1", 0},
        {"[]", 1},
        {R"({"a": [1, {"b": []}]})", 4},
        {R"(["[[[[", "\"[[[", "\\"])", 1},
        {R"([[]] [[[]]])", 3},  // the deepest place counts, not the last
        {"]]]][", 1},           // stray closers do not go below zero
    };
    for (const Case& c : cases) EXPECT_EQ(JsonText::Depth(c.text, 1000), c.depth) << c.text;
}

TEST(JsonText, ParseRefusesTextNestedPastTheBoundAndSaysWhere) {
    std::string error;
    // Text exactly at the bound is still accepted.
    EXPECT_TRUE(JsonText::Parse(Nested(JsonText::kMaxDepth, "[", "", "]"), &error)) << error;

    const std::string deep = "{\"a\":\n" + Nested(70000, "[", "", "]") + "}";
    EXPECT_FALSE(JsonText::Parse(deep, &error));
    EXPECT_NE(error.find("parse error at line 2, column 128: nested deeper than " +
                         std::to_string(JsonText::kMaxDepth) + " levels"),
              std::string::npos)
        << error;

    // Shallow text that is simply cut short fails through the same error string.
    EXPECT_FALSE(JsonText::Parse("{\"a\": ", &error));
    EXPECT_NE(error.find("parse error"), std::string::npos) << error;
}

TEST(JsonText, ExcerptIsShortWhateverTheValue) {
    const std::string longText(1'000'000, 'x');
    nlohmann::json deep = nlohmann::json::array();
    for (int i = 0; i < 5000; ++i) {  // built inside out, without a parse
        nlohmann::json outer = nlohmann::json::array();
        // Moving hands the nest over without walking it. 5,000 passes around the first empty array
        // give 5,001 levels.
        outer.push_back(std::move(deep));
        deep = std::move(outer);
    }
    nlohmann::json wide = nlohmann::json::array();
    for (int i = 0; i < 100000; ++i) wide.push_back(i);
    // The inner braces hold a string and a value, which nlohmann takes as a key and its value, so
    // `pair` is an object whose key is a million characters long.
    const nlohmann::json longValue(longText), pair{{longText, 1}};
    // Pointers, not copies: copying a value 5,000 deep recurses once per level.
    const nlohmann::json* const values[] = {&longValue, &deep, &wide, &pair};
    for (const nlohmann::json* v : values) {
        std::string e = JsonText::Excerpt(*v);
        // The closing dots count towards the limit too.
        EXPECT_LE(e.size(), JsonText::kExcerptChars) << e;
        EXPECT_EQ(e.substr(e.size() - 3), "...") << e;
    }
    EXPECT_EQ(JsonText::Excerpt(nlohmann::json::parse(R"({"a": [1, "two"]})")), R"({"a":[1,"two"]})");
}

// One scene that must fail to load. The text is a std::string because it is put together at run
// time, and each entry of `mentions` must turn up in the error log.
struct DeepCase {
    const char* what;
    std::string scene;
    std::vector<std::string> mentions;
};

TEST(DeepContent, ScenesAndTemplatesNestedTooDeepFailTheLoadWithALine) {
    const std::string deepField = R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields":
        {"ticks": )" + Nested(70000, "[", "", "]") +
                                  "}}]}]}";
    // Six levels surround the field's value (three objects and two arrays down to the component,
    // then its fields), so this text is 106 deep. That passes the parser, and the refusal has to
    // come from reading the field.
    const std::string mistyped = R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields":
        {"ticks": )" + Nested(100, "[", "", "]") +
                                 "}}]}]}";
    // In the third case each N adds an object and an array. With the object bound at 48, 49
    // objects make 48 * 2 + 1 = 97 levels, and the scene's own object and list bring it to 99,
    // still within the text bound.
    const DeepCase cases[] = {
        {"children 13,000 deep",
         R"({"objects": [)" + NestedObjects(13000) + "]}",
         {"scenes/deep.json", "not valid JSON", "nested deeper than"}},
        {"a mistyped field holding an array 70,000 deep",
         deepField,
         {"scenes/deep.json", "nested deeper than"}},
        {"objects past the object bound, within the text bound",
         R"({"objects": [)" + NestedObjects(engine::SceneLoader::kMaxObjectDepth + 1) + "]}",
         {"scenes/deep.json: object '/N", "objects nested deeper than 48 levels (under /N/N/N"}},
        {"a mistyped field holding an array 100 deep",
         mistyped,
         {"scenes/deep.json: object '/A', field 'ticks'", "expected a whole number, got array [[[[[["}},
    };
    for (const DeepCase& c : cases) {
        SCOPED_TRACE(c.what);
        engine::testutil::TestDir dir;
        engine::testutil::WriteText(dir / "scenes/deep.json", c.scene);
        TestWorld tw{{{dir.path()}}};
        EXPECT_FALSE(tw->LoadSceneFile("scenes/deep.json"));
        EXPECT_TRUE(tw->RootObjects().empty());
        for (const std::string& m : c.mentions) EXPECT_TRUE(tw.log().ContainsError(m)) << m;
        for (const auto& line : tw.log().Lines())
            EXPECT_LT(line.text.size(), 1000u) << line.text.substr(0, 200);
    }
    // At the bound itself the scene loads.
    engine::testutil::TestDir dir;
    engine::testutil::WriteText(
        dir / "scenes/ok.json",
        R"({"objects": [)" + NestedObjects(engine::SceneLoader::kMaxObjectDepth) + "]}");
    TestWorld tw{{{dir.path()}}};
    EXPECT_TRUE(tw->LoadSceneFile("scenes/ok.json"));
}

TEST(DeepContent, TemplateChainsCountTowardsTheObjectBound) {
    // Each template holds one object and an instance of the next one.
    engine::testutil::TestDir dir;
    // Two files more than the bound: with 48 that is t0 to t49, one object from each. The last
    // file names no next one, so the chain ends and is refused for its depth, not as a loop.
    const int files = engine::SceneLoader::kMaxObjectDepth + 2;
    for (int i = 0; i < files; ++i) {
        std::string next = i + 1 < files ? R"(, "children": [{"prefab": "templates/t)" +
                                               std::to_string(i + 1) + R"(.json"}])"
                                         : "";
        engine::testutil::WriteText(dir / ("templates/t" + std::to_string(i) + ".json"),
                                    R"({"object": {"name": "T)" + std::to_string(i) + "\"" + next + "}}");
    }
    TestWorld tw{{{dir.path()}}};
    // Loading the first template must succeed; the depth is refused when a copy is made, with a
    // null result and a logged error.
    auto prefab = tw->assets().Load<engine::Prefab>("templates/t0.json");
    EXPECT_EQ(tw->Instantiate(*prefab), nullptr);
    EXPECT_TRUE(tw.log().ContainsError("objects nested deeper than 48 levels"));
}

}  // namespace
