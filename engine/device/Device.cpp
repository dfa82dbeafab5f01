/*
 * Holds the process-wide device settings in a single State, with its mutex taken around each
 * access. Getters hand out copies, so callers keep no reference into the guarded data. An address
 * passes a refusal check, is recorded under the lock, and is then logged and launched outside it.
 * Asking for the data folder also tries to create it, using the set path or else one derived from
 * the environment.
 */
#include "engine/device/Device.h"

#include <cstdlib>
#include <mutex>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/device/SystemOpener.h"

namespace engine {

namespace {

struct State {
    std::mutex mutex;
    std::vector<std::string> openedUrls;
    bool headless = false;
    std::string identifier = Device::kDefaultIdentifier;
    std::filesystem::path dataPath;  // empty: the default
    // Last folder that could not be created. It limits the error line to one per path while the
    // same path keeps failing.
    std::filesystem::path failedDataPath;
    Device::ScreenOrientation orientation = Device::ScreenOrientation::Portrait;
};

// The State is allocated once and not deleted, so calls made by static destructors at exit still
// find a live mutex.
State& GetState() {
    static State* state = new State();
    return *state;
}

std::string RefusalReason(const std::string& url) {
    if (url.empty()) return "empty address";
    // The unsigned type matters: as signed char, UTF-8 bytes from 0x80 up would be negative, fall
    // below 0x20 and be refused.
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7F) return "control character in address";
    }
    // xdg-open would read it as an option.
    if (url.front() == '-') return "address starts with '-'";
    return {};
}

}  // namespace

void Device::OpenURL(const std::string& url) {
    const std::string reason = RefusalReason(url);
    if (!reason.empty()) {
        Log::Error("OpenURL: refused (" + reason + ")");
        return;
    }
    // Copied out under the lock so that logging and launching run without holding the mutex.
    bool spawn = false;
    {
        State& s = GetState();
        std::lock_guard lock(s.mutex);
        s.openedUrls.push_back(url);
        spawn = !s.headless;
    }
    Log::Info("OpenURL: " + url);
    if (spawn) OpenWithSystem(url);
}

std::vector<std::string> Device::OpenedUrls() {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    return s.openedUrls;
}

void Device::ClearOpenedUrls() {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.openedUrls.clear();
}

void Device::SetHeadless(bool headless) {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.headless = headless;
}

bool Device::Headless() {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    return s.headless;
}

std::string Device::Identifier() {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    return s.identifier;
}

void Device::SetIdentifier(std::string identifier) {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.identifier = std::move(identifier);
}

// Takes no lock, because PersistentDataPath calls it while already holding the non-recursive
// mutex.
std::filesystem::path Device::DefaultPersistentDataPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid by the base-directory rules.
    if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "scrubbly";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".local/share/scrubbly";
    return std::filesystem::temp_directory_path() / "scrubbly";
}

std::filesystem::path Device::PersistentDataPath() {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    std::filesystem::path path = s.dataPath.empty() ? DefaultPersistentDataPath() : s.dataPath;
    std::error_code ec;
    // The error_code form reports failure without throwing, and a folder that already exists is no
    // error. The path is returned even when creation failed.
    std::filesystem::create_directories(path, ec);
    if (ec && s.failedDataPath != path) {
        s.failedDataPath = path;
        Log::Error("Device: cannot create data folder " + path.string() + ": " + ec.message());
    }
    return path;
}

void Device::SetPersistentDataPath(std::filesystem::path path) {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    // An empty path brings the default back.
    s.dataPath = std::move(path);
}

Device::ScreenOrientation Device::Orientation() {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    return s.orientation;
}

void Device::SetOrientation(ScreenOrientation orientation) {
    // A cast can put any integer in the enum, so the range is checked before the state is touched.
    // The test relies on Portrait staying first and AutoRotation last.
    const int value = static_cast<int>(orientation);
    if (value < static_cast<int>(ScreenOrientation::Portrait) ||
        value > static_cast<int>(ScreenOrientation::AutoRotation)) {
        throw ArgumentOutOfRangeError("orientation", std::to_string(value));
    }
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.orientation = orientation;
}

const char* ToString(Device::ScreenOrientation orientation) {
    switch (orientation) {
        case Device::ScreenOrientation::Portrait:
            return "Portrait";
        case Device::ScreenOrientation::PortraitUpsideDown:
            return "PortraitUpsideDown";
        case Device::ScreenOrientation::LandscapeLeft:
            return "LandscapeLeft";
        case Device::ScreenOrientation::LandscapeRight:
            return "LandscapeRight";
        case Device::ScreenOrientation::AutoRotation:
            return "AutoRotation";
    }
    return "?";
}

}  // namespace engine
