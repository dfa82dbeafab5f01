// Small components for engine tests: they record their lifecycle calls.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Event.h"
#include "engine/data/TypeRegistry.h"
#include "engine/time/Routine.h"

namespace enginetest {

// Shared call journal; tests clear it.
std::vector<std::string>& Journal();

class Recorder : public engine::Component {
  public:
    std::string label = "r";
    int ticks = 0;
    engine::Ref<engine::GameObject> target;
    engine::Event onFire;
    std::vector<int> numbers;

    static void Describe(engine::TypeInfo<Recorder>& t);
    void Tick();
    void Fire() { onFire.Invoke(); }
    void Throw();
    void AddTicks(int n) { ticks += n; }

    void Awake() override { Journal().push_back(label + ".Awake"); }
    void OnEnable() override { Journal().push_back(label + ".OnEnable"); }
    void Start() override { Journal().push_back(label + ".Start"); }
    void Update() override { Journal().push_back(label + ".Update"); }
    void OnDisable() override { Journal().push_back(label + ".OnDisable"); }
    void OnDestroy() override { Journal().push_back(label + ".OnDestroy"); }
};

// Does nothing until told; for tests that need a quiet owner.
class Quiet : public engine::Component {
  public:
    int ticks = 0;
    static void Describe(engine::TypeInfo<Quiet>& t);
    void Tick() { ++ticks; }
};

}  // namespace enginetest
