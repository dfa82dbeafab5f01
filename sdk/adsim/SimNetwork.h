// A simulated ad network: what decides whether a load fills, how long it
// takes and which error it fails with. The shared core of the ad network
// stand-ins (sdk::primaryads, sdk::mediationads).
//
// Usage:
//   auto net = SimNetwork::Of(world, "primary");       // config: ServicesConfig "ads"."primary"
//   net->RequestLoad("unit-id", [](const LoadResult& r) { ... });  // r.error empty: filled
//   net->RequestInit([](std::optional<AdError> e) { ... });
//   FullScreenAd / BannerAd (beside this header) show what loaded.
//
// Invariants:
// - Results arrive on the main thread after the outcome's latency of real
//   time (RealTimer), never inside the request call.
// - Random mode draws from one seeded source per network (seed: the
//   network's "seed", else the "ads" section's, else the file's top-level
//   "seed"), in request order, so a run can be repeated.
// - Scripted mode (tests): a load takes the next outcome queued for its unit
//   (or for any unit, ""), else waits until the test resolves it.
// - Offline (engine::Network not reachable) every load and initialisation
//   fails with the network error, whatever the mode.
// - A load requested while the consent signal refuses personalised ads is
//   served non-personalised, as real networks do, and its ad says so.
//
// Config of one network (all keys optional):
//   {"seed": 7, "initLatencySeconds": [0.2, 0.6], "initFails": false,
//    "rewardSeconds": 5, "expireSeconds": 3600,
//    "units": {"default": UNIT, "<ad unit id>": UNIT}}
//   UNIT: {"fillRate": 0.9, "latencySeconds": [0.5, 1.5], "revenueMicros": 1500,
//          "currency": "USD", "errors": [{"code": 3, "message": "No fill.", "weight": 1}]}
// A unit entry overrides the default entry key by key.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/device/RandomSource.h"
#include "sdk/adsim/AdError.h"
#include "sdk/adsim/EventRelay.h"
#include "sdk/adsim/RealTimer.h"

namespace engine {
class World;
}

namespace sdk::adsim {

struct UnitBehaviour {
    double fillRate = 1.0;
    double latencyMin = 0.5;
    double latencyMax = 1.5;
    int64_t revenueMicros = 1500;
    std::string currency = "USD";
    struct WeightedError {
        AdError error;
        double weight = 1;
    };
    std::vector<WeightedError> errors;  // empty: the no-fill error
};

// What one load does: fill, or fail with an error, after a latency.
struct Outcome {
    std::optional<AdError> error;  // none: filled
    double latency = 0.1;
    static Outcome Fill(double latency = 0.1) { return {std::nullopt, latency}; }
    static Outcome Fail(AdError e, double latency = 0.1) { return {std::move(e), latency}; }
};

struct LoadResult {
    std::optional<AdError> error;
    std::string unit;
    std::string responseInfo;  // of a filled load
    // Requested without personalisation: the player refused consent (ConsentSignal).
    bool nonPersonalised = false;
    int64_t revenueMicros = 0;
    std::string currency;
};

class SimNetwork {
  public:
    static constexpr int kNoFillCode = 3;
    static constexpr int kNetworkErrorCode = 2;

    // The network of that name in this world, configured on first use.
    static std::shared_ptr<SimNetwork> Of(engine::World& world, const std::string& name);

    SimNetwork(engine::World& world, std::string name, const nlohmann::json& config);
    ~SimNetwork();

    const std::string& name() const { return _name; }
    engine::World& world() const { return _world; }
    EventRelay& relay() { return _relay; }
    UnitBehaviour BehaviourOf(const std::string& unit) const;
    double rewardSeconds() const { return _rewardSeconds; }
    double expireSeconds() const { return _expireSeconds; }
    bool online() const;

    // Cancelling the handle drops the result (a destroyed view or ad).
    [[nodiscard]] TimerHandle RequestLoad(const std::string& unit,
                                          std::function<void(const LoadResult&)> done);
    void RequestInit(std::function<void(std::optional<AdError>)> done);

    // --- scripted mode
    void SetScripted(bool scripted) { _scripted = scripted; }
    bool scripted() const { return _scripted; }
    void Script(const std::string& unit, Outcome outcome);
    void ScriptInit(Outcome outcome) { _initScript = std::move(outcome); }
    // Units of the loads waiting for an outcome, oldest first.
    std::vector<std::string> PendingLoads() const;
    // Resolves the oldest waiting load of `unit` ("" any); false when none waits.
    bool Resolve(const std::string& unit, const Outcome& outcome);
    // The loads requested so far, by unit, in order: the last
    // kRequestsKept at least (a long run must not grow with its requests).
    static constexpr size_t kRequestsKept = 1000;
    const std::vector<std::string>& requestedUnits() const { return _requested; }

  private:
    struct Waiting {
        std::string unit;
        bool nonPersonalised;
        std::shared_ptr<bool> alive;
        std::function<void(const LoadResult&)> done;
    };
    Outcome Draw(const std::string& unit);
    // Reads the consent signal for a request now being made.
    bool RequestNonPersonalised();
    void Deliver(const std::string& unit, bool nonPersonalised, const Outcome& outcome,
                 const std::shared_ptr<bool>& alive, std::function<void(const LoadResult&)> done);
    std::optional<AdError> OfflineError() const;

    engine::World& _world;
    std::string _name;
    std::unique_ptr<nlohmann::json> _units;  // an object
    double _initLatencyMin = 0.2, _initLatencyMax = 0.6;
    bool _initFails = false;
    double _rewardSeconds = 5;
    double _expireSeconds = 3600;
    engine::RandomSource _random;
    EventRelay _relay;
    bool _scripted = false;
    std::deque<std::pair<std::string, Outcome>> _script;
    std::optional<Outcome> _initScript;
    std::deque<Waiting> _waiting;
    std::vector<std::string> _requested;
    uint64_t _responses = 0;
    bool _toldNonPersonalised = false;
};

}  // namespace sdk::adsim
