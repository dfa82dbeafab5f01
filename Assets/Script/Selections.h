// The items of one selection step, in button order.
#pragma once

#include <vector>

#include "Assets/Script/SelectionData.h"
#include "engine/data/TypeRegistry.h"

struct Selections {
    std::vector<SelectionData> selection;

    static void Describe(engine::TypeInfo<Selections>& t);
};
