// A step that lays out tools to pick from, each with its own effect (its own
// pictures, brush or paint). The tools wait at rest, locked, until a tap on
// one (its MouseDown) picks it: the others are put away, the picked one is
// unlocked so the same press already drags it, the option's onChosen and then
// the step's onChosen are raised, and the option's level-complete picture is
// handed to the screens as a choice row does. One pick per step.
#pragma once

#include <vector>

#include "Assets/Script/ToolOption.h"
#include "engine/core/Component.h"
#include "engine/data/Event.h"
#include "engine/data/TypeRegistry.h"

class ToolChoice : public engine::Component {
  public:
    std::vector<ToolOption> options;
    engine::Event onChosen;

    static void Describe(engine::TypeInfo<ToolChoice>& t);

    void Awake() override;
    void Start() override;

    // Picks option `index`; later calls, and an index out of range, do nothing.
    void Choose(int index);
    // The picked option, -1 before the pick.
    int chosen() const { return _chosen; }

  private:
    void LockTools();

    int _chosen = -1;
};
