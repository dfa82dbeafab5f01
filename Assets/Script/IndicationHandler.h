// The hint of a tool: hidden at creation and at every drag start, shown 4
// seconds after the tool's first frame and 4 seconds after each release,
// each time only if the tool is not being dragged at that moment. Scheduled
// displays are never cancelled; a drag only makes them find the tool busy.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/TypeRegistry.h"

class DragController;

class IndicationHandler : public engine::Component {
  public:
    engine::Ref<DragController> dragController;
    engine::Ref<engine::GameObject> indication;

    static constexpr double kDelay = 4.0;

    static void Describe(engine::TypeInfo<IndicationHandler>& t);

    void Awake() override;
    void Start() override;

    // A drag started: hide the hint.
    void MouseDown();

  private:
    void DisplayIndicationAfterDelay();
    // The display after a release; shows like the first one and hides nothing.
    void DisableObject();
    void ShowIfIdle();
};
