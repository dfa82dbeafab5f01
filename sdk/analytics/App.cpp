#include "sdk/analytics/App.h"

#include <fcntl.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/async/WorkerPool.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/data/RecordReader.h"
#include "engine/device/Device.h"
#include "sdk/ServicesConfig.h"

namespace sdk::analytics {

namespace {

using Status = App::DependencyStatus;

// What the check needs, read on the calling thread: the configuration is
// not the worker's to read.
struct CheckInput {
    bool configValid = true;
    bool forced = false;
    Status forcedStatus = Status::Available;
    std::filesystem::path dataFolder;
};

bool PlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// A status by its member name only.
const std::pair<std::string, long long>* StatusNamed(const std::string& name) {
    for (const auto& member : engine::EnumNames<Status>::Members())
        if (member.first == name) return &member;
    return nullptr;
}

// What the check reads of the "analytics" section.
struct AnalyticsSection {
    std::string eventsFile;
    std::string dependencyStatus;  // "": not forced

    static void Describe(engine::TypeInfo<AnalyticsSection>& t) {
        t.Field("eventsFile", &AnalyticsSection::eventsFile,
                engine::FieldRule<std::string>{"a plain file name", PlainFileName});
        t.Field("dependencyStatus", &AnalyticsSection::dependencyStatus,
                engine::FieldRule<std::string>{
                    "a dependency status", [](const std::string& v) { return StatusNamed(v) != nullptr; }});
    }
};

CheckInput ReadInput() {
    CheckInput in;
    const nlohmann::json& all = ServicesConfig::All();
    if (all.is_object() && all.contains("analytics") && !all["analytics"].is_object()) in.configValid = false;
    AnalyticsSection section;
    engine::ReadFields(ServicesConfig::Section("analytics"), section, "services setting analytics",
                       [&](const std::string&, const std::string&) { in.configValid = false; });
    if (const auto* status = StatusNamed(section.dependencyStatus)) {
        in.forced = true;
        in.forcedStatus = static_cast<Status>(status->second);
    }
    in.dataFolder = engine::Device::PersistentDataPath();
    return in;
}

constexpr std::string_view kProbePrefix = ".analytics_probe_";

// Probe files that an earlier process left behind: it ended (the game ends
// with _Exit, never waiting for a check) between writing and removing one.
void RemoveLeftoverProbes(const std::filesystem::path& folder) {
    std::error_code ec;
    std::vector<std::filesystem::path> leftovers;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(kProbePrefix) && it->is_regular_file(ec)) leftovers.push_back(it->path());
    }
    for (const auto& file : leftovers) std::filesystem::remove(file, ec);
}

// 0 when the folder takes a new file of two bytes, else the system's reason.
// A file without a name leaves nothing behind, however the process ends;
// where the system has no such files a named probe, unique to this process
// and check (another process may share the folder), is written and removed.
int WriteProbe(const std::filesystem::path& folder) {
    if (folder.empty()) return ENOENT;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return ec.value();
    if (!std::filesystem::is_directory(folder, ec)) return ENOTDIR;
    RemoveLeftoverProbes(folder);
    auto writeTwo = [](int fd) {
        const ssize_t n = ::write(fd, "ok", 2);
        const int why = n == 2 ? 0 : n < 0 ? errno : ENOSPC;
        ::close(fd);
        return why;
    };
#ifdef O_TMPFILE
    const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (unnamed >= 0) return writeTwo(unnamed);
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
#endif
    static std::atomic<unsigned> counter{0};
    const auto probe =
        folder / (std::string(kProbePrefix) + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    const int why = writeTwo(fd);
    std::filesystem::remove(probe, ec);
    return why;
}

// A folder that is full or read-only still runs the client: events are not
// stored, but the game, the remote configuration and the ads that need no
// disk go on (the settings store keeps trying at every change).
const char* DiskCondition(int why) {
    switch (why) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return "full";
        case EROFS:
        case EACCES:
        case EPERM:
            return "read-only";
        default:
            return nullptr;
    }
}

Status Check(const CheckInput& in) {
    if (!in.configValid) return Status::UnavailableInvalid;
    if (const int why = WriteProbe(in.dataFolder)) {
        const char* condition = DiskCondition(why);
        if (!condition) return Status::UnavailablePermission;
        engine::Log::Error("Analytics: the data folder '" + in.dataFolder.string() + "' is " + condition +
                           " (" + std::strerror(why) +
                           "); the game and its services go on, but nothing is stored until it can be");
    }
    if (in.forced) return in.forcedStatus;
    return Status::Available;
}

}  // namespace

void App::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onMainThread) {
    CheckInput in = ReadInput();
    std::shared_ptr<engine::MainThreadQueue> queue = engine::MainThreadQueue::Current();
    engine::WorkerPool::Shared().Run([in, queue, cb = std::move(onMainThread)]() mutable {
        Status status = Check(in);
        if (queue)
            queue->Post([cb = std::move(cb), status] {
                if (cb) cb(status);
            });
    });
}

App::DependencyStatus App::CheckDependencies() {
    return Check(ReadInput());
}

const char* ToString(App::DependencyStatus status) {
    for (auto& [name, value] : engine::EnumNames<App::DependencyStatus>::Members())
        if (value == static_cast<long long>(status)) return name.c_str();
    return "Unknown";
}

}  // namespace sdk::analytics
