#pragma once

#include <stdlib.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <string>

#include "backends/linux/system_paths.h"
#include "support/temporary_folder.h"

namespace veranto::linuxos::testing {

// A fake /sys, /proc and os-release in a fresh temporary folder, removed afterwards.
class FakeTree {
 public:
  FakeTree() {
    paths.sys = root_ / "sys";
    paths.proc = root_ / "proc";
    paths.osRelease = {root_ / "etc/os-release", root_ / "usr/lib/os-release"};
  }
  FakeTree(const FakeTree&) = delete;
  FakeTree& operator=(const FakeTree&) = delete;

  // Writes `text` to `path` below the root, making the folders on the way.
  void write(const std::filesystem::path& path, const std::string& text) {
    const auto file = root_ / path.relative_path();
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::trunc) << text;
  }
  void makeDir(const std::filesystem::path& path) {
    std::filesystem::create_directories(root_ / path.relative_path());
  }

  struct Interface {
    std::string name;
    int type = 1;                  // ARPHRD_*
    unsigned flags = 0x1003;       // IFF_UP | IFF_BROADCAST | IFF_MULTICAST
    const char* carrier = "1";     // null: unreadable, as on an interface that is down
    const char* devType = "";      // uevent DEVTYPE
    const char* wirelessDir = "";  // "wireless" or "phy80211"
  };
  void addInterface(const Interface& i) {
    const std::filesystem::path dir = "sys/class/net/" + i.name;
    write(dir / "type", std::to_string(i.type) + "\n");
    char flags[16];
    std::snprintf(flags, sizeof flags, "0x%x\n", i.flags);
    write(dir / "flags", flags);
    if (i.carrier) write(dir / "carrier", std::string(i.carrier) + "\n");
    std::string uevent = "INTERFACE=" + i.name + "\nIFINDEX=2\n";
    if (*i.devType) uevent = "DEVTYPE=" + std::string(i.devType) + "\n" + uevent;
    write(dir / "uevent", uevent);
    if (*i.wirelessDir) makeDir(dir / i.wirelessDir);
  }

  // /proc/net/route rows after the header: "Iface Destination Gateway Flags RefCnt Use
  // Metric Mask MTU Window IRTT".
  void setIPv4Routes(const std::string& rows) {
    write("proc/net/route",
          "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n" +
              rows);
  }
  void setIPv6Routes(const std::string& rows) { write("proc/net/ipv6_route", rows); }

  SystemPaths paths;

 private:
  testsupport::TemporaryFolder folder_{"veranto-tree"};
  const std::filesystem::path root_ = folder_.path();
};

// Rows as the kernel prints them.
inline std::string ipv4Default(const std::string& interface, int metric = 0,
                               const char* flags = "0003") {
  return interface + "\t00000000\t0100A8C0\t" + flags + "\t0\t0\t" + std::to_string(metric) +
         "\t00000000\t0\t0\t0\n";
}
inline std::string ipv4Subnet(const std::string& interface) {
  return interface + "\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
}
inline std::string ipv6Default(const std::string& interface, const char* flags = "00000003",
                               const char* metric = "00000400") {
  return std::string(32, '0') + " 00 " + std::string(32, '0') + " 00 " +
         "fe800000000000000000000000000001 " + metric + " 00000001 00000000 " + flags + "    " +
         interface + "\n";
}
// The unreachable ::/0 that every namespace has on lo.
inline std::string ipv6LoopbackReject() {
  return std::string(32, '0') + " 00 " + std::string(32, '0') + " 00 " + std::string(32, '0') +
         " ffffffff 00000001 00000000 00200200       lo\n";
}

}  // namespace veranto::linuxos::testing
