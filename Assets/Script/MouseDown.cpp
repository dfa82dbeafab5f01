/*
 * Gives a medium vibration on a press, then runs the authored listeners.
 */
#include "Assets/Script/MouseDown.h"

#include "gamesetting/Runtime/GameSfxController.h"

void MouseDown::Describe(engine::TypeInfo<MouseDown>& t) {
    t.Field("mouseDown", &MouseDown::mouseDown);
}

void MouseDown::OnMouseDown() {
    GameSfxController::Instance->MediumVibration();
    mouseDown.Invoke();
}
