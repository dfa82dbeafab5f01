// The registration lists against the shipped content: every component type a
// scene, template or level names must be registered by the list the
// front-ends run (RegisterAppTypes, run by this program's main), so a type
// left out of its module's list fails here and not on a player's screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/data/TypeRegistry.h"

namespace fs = std::filesystem;

namespace {

void CollectTypes(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        if (auto it = j.find("components"); it != j.end() && it->is_array())
            for (const auto& c : *it)
                if (c.is_object() && c.contains("type") && c["type"].is_string())
                    out.insert(c["type"].get<std::string>());
        for (const auto& item : j.items()) CollectTypes(item.value(), out);
    } else if (j.is_array()) {
        for (const auto& v : j) CollectTypes(v, out);
    }
}

}  // namespace

TEST(RegisteredTypes, EveryComponentTypeTheContentNamesIsRegistered) {
    std::set<std::string> named;
    for (const auto& entry : fs::recursive_directory_iterator(SCRUB_CONTENT_DIR)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << entry.path();
        CollectTypes(j, named);
    }
    // The walk itself must find the shipped scenes' types, or it checks nothing.
    ASSERT_TRUE(named.count("GameManager") && named.count("Button")) << "no scene components found";
    for (const std::string& type : named) {
        const engine::TypeDesc* desc = engine::TypeRegistry::Global().Find(type);
        EXPECT_TRUE(desc && desc->create)
            << "component type '" << type << "' is named in content but not registered";
    }
}
