/*
 * Holds the start-up steps and the frame drawing that front-ends share, as free functions without
 * state of their own; what they set lives in the engine's and the services' global settings or in
 * the world. The steps that can fail return false and write the reason only if error is not null.
 * LoadServices reads the configuration, passes it through ForFrontEnd and stores the result back
 * as the one in force.
 */
#include "app/StartUp.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/device/PlayerPrefs.h"
#include "engine/device/SettingsStore.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderList.h"
#include "sdk/ServicesConfig.h"

namespace fs = std::filesystem;

namespace StartUp {

bool OpenDataFolder(const fs::path& dir, std::string* error) {
    std::error_code ec;
    // A folder that already exists is no error and leaves ec clear.
    fs::create_directories(dir, ec);
    if (ec) {
        if (error) *error = "cannot create the data folder " + dir.string() + ": " + ec.message();
        return false;
    }
    engine::Device::SetPersistentDataPath(dir);
    engine::PlayerPrefs::SetStore(std::make_shared<engine::SettingsStore>(dir / "settings.dat"));
    return true;
}

namespace {
// Walks objects and arrays recursively and rewrites only string values; object keys stay as they
// are.
void ReplacePage(nlohmann::json& value, const std::string& pageUrl) {
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        static const std::string placeholder = "{page}";
        // The search resumes behind the inserted text, so a pageUrl that itself contains "{page}"
        // cannot loop forever.
        for (size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + pageUrl.size()))
            text.replace(at, placeholder.size(), pageUrl);
        value = text;
    } else if (value.is_structured()) {
        for (auto& item : value) ReplacePage(item, pageUrl);
    }
}
}  // namespace

nlohmann::json ForFrontEnd(nlohmann::json config, const std::string& frontEnd, const std::string& pageUrl) {
    if (!config.is_object()) return config;
    if (!frontEnd.empty()) {
        auto it = config.find(frontEnd);
        if (it != config.end() && it->is_object()) {
            // A copy, since the merge changes the config that the section is part of. Its
            // "comment" is dropped so as not to replace the top-level one. By merge patch rules a
            // null in the section removes the key it names.
            nlohmann::json patch = *it;
            patch.erase("comment");
            config.merge_patch(patch);
        }
    }
    ReplacePage(config, pageUrl);
    return config;
}

bool LoadServices(engine::World& world, const std::string& configFile, const std::string& frontEnd,
                  const std::string& pageUrl, std::string* error) {
    std::string path = configFile;
    if (path.empty()) {
        auto found = world.assets().Resolve("services.json");
        // Only a file named by the caller must exist; a missing services.json counts as success.
        if (!found) return true;  // the stand-ins run on their defaults
        path = found->string();
    } else if (!fs::exists(path)) {
        if (error) *error = "no configuration file " + path;
        return false;
    }
    if (!sdk::ServicesConfig::Load(path)) return true;  // logged; defaults
    if (!frontEnd.empty() || !pageUrl.empty())
        sdk::ServicesConfig::Set(ForFrontEnd(sdk::ServicesConfig::All(), frontEnd, pageUrl));
    return true;
}

bool OpenBuild(engine::World& world, std::string* error) {
    // An empty build list gets the same message as one that fails to load.
    if (!world.LoadBuild("build.json") || world.sceneCount() == 0) {
        if (error) *error = "build.json lists no scene";
        return false;
    }
    if (world.sceneCount() < 2) {
        if (error) *error = "build.json lists no main scene after the splash scene";
        return false;
    }
    world.LoadScene(0);
    return true;
}

void DrawFrame(
    engine::World& world, engine::RenderList& list,
    const std::function<void(const engine::RenderList&, const engine::Camera*, engine::Color)>& draw) {
    list.Collect(world);
    const engine::Camera* camera = engine::Camera::main();
    engine::Color background = camera ? camera->backgroundColor : engine::Color{0, 0, 0, 1};
    draw(list, camera, background);
    list.Clear();
}

}  // namespace StartUp
