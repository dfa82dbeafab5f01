/*
 * Holds one process-wide JSON object that is replaced whole, not merged. Both loaders end in Set,
 * on failure with an empty object, so a bad file also clears what an earlier load stored. Section
 * hands out copies taken under the mutex, so a later Set does not disturb a caller that is still
 * reading one.
 */
#include "sdk/ServicesConfig.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/data/JsonText.h"

namespace sdk {

namespace {
std::mutex g_mutex;
nlohmann::json& Config() {
    static nlohmann::json config = nlohmann::json::object();
    return config;
}
}  // namespace

bool ServicesConfig::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Log::Error("Services configuration '" + path + "' cannot be read; using defaults");
        Set(nlohmann::json::object());
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return LoadText(path, ss.str());
}

bool ServicesConfig::LoadText(const std::string& path, const std::string& text) {
    std::string error;
    std::optional<nlohmann::json> j = engine::JsonText::Parse(text, &error);
    // Valid JSON such as [1] is refused too; the error text is added only when the parse itself
    // failed.
    if (!j || !j->is_object()) {
        engine::Log::Error("Services configuration '" + path + "' is not a JSON object" +
                           (j ? std::string() : " (" + error + ")") + "; using defaults");
        Set(nlohmann::json::object());
        return false;
    }
    Set(std::move(*j));
    return true;
}

void ServicesConfig::Set(nlohmann::json config) {
    std::lock_guard lock(g_mutex);
    Config() = std::move(config);
}

nlohmann::json ServicesConfig::Section(const std::string& name) {
    std::lock_guard lock(g_mutex);
    auto& c = Config();
    auto it = c.find(name);
    // A section that is not an object, such as "ads": 3, counts as absent, so callers can look up
    // keys in the result without checking its type.
    if (it == c.end() || !it->is_object()) return nlohmann::json::object();
    return *it;
}

const nlohmann::json& ServicesConfig::All() {
    return Config();
}

}  // namespace sdk
