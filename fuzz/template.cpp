// Template files: read (names checked, nested templates loaded), then copied into the world.
#include <string>

#include "engine/core/Errors.h"
#include "engine/data/Prefab.h"
#include "engine/data/SceneLoader.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::World& world = fuzz::World();
    try {
        engine::Prefab prefab =
            engine::SceneLoader::ParsePrefab("templates/fuzz.json", fuzz::Text(data, size));
        engine::SceneLoader::Instantiate(world, prefab, nullptr);
    } catch (const engine::LoadError&) {
    }
    fuzz::Clear(world);
    return 0;
}
