/*
 * Fetches a parameter template over HTTP, keeps its values on disk and serves them by key. Values
 * pass through two stages: a fetch or an update check fills _fetched, and ActivateAsync copies
 * that to _active, which is what GetValue and Keys read. Both stages and the fetch time are saved
 * after each change and loaded by the constructor, so an unactivated fetch survives a restart. A
 * global system ticks the live instances every late update; those with listeners check the source
 * at intervals and report changed keys.
 */
#include "sdk/remoteconfig/RemoteConfig.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "engine/async/Http.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/JsonText.h"
#include "engine/data/RecordReader.h"
#include "engine/device/Device.h"
#include "engine/device/Network.h"
#include "engine/device/SafeFile.h"
#include "sdk/ServicesConfig.h"
#include "sdk/remoteconfig/ParameterTemplate.h"

namespace sdk::remoteconfig {

namespace {

constexpr const char* kLogPrefix = "RemoteConfig client: ";
// SaveKept writes this number and ParseKept accepts no other, so raising it makes existing files
// count as unreadable and be set aside.
constexpr int kKeptFormat = 1;
constexpr const char* kNoNetwork = "no network connection";

// Guards the two variables below, not the members of the instances. The default is held strongly;
// the list is weak, so being listed for TickAll does not keep a client alive.
std::mutex g_instancesMutex;
std::shared_ptr<RemoteConfig> g_default;
std::vector<std::weak_ptr<RemoteConfig>> g_instances;

// A failure to create the folder is not reported by itself; the replace that follows then fails
// and supplies the error.
bool WriteDurably(const std::filesystem::path& file, const std::string& text, std::string* error) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    return engine::SafeFile::Replace(file, std::string_view(text), error);
}

nlohmann::json ToJson(const std::map<std::string, std::string>& values) {
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values) j[k] = v;
    return j;
}

// Refuses the whole object if one value is not text. The values are gathered in a local map first,
// so out is unchanged on failure.
bool FromJson(const nlohmann::json& j, std::map<std::string, std::string>& out) {
    if (!j.is_object()) return false;
    std::map<std::string, std::string> values;
    for (auto& [k, v] : j.items()) {
        if (!v.is_string()) return false;
        values[k] = v.get<std::string>();
    }
    out = std::move(values);
    return true;
}

// Example: a = {x:1, y:2} and b = {y:3, z:4} give x (removed), y (changed) and z (added). Keys
// found just in b are appended last, hence the final sort.
std::vector<std::string> ChangedKeys(const std::map<std::string, std::string>& a,
                                     const std::map<std::string, std::string>& b) {
    std::vector<std::string> keys;
    for (auto& [k, v] : a) {
        auto it = b.find(k);
        if (it == b.end() || it->second != v) keys.push_back(k);
    }
    for (auto& [k, v] : b)
        if (!a.contains(k)) keys.push_back(k);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The first asset root of the current world; without a world or roots, the folder fixed at build
// time.
std::filesystem::path ContentFolder() {
    if (auto* world = engine::World::CurrentOrNull())
        if (!world->assets().roots().empty()) return world->assets().roots().front();
    return SCRUB_CONTENT_DIR;
}

}  // namespace

namespace {

// The "remoteConfig" section as written.
struct RemoteConfigSection {
    std::string templateUrl;
    double connectTimeoutMs = 5000;
    double timeoutMs = 10000;
    // In seconds, unlike the two timeouts above. Tick raises very small values to its own minimum.
    double realtimeCheckSeconds = 60;
    std::string dataFile = "remote_config.json";

    static void Describe(engine::TypeInfo<RemoteConfigSection>& t) {
        t.Field("templateUrl", &RemoteConfigSection::templateUrl);
        t.Field("connectTimeoutMs", &RemoteConfigSection::connectTimeoutMs,
                engine::NotNegative<double>("a non-negative number"));
        t.Field("timeoutMs", &RemoteConfigSection::timeoutMs,
                engine::NotNegative<double>("a non-negative number"));
        t.Field("realtimeCheckSeconds", &RemoteConfigSection::realtimeCheckSeconds,
                engine::NotNegative<double>("a non-negative number"));
        t.Field("dataFile", &RemoteConfigSection::dataFile);
    }
};

}  // namespace

