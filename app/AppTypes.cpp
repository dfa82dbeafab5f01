/*
 * Registers the game's component types, then SandboxController by name; the static's initializer
 * runs only on the first call.
 */
#include "app/AppTypes.h"

#include "Assets/Script/GameTypes.h"
#include "app/SandboxController.h"
#include "engine/data/TypeRegistry.h"

void RegisterAppTypes() {
    static const bool once = [] {
        RegisterGameTypes();
        engine::TypeRegistry::Global().RegisterComponent<SandboxController>("SandboxController");
        return true;
    }();
    (void)once;
}
