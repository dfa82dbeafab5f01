#include "sdk/ServicesConfig.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/core/Log.h"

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
    nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine::Log::Error("Services configuration '" + path + "' is not a JSON object; using defaults");
        Set(nlohmann::json::object());
        return false;
    }
    Set(std::move(j));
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
    if (it == c.end() || !it->is_object()) return nlohmann::json::object();
    return *it;
}

const nlohmann::json& ServicesConfig::All() { return Config(); }

}  // namespace sdk
