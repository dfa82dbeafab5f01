#include "sdk/adsim/SimNetwork.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Network.h"
#include "sdk/ServicesConfig.h"
#include "sdk/adsim/ConsentSignal.h"

namespace sdk::adsim {

namespace {

struct Networks {
    std::map<std::string, std::shared_ptr<SimNetwork>> byName;
};

void ConfigError(const std::string& network, const std::string& what) {
    engine::Log::Error("Ads stand-in " + network + ": " + what + "; using the default");
}

double Number(const nlohmann::json& j, const char* key, double fallback, const std::string& network) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_number()) {
        ConfigError(network, std::string("\"") + key + "\" is not a number");
        return fallback;
    }
    return it->get<double>();
}

// Latencies are drawn as float: a bound keeps the conversion defined (and an
// ad that takes a day is no test of anything).
constexpr double kMaxLatencySeconds = 3600;

bool Seconds(const nlohmann::json& v) {
    return v.is_number() && v.get<double>() >= 0 && v.get<double>() <= kMaxLatencySeconds;
}

void Range(const nlohmann::json& j, const char* key, double& lo, double& hi, const std::string& network) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (Seconds(*it)) {
        lo = hi = it->get<double>();
    } else if (it->is_array() && it->size() == 2 && Seconds((*it)[0]) && Seconds((*it)[1]) &&
               (*it)[1].get<double>() >= (*it)[0].get<double>()) {
        lo = (*it)[0].get<double>();
        hi = (*it)[1].get<double>();
    } else {
        ConfigError(network, std::string("\"") + key + "\" is not [min, max] seconds from 0 to 3600");
    }
}

uint32_t SeedOf(const nlohmann::json& network, const nlohmann::json& ads) {
    for (const nlohmann::json* j : {&network, &ads, &ServicesConfig::All()}) {
        auto it = j->find("seed");
        if (it != j->end() && it->is_number_integer()) return static_cast<uint32_t>(it->get<int64_t>());
    }
    return 1;
}

}  // namespace

std::shared_ptr<SimNetwork> SimNetwork::Of(engine::World& world, const std::string& name) {
    auto& nets = world.Service<Networks>().byName;
    auto it = nets.find(name);
    if (it != nets.end()) return it->second;
    nlohmann::json ads = ServicesConfig::Section("ads");
    nlohmann::json mine = nlohmann::json::object();
    if (auto found = ads.find(name); found != ads.end()) {
        if (found->is_object())
            mine = *found;
        else
            ConfigError(name, "the \"ads\" entry is not an object");
    }
    if (!mine.contains("seed") && ads.contains("seed")) mine["seed"] = ads["seed"];
    auto net = std::make_shared<SimNetwork>(world, name, mine);
    nets.emplace(name, net);
    return net;
}

SimNetwork::SimNetwork(engine::World& world, std::string name, const nlohmann::json& config)
    : _world(world),
      _name(std::move(name)),
      _random(SeedOf(config, nlohmann::json::object())),
      _relay(world.mainQueue()) {
    Range(config, "initLatencySeconds", _initLatencyMin, _initLatencyMax, _name);
    if (auto it = config.find("initFails"); it != config.end()) {
        if (it->is_boolean())
            _initFails = it->get<bool>();
        else
            ConfigError(_name, "\"initFails\" is not true or false");
    }
    // A countdown longer than ten minutes is no ad a player would watch.
    _rewardSeconds = std::clamp(Number(config, "rewardSeconds", _rewardSeconds, _name), 0.0, 600.0);
    _expireSeconds = std::max(0.0, Number(config, "expireSeconds", _expireSeconds, _name));
    _units = std::make_unique<nlohmann::json>(nlohmann::json::object());
    if (auto it = config.find("units"); it != config.end()) {
        if (it->is_object())
            *_units = *it;
        else
            ConfigError(_name, "\"units\" is not an object");
    }
}

