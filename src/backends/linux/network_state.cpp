/*
 * Works out which network the computer uses from text files under /proc and /sys. The routing
 * tables are parsed down to one interface name, sysfs attributes turn a name into a type, and
 * readNetworkPath() joins the two, turning to the connected interfaces when there is no default
 * route. Nothing is kept between calls, so one path comes from several separate reads and the
 * system may change between them.
 */
#include "backends/linux/network_state.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <sstream>
#include <system_error>

namespace veranto::linuxos {
namespace {
using platform::InterfaceType;

// Route flags (linux/route.h, linux/ipv6_route.h).
constexpr unsigned long kRouteUp = 0x0001;
constexpr unsigned long kRouteReject = 0x0200;
// Interface flags (linux/if.h).
constexpr unsigned long kInterfaceUp = 0x1;
constexpr unsigned long kInterfaceLoopback = 0x8;
// ARPHRD_ETHER and ARPHRD_LOOPBACK (linux/if_arp.h).
constexpr long kTypeEther = 1;
constexpr long kTypeLoopback = 772;

struct Route {
  std::string interface;
  unsigned long metric = 0;
};

// The whole text has to be the number: "0003" in base 16 gives 3, "12x" gives none. Text that
// stoul refuses or that overflows throws there and gives none too.
std::optional<unsigned long> parseNumber(const std::string& text, int base) {
  // stoul would also take a sign or leading blanks.
  if (text.empty() || !std::isxdigit(static_cast<unsigned char>(text.front()))) return std::nullopt;
  std::size_t used = 0;
  try {
    const unsigned long value = std::stoul(text, &used, base);
    if (used != text.size()) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Serves addresses, masks and prefix lengths of any width; empty text does not count as zero.
bool allZeros(const std::string& hex) {
  return !hex.empty() && hex.find_first_not_of('0') == std::string::npos;
}

// Flags 0x0003 pass, 0x0201 do not: a reject route is up but refuses traffic. The kernel can list
// such a default route on lo for IPv6, which must not pass for a way out.
bool usable(const std::string& interface, unsigned long flags) {
  return interface != "lo" && (flags & kRouteUp) && !(flags & kRouteReject);
}

// /proc/net/route: a header line, then
// Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT (hex fields).
std::optional<Route> bestIPv4Default(const std::string& table) {
  std::istringstream lines(table);
  std::string line;
  std::getline(lines, line);  // the header
  std::optional<Route> best;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string interface, destination, gateway, flagsText, refCount, use, metricText, mask;
    if (!(fields >> interface >> destination >> gateway >> flagsText >> refCount >> use >>
          metricText >> mask))
      continue;
    const auto flags = parseNumber(flagsText, 16);
    const auto metric = parseNumber(metricText, 10);
    if (!flags || !metric || !allZeros(destination) || !allZeros(mask) ||
        !usable(interface, *flags))
      continue;
    // The lowest metric wins, 100 over 600; on a tie the route listed first stays.
    if (!best || *metric < best->metric) best = Route{interface, *metric};
  }
  return best;
}

// /proc/net/ipv6_route, no header:
// destination prefix-length source prefix-length next-hop metric refcount use flags device.
std::optional<Route> bestIPv6Default(const std::string& table) {
  std::istringstream lines(table);
  std::string line;
  std::optional<Route> best;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string destination, prefix, source, sourcePrefix, nextHop, metricText, refCount, use,
        flagsText, interface;
    if (!(fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metricText >>
          refCount >> use >> flagsText >> interface))
      continue;
    const auto flags = parseNumber(flagsText, 16);
    // The metric is hex here, unlike in the IPv4 table: 00000400 is 1024.
    const auto metric = parseNumber(metricText, 16);
    if (!flags || !metric || !allZeros(destination) || !allZeros(prefix) ||
        !usable(interface, *flags))
      continue;
    if (!best || *metric < best->metric) best = Route{interface, *metric};
  }
  return best;
}

// A number in a sysfs attribute ("1", "0x1003"); `fallback` when unreadable.
long numberIn(const std::filesystem::path& file, int base, long fallback) {
  auto text = readTrimmed(file).value_or("");
  if (base == 16 && text.rfind("0x", 0) == 0) text.erase(0, 2);
  const auto value = parseNumber(text, base);
  // The number is parsed unsigned; one too large for long gives the fallback instead of a changed
  // value from the cast.
  if (!value || *value > static_cast<unsigned long>(std::numeric_limits<long>::max()))
    return fallback;
  return static_cast<long>(*value);
}
}  // namespace

std::optional<std::string> defaultRouteInterface(const SystemPaths& paths) {
  const auto v4 = readFile(paths.proc / "net/route");
  const auto v6 = readFile(paths.proc / "net/ipv6_route");
  // None means that neither table could be read; a readable table without a default route gives
  // the empty string at the end.
  if (!v4 && !v6) return std::nullopt;
  // IPv4 goes first whatever the metrics: an IPv4 default of metric 600 is taken before an IPv6
  // one of metric 100.
  if (v4) {
    if (auto route = bestIPv4Default(*v4)) return route->interface;
  }
  if (v6) {
    if (auto route = bestIPv6Default(*v6)) return route->interface;
  }
  return std::string();
}

std::optional<bool> hasDefaultRoute(const SystemPaths& paths) {
  auto interface = defaultRouteInterface(paths);
  if (!interface) return std::nullopt;
  return !interface->empty();
}

InterfaceType interfaceType(const SystemPaths& paths, const std::string& name) {
  const auto dir = paths.sys / "class/net" / name;
  std::error_code error;
  const std::string devType =
      keyValue(readFile(dir / "uevent").value_or(""), "DEVTYPE").value_or("");
  // Tested before the type number, since Wi-Fi interfaces commonly report the Ethernet type as
  // well.
  if (std::filesystem::exists(dir / "wireless", error) ||
      std::filesystem::exists(dir / "phy80211", error) || devType == "wlan")
    return InterfaceType::wifi;
  if (devType == "wwan") return InterfaceType::cellular;
  const long type = numberIn(dir / "type", 10, -1);
  if (type == kTypeEther) return InterfaceType::wiredEthernet;
  if (type == kTypeLoopback) return InterfaceType::loopback;
  return InterfaceType::other;
}

std::vector<std::string> connectedInterfaces(const SystemPaths& paths) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(paths.sys / "class/net", error)) {
    const auto& dir = entry.path();
    // Unreadable flags become 0, which reads as not up, so the interface is skipped. 0x1003 has
    // the up bit and stays; 0x9 has the loopback bit too and goes.
    const auto flags = static_cast<unsigned long>(numberIn(dir / "flags", 16, 0));
    if (!(flags & kInterfaceUp) || (flags & kInterfaceLoopback)) continue;
    if (numberIn(dir / "type", 10, -1) == kTypeLoopback) continue;
    // A failed read of carrier counts as no link.
    if (readTrimmed(dir / "carrier").value_or("") != "1") continue;
    names.push_back(dir.filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

platform::NetworkPath readNetworkPath(const SystemPaths& paths) {
  platform::NetworkPath path;
  // Unreadable tables and a missing route come to the same here: an unsatisfied path.
  const std::string route = defaultRouteInterface(paths).value_or("");
  path.satisfied = !route.empty();
  if (path.satisfied) {
    path.interfaces.insert(interfaceType(paths, route));
  } else {
    // An unsatisfied path still tells which types of interface have a link.
    for (const auto& name : connectedInterfaces(paths))
      path.interfaces.insert(interfaceType(paths, name));
  }
  return path;
}

}  // namespace veranto::linuxos
