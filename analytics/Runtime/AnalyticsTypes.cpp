/*
 * Registers the analytics component, after the SDK's own types, under the name by which the type
 * registry knows it.
 */
#include "analytics/Runtime/AnalyticsTypes.h"

#include "analytics/Runtime/AnalyticsManager.h"
#include "engine/data/TypeRegistry.h"
#include "sdk/SdkTypes.h"

void RegisterAnalyticsTypes() {
    // The static's initialiser runs once, so repeated calls register nothing twice.
    static const bool once = [] {
        sdk::RegisterSdkTypes();
        engine::TypeRegistry& r = engine::TypeRegistry::Global();
        r.RegisterComponent<AnalyticsManager>("AnalyticsManager");
        return true;
    }();
    (void)once;
}