SimNetwork::~SimNetwork() = default;

UnitBehaviour SimNetwork::BehaviourOf(const std::string& unit) const {
    nlohmann::json merged = nlohmann::json::object();
    for (const char* key : {"default", unit.c_str()}) {
        auto it = _units->find(key);
        if (it == _units->end()) continue;
        if (!it->is_object()) {
            ConfigError(_name, std::string("unit \"") + key + "\" is not an object");
            continue;
        }
        for (auto& [k, v] : it->items()) merged[k] = v;
    }
    UnitBehaviour b;
    b.fillRate = std::clamp(Number(merged, "fillRate", b.fillRate, _name), 0.0, 1.0);
    Range(merged, "latencySeconds", b.latencyMin, b.latencyMax, _name);
    // Capped before the cast: a double past the range of int64_t does not convert.
    b.revenueMicros =
        static_cast<int64_t>(std::clamp(Number(merged, "revenueMicros", 1500, _name), 0.0, 1e15));
    if (auto it = merged.find("currency"); it != merged.end() && it->is_string())
        b.currency = it->get<std::string>();
    if (auto it = merged.find("errors"); it != merged.end()) {
        if (!it->is_array()) {
            ConfigError(_name, "\"errors\" is not a list");
        } else {
            for (const auto& e : *it) {
                if (!e.is_object() || !e.contains("code") || !e["code"].is_number_integer()) {
                    ConfigError(_name, "an error entry has no whole-number \"code\"");
                    continue;
                }
                UnitBehaviour::WeightedError w;
                w.error.code = e["code"].get<int>();
                w.error.message = e.contains("message") && e["message"].is_string()
                                      ? e["message"].get<std::string>()
                                      : "Error.";
                w.weight = std::max(0.0, Number(e, "weight", 1, _name));
                if (w.weight > 0) b.errors.push_back(std::move(w));
            }
        }
    }
    return b;
}

bool SimNetwork::online() const {
    return engine::Network::GetReachability() != engine::Network::Reachability::NotReachable;
}

std::optional<AdError> SimNetwork::OfflineError() const {
    if (online()) return std::nullopt;
    return AdError{kNetworkErrorCode, "Network error: the device has no internet connection.", _name};
}

Outcome SimNetwork::Draw(const std::string& unit) {
    UnitBehaviour b = BehaviourOf(unit);
    double latency = static_cast<double>(
        _random.Range(static_cast<float>(b.latencyMin), static_cast<float>(b.latencyMax)));
    if (_random.Chance(b.fillRate)) return Outcome::Fill(latency);
    if (b.errors.empty()) return Outcome::Fail({kNoFillCode, "No fill.", _name}, latency);
    double total = 0;
    for (auto& e : b.errors) total += e.weight;
    double pick = _random.Value() * total;
    for (auto& e : b.errors) {
        if (pick <= e.weight) return Outcome::Fail(e.error, latency);
        pick -= e.weight;
    }
    return Outcome::Fail(b.errors.back().error, latency);
}

bool SimNetwork::RequestNonPersonalised() {
    const bool npa = ConsentSignal::NonPersonalisedOnly();
    if (npa && !_toldNonPersonalised)
        engine::Log::Info("Ads stand-in " + _name +
                          ": the player did not consent, ads are requested non-personalised");
    _toldNonPersonalised = npa;
    return npa;
}

