// A clickable UI object: a press and a release both over it (the event
// system decides) invokes onClick, authored listeners and code ones alike.
// When not interactable it ignores the pointer and its subtree draws dimmed;
// while held down it draws darker.
#pragma once

#include "engine/core/Component.h"
#include "engine/data/Event.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Renderable.h"

namespace engine {

class Button : public Component, public SubtreeDrawState {
  public:
    Event onClick;
    bool interactable = true;

    static void Describe(TypeInfo<Button>& t);

    // Runs onClick as a click would (interactable or not; the event system
    // checks), then EventSystem::ControlUsed.
    void Click();
    void SetInteractable(bool value) { interactable = value; }
    bool pressed() const { return _pressed; }
    void SetPressed(bool value) { _pressed = value; }
    void OnDisable() override { _pressed = false; }
    // Dims the subtree while not interactable, darkens it while held down.
    void ApplyToSubtree(RenderList& list) const override;

  private:
    bool _pressed = false;
};

}  // namespace engine
