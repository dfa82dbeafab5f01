#include "Assets/Script/DragController.h"

#include "Assets/Script/GameManager.h"
#include "engine/core/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "gamesetting/Runtime/GameSfxController.h"

ENGINE_REGISTER_COMPONENT(DragController)

void DragController::Describe(engine::TypeInfo<DragController>& t) {
    t.Field("isDragDone", &DragController::isDragDone);
    t.Field("mouseDown", &DragController::mouseDown);
    t.Field("mouseUp", &DragController::mouseUp);
    t.Field("isDragging", &DragController::isDragging);
    t.Operation("EnableDragAfterToolInAnimation", &DragController::EnableDragAfterToolInAnimation);
}

void DragController::Update() {
    // Frozen outside gameplay: a release during a pause is never seen.
    if (GameManager::Instance->gameState != GameState::Gameplay) return;
    if (!isDragDone) {
        isDragging = false;
        return;
    }
    if (engine::Input::GetMouseButtonDown(0) && !IsPointerOverUIObject()) {
        GameSfxController::Instance->MediumVibration();
        isDragging = true;
        mouseDown.Invoke();
    }
    if (isDragging) {
        engine::Vec3 p = GetMouseWorldPosition();
        transform().SetPosition({p.x, p.y, 0});
    }
    if (engine::Input::GetMouseButtonUp(0)) {
        GameSfxController::Instance->MediumVibration();
        isDragging = false;
        mouseUp.Invoke();
    }
}

void DragController::EnableDragAfterToolInAnimation() {
    isDragDone = true;
}

bool DragController::IsPointerOverUIObject() const {
    return engine::EventSystem::IsPointerOverUIObject(engine::Input::mousePosition().xy());
}

engine::Vec3 DragController::GetMouseWorldPosition() {
    engine::Vec3 screen = engine::Input::mousePosition();
    return engine::Camera::ScreenToWorld(engine::Camera::main(), {screen.x, screen.y, 0});
}