TimerHandle SimNetwork::RequestLoad(const std::string& unit, std::function<void(const LoadResult&)> done) {
    // The oldest half goes at twice the bound: amortised, and the last
    // kRequestsKept are always there.
    if (_requested.size() >= 2 * kRequestsKept)
        _requested.erase(_requested.begin(), _requested.begin() + static_cast<std::ptrdiff_t>(kRequestsKept));
    _requested.push_back(unit);
    auto alive = std::make_shared<bool>(true);
    if (auto offline = OfflineError()) {
        Deliver(unit, false, Outcome::Fail(*offline, 0.05), alive, std::move(done));
        return TimerHandle(alive);
    }
    const bool npa = RequestNonPersonalised();
    if (_scripted) {
        auto it = std::find_if(_script.begin(), _script.end(),
                               [&](const auto& s) { return s.first == unit || s.first.empty(); });
        if (it != _script.end()) {
            Outcome o = std::move(it->second);
            _script.erase(it);
            Deliver(unit, npa, o, alive, std::move(done));
        } else {
            _waiting.push_back({unit, npa, alive, std::move(done)});
        }
        return TimerHandle(alive);
    }
    Deliver(unit, npa, Draw(unit), alive, std::move(done));
    return TimerHandle(alive);
}

void SimNetwork::Deliver(const std::string& unit, bool nonPersonalised, const Outcome& outcome,
                         const std::shared_ptr<bool>& alive, std::function<void(const LoadResult&)> done) {
    LoadResult r;
    r.unit = unit;
    r.error = outcome.error;
    if (!r.error) {
        UnitBehaviour b = BehaviourOf(unit);
        r.nonPersonalised = nonPersonalised;
        r.responseInfo = "{ \"network\": \"" + _name + "\", \"adUnit\": \"" + unit +
                         "\", \"responseId\": \"" + _name + "-" + std::to_string(++_responses) +
                         "\", \"personalised\": " + (nonPersonalised ? "false" : "true") + " }";
        r.revenueMicros = b.revenueMicros;
        r.currency = b.currency;
    }
    // The caller's handle shares `alive`: cancelling it drops the result.
    RealTimer::Of(_world)
        .After(_world, outcome.latency,
               [alive, r = std::move(r), done = std::move(done)] {
                   if (*alive && done) done(r);
               })
        .Detach();
}

void SimNetwork::RequestInit(std::function<void(std::optional<AdError>)> done) {
    Outcome o;
    if (auto offline = OfflineError()) {
        o = Outcome::Fail(*offline, 0.05);
    } else if (_scripted && _initScript) {
        o = *_initScript;
    } else if (_initFails) {
        o = Outcome::Fail({0, "Initialization failed (configured to fail).", _name},
                          static_cast<double>(_random.Range(static_cast<float>(_initLatencyMin),
                                                            static_cast<float>(_initLatencyMax))));
    } else {
        o = Outcome::Fill(static_cast<double>(
            _random.Range(static_cast<float>(_initLatencyMin), static_cast<float>(_initLatencyMax))));
    }
    RealTimer::Of(_world)
        .After(_world, o.latency,
               [error = o.error, done = std::move(done)] {
                   if (done) done(error);
               })
        .Detach();
}

void SimNetwork::Script(const std::string& unit, Outcome outcome) {
    auto it = std::find_if(_waiting.begin(), _waiting.end(),
                           [&](const Waiting& w) { return unit.empty() || w.unit == unit; });
    if (it != _waiting.end()) {
        Resolve(unit, outcome);
        return;
    }
    _script.emplace_back(unit, std::move(outcome));
}

std::vector<std::string> SimNetwork::PendingLoads() const {
    std::vector<std::string> out;
    for (const Waiting& w : _waiting)
        if (*w.alive) out.push_back(w.unit);
    return out;
}

bool SimNetwork::Resolve(const std::string& unit, const Outcome& outcome) {
    std::erase_if(_waiting, [](const Waiting& w) { return !*w.alive; });
    auto it = std::find_if(_waiting.begin(), _waiting.end(),
                           [&](const Waiting& w) { return unit.empty() || w.unit == unit; });
    if (it == _waiting.end()) return false;
    Waiting w = std::move(*it);
    _waiting.erase(it);
    Deliver(w.unit, w.nonPersonalised, outcome, w.alive, std::move(w.done));
    return true;
}

}  // namespace sdk::adsim
