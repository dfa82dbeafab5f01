#include "Assets/Script/IndicationHandler.h"

#include "Assets/Script/DragController.h"

ENGINE_REGISTER_COMPONENT(IndicationHandler)

void IndicationHandler::Describe(engine::TypeInfo<IndicationHandler>& t) {
    t.Field("dragController", &IndicationHandler::dragController);
    t.Field("indication", &IndicationHandler::indication);
    t.Operation("MouseDown", &IndicationHandler::MouseDown);
    t.Operation("DisplayIndicationAfterDelay", &IndicationHandler::DisplayIndicationAfterDelay);
    t.Operation("DisableObject", &IndicationHandler::DisableObject);
}

void IndicationHandler::Awake() {
    indication->SetActive(false);
}

void IndicationHandler::Start() {
    // The tool may outlive this handler; the listeners check it is still here.
    engine::Ref<IndicationHandler> self(this);
    dragController->mouseDown.AddListener([self] {
        if (self) self->MouseDown();
    });
    dragController->mouseUp.AddListener([self] {
        if (self) self->Invoke("DisableObject", kDelay);
    });
    Invoke("DisplayIndicationAfterDelay", kDelay);
}

void IndicationHandler::MouseDown() {
    indication->SetActive(false);
}

void IndicationHandler::DisplayIndicationAfterDelay() {
    ShowIfIdle();
}

void IndicationHandler::DisableObject() {
    ShowIfIdle();
}

void IndicationHandler::ShowIfIdle() {
    if (!dragController->GetDraggingCheck()) indication->SetActive(true);
}