RemoteConfig::Settings RemoteConfig::Settings::FromServices() {
    RemoteConfigSection s;
    // An untouched copy, so that the messages below name the defaults actually in force.
    const RemoteConfigSection defaults;
    const std::map<std::string, std::string> instead = {
        {"templateUrl", "is not text"},
        {"connectTimeoutMs",
         "is not a non-negative number; using " + std::to_string(defaults.connectTimeoutMs)},
        {"timeoutMs", "is not a non-negative number; using " + std::to_string(defaults.timeoutMs)},
        {"realtimeCheckSeconds",
         "is not a non-negative number; using " + std::to_string(defaults.realtimeCheckSeconds)},
        {"dataFile", "is not text"},
    };
    // A field that does not read is logged and replaced by its default; the other fields still
    // count.
    engine::ReadFields(ServicesConfig::Section("remoteConfig"), s, "services setting remoteConfig",
                       [&](const std::string& key, const std::string&) {
                           engine::Log::Error(std::string(kLogPrefix) + "services setting remoteConfig." +
                                              key + " " + engine::FallbackText(instead, key));
                       });
    Settings settings;
    // A timeout past a day is a day; a larger number would overflow the cast to whole milliseconds.
    auto millis = [](double ms) {
        return std::chrono::milliseconds(static_cast<int64_t>(std::min(ms, 86'400'000.0)));
    };
    settings.templateUrl = s.templateUrl;
    settings.connectTimeout = millis(s.connectTimeoutMs);
    settings.totalTimeout = millis(s.timeoutMs);
    settings.realtimeCheckSeconds = s.realtimeCheckSeconds;
    // Joining a path with an absolute one discards the left side, and ".." climbs out of it, so a
    // name like "/tmp/x" or "../x" would leave the data folder. Such names fall back to the
    // default name.
    std::string file = s.dataFile;
    // The kept file stays in the data folder, as the analytics events file does.
    if (!file.empty() && (file == "." || file == ".." || file.find('/') != std::string::npos ||
                          file.find('\\') != std::string::npos || file.find('\0') != std::string::npos)) {
        engine::Log::Error(std::string(kLogPrefix) + "services setting remoteConfig.dataFile '" + file +
                           "' is not a plain file name in the data folder; using remote_config.json");
        file = "remote_config.json";
    }
    // An empty name sets no path here, and LoadKept and SaveKept do nothing while the path is
    // empty.
    if (!file.empty()) settings.dataFile = engine::Device::PersistentDataPath() / file;
    return settings;
}

std::shared_ptr<RemoteConfig> RemoteConfig::DefaultInstance() {
    {
        std::lock_guard lock(g_instancesMutex);
        if (g_default) return g_default;
    }
    // Built outside the lock because Create takes the same mutex, which is not recursive. Two
    // threads may therefore both build one; the first stored wins and both callers get it.
    auto instance = Create(Settings::FromServices());
    std::lock_guard lock(g_instancesMutex);
    if (!g_default) g_default = instance;
    return g_default;
}

void RemoteConfig::ResetDefaultInstance() {
    // Declared outside the locked block so that the last reference, if this is it, is released
    // after the mutex is free.
    std::shared_ptr<RemoteConfig> old;
    {
        std::lock_guard lock(g_instancesMutex);
        old = std::move(g_default);
    }
}

// Clients must be owned by a shared_ptr, because fetches and checks call weak_from_this. Expired
// entries are pruned here, which keeps the list from growing with every client ever created.
std::shared_ptr<RemoteConfig> RemoteConfig::Create(Settings settings) {
    std::shared_ptr<RemoteConfig> instance(new RemoteConfig(std::move(settings)));
    std::lock_guard lock(g_instancesMutex);
    std::erase_if(g_instances, [](const std::weak_ptr<RemoteConfig>& w) { return w.expired(); });
    g_instances.push_back(instance);
    return instance;
}

RemoteConfig::RemoteConfig(Settings settings)
    : _settings(std::move(settings)), _clock([] { return std::chrono::system_clock::now(); }) {
    LoadKept();
}

RemoteConfig::~RemoteConfig() = default;

std::set<std::string> RemoteConfig::Keys() const {
    std::set<std::string> keys;
    for (auto& [k, v] : _active) keys.insert(k);
    return keys;
}

