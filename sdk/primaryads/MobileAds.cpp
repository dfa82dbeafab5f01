/*
 * Keeps the SDK's start-up state and settings in a service of the current world, so a new world
 * starts uninitialised. Initialize moves that state from idle to initializing to initialized, or
 * back to idle on failure, and collects the callers that arrive meanwhile. Completions are raised
 * through the relay of the simulated network, which also holds the event-thread setting.
 */
#include "sdk/primaryads/MobileAds.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "sdk/adsim/SimNetwork.h"

namespace sdk::primaryads {

namespace {

// Per world, as the real SDK keeps its state per process.
struct State {
    bool initialized = false;
    bool initializing = false;
    bool pauseOnBackground = false;
    RequestConfiguration configuration;
    std::shared_ptr<InitializationStatus> status;
    // Completions of the callers that came before the pending start ended.
    std::vector<std::function<void(std::shared_ptr<InitializationStatus>)>> waiting;
};

State& Current() {
    return engine::World::Current().Service<State>();
}

}  // namespace

// Example: a width of 400 gives 400 * 15 / 100 = 60; 320 gives 48, raised to 50; 800 gives 120,
// cut to 90. FullWidth, zero and negative widths take the screen's width.
AdSize AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width) {
    const int w = width == FullWidth || width <= 0 ? engine::Screen::width : width;
    // Portrait anchored adaptive heights grow with the width, from 50 to 90.
    const int h = std::clamp(w * 15 / 100, 50, 90);
    return {w, h, true};
}

std::shared_ptr<adsim::SimNetwork> MobileAds::Network() {
    return adsim::SimNetwork::Of(engine::World::Current(), kNetworkName);
}

void MobileAds::Initialize(std::function<void(std::shared_ptr<InitializationStatus>)> completion) {
    State& s = Current();
    auto net = Network();
    if (s.initialized) {
        net->relay().Raise([completion, status = s.status] {
            if (completion) completion(status);
        });
        return;
    }
    s.waiting.push_back(std::move(completion));
    // One start serves everybody who is waiting; a second request would answer them twice.
    if (s.initializing) return;
    s.initializing = true;
    engine::World* world = &engine::World::Current();
    // Captures the world that asked, since another one may be current when the answer arrives.
    net->RequestInit([world, net](const std::optional<adsim::AdError>& error) {
        State& st = world->Service<State>();
        st.initializing = false;
        if (!error) {
            st.initialized = true;
            st.status = std::make_shared<InitializationStatus>(std::map<std::string, AdapterStatus>{
                {"primary.stand-in", {AdapterStatus::State::Ready, "Simulated primary network.", 0}}});
        }
        // The list is emptied before completions are raised, so one that calls Initialize again
        // after a failure joins a fresh list. On failure the status is still null.
        auto waiting = std::move(st.waiting);
        st.waiting.clear();
        for (auto& done : waiting)
            net->relay().Raise([done, status = st.status] {
                if (done) done(status);
            });
    });
}

bool MobileAds::IsInitialized() {
    return Current().initialized;
}

void MobileAds::SetiOSAppPauseOnBackground(bool pause) {
    Current().pauseOnBackground = pause;
}

bool MobileAds::iOSAppPauseOnBackground() {
    return Current().pauseOnBackground;
}

void MobileAds::SetRaiseAdEventsOnMainThread(bool onMainThread) {
    Network()->relay().SetMainThread(onMainThread);
}

bool MobileAds::RaiseAdEventsOnMainThread() {
    return Network()->relay().mainThread();
}

void MobileAds::SetRequestConfiguration(const RequestConfiguration& configuration) {
    Current().configuration = configuration;
}

RequestConfiguration MobileAds::GetRequestConfiguration() {
    return Current().configuration;
}

}  // namespace sdk::primaryads
