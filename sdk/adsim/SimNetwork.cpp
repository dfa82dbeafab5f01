/*
 * Serves simulated ad loads and initialisations for named networks, one instance per name and
 * world, set up from the "ads" configuration. A request passes the offline check first, then gets
 * an outcome from a test's script or from seeded random draws. Deliver turns a load's outcome into
 * a result and hands it to the real-time timer, which calls back later. Reachability and consent
 * are judged when a load is requested, not when its result arrives. A shared flag ties the
 * caller's handle to a load while it waits or is timed, so cancelling works at both stages.
 */
#include "sdk/adsim/SimNetwork.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/RecordReader.h"
#include "engine/device/Network.h"
#include "sdk/ServicesConfig.h"
#include "sdk/adsim/ConsentSignal.h"

namespace sdk::adsim {

namespace {

// Held as a service of the world, so two worlds never share a network, its random sequence or its
// scripts.
struct Networks {
    std::map<std::string, std::shared_ptr<SimNetwork>> byName;
};

void ConfigError(const std::string& network, const std::string& what) {
    engine::Log::Error("Ads stand-in " + network + ": " + what + "; using the default");
}

// Latencies are drawn as float: a bound keeps the conversion defined (and an
// ad that takes a day is no test of anything).
constexpr double kMaxLatencySeconds = 3600;

// Both ends are allowed: 0 and 3600 pass, -1 and 3601 do not, nor does a number written as text.
bool Seconds(const nlohmann::json& v) {
    return v.is_number() && v.get<double>() >= 0 && v.get<double>() <= kMaxLatencySeconds;
}

// Seconds written as one number or as [min, max].
struct SecondsRange {
    double min = 0;
    double max = 0;
};

}  // namespace
}  // namespace sdk::adsim

// A specialisation has to stand in a namespace that encloses engine, so sdk::adsim is closed above
// and opened again below. It also has to come before the Describe functions that use a
// SecondsRange field.
template <>
struct engine::FieldCodec<sdk::adsim::SecondsRange> {
    static void Read(const nlohmann::json& v, sdk::adsim::SecondsRange& out, LoadContext& ctx) {
        using sdk::adsim::Seconds;
        // One number sets both ends: 0.5 becomes 0.5 to 0.5.
        if (Seconds(v)) {
            out = {v.get<double>(), v.get<double>()};
        } else if (v.is_array() && v.size() == 2 && Seconds(v[0]) && Seconds(v[1]) &&
                   v[1].get<double>() >= v[0].get<double>()) {
            out = {v[0].get<double>(), v[1].get<double>()};
        } else {
            // A reversed pair such as [0.6, 0.2] ends here too. Nothing has been written to out by
            // then, so the value it came with stands.
            ctx.Fail("expected [min, max] seconds from 0 to 3600, got " + TypeNameOf(v));
        }
    }
};

namespace sdk::adsim {
namespace {

// A network's own keys ("units" and "seed" are read apart).
struct NetworkSection {
    SecondsRange initLatencySeconds{0.2, 0.6};
    bool initFails = false;
    double rewardSeconds = 5;
    double expireSeconds = 3600;

    static void Describe(engine::TypeInfo<NetworkSection>& t) {
        t.Field("initLatencySeconds", &NetworkSection::initLatencySeconds);
        t.Field("initFails", &NetworkSection::initFails);
        t.Field("rewardSeconds", &NetworkSection::rewardSeconds);
        t.Field("expireSeconds", &NetworkSection::expireSeconds);
    }
};

// One unit entry ("errors" is read apart, entry by entry).
struct UnitSection {
    double fillRate = 1.0;
    SecondsRange latencySeconds{0.5, 1.5};
    double revenueMicros = 1500;
    std::string currency = "USD";

