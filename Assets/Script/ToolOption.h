// One tool a ToolChoice step offers: the tool itself, what picking it sets
// going in the level (typically showing the pictures this tool works on) and,
// optionally, the level-complete picture that shows the level finished with it.
#pragma once

#include <memory>

#include "engine/core/Ref.h"
#include "engine/data/Event.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Sprite.h"

class DragController;

struct ToolOption {
    engine::Ref<DragController> tool;
    engine::Event onChosen;
    std::shared_ptr<engine::Sprite> levelCompleteIcon;

    static void Describe(engine::TypeInfo<ToolOption>& t);
};
