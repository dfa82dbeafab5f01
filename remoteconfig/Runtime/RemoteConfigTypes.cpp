/*
 * Registers RemoteConfigManager with the global type registry once per process, after the SDK's
 * registration, which itself begins with the engine's types.
 */
#include "remoteconfig/Runtime/RemoteConfigTypes.h"

#include "engine/data/TypeRegistry.h"
#include "remoteconfig/Runtime/RemoteConfigManager.h"
#include "sdk/SdkTypes.h"

void RegisterRemoteConfigTypes() {
    static const bool once = [] {
        sdk::RegisterSdkTypes();
        engine::TypeRegistry& r = engine::TypeRegistry::Global();
        r.RegisterComponent<RemoteConfigManager>("RemoteConfigManager");
        return true;
    }();
    (void)once;
}
