// A template file whose names do not resolve (component type, field, object
// key) fails when the file is read, so whatever asks for it (a level list, a
// scene) fails to load at once, instead of the first copy failing later.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/TestComponents.h"
#include "engine/core/Errors.h"
#include "engine/data/Prefab.h"
#include "engine/data/SceneLoader.h"

namespace {

struct NameCase {
    const char* what;
    const char* text;
    std::vector<const char*> mentions;  // empty: the template is fine
};

class TemplateNameCheck : public ::testing::TestWithParam<NameCase> {};

TEST_P(TemplateNameCheck, FailsOnReadNamingFileObjectAndName) {
    const NameCase& c = GetParam();
    if (c.mentions.empty()) {
        engine::Prefab p = engine::SceneLoader::ParsePrefab("t.json", c.text);
        EXPECT_EQ(p.name, "Root");
        return;
    }
    try {
        engine::SceneLoader::ParsePrefab("levels/t.json", c.text);
        ADD_FAILURE() << c.what << ": no error";
    } catch (const engine::LoadError& e) {
        for (const char* m : c.mentions)
            EXPECT_NE(std::string(e.what()).find(m), std::string::npos) << c.what << ": " << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateNameCheck,
    ::testing::Values(
        NameCase{"good, with a nested template instance left to its own read",
                 R"({"object": {"name": "Root", "components": [{"type": "Recorder", "fields": {"ticks": 2}}],
                     "children": [{"prefab": "templates/none_yet.json"}]}})",
                 {}},
        NameCase{"unknown component type",
                 R"({"object": {"name": "Root", "components": [{"type": "Nope"}]}})",
                 {"levels/t.json", "object '/Root'", "unknown component type 'Nope'"}},
        NameCase{"unknown field deep down",
                 R"({"object": {"name": "Root", "children": [{"name": "A", "children": [{"name": "B",
                     "components": [{"type": "Recorder", "fields": {"lable": "x"}}]}]}]}})",
                 {"levels/t.json", "object '/Root/A/B'", "unknown field 'lable'"}},
        NameCase{"unknown object key",
                 R"({"object": {"name": "Root", "children": [{"name": "A", "colour": 1}]}})",
                 {"levels/t.json", "unknown object key 'colour'"}},
        NameCase{"child without a name",
                 R"({"object": {"name": "Root", "children": [{"components": []}]}})",
                 {"levels/t.json", "needs a \"name\""}}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
