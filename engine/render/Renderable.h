// Something that draws: a component that adds its draw items to a frame's
// list. Collection happens after the frame's logic, once per presented frame
// (tests may collect at will); it must not change game state.
//
// The widgets that shape their subtree's drawing (a button's tint, a scroll
// view's clip) and the roots of the screen pass (canvases) say so through the
// two interfaces below, so the render list never needs to know the widgets.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class GameObject;
class RenderList;

class Renderable {
  public:
    virtual ~Renderable() = default;
    virtual void CollectDraws(RenderList& list) = 0;
};

// A component that changes how its object's whole subtree draws: applied
// before the object's own draws, taken back once the subtree is walked.
class SubtreeDrawState {
  public:
    virtual ~SubtreeDrawState() = default;
    virtual void ApplyToSubtree(RenderList& list) const = 0;
};

// The root of a screen-space layer: everything at or under it draws in the
// screen pass, in hierarchy order; roots draw by sorting order (ties:
// creation order), and a root under another draws as part of it.
class ScreenLayer {
  public:
    virtual ~ScreenLayer() = default;
    virtual int SortingOrder() const = 0;
    // Where an object of the layer sits on the screen (logical pixels).
    virtual Vec2 ScreenCenterOf(const GameObject* object) const = 0;
    // The nearest root at or above the object, or null.
    static const ScreenLayer* Of(const GameObject* object);
};

}  // namespace engine
