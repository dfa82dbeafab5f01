/*
 * Registers the button's data fields, runs its click and tints its subtree from two flags,
 * interactable and _pressed.
 */
#include "engine/ui/Button.h"

#include "engine/render/RenderList.h"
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

// Unity's default button tints: pressed darkens, disabled also halves opacity.
constexpr float kPressedShade = 0.78f;
constexpr float kDisabledShade = 0.78f;
constexpr float kDisabledAlpha = 0.5f;

void Button::ApplyToSubtree(RenderList& list) const {
    // Disabled is tested first and wins over pressed: a button switched off while held draws at
    // half opacity, not at the pressed tint's full alpha.
    if (!interactable)
        list.TintSubtree({kDisabledShade, kDisabledShade, kDisabledShade, kDisabledAlpha});
    else if (_pressed)
        list.TintSubtree({kPressedShade, kPressedShade, kPressedShade, 1});
}

}  // namespace engine
