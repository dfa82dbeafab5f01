// The analytics client: a collection switch and event logging. While
// collection is on, each event is appended durably (one JSON object per
// line: time, name, parameters) to the events file in the data folder
// (engine::Device::PersistentDataPath(), file name from the "analytics"
// section's "eventsFile", default "analytics_events.jsonl"), and the last
// kRecordedEventsKept are kept in memory for tests. The file holds whole
// lines only: a write that fails part-way is cut back, and a torn last line
// left by a crash is cut off before the first append of a run. While
// collection is off nothing is recorded. Collection starts off. Main thread
// only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sdk/analytics/Parameter.h"

namespace sdk::analytics {

class Analytics {
  public:
    static constexpr const char* EventLogin = "login";
    static constexpr size_t kRecordedEventsKept = 1000;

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
    // The events recorded in this process since the last Reset, the last
    // kRecordedEventsKept of them.
    static std::vector<RecordedEvent> RecordedEvents();
    // Collection off, memory record cleared (the file is left alone).
    static void Reset();
};

}  // namespace sdk::analytics
