/*
 * Decides reachability in order of precedence: the override, forced offline, then a live reading
 * that is reused while fresh. The system reading collects the interfaces of default routes from
 * the IPv4 and IPv6 tables, drops unusable ones and sorts the rest into carrier and local links.
 * The settings and the cached answer share one State under a mutex, except the offline flag, which
 * is atomic.
 */
#include "engine/device/Network.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace engine {

namespace {

constexpr auto kCacheLifetime = std::chrono::seconds(1);
constexpr unsigned kRouteUp = 0x0001;      // RTF_UP
constexpr unsigned kRouteReject = 0x0200;  // RTF_REJECT
constexpr unsigned kInterfaceUp = 0x1;     // IFF_UP
constexpr int kArpLoopback = 772;          // ARPHRD_LOOPBACK

struct State {
    std::mutex mutex;
    std::optional<Network::Reachability> override;
    // Atomic because its setter and getter skip the mutex, so neither waits while a live reading
    // holds it.
    std::atomic<bool> forcedOffline{false};
    std::function<Network::Reachability()> live;
    std::optional<Network::Reachability> cached;
    // Meaningful only while cached holds a value.
    std::chrono::steady_clock::time_point cachedAt;
};

State& GetState() {
    static State* state = new State();
    return *state;
}

// A file that cannot be opened gives an empty string, which callers treat as an unknown value.
std::string ReadFirstLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    if (in) std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Text that is not hex, or is too large for unsigned long, gives 0. For a flags field that means
// no bit is set, so the route or interface does not count as up. A leading 0x is accepted.
unsigned ParseHex(const std::string& text) {
    try {
        return static_cast<unsigned>(std::stoul(text, nullptr, 16));
    } catch (...) {
        return 0;
    }
}

// Interfaces named in default routes that are up in the routing table.
std::vector<std::string> DefaultRouteInterfaces(const std::filesystem::path& root) {
    std::vector<std::string> result;
    {
        std::ifstream in(root / "proc/net/route");
        std::string line;
        std::getline(in, line);  // column titles
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string iface, destination, gateway, flags, refcnt, use, metric, mask;
            if (!(fields >> iface >> destination >> gateway >> flags >> refcnt >> use >> metric >> mask))
                continue;
            const unsigned f = ParseHex(flags);
            // A default route has both destination and mask zero. Flags 0003 pass, since the up
            // bit is set and 0x0200 is clear; 0201 is up but rejecting, so it is dropped.
            if (ParseHex(destination) == 0 && ParseHex(mask) == 0 && (f & kRouteUp) && !(f & kRouteReject)) {
                result.push_back(iface);
            }
        }
    }
    {
        std::ifstream in(root / "proc/net/ipv6_route");
        std::string line;
        // Unlike the IPv4 table, this one has no title row, so reading starts with the first line.
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string destination, prefix, source, sourcePrefix, nextHop, metric, refcnt, use, flags, iface;
            if (!(fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> refcnt >>
                  use >> flags >> iface)) {
                continue;
            }
            const unsigned f = ParseHex(flags);
            if (destination == std::string(32, '0') && prefix == "00" && (f & kRouteUp) &&
                !(f & kRouteReject)) {
                result.push_back(iface);
            }
        }
    }
    // An interface with both IPv4 and IPv6 default routes appears twice, which only makes
    // ReadSystem check it again.
    return result;
}

bool IsUsableInterface(const std::filesystem::path& dir, const std::string& name) {
    if (name == "lo") return false;
    const std::string type = ReadFirstLine(dir / "type");
    // Catches a loopback device that is not named "lo". An empty type does not rule the interface
    // out.
    if (!type.empty() && std::atoi(type.c_str()) == kArpLoopback) return false;
    const std::string operstate = ReadFirstLine(dir / "operstate");
    if (operstate == "up") return true;
    // Point-to-point links (tun, ppp) often report "unknown" while working.
    if (operstate == "unknown") {
        // Both the up flag and a carrier of "1" are required here, so an unreadable file makes the
        // link unusable.
        return (ParseHex(ReadFirstLine(dir / "flags")) & kInterfaceUp) &&
               ReadFirstLine(dir / "carrier") == "1";
    }
    return false;
}

bool IsCarrierInterface(const std::filesystem::path& dir, const std::string& name) {
    if (ReadAll(dir / "uevent").find("DEVTYPE=wwan") != std::string::npos) return true;
    for (const char* prefix : {"wwan", "rmnet", "ccmni"}) {
        // Searching backwards from position 0 can match only at the start, so "wwan0" matches and
        // "mywwan0" does not.
        if (name.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

}  // namespace

Network::Reachability Network::ReadSystem(const std::filesystem::path& root) {
    bool carrier = false;
    for (const std::string& name : DefaultRouteInterfaces(root)) {
        // Names come from the kernel's tables; refuse anything path-like.
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") continue;
        const auto dir = root / "sys/class/net" / name;
        if (!IsUsableInterface(dir, name)) continue;
        // One usable non-carrier link settles the answer, whatever the route order: wwan0 followed
        // by wlan0 still gives the local network. The carrier answer has to wait until the loop
        // ends.
        if (!IsCarrierInterface(dir, name)) return Reachability::ReachableViaLocalAreaNetwork;
        carrier = true;
    }
    return carrier ? Reachability::ReachableViaCarrierDataNetwork : Reachability::NotReachable;
}

Network::Reachability Network::GetReachability() {
    State& s = GetState();
    // Held across the live reading, so a live source must not call GetReachability, SetOverride or
    // SetLiveSource, which take the same mutex.
    std::lock_guard lock(s.mutex);
    if (s.override) return *s.override;
    if (s.forcedOffline) return Reachability::NotReachable;
    const auto now = std::chrono::steady_clock::now();
    // The steady clock keeps wall-clock changes from stretching or cutting the lifetime. A reading
    // taken at 10.0 s is reused at 10.9 s and replaced at 11.0 s.
    if (!s.cached || now - s.cachedAt >= kCacheLifetime) {
        s.cached = s.live ? s.live() : ReadSystem();
        s.cachedAt = now;
    }
    return *s.cached;
}

void Network::SetForcedOffline(bool offline) {
    GetState().forcedOffline = offline;
}

bool Network::ForcedOffline() {
    return GetState().forcedOffline;
}

void Network::SetOverride(std::optional<Reachability> reachability) {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.override = reachability;
}

void Network::SetLiveSource(std::function<Reachability()> source) {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.live = std::move(source);
    // Drops the old source's answer so the next live query asks the new one at once.
    s.cached.reset();
}

const char* ToString(Network::Reachability reachability) {
    switch (reachability) {
        case Network::Reachability::NotReachable:
            return "NotReachable";
        case Network::Reachability::ReachableViaCarrierDataNetwork:
            return "ReachableViaCarrierDataNetwork";
        case Network::Reachability::ReachableViaLocalAreaNetwork:
            return "ReachableViaLocalAreaNetwork";
    }
    return "?";
}

}  // namespace engine
