/*
 * Tests how Network decides whether the machine is online, and over what kind of link. For the
 * table of cases, MakeRoot writes small imitations of the kernel's proc and sys files into a
 * temporary folder, and ReadSystem is pointed at that folder instead of the real root. The other
 * tests cover GetReachability, where an override beats forced offline, which beats a live source,
 * which replaces the machine's own answer. Those settings outlast a test, so each test clears what
 * it sets.
 */
#include "engine/device/Network.h"

#include <gtest/gtest.h>

#include "tests/engine/device/TestDir.h"

namespace engine {
namespace {

using R = Network::Reachability;
using testutil::WriteText;

// MakeRoot puts this title line ahead of the routes, so a case with no IPv4 routes still has a
// table, just one without entries.
constexpr const char* kRouteTitles =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// The defaults describe an ordinary wired interface, so a case spells out only what differs. The
// uevent text is added after the INTERFACE line that MakeRoot writes.
struct Interface {
    std::string name;
    std::string operstate;
    std::string type = "1";
    std::string flags = "0x1003";
    std::string carrier = "1";
    std::string uevent;
};

struct Case {
    const char* name;
    std::string route;
    std::string ipv6Route;
    std::vector<Interface> interfaces;
    R expected;
};

void MakeRoot(const std::filesystem::path& root, const Case& c) {
    WriteText(root / "proc/net/route", kRouteTitles + c.route);
    WriteText(root / "proc/net/ipv6_route", c.ipv6Route);
    for (const auto& i : c.interfaces) {
        const auto dir = root / "sys/class/net" / i.name;
        WriteText(dir / "operstate", i.operstate + "\n");
        WriteText(dir / "type", i.type + "\n");
        WriteText(dir / "flags", i.flags + "\n");
        WriteText(dir / "carrier", i.carrier + "\n");
        WriteText(dir / "uevent", "INTERFACE=" + i.name + "\n" + i.uevent);
    }
}

// A zero destination with a zero mask is what makes this a default route. Columns follow the order
// of kRouteTitles and are separated by tabs.
std::string DefaultVia(const std::string& iface, const char* flags = "0003") {
    return iface + "\t00000000\t010200C0\t" + flags + "\t0\t0\t0\t00000000\t0\t0\t0\n";
}
// Destination and mask are not zero, so this route reaches only a local subnet and must not count
// as being online.
std::string SubnetOn(const std::string& iface) {
    return iface + "\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
}
// The IPv6 table has no title line, uses spaces, and puts the flags just before the interface
// name. Zero destination with prefix length 00 marks the default route.
std::string V6Default(const std::string& iface, const char* flags) {
    return "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
           "fd000000000000000000000000000001 00000400 00000002 00000000 " +
           std::string(flags) + "     " + iface + "\n";
}

TEST(NetworkTest, ReadsReachabilityFromRoutesAndInterfaces) {
    const Interface ethUp{"eth0", "up"};
    const Interface ethDown{"eth0", "down"};
    const Interface wwan{"wwan0", "up", "1", "0x1003", "1", "DEVTYPE=wwan\n"};
    const Interface rmnet{"rmnet_data0", "up"};
    // The two tunnels differ only in the lowest bit of flags, 0x1091 against 0x1090, and that bit
    // decides the result when operstate says unknown.
    const Interface tunUnknown{"tun0", "unknown", "65534", "0x1091", "1"};
    const Interface tunDownFlag{"tun0", "unknown", "65534", "0x1090", "1"};
    // Also unknown, with the same flags as a working eth0, so loopback has to be ruled out as such
    // and not for being down.
    const Interface loopback{"lo", "unknown", "772"};
    // The rmnet case has no DEVTYPE line, leaving the name as the only sign of a modem. Where LAN
    // wins, the modem's route comes first in the table, so stopping at the first usable route
    // would give the wrong answer.
    const std::vector<Case> cases = {
        {"no routes at all", "", "", {ethUp}, R::NotReachable},
        {"default route on an up LAN interface",
         DefaultVia("eth0"),
         "",
         {ethUp},
         R::ReachableViaLocalAreaNetwork},
        {"default route on a down interface", DefaultVia("eth0"), "", {ethDown}, R::NotReachable},
        {"only a subnet route", SubnetOn("eth0"), "", {ethUp}, R::NotReachable},
        {"default route not marked up", DefaultVia("eth0", "0002"), "", {ethUp}, R::NotReachable},
        {"default route on an interface that does not exist",
         DefaultVia("eth9"),
         "",
         {ethUp},
         R::NotReachable},
        {"loopback only", DefaultVia("lo"), V6Default("lo", "00200200"), {loopback}, R::NotReachable},
        {"IPv6 default route only",
         "",
         V6Default("eth0", "00000003"),
         {ethUp},
         R::ReachableViaLocalAreaNetwork},
        {"IPv6 reject route", "", V6Default("eth0", "00000201"), {ethUp}, R::NotReachable},
        {"modem by device type", DefaultVia("wwan0"), "", {wwan}, R::ReachableViaCarrierDataNetwork},
        {"modem by name", DefaultVia("rmnet_data0"), "", {rmnet}, R::ReachableViaCarrierDataNetwork},
        {"LAN wins over a modem",
         DefaultVia("wwan0") + DefaultVia("eth0"),
         "",
         {wwan, ethUp},
         R::ReachableViaLocalAreaNetwork},
        {"tunnel reporting unknown but up",
         DefaultVia("tun0"),
         "",
         {tunUnknown},
         R::ReachableViaLocalAreaNetwork},
        {"tunnel reporting unknown and down", DefaultVia("tun0"), "", {tunDownFlag}, R::NotReachable},
        {"path-like interface name", DefaultVia("../../x"), "", {ethUp}, R::NotReachable},
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps interfaces of an earlier one from lingering.
        testutil::TestDir root;
        MakeRoot(root.path(), c);
        EXPECT_EQ(Network::ReadSystem(root.path()), c.expected) << c.name;
    }
    testutil::TestDir empty;
    EXPECT_EQ(Network::ReadSystem(empty.path()), R::NotReachable) << "unreadable tables";
}

TEST(NetworkTest, OverrideWinsOverForcedOfflineWhichWinsOverTheMachine) {
    Network::SetOverride(R::ReachableViaCarrierDataNetwork);
    Network::SetForcedOffline(true);
    EXPECT_EQ(Network::GetReachability(), R::ReachableViaCarrierDataNetwork);
    // Forced offline is still on, so removing the override uncovers it.
    Network::SetOverride(std::nullopt);
    EXPECT_EQ(Network::GetReachability(), R::NotReachable);
    Network::SetForcedOffline(false);
    // The result depends on the computer running the test, so it is compared with a direct read
    // instead of a fixed value.
    EXPECT_EQ(Network::GetReachability(), Network::ReadSystem());
}

// The web page has no kernel view; it answers from the browser.
TEST(NetworkTest, ALiveSourceReplacesTheMachineButNotTheOverrideOrOffline) {
    int asked = 0;
    Network::SetLiveSource([&] {
        ++asked;
        return R::ReachableViaCarrierDataNetwork;
    });
    EXPECT_EQ(Network::GetReachability(), R::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(Network::GetReachability(), R::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(asked, 1) << "cached like the machine's answer";
    Network::SetForcedOffline(true);
    EXPECT_EQ(Network::GetReachability(), R::NotReachable);
    Network::SetForcedOffline(false);
    Network::SetOverride(R::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(Network::GetReachability(), R::ReachableViaLocalAreaNetwork);
    Network::SetOverride(std::nullopt);
    // The source refers to the local counter, so it must be removed before the test returns.
    Network::SetLiveSource(nullptr);
    EXPECT_EQ(Network::GetReachability(), Network::ReadSystem()) << "back to the machine, not a stale cache";
}

}  // namespace
}  // namespace engine
