/*
 * Checks what LinuxDevice reports about the machine, the system and the battery. Most tests write
 * the files they need into a FakeTree and give its paths to the device, so the answers do not
 * depend on the computer running them. The machine identifier and the fallback version do come
 * from the running kernel, so their expected values are taken from uname as well. The table tests
 * build a new tree for each case, which keeps one case's files out of the next.
 */
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <cstring>

#include "backends/linux/linux_device.h"
#include "fake_tree.h"

namespace veranto::linuxos {
namespace {

using platform::BatteryState;
using testing::FakeTree;

std::string kernelRelease() {
  utsname system{};
  uname(&system);
  return system.release;
}

TEST(LinuxDevice, MachineIdentifierIsUnamesMachineZeroFilled) {
  utsname system{};
  uname(&system);
  const auto machine = LinuxDevice().machineIdentifier();
  // The identifier is a fixed-size buffer, so the text is compared by length and the rest byte by
  // byte: for "x86_64", index 6 onwards must be zero.
  const std::size_t length = std::strlen(system.machine);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(std::string(machine.data(), length), system.machine);
  for (std::size_t i = length; i < machine.size(); ++i)
    ASSERT_EQ(machine[i], '\0') << i;
}

TEST(LinuxDevice, ModelNameIsTheDmiProductNameWhenThereIsOne) {
  FakeTree tree;
  // One device answers before and after each write, so an early fallback must not be kept. A name
  // of only white space counts as none, and the real name loses its trailing space and newline.
  LinuxDevice device(tree.paths);
  EXPECT_EQ(device.modelName(), "Linux computer");  // no DMI (a VM without it, ARM boards)
  tree.write("sys/class/dmi/id/product_name", " \n");
  EXPECT_EQ(device.modelName(), "Linux computer");
  tree.write("sys/class/dmi/id/product_name", "ThinkPad X1 Carbon Gen 9 \n");
  EXPECT_EQ(device.modelName(), "ThinkPad X1 Carbon Gen 9");
}

TEST(LinuxDevice, SystemNameAndVersionFromOsReleaseElseLinuxAndTheKernelRelease) {
  struct Case {
    const char* etc;  // null: no /etc/os-release
    // Counts only when the etc file is absent. The two are not merged: with NAME=Arch in etc, the
    // version 15.5 here is ignored and the kernel's is expected.
    const char* usrLib;
    std::string name;
    std::string version;
  };
  const std::string kernel = kernelRelease();
  // The values also test the parsing: PRETTY_NAME must not pass for NAME, single and double quotes
  // are stripped, and an escaped quote is unescaped, so "1\"2" in the file gives 1"2.
  const Case cases[] = {
      {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
       "VERSION_ID=\"12\"\n",
       nullptr, "Debian GNU/Linux", "12"},
      {"# comment\nNAME=Ubuntu\nVERSION_ID=22.04\n", nullptr, "Ubuntu", "22.04"},
      {"VERSION_ID='39'\n", nullptr, "Linux", "39"},  // NAME defaults to "Linux"
      {"NAME=\"\"\nVERSION_ID=\"1\\\"2\"\n", nullptr, "Linux", "1\"2"},
      // A rolling release has no version: the kernel's, and then not the distribution's
      // name, which would claim the kernel's number as its own.
      {"NAME=Arch\n", nullptr, "Linux", kernel},
      {"NAME=Arch\nVERSION_ID=\"\"\n", nullptr, "Linux", kernel},
      {nullptr, "NAME=openSUSE\nVERSION_ID=\"15.5\"\n", "openSUSE", "15.5"},  // /usr/lib
      {"NAME=Arch\n", "NAME=openSUSE\nVERSION_ID=\"15.5\"\n", "Linux", kernel},
      {nullptr, nullptr, "Linux", kernel},
  };
  for (const auto& c : cases) {
    FakeTree tree;
    if (c.etc) tree.write("etc/os-release", c.etc);
    if (c.usrLib) tree.write("usr/lib/os-release", c.usrLib);
    const LinuxDevice device(tree.paths);
    EXPECT_EQ(device.systemName(), c.name) << (c.etc ? c.etc : "(none)");
    EXPECT_EQ(device.systemVersion(), c.version)
        << (c.etc ? c.etc : "(none)") << " / " << (c.usrLib ? c.usrLib : "(none)");
    EXPECT_EQ(device.kind(), platform::DeviceKind::computer);
  }
}

TEST(LinuxDevice, BatteryFromTheSystemsPowerSupply) {
  struct Supply {
    const char* name;
    const char* type;
    const char* capacity;  // null: no file
    const char* status;
    // A supply without a scope file counts as the system's, as does "System"; one marked "Device"
    // is ignored.
    const char* scope = nullptr;
  };
  struct Case {
    std::vector<Supply> supplies;
    // The capacity divided by 100, or -1 when there is no usable one: "-5" gives -1, not -0.05.
    // The state is judged separately, so a battery without a capacity can still be unplugged.
    float level;
    BatteryState state;
  };
  const Case cases[] = {
      {{{"BAT0", "Battery", "57", "Discharging"}}, 0.57f, BatteryState::unplugged},
      {{{"BAT0", "Battery", "12", "Charging"}}, 0.12f, BatteryState::charging},
      {{{"BAT0", "Battery", "100", "Full"}}, 1.0f, BatteryState::full},
      {{{"BAT0", "Battery", "80", "Not charging"}}, 0.8f, BatteryState::unknown},
      {{{"BAT0", "Battery", "0", "Unknown"}}, 0.0f, BatteryState::unknown},
      {{{"BAT0", "Battery", nullptr, "Discharging"}}, -1.0f, BatteryState::unplugged},
      {{{"BAT0", "Battery", "-5", "Discharging"}}, -1.0f, BatteryState::unplugged},
      {{{"AC", "Mains", nullptr, nullptr}}, -1.0f, BatteryState::unknown},  // a desktop
      {{{"hidpp_battery_0", "Battery", "40", "Discharging", "Device"}},     // a mouse
       -1.0f,
       BatteryState::unknown},
      {{{"BAT1", "Battery", "20", "Discharging"},
        {"AC", "Mains", nullptr, nullptr},
        {"BAT0", "Battery", "90", "Charging", "System"}},
       0.9f,
       BatteryState::charging},
      {{}, -1.0f, BatteryState::unknown},  // no power_supply folder at all
  };
  // With two batteries the answer is BAT0's 0.9, although BAT1 is written first; it is not the
  // average, 0.55.
  for (const auto& c : cases) {
    FakeTree tree;
    for (const auto& supply : c.supplies) {
      const std::string dir = std::string("sys/class/power_supply/") + supply.name + "/";
      tree.write(dir + "type", std::string(supply.type) + "\n");
      if (supply.capacity) tree.write(dir + "capacity", std::string(supply.capacity) + "\n");
      if (supply.status) tree.write(dir + "status", std::string(supply.status) + "\n");
      if (supply.scope) tree.write(dir + "scope", std::string(supply.scope) + "\n");
    }
    LinuxDevice device(tree.paths);
    device.setBatteryMonitoringEnabled(true);
    // front() is undefined on an empty vector, so the case without supplies needs its own label.
    const std::string what = c.supplies.empty() ? "none" : c.supplies.front().name;
    EXPECT_FLOAT_EQ(device.batteryLevel(), c.level) << what;
    EXPECT_EQ(device.batteryState(), c.state) << what;
  }
}

}  // namespace
}  // namespace veranto::linuxos
