// What the real-time update listener reports: the keys whose values changed
// at the source, or the kind of error that stopped the check.
#pragma once

#include <string>
#include <vector>

#include "engine/data/FieldCodec.h"

namespace sdk::remoteconfig {

struct ConfigUpdateEventArgs {
    enum class RemoteConfigError {
        None = 0,
        Unknown = 1,
        ConfigUpdateStreamError = 2,     // the source could not be reached
        ConfigUpdateMessageInvalid = 3,  // it answered with something that is no template
        ConfigUpdateNotFetched = 4,      // it answered with an error status
        ConfigUpdateUnavailable = 5,     // no source configured
    };

    // Sorted; added, removed and changed keys.
    std::vector<std::string> updatedKeys;
    RemoteConfigError error = RemoteConfigError::None;
};

}  // namespace sdk::remoteconfig

ENGINE_ENUM_NAMES(sdk::remoteconfig::ConfigUpdateEventArgs::RemoteConfigError, {"None", 0}, {"Unknown", 1},
                  {"ConfigUpdateStreamError", 2}, {"ConfigUpdateMessageInvalid", 3},
                  {"ConfigUpdateNotFetched", 4}, {"ConfigUpdateUnavailable", 5});
