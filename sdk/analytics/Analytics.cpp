#include "sdk/analytics/Analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <set>

#include "engine/core/Log.h"
#include "engine/data/RecordReader.h"
#include "engine/device/Device.h"
#include "sdk/ServicesConfig.h"

namespace sdk::analytics {

namespace {

constexpr const char* kDefaultEventsFile = "analytics_events.jsonl";

struct State {
    std::mutex mutex;
    bool collection = false;
    std::deque<Analytics::RecordedEvent> recorded;
    std::set<std::string> checkedFiles;
    bool appendFailing = false;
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

// Cuts a last line that has no newline (a write torn by a crash or a full
// disk) back off, so the next line does not glue onto it and spoil both.
void CutTornTail(int fd, const std::filesystem::path& file) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size == 0) return;
    off_t end = st.st_size;
    char last = 0;
    if (::pread(fd, &last, 1, end - 1) != 1 || last == '\n') return;
    // Back to just after the last newline, or to nothing.
    off_t keep = 0;
    char buf[4096];
    for (off_t at = end; at > 0 && keep == 0;) {
        const off_t from = at > static_cast<off_t>(sizeof buf) ? at - static_cast<off_t>(sizeof buf) : 0;
        const ssize_t n = ::pread(fd, buf, static_cast<size_t>(at - from), from);
        if (n <= 0) return;
        for (ssize_t i = n - 1; i >= 0; --i)
            if (buf[i] == '\n') {
                keep = from + i + 1;
                break;
            }
        at = from;
    }
    if (::ftruncate(fd, keep) == 0)
        engine::Log::Error("Analytics: cut a torn last line of " + std::to_string(end - keep) +
                           " bytes off '" + file.string() + "'");
}

// One whole line per write, flushed to the disk before returning: a crash
// loses at most the event being written. A write that does not go through
// whole (a full disk) is cut back off, so the file only ever holds whole
// lines. errno says why on failure.
bool AppendLine(const std::filesystem::path& file, const std::string& line, bool firstInRun) {
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    if (firstInRun) CutTornTail(fd, file);
    struct stat st {};
    const off_t before = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    const char* p = line.data();
    size_t left = line.size();
    bool ok = true;
    int why = 0;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = n < 0 ? errno : ENOSPC;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) {
        why = errno;
        ok = false;
    }
    if (!ok && before >= 0) ::ftruncate(fd, before);
    ::close(fd);
    if (!ok) errno = why;
    return ok;
}

void Record(const std::string& name, const std::vector<Parameter>& parameters) {
    {
        std::lock_guard lock(S().mutex);
        if (!S().collection) return;
        S().recorded.push_back({name, parameters});
        // A long run must not grow with its events: the file has them all.
        if (S().recorded.size() > Analytics::kRecordedEventsKept) S().recorded.pop_front();
    }
    nlohmann::json params = nlohmann::json::object();
    for (const auto& p : parameters) params[p.name()] = p.ValueJson();
    nlohmann::json line = {{"time", NowIso8601()}, {"name", name}, {"parameters", params}};
    auto file = Analytics::EventsFile();
    // Replacement characters keep a name that is not valid UTF-8 writable.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    bool firstInRun;
    {
        std::lock_guard lock(S().mutex);
        firstInRun = S().checkedFiles.insert(file.string()).second;
    }
    const bool ok = AppendLine(file, text, firstInRun);
    const int why = errno;
    // A full or read-only disk fails every event: one line when it starts
    // failing and one when it works again, not one per event.
    bool report;
    {
        std::lock_guard lock(S().mutex);
        report = ok == S().appendFailing;
        S().appendFailing = !ok;
    }
    if (!report) return;
    if (ok)
        engine::Log::Info("Analytics: events reach '" + file.string() + "' again");
    else
        engine::Log::Error("Analytics: cannot append to '" + file.string() + "': " + std::strerror(why) +
                           "; events are not stored until it can");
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

namespace {

struct EventsSection {
    std::string eventsFile = kDefaultEventsFile;

    static void Describe(engine::TypeInfo<EventsSection>& t) {
        t.Field("eventsFile", &EventsSection::eventsFile,
                engine::FieldRule<std::string>{"a file name", [](const std::string& name) {
                                                   return !name.empty() &&
                                                          name.find('/') == std::string::npos &&
                                                          name != "." && name != "..";
                                               }});
    }
};

}  // namespace

std::filesystem::path Analytics::EventsFile() {
    // Anything but a plain file name stays in the default file; the
    // dependency check reports such a configuration as invalid.
    EventsSection section;
    engine::ReadFields(ServicesConfig::Section("analytics"), section, "services setting analytics", nullptr);
    return engine::Device::PersistentDataPath() / section.eventsFile;
}

std::vector<Analytics::RecordedEvent> Analytics::RecordedEvents() {
    std::lock_guard lock(S().mutex);
    return {S().recorded.begin(), S().recorded.end()};
}

void Analytics::Reset() {
    std::lock_guard lock(S().mutex);
    S().collection = false;
    S().recorded.clear();
    S().checkedFiles.clear();
    S().appendFailing = false;
}

}  // namespace sdk::analytics