// Reads activated values alone; a fetched but unactivated key still gives its old value or the
// static one.
ConfigValue RemoteConfig::GetValue(const std::string& key) const {
    auto it = _active.find(key);
    if (it == _active.end()) return ConfigValue("", ConfigValue::ValueSource::StaticValue);
    return ConfigValue(it->second, ConfigValue::ValueSource::RemoteValue);
}

// Replaces the first "{content}" with the absolute content folder, percent-encoded for use in a
// URL. Trailing slashes are cut, so "/data/content/" becomes "/data/content" and a template that
// continues with "/file.json" gets no double slash. A root folder "/" is kept.
std::string RemoteConfig::ResolvedUrl() const {
    std::string url = _settings.templateUrl;
    const std::string placeholder = "{content}";
    size_t at = url.find(placeholder);
    if (at != std::string::npos) {
        std::string folder = std::filesystem::absolute(ContentFolder()).lexically_normal().string();
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        url.replace(at, placeholder.size(), engine::Http::PercentEncodePath(folder));
    }
    return url;
}

// Completes with true after a download and false when the last fetch is recent enough; fails when
// nothing usable came. The new values are not visible until ActivateAsync.
Task<bool> RemoteConfig::FetchAsync(std::chrono::seconds cacheExpiration) {
    // Callers during a running download share its task, whatever expiry they pass.
    if (_inFlight) return *_inFlight;
    Task<bool> task;
    auto now = _clock();
    bool everFetched = _info.fetchTime.time_since_epoch().count() != 0;
    // Example: after a fetch at 12:00 with an expiry of 3600 s, a call at 12:30 completes with
    // false and sends nothing, while one at 13:00 downloads. An expiry of zero always goes past
    // this test. The fetch time is kept across runs, so a restart does not void it.
    if (everFetched && cacheExpiration.count() > 0 && now < _info.fetchTime + cacheExpiration) {
        _info.lastFetchStatus = ConfigInfo::LastFetchStatus::Success;
        _info.lastFetchFailureReason = ConfigInfo::FetchFailureReason::None;
        _info.lastFetchError.clear();
        task.Complete(false);
        return task;
    }
    if (_settings.templateUrl.empty()) {
        _info.lastFetchStatus = ConfigInfo::LastFetchStatus::Failure;
        _info.lastFetchFailureReason = ConfigInfo::FetchFailureReason::Error;
        _info.lastFetchError = "no template URL configured";
        engine::Log::Error(std::string(kLogPrefix) + "fetch failed: " + _info.lastFetchError);
        task.Fail(_info.lastFetchError);
        return task;
    }
    if (engine::Network::ForcedOffline()) {
        // As on a phone without network: whatever the URL, the source is out of reach.
        _info.lastFetchStatus = ConfigInfo::LastFetchStatus::Failure;
        _info.lastFetchFailureReason = ConfigInfo::FetchFailureReason::Error;
        _info.lastFetchError = kNoNetwork;
        engine::Log::Info(std::string(kLogPrefix) + "fetch failed: " + _info.lastFetchError);
        task.Fail(_info.lastFetchError);
        return task;
    }
    // Set before the request is sent, so that the answer finds it in place and can clear it.
    _inFlight = task;
    std::string url = ResolvedUrl();
    engine::HttpOptions options;
    options.connectTimeout = _settings.connectTimeout;
    options.totalTimeout = _settings.totalTimeout;
    options.maxBodySize = _settings.maxTemplateBytes;
    // The request does not keep the client alive. If the client goes first, the callback still
    // fails the task, so nobody waits forever.
    std::weak_ptr<RemoteConfig> weak = weak_from_this();
    engine::Http::GetText(
        url,
        [weak, task, url](const engine::HttpResponse& response) mutable {
            auto self = weak.lock();
            if (!self) {
                task.Fail("client released");
                return;
            }
            // Cleared before the task ends, so code that reacts to the end can start a new fetch
            // instead of getting this finished one.
            self->_inFlight.reset();
            auto& info = self->_info;
            std::string error;
            std::optional<ParameterTemplate::Values> values;
            std::vector<std::string> skipped;
            // After a failed request the body is not parsed, and values stays empty; the branch
            // below then tells a transport failure from a bad template by response.ok.
            if (response.ok) values = ParameterTemplate::Parse(response.body, &error, &skipped);
            if (!values) {
                info.lastFetchStatus = ConfigInfo::LastFetchStatus::Failure;
                if (!response.ok) {
                    info.lastFetchFailureReason = response.failure == engine::HttpResponse::Failure::Timeout
                                                      ? ConfigInfo::FetchFailureReason::Timeout
                                                      : ConfigInfo::FetchFailureReason::Error;
                    info.lastFetchError = response.error;
                    engine::Log::Info(std::string(kLogPrefix) + "fetch from " + url +
                                      " failed: " + response.error);
                } else {
                    info.lastFetchFailureReason = ConfigInfo::FetchFailureReason::InvalidTemplate;
                    info.lastFetchError = "invalid template: " + error;
                    engine::Log::Error(std::string(kLogPrefix) + "the template at " + url +
                                       " is not usable: " + error);
                }
                // The values and the fetch time of earlier fetches are left as they were.
                task.Fail(info.lastFetchError);
                return;
            }
            for (auto& name : skipped)
                engine::Log::Error(std::string(kLogPrefix) + "parameter '" + name +
                                   "' of the template has no usable default value; skipped");
            // Replaces the whole set: a key missing from the new template is gone after
            // activation, not kept from before.
            self->_fetched = std::move(*values);
            self->_hasFetched = true;
            info.lastFetchStatus = ConfigInfo::LastFetchStatus::Success;
            info.lastFetchFailureReason = ConfigInfo::FetchFailureReason::None;
            info.lastFetchError.clear();
            info.fetchTime = self->_clock();
            // Saved before the task completes, so whoever waits on it finds the values already
            // handed to the disk.
            self->SaveKept();
            task.Complete(true);
        },
        options);
    return task;
}

