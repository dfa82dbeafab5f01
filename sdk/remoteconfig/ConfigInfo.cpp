/*
 * Formats a time point as local date and time; the text's 19 characters and terminator fit the
 * buffer.
 */
#include "sdk/remoteconfig/ConfigInfo.h"

#include <ctime>

namespace sdk::remoteconfig {

std::string ConfigInfo::FormatTime(std::chrono::system_clock::time_point time) {
    std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace sdk::remoteconfig
