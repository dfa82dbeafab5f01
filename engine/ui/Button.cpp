#include "engine/ui/Button.h"

#include "engine/ui/EventSystem.h"

namespace engine {

void Button::Describe(TypeInfo<Button>& t) {
    t.Field("onClick", &Button::onClick);
    t.Field("interactable", &Button::interactable);
    t.Operation("SetInteractable", &Button::SetInteractable);
}

void Button::Click() {
    onClick.Invoke();
    EventSystem::ControlUsed(world()).Invoke();
}

}  // namespace engine

ENGINE_REGISTER_COMPONENT_NAMED(engine::Button, "Button")