// Completes with whether the values in use changed. With nothing waiting it gives false, as it
// does when the fetched values equal the active ones.
Task<bool> RemoteConfig::ActivateAsync() {
    Task<bool> task;
    if (!_hasFetched) {
        task.Complete(false);
        return task;
    }
    bool changed = _fetched != _active;
    _active = _fetched;
    // From here _fetched is stale and must not be read: SaveKept writes null for it, and
    // OnCheckAnswer compares with _active.
    _hasFetched = false;
    SaveKept();
    task.Complete(changed);
    return task;
}

RemoteConfig::ListenerId RemoteConfig::AddOnConfigUpdateListener(ConfigUpdateHandler handler) {
    ListenerId id = _nextListenerId++;
    _listeners.emplace(id, std::move(handler));
    return id;
}

void RemoteConfig::RemoveOnConfigUpdateListener(ListenerId id) {
    _listeners.erase(id);
    // Forgetting the due time makes a listener added later wait a full interval, not fire on an
    // old deadline.
    if (_listeners.empty()) _nextCheckAt = -1;
}

// Example with an interval of 60: the first tick at 100 sets the deadline to 160, the tick at 160
// starts a check and moves it to 220. If the clock then drops to 5, the deadline is 215 away, more
// than an interval, so it becomes 65.
void RemoteConfig::Tick(double realNow) {
    if (_listeners.empty()) {
        _nextCheckAt = -1;
        return;
    }
    double interval = std::max(_settings.realtimeCheckSeconds, 0.01);
    // The first tick after listening starts, or a clock that went back (a new world), restarts the wait.
    if (_nextCheckAt < 0 || _nextCheckAt - realNow > interval) {
        _nextCheckAt = realNow + interval;
        return;
    }
    // While a request is unanswered no second one starts, even past the deadline; the first tick
    // after the answer then makes up for it.
    if (realNow < _nextCheckAt || _checking) return;
    _nextCheckAt = realNow + interval;
    StartCheck();
}

void RemoteConfig::TickAll(double realNow) {
    // Strong references are gathered under the lock and ticked after it is released. A tick can
    // run listeners, and one that creates a client would deadlock on the mutex; the references
    // also keep each client alive through its own tick.
    std::vector<std::shared_ptr<RemoteConfig>> live;
    {
        std::lock_guard lock(g_instancesMutex);
        for (auto& w : g_instances)
            if (auto p = w.lock()) live.push_back(std::move(p));
    }
    for (auto& p : live) p->Tick(realNow);
}

