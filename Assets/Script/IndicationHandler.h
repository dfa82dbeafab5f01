// The hint of a tool: hidden at creation and at every drag start, shown 4
// seconds after the tool's first frame and 4 seconds after each release,
// each time only if the tool is not being dragged at that moment. Scheduled
// displays are never cancelled; a drag only makes them find the tool busy.
//
// The same hint serves a tap step (items with a MouseDown, no tool): with
// tapTargets set, it is shown after 4 idle seconds over the first target that
// can still be tapped (its collider on), moved there by tapHintOffset (the
// hand's fingertip is off its centre) and kept over it while that target
// moves (dirt that walks); each tap hides it and starts the 4 seconds again;
// once no target is left it stays hidden.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/data/TypeRegistry.h"

class DragController;
class MouseDown;

class IndicationHandler : public engine::Component {
  public:
    engine::Ref<DragController> dragController;
    engine::Ref<engine::GameObject> indication;
    std::vector<engine::Ref<::MouseDown>> tapTargets;
    engine::Vec3 tapHintOffset;

    static constexpr double kDelay = 4.0;

    static void Describe(engine::TypeInfo<IndicationHandler>& t);

    void Awake() override;
    void Start() override;
    void Update() override;

    // A drag started: hide the hint.
    void MouseDown();

  private:
    void DisplayIndicationAfterDelay();
    // The display after a release; shows like the first one and hides nothing.
    void DisableObject();
    void ShowIfIdle();
    void Tapped();
    // The first target that can still be tapped, or null.
    ::MouseDown* NextTapTarget() const;
    // Puts the hint over `target` (its collider's centre plus the offset).
    void PlaceOver(::MouseDown* target);

    // The target the shown hint stands over.
    engine::Ref<::MouseDown> _over;
};
