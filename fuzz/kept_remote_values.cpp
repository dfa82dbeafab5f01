// The remote configuration client's kept file in the data folder.
#include <string>

#include "fuzz/support/FuzzSupport.h"
#include "sdk/remoteconfig/RemoteConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    (void)sdk::remoteconfig::RemoteConfig::ParseKept(fuzz::Text(data, size), &error);
    return 0;
}
