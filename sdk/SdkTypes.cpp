#include "sdk/SdkTypes.h"

#include "engine/core/SystemOrder.h"
#include "engine/core/World.h"
#include "engine/register/EngineTypes.h"
#include "sdk/adsim/RealTimer.h"
#include "sdk/remoteconfig/RemoteConfig.h"

namespace sdk {

void RegisterSdkTypes() {
    static const bool once = [] {
        engine::RegisterEngineTypes();
        using P = engine::World::Phase;
        namespace O = engine::SystemOrder;
        // The SDKs' own clock: an ad's countdown and loads go on under a suspension.
        engine::World::RegisterGlobalSystem(
            P::PostUpdate, O::kAdStandInTimers, "AdStandInTimers",
            [](engine::World& w) { adsim::RealTimer::Of(w).Run(w); }, true);
        // The update listener's checks follow the world's real-time clock.
        engine::World::RegisterGlobalSystem(
            P::LateUpdate, O::kRemoteConfigListener, "RemoteConfigUpdateListener",
            [](engine::World& w) { remoteconfig::RemoteConfig::TickAll(w.clock().unscaledTime); });
        return true;
    }();
    (void)once;
}

}  // namespace sdk
