// The services configuration (content/services.json or --config) and the
// stand-ins' readers of their sections.
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz/support/FuzzSupport.h"
#include "sdk/ServicesConfig.h"
#include "sdk/adsim/SimNetwork.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/remoteconfig/RemoteConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::World();  // a quiet log and a private data folder
    sdk::ServicesConfig::LoadText("services.json", fuzz::Text(data, size));
    (void)sdk::remoteconfig::RemoteConfig::Settings::FromServices();
    (void)sdk::analytics::Analytics::EventsFile();
    // The ad network stand-ins: each network entry and its units.
    nlohmann::json ads = sdk::ServicesConfig::Section("ads");
    for (const char* name : {"primary", "mediation"}) {
        auto entry = ads.find(name);
        if (entry == ads.end() || !entry->is_object()) continue;
        sdk::adsim::SimNetwork network(fuzz::World(), name, *entry);
        (void)network.BehaviourOf("default");
        if (auto units = entry->find("units"); units != entry->end() && units->is_object())
            for (auto& [unit, value] : units->items()) (void)network.BehaviourOf(unit);
    }
    return 0;
}
