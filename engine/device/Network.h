// Whether the machine can reach a network, as the game asks every frame.
// The live answer comes from the kernel's view (an interface that is up, not
// loopback, carrying a usable default route) and is cached for a second so
// polling stays cheap (a front-end without a kernel view, the web page, sets
// its own live source). --offline forces NotReachable; tests set an override
// that wins over both.
#pragma once

#include <filesystem>
#include <functional>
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
    // Where the live answer comes from when neither an override nor
    // --offline decides (the browser asks the page); empty restores the
    // kernel's view (ReadSystem).
    static void SetLiveSource(std::function<Reachability()> source);

    // Reads <root>/proc/net/route, <root>/proc/net/ipv6_route and
    // <root>/sys/class/net/<iface>/{operstate,flags,carrier,type,uevent}.
    // Uncached; a missing or unreadable file counts as no route.
    static Reachability ReadSystem(const std::filesystem::path& root = "/");
};

const char* ToString(Network::Reachability reachability);

}  // namespace engine