    static void Describe(engine::TypeInfo<UnitSection>& t) {
        t.Field("fillRate", &UnitSection::fillRate);
        t.Field("latencySeconds", &UnitSection::latencySeconds);
        t.Field("revenueMicros", &UnitSection::revenueMicros);
        t.Field("currency", &UnitSection::currency);
    }
};

// BehaviourOf checks for a whole-number code before it reads an entry, so the message and weight
// are what an entry may omit: {"code": 7} reads as code 7, "Error." and weight 1.
struct ErrorEntry {
    int code = 0;
    std::string message = "Error.";
    double weight = 1;

    static void Describe(engine::TypeInfo<ErrorEntry>& t) {
        t.Field("code", &ErrorEntry::code);
        t.Field("message", &ErrorEntry::message);
        t.Field("weight", &ErrorEntry::weight);
    }
};

// What a bad value of the key should have been, for the error line.
std::string Expected(const std::string& key) {
    // Keep these texts in step with the Describe functions above: a new key that is not numeric
    // needs its own line, or its error line asks for a number.
    if (key == "initLatencySeconds" || key == "latencySeconds") return "[min, max] seconds from 0 to 3600";
    if (key == "initFails") return "true or false";
    if (key == "currency" || key == "message") return "a text";
    if (key == "code") return "a whole number";
    return "a number";
}

// Reads `section` into `out`; a bad value is logged and keeps its default.
template <class Section>
void ReadSection(const nlohmann::json& section, Section& out, const std::string& network) {
    // Keys absent from the section leave out as it was. BehaviourOf depends on this when it reads
    // two entries into the same object.
    engine::ReadFields(section, out, "ads stand-in " + network,
                       [&](const std::string& key, const std::string&) {
                           ConfigError(network, "\"" + key + "\" is not " + Expected(key));
                       });
}

// The first whole-number seed wins, looking in the network, then the ads section, then the whole
// configuration; a seed of another type is passed over. The cast keeps the low 32 bits, so -1
// becomes 4294967295. With no seed anywhere the result is 1, which keeps an unconfigured run
// repeatable.
uint32_t SeedOf(const nlohmann::json& network, const nlohmann::json& ads) {
    for (const nlohmann::json* j : {&network, &ads, &ServicesConfig::All()}) {
        auto it = j->find("seed");
        if (it != j->end() && it->is_number_integer()) return static_cast<uint32_t>(it->get<int64_t>());
    }
    return 1;
}

}  // namespace

// The configuration is read on the first call for a name; later calls return the same object, with
// its scripts, waiting loads and random state.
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
    // The constructor gives SeedOf an empty ads section, so the shared seed has to travel inside
    // the network's own. Networks without a seed of their own therefore start from the same one.
    if (!mine.contains("seed") && ads.contains("seed")) mine["seed"] = ads["seed"];
    auto net = std::make_shared<SimNetwork>(world, name, mine);
    nets.emplace(name, net);
    return net;
}

// The world is kept by reference and has to outlive the network. The name is moved into _name
// first, so the body must use _name and not the parameter.
SimNetwork::SimNetwork(engine::World& world, std::string name, const nlohmann::json& config)
    : _world(world),
      _name(std::move(name)),
      _random(SeedOf(config, nlohmann::json::object())),
      _relay(world.mainQueue()) {
    NetworkSection own;
    ReadSection(config, own, _name);
    _initLatencyMin = own.initLatencySeconds.min;
    _initLatencyMax = own.initLatencySeconds.max;
    _initFails = own.initFails;
    // A countdown longer than ten minutes is no ad a player would watch.
    _rewardSeconds = std::clamp(own.rewardSeconds, 0.0, 600.0);
    // A negative setting counts as zero.
    _expireSeconds = std::max(0.0, own.expireSeconds);
    // Stays an empty object when "units" is absent or malformed, so BehaviourOf can search it
    // without a check and falls back to the built-in values.
    _units = std::make_unique<nlohmann::json>(nlohmann::json::object());
    if (auto it = config.find("units"); it != config.end()) {
        if (it->is_object())
            *_units = *it;
        else
            ConfigError(_name, "\"units\" is not an object");
    }
}

// Defined here because the header only forward-declares the JSON type, and deleting _units needs
// the complete one.
SimNetwork::~SimNetwork() = default;