// Downloads the template apart from FetchAsync: it neither joins nor sets _inFlight. Every outcome
// goes to OnCheckAnswer, immediately when there is no URL or the device is offline.
void RemoteConfig::StartCheck() {
    using Error = ConfigUpdateEventArgs::RemoteConfigError;
    if (_settings.templateUrl.empty()) {
        OnCheckAnswer(false, Error::ConfigUpdateUnavailable, {});
        return;
    }
    if (engine::Network::ForcedOffline()) {
        OnCheckAnswer(false, Error::ConfigUpdateStreamError, {});
        return;
    }
    // The two early answers above leave this flag alone, since no callback would come to clear it.
    _checking = true;
    engine::HttpOptions options;
    options.connectTimeout = _settings.connectTimeout;
    options.totalTimeout = _settings.totalTimeout;
    options.maxBodySize = _settings.maxTemplateBytes;
    std::weak_ptr<RemoteConfig> weak = weak_from_this();
    std::string url = ResolvedUrl();
    engine::Http::GetText(
        url,
        [weak, url](const engine::HttpResponse& response) {
            auto self = weak.lock();
            if (!self) return;
            // Cleared first, so each path below, including a listener's own calls, finds the check
            // finished.
            self->_checking = false;
            if (!response.ok) {
                engine::Log::Info(std::string(kLogPrefix) + "update check at " + url +
                                  " failed: " + response.error);
                self->OnCheckAnswer(
                    false,
                    response.status >= 400 ? Error::ConfigUpdateNotFetched : Error::ConfigUpdateStreamError,
                    {});
                return;
            }
            std::string error;
            auto values = ParameterTemplate::Parse(response.body, &error);
            if (!values) {
                engine::Log::Error(std::string(kLogPrefix) + "the template at " + url +
                                   " is not usable: " + error);
                self->OnCheckAnswer(false, Error::ConfigUpdateMessageInvalid, {});
                return;
            }
            self->OnCheckAnswer(true, Error::None, std::move(*values));
        },
        options);
}

// Takes over changed values and tells the listeners. A failed check changes neither the values nor
// _info, and passes on the error with no keys.
void RemoteConfig::OnCheckAnswer(bool ok, ConfigUpdateEventArgs::RemoteConfigError error, Values values) {
    ConfigUpdateEventArgs args;
    args.error = error;
    if (ok) {
        // Compared with the newest values known here, so one change is reported once.
        const Values& known = _hasFetched ? _fetched : _active;
        // Example: active a=1, fetched but not activated a=2. A check that reads a=2 finds no
        // difference and ends silently; comparing with the active values would report the key at
        // each check until activation.
        args.updatedKeys = ChangedKeys(known, values);
        if (args.updatedKeys.empty()) return;
        // Stored before the handlers run, so a handler can call ActivateAsync and get the values
        // it is being told about.
        _fetched = std::move(values);
        _hasFetched = true;
        _info.lastFetchStatus = ConfigInfo::LastFetchStatus::Success;
        _info.lastFetchFailureReason = ConfigInfo::FetchFailureReason::None;
        _info.lastFetchError.clear();
        _info.fetchTime = _clock();
        SaveKept();
    }
    // A copy is walked because handlers may add or remove listeners, which could invalidate the
    // iterator. One added meanwhile first hears of the next event.
    auto listeners = _listeners;
    for (auto& [id, handler] : listeners) {
        if (!_listeners.contains(id)) continue;  // removed by an earlier listener
        // One throwing handler must not keep the others from being told.
        try {
            handler(*this, args);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string(kLogPrefix) + "an update listener failed: " + e.what());
        }
    }
}

