// What every front-end of the game does to start it and to draw a frame
// (the SDL app and the web page): the data folder with the settings store,
// the services configuration, the build list opened on the splash scene,
// and one frame's render list with the camera's background.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"

namespace engine {
class Camera;
class RenderList;
class World;
}  // namespace engine

namespace StartUp {

// Creates the folder, makes it the persistent data path and opens the
// settings store in it. False, with the reason, when it cannot be created.
bool OpenDataFolder(const std::filesystem::path& dir, std::string* error);

// The services configuration: `configFile` when given (an error when it does
// not exist), else services.json of the content; then, when `frontEnd`
// names a section of it (for example "web"), that section's values replace
// the ones they name (a JSON merge patch), and "{page}" in any text becomes
// `pageUrl`.
bool LoadServices(engine::World& world, const std::string& configFile, const std::string& frontEnd,
                  const std::string& pageUrl, std::string* error);
// The same on a configuration already read (the step LoadServices applies).
nlohmann::json ForFrontEnd(nlohmann::json config, const std::string& frontEnd, const std::string& pageUrl);

// build.json, then the splash scene (build index 0), which hands over to the
// main scene (index 1) itself. False, with the reason, without both.
bool OpenBuild(engine::World& world, std::string* error);

// Collects the world's frame into `list` and hands it to `draw` with the main
// camera and its background (black without a camera); clears the list after,
// since its pictures may go with their level before the next draw.
void DrawFrame(
    engine::World& world, engine::RenderList& list,
    const std::function<void(const engine::RenderList&, const engine::Camera*, engine::Color)>& draw);

}  // namespace StartUp
