// The authored level list in play order, a data asset:
// {"type": "LevelData", "fields": {"levels": [...]}}. It must hold at least one level.
#pragma once

#include <vector>

#include "Assets/Script/Level.h"
#include "engine/data/TypeRegistry.h"

struct LevelData {
    std::vector<Level> levels;

    static void Describe(engine::TypeInfo<LevelData>& t);
};
