// The number of shipped levels (content/levels/LevelData.json) as the
// per-level tests see it. It is read when the tests are listed, so a level
// appended to the list gets every per-level test without a change here.
#pragma once

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace scrubtest {

inline int ShippedLevelCount() {
    std::ifstream in(std::string(SCRUB_CONTENT_DIR) + "/levels/LevelData.json");
    const nlohmann::json data = nlohmann::json::parse(in, nullptr, false);
    // A broken list gives no levels; the tests that load it say why.
    try {
        const nlohmann::json& levels = data.at("fields").at("levels");
        return levels.is_array() ? static_cast<int>(levels.size()) : 0;
    } catch (const nlohmann::json::exception&) {
        return 0;
    }
}

}  // namespace scrubtest
