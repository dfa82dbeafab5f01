// The engine's component types and per-frame systems, registered from one
// explicit list (engine/register/EngineTypes.cpp). A program registers each
// module once at start-up, lowest module first (the game's list does it for
// the game; test programs do it in tests/TestMain.cpp).
//
// A new component type: give it a static Describe(TypeInfo<T>&) and add one
// line to its module's list, under the name scenes use. A new system: add it
// to the list with a slot of its phase taken from engine/core/SystemOrder.h.
#pragma once

namespace engine {

// Safe to call again: only the first call registers.
void RegisterEngineTypes();

}  // namespace engine
