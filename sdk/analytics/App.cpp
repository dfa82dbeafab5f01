#include "sdk/analytics/App.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/async/WorkerPool.h"
#include "engine/core/MainThreadQueue.h"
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

CheckInput ReadInput() {
    CheckInput in;
    const nlohmann::json& all = ServicesConfig::All();
    if (all.is_object() && all.contains("analytics") && !all["analytics"].is_object()) in.configValid = false;
    nlohmann::json section = ServicesConfig::Section("analytics");
    if (auto it = section.find("eventsFile"); it != section.end())
        if (!it->is_string() || !PlainFileName(it->get<std::string>())) in.configValid = false;
    if (auto it = section.find("dependencyStatus"); it != section.end()) {
        bool known = false;
        if (it->is_string())
            for (auto& [name, value] : engine::EnumNames<Status>::Members())
                if (name == it->get<std::string>()) {
                    known = true;
                    in.forced = true;
                    in.forcedStatus = static_cast<Status>(value);
                }
        if (!known) in.configValid = false;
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

// Writes two bytes to a file without a name in the folder: nothing is left
// behind, however the process ends. False where the system has no such files.
bool WritesUnnamedFile(const std::filesystem::path& folder) {
#ifdef O_TMPFILE
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool ok = ::write(fd, "ok", 2) == 2;
    ::close(fd);
    return ok;
#else
    (void)folder;
    return false;
#endif
}

// Writes and removes a probe file: the folder must take new files.
bool Writable(const std::filesystem::path& folder) {
    std::error_code ec;
    if (folder.empty()) return false;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) return false;
    RemoveLeftoverProbes(folder);
    if (WritesUnnamedFile(folder)) return true;
    // A named probe, unique to this process and check, in case another
    // process shares the folder.
    static std::atomic<unsigned> counter{0};
    auto probe =
        folder / (std::string(kProbePrefix) + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << "ok";
        out.flush();
        if (!out) {
            std::filesystem::remove(probe, ec);
            return false;
        }
    }
    std::filesystem::remove(probe, ec);
    return true;
}

Status Check(const CheckInput& in) {
    if (!in.configValid) return Status::UnavailableInvalid;
    if (!Writable(in.dataFolder)) return Status::UnavailablePermission;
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
