// The primary ad network's SDK stand-in: start-up and global settings.
// Ads are served by the simulated network "primary" (sdk/adsim, configured
// in the "ads"."primary" section of the services file).
//
// Every SDK event is raised through the network's relay: on the main thread
// when SetRaiseAdEventsOnMainThread(true) was called (as the game does
// before it starts the SDK), else where the SDK raises it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/primaryads/AdTypes.h"

namespace sdk::adsim {
class SimNetwork;
}

namespace sdk::primaryads {

// Request options, every one at its default unless set.
struct RequestConfiguration {
    std::optional<bool> tagForChildDirectedTreatment;
    std::optional<bool> tagForUnderAgeOfConsent;
    std::string maxAdContentRating;
    std::vector<std::string> testDeviceIds;
};

struct AdapterStatus {
    enum class State { NotReady, Ready } state = State::Ready;
    std::string description;
    int latencyMillis = 0;
};

class InitializationStatus {
  public:
    explicit InitializationStatus(std::map<std::string, AdapterStatus> adapters)
        : _adapters(std::move(adapters)) {}
    const std::map<std::string, AdapterStatus>& getAdapterStatusMap() const { return _adapters; }

  private:
    std::map<std::string, AdapterStatus> _adapters;
};

class MobileAds {
  public:
    static constexpr const char* kNetworkName = "primary";

    // The simulated network behind the SDK in the current world.
    static std::shared_ptr<adsim::SimNetwork> Network();

    // Initialises the SDK; the completion gets a status, or null on failure
    // (no network, or the services file says the start fails). A second call
    // after success answers again at once with the same status.
    static void Initialize(std::function<void(std::shared_ptr<InitializationStatus>)> completion);
    static bool IsInitialized();
    // Applied on iOS only; kept so a caller can read it back.
    static void SetiOSAppPauseOnBackground(bool pause);
    static bool iOSAppPauseOnBackground();
    static void SetRaiseAdEventsOnMainThread(bool onMainThread);
    static bool RaiseAdEventsOnMainThread();
    static void SetRequestConfiguration(const RequestConfiguration& configuration);
    static RequestConfiguration GetRequestConfiguration();
};

}  // namespace sdk::primaryads