// Reads the configuration anew at each call and draws nothing random, so extra calls do not
// disturb a seeded run. With a default entry of fillRate 0.5 and currency EUR, and a unit entry of
// fillRate 1, the unit gets 1 and EUR.
UnitBehaviour SimNetwork::BehaviourOf(const std::string& unit) const {
    // The unit's entry is read over the default entry, so it overrides it key by key.
    UnitSection read;
    // Points into _units, which does not change after construction. The list is replaced as a
    // whole: a unit's own errors are not added to the default ones.
    const nlohmann::json* errors = nullptr;
    for (const std::string& key : {std::string("default"), unit}) {
        auto it = _units->find(key);
        if (it == _units->end()) continue;
        if (!it->is_object()) {
            ConfigError(_name, "unit \"" + key + "\" is not an object");
            continue;
        }
        ReadSection(*it, read, _name);
        if (auto e = it->find("errors"); e != it->end()) errors = &*e;
        // Both keys are the same here, and a second pass would only read the entry again and
        // repeat its error lines.
        if (unit == "default") break;
    }
    UnitBehaviour b;
    b.fillRate = std::clamp(read.fillRate, 0.0, 1.0);
    b.latencyMin = read.latencySeconds.min;
    b.latencyMax = read.latencySeconds.max;
    // Capped before the cast: a double past the range of int64_t does not convert.
    b.revenueMicros = static_cast<int64_t>(std::clamp(read.revenueMicros, 0.0, 1e15));
    b.currency = read.currency;
    if (errors && !errors->is_array()) ConfigError(_name, "\"errors\" is not a list");
    if (errors && errors->is_array()) {
        for (const auto& e : *errors) {
            // The code is what an error is; without one the entry is left out.
            if (!e.is_object() || !e.contains("code") || !e["code"].is_number_integer()) {
                ConfigError(_name, "an error entry has no whole-number \"code\"");
                continue;
            }
            ErrorEntry entry;
            ReadSection(e, entry, _name);
            UnitBehaviour::WeightedError w;
            w.error.code = entry.code;
            w.error.message = entry.message;
            w.weight = std::max(0.0, entry.weight);
            // Entries of zero or negative weight are left out, so the total that Draw adds up is
            // above zero whenever the list is not empty.
            if (w.weight > 0) b.errors.push_back(std::move(w));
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

// The order of draws is part of a repeatable run: latency first, then the fill chance, then an
// error pick if the load fails and errors are configured. Adding or moving a draw changes the
// later results of the same seed.
Outcome SimNetwork::Draw(const std::string& unit) {
    UnitBehaviour b = BehaviourOf(unit);
    double latency = static_cast<double>(
        _random.Range(static_cast<float>(b.latencyMin), static_cast<float>(b.latencyMax)));
    if (_random.Chance(b.fillRate)) return Outcome::Fill(latency);
    if (b.errors.empty()) return Outcome::Fail({kNoFillCode, "No fill.", _name}, latency);
    double total = 0;
    for (auto& e : b.errors) total += e.weight;
    // Walks the weights as segments laid end to end. With weights 1 and 3 the total is 4; a value
    // of 0.5 gives pick 2, which is past the first weight, leaves 1 and lands in the second entry.
    double pick = _random.Value() * total;
    for (auto& e : b.errors) {
        if (pick <= e.weight) return Outcome::Fail(e.error, latency);
        pick -= e.weight;
    }
    // Rounding in the subtractions can leave pick just above the last weight; the last entry takes
    // that case.
    return Outcome::Fail(b.errors.back().error, latency);
}

bool SimNetwork::RequestNonPersonalised() {
    const bool npa = ConsentSignal::NonPersonalisedOnly();
    if (npa && !_toldNonPersonalised)
        engine::Log::Info("Ads stand-in " + _name +
                          ": the player did not consent, ads are requested non-personalised");
    // Cleared once personalised ads are allowed again, so a later refusal is logged anew while
    // repeated requests under one refusal are not.
    _toldNonPersonalised = npa;
    return npa;
}

// The caller has to keep the returned handle until the result arrives, since destroying it cancels
// the load.
TimerHandle SimNetwork::RequestLoad(const std::string& unit, std::function<void(const LoadResult&)> done) {
    // The oldest half goes at twice the bound: amortised, and the last
    // kRequestsKept are always there.
    if (_requested.size() >= 2 * kRequestsKept)
        _requested.erase(_requested.begin(), _requested.begin() + static_cast<std::ptrdiff_t>(kRequestsKept));
    // At 2000 stored units the oldest 1000 go first, so 1001 remain after this line.
    _requested.push_back(unit);
    auto alive = std::make_shared<bool>(true);
    // Checked before the script and the random draw, so an offline load uses up neither a queued
    // outcome nor a random number.
    if (auto offline = OfflineError()) {
        Deliver(unit, false, Outcome::Fail(*offline, 0.05), alive, std::move(done));
        return TimerHandle(alive);
    }
    const bool npa = RequestNonPersonalised();
    if (_scripted) {
        // The earliest match wins, whether it names the unit or is open to any: with "" queued
        // before "a", a request for "a" takes the "" outcome.
        auto it = std::find_if(_script.begin(), _script.end(),
                               [&](const auto& s) { return s.first == unit || s.first.empty(); });
        if (it != _script.end()) {
            // Moved out before the erase, which destroys the entry.
            Outcome o = std::move(it->second);
            _script.erase(it);
            Deliver(unit, npa, o, alive, std::move(done));
        } else {
            // No timer runs yet. The consent reading is stored with the load, so a later change of
            // consent does not alter it.
            _waiting.push_back({unit, npa, alive, std::move(done)});
        }
        return TimerHandle(alive);
    }
    Deliver(unit, npa, Draw(unit), alive, std::move(done));
    return TimerHandle(alive);
}

// Takes the path of random, scripted and offline loads alike. A failed result carries just the
// unit and the error; the other fields keep their defaults.
void SimNetwork::Deliver(const std::string& unit, bool nonPersonalised, const Outcome& outcome,
                         const std::shared_ptr<bool>& alive, std::function<void(const LoadResult&)> done) {
    LoadResult r;
    r.unit = unit;
    r.error = outcome.error;
    if (!r.error) {
        // Revenue and currency come from the unit's configuration even when the outcome was
        // scripted.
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

// Returns no handle, so the caller cannot cancel: whatever done captures has to stay valid until
// it is called. Offline comes first, then a scripted outcome, then the configured failure.
void SimNetwork::RequestInit(std::function<void(std::optional<AdError>)> done) {
    Outcome o;
    if (auto offline = OfflineError()) {
        o = Outcome::Fail(*offline, 0.05);
    } else if (_scripted && _initScript) {
        // Copied, not used up, so later initialisations get the same outcome. Without one,
        // scripted mode falls through to the configured behaviour and does not wait as a load
        // does.
        o = *_initScript;
    } else if (_initFails) {
        o = Outcome::Fail({0, "Initialization failed (configured to fail).", _name},
                          static_cast<double>(_random.Range(static_cast<float>(_initLatencyMin),
                                                            static_cast<float>(_initLatencyMax))));
    } else {
        // Drawn from the same source as the loads, so an initialisation shifts the draws that
        // follow it.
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
    // Cancelled loads go first, so that the outcome is not spent on one whose result would be
    // dropped.
    std::erase_if(_waiting, [](const Waiting& w) { return !*w.alive; });
    auto it = std::find_if(_waiting.begin(), _waiting.end(),
                           [&](const Waiting& w) { return unit.empty() || w.unit == unit; });
    if (it == _waiting.end()) return false;
    // Moved out before the erase, because the unit, flag and callback are still needed for the
    // delivery.
    Waiting w = std::move(*it);
    _waiting.erase(it);
    Deliver(w.unit, w.nonPersonalised, outcome, w.alive, std::move(w.done));
    return true;
}

}  // namespace sdk::adsim
