// Scene files: built in the world with every game and engine type, then torn down.
#include <string>

#include "engine/core/Errors.h"
#include "engine/data/SceneLoader.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::World& world = fuzz::World();
    try {
        engine::SceneLoader::LoadSceneText(world, "scenes/fuzz.json", fuzz::Text(data, size));
    } catch (const engine::LoadError&) {
    }
    fuzz::Clear(world);
    return 0;
}
