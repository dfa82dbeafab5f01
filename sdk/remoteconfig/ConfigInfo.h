// What the client knows about its last fetch.
#pragma once

#include <chrono>
#include <string>

#include "engine/data/FieldCodec.h"

namespace sdk::remoteconfig {

struct ConfigInfo {
    enum class LastFetchStatus { Success = 0, Failure = 1, Pending = 2 };
    enum class FetchFailureReason { None = 0, Error = 1, Timeout = 2, InvalidTemplate = 3 };

    // Pending until the first fetch of this run has ended.
    LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::None;
    // Time of the last successful fetch (kept across runs); the epoch when none.
    std::chrono::system_clock::time_point fetchTime{};
    // The last fetch's error text; empty after a success.
    std::string lastFetchError;

    // "2024-05-01 12:30:05" in local time.
    static std::string FormatTime(std::chrono::system_clock::time_point time);
    std::string FetchTimeText() const { return FormatTime(fetchTime); }
};

}  // namespace sdk::remoteconfig

ENGINE_ENUM_NAMES(sdk::remoteconfig::ConfigInfo::LastFetchStatus, {"Success", 0}, {"Failure", 1},
                  {"Pending", 2});
ENGINE_ENUM_NAMES(sdk::remoteconfig::ConfigInfo::FetchFailureReason, {"None", 0}, {"Error", 1},
                  {"Timeout", 2}, {"InvalidTemplate", 3});
