/*
 * Registers the tool, its event and its level-complete picture by name.
 */
#include "Assets/Script/ToolOption.h"

#include "Assets/Script/DragController.h"

void ToolOption::Describe(engine::TypeInfo<ToolOption>& t) {
    t.Field("tool", &ToolOption::tool);
    t.Field("onChosen", &ToolOption::onChosen);
    t.Field("levelCompleteIcon", &ToolOption::levelCompleteIcon);
}
