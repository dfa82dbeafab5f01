// The services configuration (content/services.json or --config) and the
// stand-ins' readers of their sections.
#include <string>

#include "fuzz/support/FuzzSupport.h"
#include "sdk/ServicesConfig.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/remoteconfig/RemoteConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::World();  // a quiet log and a private data folder
    sdk::ServicesConfig::LoadText("services.json", fuzz::Text(data, size));
    (void)sdk::remoteconfig::RemoteConfig::Settings::FromServices();
    (void)sdk::analytics::Analytics::EventsFile();
    return 0;
}
