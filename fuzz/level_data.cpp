// The level list, with the level templates and pictures it names from the shipped content.
#include <string>

#include "Assets/Script/LevelData.h"
#include "engine/core/Errors.h"
#include "engine/data/FieldCodec.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::World& world = fuzz::World();
    try {
        auto levels =
            engine::ParseRecord<LevelData>("levels/fuzz.json", fuzz::Text(data, size), world.assets());
        if (levels->levels.empty()) __builtin_trap();  // an empty list must not load
    } catch (const engine::LoadError&) {
    }
    return 0;
}
