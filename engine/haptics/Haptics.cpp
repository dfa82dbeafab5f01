/*
 * Keeps one process-wide haptics state behind a mutex: the current backend, a bounded log of
 * requests and a running count. Play checks the preset, logs it, then calls the backend after the
 * lock is released.
 */
#include "engine/haptics/Haptics.h"

#include <deque>
#include <mutex>
#include <string>
#include <utility>

#include "engine/core/Errors.h"

namespace engine {

namespace {

struct State {
    std::mutex mutex;
    std::shared_ptr<IHapticsBackend> backend = std::make_shared<NullHapticsBackend>();
    std::deque<HapticPreset> requests;
    std::size_t count = 0;
};

// Built on the first call, so it is ready even for a caller that runs during static
// initialisation.
State& GetState() {
    static State state;
    return state;
}

}  // namespace

void Haptics::Play(HapticPreset preset) {
    if (!IsValidHapticPreset(preset))
        throw ArgumentOutOfRangeError("preset", std::to_string(static_cast<int>(preset)));
    State& s = GetState();
    std::shared_ptr<IHapticsBackend> backend;
    {
        std::lock_guard lock(s.mutex);
        s.requests.push_back(preset);
        // Drops the oldest entry once the log would hold 4097, while count keeps rising past the
        // cap.
        if (s.requests.size() > kMaxKeptRequests) s.requests.pop_front();
        ++s.count;
        backend = s.backend;
    }
    // Outside the lock: a backend may take its time or read the log.
    backend->Play(preset);
}

void Haptics::SetBackend(std::shared_ptr<IHapticsBackend> backend) {
    // Keeps s.backend non-null, which lets Play call it unchecked.
    if (!backend) backend = std::make_shared<NullHapticsBackend>();
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.backend = std::move(backend);
}

std::shared_ptr<IHapticsBackend> Haptics::Backend() {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    return s.backend;
}

std::vector<HapticPreset> Haptics::Requests() {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    return {s.requests.begin(), s.requests.end()};
}

std::size_t Haptics::RequestCount() {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    return s.count;
}

void Haptics::ClearRequests() {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.requests.clear();
    s.count = 0;
}

}  // namespace engine
