// Shared by the fuzz targets: one quiet world over the shipped content, and
// the input as text. A target must never crash, hang or grow without bound
// on any input; errors of the code under test are expected and swallowed
// where they are the documented way of refusing (LoadError).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "Assets/Script/GameTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"

namespace fuzz {

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Built on first use; log lines go nowhere, the data folder is a private one.
inline engine::World& World() {
    static engine::World* world = [] {
        RegisterGameTypes();  // before the world, which takes the systems registered by then
        engine::Log::SetConsoleEnabled(false);
        std::filesystem::path data = std::filesystem::temp_directory_path() / "scrubbly-fuzz-data";
        std::filesystem::create_directories(data);
        engine::Device::SetPersistentDataPath(data);
        return new engine::World();  // lives as long as the process
    }();
    return *world;
}

// Destroys what a load left in the world and lets the frame reclaim it.
inline void Clear(engine::World& world) {
    for (engine::GameObject* g : world.RootObjects()) engine::Destroy(g);
    world.Step(1.0 / 60.0);
}

}  // namespace fuzz