// Accepts the file whole or not at all, so a damaged one cannot leave half its values in use. A
// missing or null "fetched" means nothing was waiting for activation.
std::optional<RemoteConfig::Kept> RemoteConfig::ParseKept(const std::string& text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Kept> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::string parseError;
    std::optional<nlohmann::json> parsed = engine::JsonText::Parse(text, &parseError);
    if (!parsed) return fail(parseError);
    const nlohmann::json& j = *parsed;
    if (!j.is_object()) return fail("not a JSON object");
    auto format = j.find("format");
    if (format == j.end() || !format->is_number_integer() || format->get<int64_t>() != kKeptFormat)
        return fail("\"format\" is not " + std::to_string(kKeptFormat));
    Kept kept;
    auto active = j.find("active");
    if (active == j.end() || !FromJson(*active, kept.active))
        return fail("\"active\" is not an object of texts");
    if (auto fetched = j.find("fetched"); fetched != j.end() && !fetched->is_null()) {
        if (!FromJson(*fetched, kept.fetched)) return fail("\"fetched\" is not an object of texts");
        kept.hasFetched = true;
    }
    if (auto t = j.find("fetchTime"); t != j.end()) {
        // Milliseconds past what the clock holds would overflow when converted.
        constexpr int64_t kMaxMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::duration::max())
                .count();
        // Non-negative JSON integers are stored unsigned and must be compared that way:
        // 18446744073709551615 read as int64_t would become -1 and pass as in range.
        bool inRange = t->is_number_unsigned() ? t->get<uint64_t>() <= static_cast<uint64_t>(kMaxMs)
                                               : t->is_number_integer() && t->get<int64_t>() >= -kMaxMs &&
                                                     t->get<int64_t>() <= kMaxMs;
        if (!inRange) return fail("\"fetchTime\" is not a time in milliseconds");
        kept.fetchTime = std::chrono::system_clock::time_point(std::chrono::milliseconds(t->get<int64_t>()));
    }
    return kept;
}

// Runs in the constructor. A missing file is a normal first start and is not logged. Of _info just
// the fetch time is restored, since the status describes this run.
void RemoteConfig::LoadKept() {
    if (_settings.dataFile.empty()) return;
    std::error_code ec;
    if (!std::filesystem::exists(_settings.dataFile, ec)) return;
    std::ifstream in(_settings.dataFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Stands when the file cannot be opened; ParseKept overwrites it with its own reason.
    std::string error = "cannot be read";
    std::optional<Kept> kept;
    if (in && !in.bad()) kept = ParseKept(text.str(), &error);
    if (!kept) {
        // Moved away because the next SaveKept would otherwise overwrite the evidence. A failed
        // rename is ignored, and the client starts empty either way.
        std::filesystem::path aside = _settings.dataFile;
        aside += ".corrupt";
        std::filesystem::rename(_settings.dataFile, aside, ec);
        engine::Log::Error(std::string(kLogPrefix) + "kept values in " + _settings.dataFile.string() +
                           " are unreadable (" + error + "); set aside as " + aside.filename().string() +
                           ", starting empty");
        return;
    }
    _active = std::move(kept->active);
    _fetched = std::move(kept->fetched);
    _hasFetched = kept->hasFetched;
    _info.fetchTime = kept->fetchTime;
}

// Writes both stages and the time as one document, so they cannot disagree after a restart. A
// failure is logged and not passed on: the values in memory stay usable for this run.
void RemoteConfig::SaveKept() const {
    if (_settings.dataFile.empty()) return;
    nlohmann::json j;
    j["format"] = kKeptFormat;
    j["active"] = ToJson(_active);
    // Null, not an empty object, marks that nothing waits; an empty object is a fetched template
    // without values, which can still be activated.
    j["fetched"] = _hasFetched ? ToJson(_fetched) : nlohmann::json(nullptr);
    j["fetchTime"] =
        std::chrono::duration_cast<std::chrono::milliseconds>(_info.fetchTime.time_since_epoch()).count();
    std::string error;
    if (!WriteDurably(_settings.dataFile, j.dump(2) + "\n", &error))
        engine::Log::Error(std::string(kLogPrefix) + "cannot keep fetched values: " + error);
}

}  // namespace sdk::remoteconfig

// The update listener's checks follow the world's real-time clock.
namespace {
// The constant exists for its initialiser, which registers the system during static
// initialisation; nothing reads it. Unscaled time keeps the checks going at their normal rate when
// game time is slowed or paused.
[[maybe_unused]] const bool g_listenerSystem = engine::World::RegisterGlobalSystem(
    engine::World::Phase::LateUpdate, "RemoteConfigUpdateListener",
    [](engine::World& world) { sdk::remoteconfig::RemoteConfig::TickAll(world.clock().unscaledTime); });
}  // namespace
