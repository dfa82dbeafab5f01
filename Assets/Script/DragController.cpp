#include "Assets/Script/DragController.h"

#include "Assets/Script/GameManager.h"
#include "engine/core/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "gamesetting/Runtime/GameSfxController.h"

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
    // Judged as the widgets stood at the press: a tap on a panel's Close hides
    // the panel (and resumes play) before this runs, in the same frame.
    const bool pressOnUI = IsPointerOverUIObject();
    if (engine::Input::GetMouseButtonDown(0) && !pressOnUI) {
        GameSfxController::Instance->MediumVibration();
        isDragging = true;
        mouseDown.Invoke();
    }
    // A drag from before a pause never follows a finger that came down on the
    // user interface, so the tap that closes the panel leaves the tool alone.
    if (isDragging && !pressOnUI) {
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
    return engine::EventSystem::PressBeganOverUI();
}

engine::Vec3 DragController::GetMouseWorldPosition() {
    engine::Vec3 screen = engine::Input::mousePosition();
    return engine::Camera::ScreenToWorld(engine::Camera::main(), {screen.x, screen.y, 0});
}
