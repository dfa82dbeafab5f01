// The analytics client: a collection switch and event logging. While
// collection is on, each event is appended durably (one JSON object per
// line: time, name, parameters) to the events file in the data folder
// (engine::Device::PersistentDataPath(), file name from the "analytics"
// section's "eventsFile", default "analytics_events.jsonl"), and kept in
// memory for tests. While it is off nothing is recorded. Collection starts
// off. Main thread only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sdk/analytics/Parameter.h"

namespace sdk::analytics {

class Analytics {
  public:
    static constexpr const char* EventLogin = "login";

    struct RecordedEvent {
        std::string name;
        std::vector<Parameter> parameters;
    };

    static void SetAnalyticsCollectionEnabled(bool enabled);
    static bool AnalyticsCollectionEnabled();

    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, const std::vector<Parameter>& parameters);

    // Where events go now.
    static std::filesystem::path EventsFile();
    // Every event recorded in this process since the last Reset.
    static std::vector<RecordedEvent> RecordedEvents();
    // Collection off, memory record cleared (the file is left alone).
    static void Reset();
};

}  // namespace sdk::analytics
