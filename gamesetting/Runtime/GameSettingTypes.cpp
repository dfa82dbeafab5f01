/*
 * Registers the two component types of this package after the SDK types they follow.
 */
#include "gamesetting/Runtime/GameSettingTypes.h"

#include "engine/data/TypeRegistry.h"
#include "gamesetting/Runtime/GameSetting.h"
#include "gamesetting/Runtime/GameSfxController.h"
#include "sdk/SdkTypes.h"

void RegisterGameSettingTypes() {
    // The static initialiser runs once; if it throws, the next call tries again.
    static const bool once = [] {
        sdk::RegisterSdkTypes();
        engine::TypeRegistry& r = engine::TypeRegistry::Global();
        r.RegisterComponent<GameSetting>("GameSetting");
        r.RegisterComponent<GameSfxController>("GameSfxController");
        return true;
    }();
    (void)once;
}
