// Whether the machine can reach a network, as the game asks every frame.
// The live answer comes from the kernel's view (an interface that is up, not
// loopback, carrying a usable default route) and is cached for a second so
// polling stays cheap. --offline forces NotReachable; tests set an override
// that wins over both.
#pragma once

#include <filesystem>
#include <optional>

namespace engine {

class Network {
  public:
    enum class Reachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

    static Reachability GetReachability();
    static void SetForcedOffline(bool offline);
    static bool ForcedOffline();
    // Empty clears the override.
    static void SetOverride(std::optional<Reachability> reachability);

    // Reads <root>/proc/net/route, <root>/proc/net/ipv6_route and
    // <root>/sys/class/net/<iface>/{operstate,flags,carrier,type,uevent}.
    // Uncached; a missing or unreadable file counts as no route.
    static Reachability ReadSystem(const std::filesystem::path& root = "/");
};

const char* ToString(Network::Reachability reachability);

}  // namespace engine
