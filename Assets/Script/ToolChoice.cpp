#include "Assets/Script/ToolChoice.h"

#include <string>

#include "Assets/Script/DragController.h"
#include "Assets/Script/MouseDown.h"
#include "Assets/Script/UiManager.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "gamesetting/Runtime/GameSfxController.h"

ENGINE_REGISTER_COMPONENT(ToolChoice)

void ToolChoice::Describe(engine::TypeInfo<ToolChoice>& t) {
    t.Field("options", &ToolChoice::options);
    t.Field("onChosen", &ToolChoice::onChosen);
    t.Operation("Choose", &ToolChoice::Choose);
}

void ToolChoice::Awake() {
    LockTools();
}

void ToolChoice::LockTools() {
    // Locked until the pick, so no press drags every tool at once.
    for (ToolOption& option : options)
        if (option.tool) option.tool->isDragDone = false;
}

void ToolChoice::Start() {
    // Again for options set after the component woke (built in code); Start
    // still comes before any Update of the step's first frame.
    if (_chosen < 0) LockTools();
    engine::Ref<ToolChoice> self(this);
    for (size_t i = 0; i < options.size(); ++i) {
        DragController* tool = options[i].tool.Get();
        auto* tap = tool ? tool->GetComponent<MouseDown>() : nullptr;
        if (!tap) {
            engine::Log::Error("ToolChoice on '" + gameObject()->Path() + "': option " + std::to_string(i) +
                               " has no tool with a MouseDown to be picked by");
            continue;
        }
        const int index = static_cast<int>(i);
        tap->mouseDown.AddListener([self, index] {
            if (self) self->Choose(index);
        });
    }
}

void ToolChoice::Choose(int index) {
    if (_chosen >= 0) return;
    if (index < 0 || index >= static_cast<int>(options.size())) {
        engine::Log::Error("ToolChoice on '" + gameObject()->Path() + "': no option " +
                           std::to_string(index));
        return;
    }
    _chosen = index;
    for (size_t i = 0; i < options.size(); ++i)
        if (static_cast<int>(i) != index && options[i].tool) options[i].tool->gameObject()->SetActive(false);
    ToolOption& picked = options[static_cast<size_t>(index)];
    if (DragController* tool = picked.tool.Get()) {
        tool->isDragDone = true;
        // From now on a press on it is a drag, not another pick.
        if (auto* collider = tool->GetComponent<engine::Collider2D>()) collider->SetEnabled(false);
    }
    UiManager::Instance->chosenLevelCompleteSprite = picked.levelCompleteIcon;
    GameSfxController::Instance->PickSound();
    picked.onChosen.Invoke();
    onChosen.Invoke();
}
