#include "sdk/analytics/Analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "sdk/ServicesConfig.h"

namespace sdk::analytics {

namespace {

constexpr const char* kDefaultEventsFile = "analytics_events.jsonl";

struct State {
    std::mutex mutex;
    bool collection = false;
    std::vector<Analytics::RecordedEvent> recorded;
};

State& S() {
    static State s;
    return s;
}

std::string NowIso8601() {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    char out[48];
    std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(ms));
    return out;
}

// One whole line per write, flushed to the disk before returning, so a
// crash loses at most the event being written and never tears earlier ones.
bool AppendLine(const std::filesystem::path& file, const std::string& line) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const char* p = line.data();
    size_t left = line.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    ::close(fd);
    return ok;
}

void Record(const std::string& name, const std::vector<Parameter>& parameters) {
    {
        std::lock_guard lock(S().mutex);
        if (!S().collection) return;
        S().recorded.push_back({name, parameters});
    }
    nlohmann::json params = nlohmann::json::object();
    for (const auto& p : parameters) params[p.name()] = p.ValueJson();
    nlohmann::json line = {{"time", NowIso8601()}, {"name", name}, {"parameters", params}};
    auto file = Analytics::EventsFile();
    // Replacement characters keep a name that is not valid UTF-8 writable.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (!AppendLine(file, text))
        engine::Log::Error("Analytics: cannot append to '" + file.string() + "': " + std::strerror(errno));
}

}  // namespace

void Analytics::SetAnalyticsCollectionEnabled(bool enabled) {
    std::lock_guard lock(S().mutex);
    S().collection = enabled;
}

bool Analytics::AnalyticsCollectionEnabled() {
    std::lock_guard lock(S().mutex);
    return S().collection;
}

void Analytics::LogEvent(const std::string& name) {
    Record(name, {});
}

void Analytics::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    Record(name, parameters);
}

std::filesystem::path Analytics::EventsFile() {
    nlohmann::json section = ServicesConfig::Section("analytics");
    std::string file = kDefaultEventsFile;
    if (auto it = section.find("eventsFile"); it != section.end() && it->is_string()) {
        std::string name = it->get<std::string>();
        // Anything but a plain file name stays in the default file; the
        // dependency check reports such a configuration as invalid.
        if (!name.empty() && name.find('/') == std::string::npos && name != "." && name != "..") file = name;
    }
    return engine::Device::PersistentDataPath() / file;
}

std::vector<Analytics::RecordedEvent> Analytics::RecordedEvents() {
    std::lock_guard lock(S().mutex);
    return S().recorded;
}

void Analytics::Reset() {
    std::lock_guard lock(S().mutex);
    S().collection = false;
    S().recorded.clear();
}

}  // namespace sdk::analytics
