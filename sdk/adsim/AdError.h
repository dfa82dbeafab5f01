// An ad network's error: a code and a message, printable as the SDKs print theirs.
#pragma once

#include <string>

namespace sdk::adsim {

struct AdError {
    int code = 0;
    std::string message;
    std::string domain = "sdk.adsim";

    std::string ToString() const {
        return "Code: " + std::to_string(code) + ", Message: " + message + ", Domain: " + domain;
    }
};

}  // namespace sdk::adsim
