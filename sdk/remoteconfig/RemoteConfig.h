// Stand-in for a remote configuration service client: a parameter template
// fetched over http, https or file URLs, in the export format of the common
// hosted service:
//
//   {"parameters": {"nextAd": {"defaultValue": {"value": "2"}}, ...},
//    "parameterGroups": {"g": {"parameters": {...}}}, "version": {...}}
//
// Fetched values wait until ActivateAsync makes them the ones readers see.
// Both sets, and the last successful fetch time, are kept in a file in the
// data folder, so a later run without network answers with the values of an
// earlier one. The real-time update listener checks the source every
// `realtimeCheckSeconds` of real time (driven by the frame loop) and reports
// the keys that changed, fetching them as it does so, or an error kind.
// With the network forced off (--offline) fetches and checks fail without
// asking the source, file URLs included, as a phone without network would.
//
// Main thread only: every result and listener call arrives there, through
// the MainThreadQueue. The transfers run on the worker pool.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "sdk/remoteconfig/ConfigInfo.h"
#include "sdk/remoteconfig/ConfigUpdateEventArgs.h"
#include "sdk/remoteconfig/ConfigValue.h"
#include "sdk/remoteconfig/Task.h"

namespace sdk::remoteconfig {

class RemoteConfig : public std::enable_shared_from_this<RemoteConfig> {
  public:
    struct Settings {
        // http, https or file URL; "{content}" stands for the content folder.
        std::string templateUrl;
        std::chrono::milliseconds connectTimeout{5000};
        std::chrono::milliseconds totalTimeout{10000};
        // Interval of the update listener's checks, real seconds.
        double realtimeCheckSeconds = 60;
        // Where fetched and activated values are kept; empty keeps nothing.
        std::filesystem::path dataFile;
        // A larger answer from the source is refused: the fetch fails.
        size_t maxTemplateBytes = kMaxTemplateBytes;

        // From the "remoteConfig" section of the services configuration:
        // "templateUrl", "connectTimeoutMs", "timeoutMs",
        // "realtimeCheckSeconds", "dataFile" (a plain file name in the data
        // folder, default "remote_config.json"; anything else is refused
        // with an error line and the default is used).
        static Settings FromServices();
    };

    // The largest parameter template taken from the source: 1 MiB, the
    // hosted service's own limit on a template.
    static constexpr size_t kMaxTemplateBytes = size_t{1024} * 1024;

    using Values = std::map<std::string, std::string>;
    // The contents of the kept file.
    struct Kept {
        Values active;
        Values fetched;
        bool hasFetched = false;
        std::chrono::system_clock::time_point fetchTime{};
    };
    // Null with *error set when the text is not a kept file of this format;
    // every field is checked for its type.
    static std::optional<Kept> ParseKept(const std::string& text, std::string* error);

    using ListenerId = uint64_t;
    using ConfigUpdateHandler = std::function<void(RemoteConfig& sender, const ConfigUpdateEventArgs& args)>;
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // The process-wide instance, built from the services configuration on
    // first use. Holders keep it by shared_ptr; it may outlive a reset.
    static std::shared_ptr<RemoteConfig> DefaultInstance();
    // Drops the default instance (tests, or after a configuration change);
    // the next DefaultInstance() builds a new one.
    static void ResetDefaultInstance();
    static std::shared_ptr<RemoteConfig> Create(Settings settings);

    // Activated keys.
    std::set<std::string> Keys() const;
    ConfigValue GetValue(const std::string& key) const;
    const ConfigInfo& Info() const { return _info; }

    // Fetches unless the last successful fetch is younger than
    // cacheExpiration. The result is true when the source was asked, false
    // when the cache answered; the task faults when the fetch fails (Info()
    // then says Failure and why). One transfer at a time: a call made while
    // one runs shares its task.
    Task<bool> FetchAsync(std::chrono::seconds cacheExpiration);
    // Makes the fetched values the active ones. True when they differed.
    Task<bool> ActivateAsync();

    // The first listener starts the checks, removing the last stops them.
    ListenerId AddOnConfigUpdateListener(ConfigUpdateHandler handler);
    void RemoveOnConfigUpdateListener(ListenerId id);
    size_t ConfigUpdateListenerCount() const { return _listeners.size(); }
    // An update check is on its way to the source and not answered yet.
    bool checking() const { return _checking; }

    const Settings& settings() const { return _settings; }
    // Wall clock for fetch times and cache expiry (tests).
    void SetClock(Clock clock) { _clock = std::move(clock); }

    // Driven by the frame loop with the world's real-time clock: runs the
    // update listener's check when it is due.
    void Tick(double realNow);
    // Every live instance gets Tick each frame.
    static void TickAll(double realNow);

    ~RemoteConfig();

  private:
    explicit RemoteConfig(Settings settings);

    void LoadKept();
    void SaveKept() const;
    void StartCheck();
    void OnCheckAnswer(bool ok, ConfigUpdateEventArgs::RemoteConfigError error, Values values);
    std::string ResolvedUrl() const;

    Settings _settings;
    Clock _clock;
    ConfigInfo _info;
    Values _active;
    Values _fetched;
    bool _hasFetched = false;  // _fetched holds a template not yet activated
    std::optional<Task<bool>> _inFlight;

    std::map<ListenerId, ConfigUpdateHandler> _listeners;
    ListenerId _nextListenerId = 1;
    double _nextCheckAt = -1;  // real time; -1 until the first Tick after listening starts
    bool _checking = false;
};

}  // namespace sdk::remoteconfig
