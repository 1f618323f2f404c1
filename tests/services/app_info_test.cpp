// Version, device name and battery text; the palette.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/components/brand.h"
#include "app/services/app_info.h"
#include "testing/sim_world.h"

namespace veranto {
namespace {

using app::AppInfo;
using platform::BatteryState;

// AppInfo is called through static functions that read the simulated platform, so a test changes
// the world first and then calls them. Each test gets its own world, which keeps a changed bundle,
// machine or battery out of the next one.
class AppInfoTest : public ::testing::Test {
 protected:
  sim::SimWorld world;
};

// The fallback equals the simulated bundle's own version, so the first check alone could not tell
// them apart; 2.3.1 proves that the bundle is read. A value of the wrong type, a missing key and a
// missing bundle all end in "2.0".
TEST_F(AppInfoTest, VersionIsTheShortVersionTextOr20) {
  EXPECT_EQ(AppInfo::version(), "2.0");  // the simulated bundle's own
  platform::InfoDictionary bundle;
  bundle.values["CFBundleShortVersionString"] = std::string("2.3.1");
  world.setBundle(bundle);
  EXPECT_EQ(AppInfo::version(), "2.3.1");

  bundle.values["CFBundleShortVersionString"] = 2.4;  // a number is not the version text
  world.setBundle(bundle);
  EXPECT_EQ(AppInfo::version(), "2.0");
  world.setBundle({});
  EXPECT_EQ(AppInfo::version(), "2.0");
  world.removeBundle();
  EXPECT_EQ(AppInfo::version(), "2.0");
}

TEST_F(AppInfoTest, DeviceNameFromTheMachineTable) {
  // The fallback name differs from every expected name, so an identifier missing from the table
  // fails its case instead of passing by accident.
  world.device().model = "iPhone";
  struct Case {
    const char* machine;
    const char* name;
  };
  const Case cases[] = {
      {"iPhone14,6", "iPhone SE (3rd generation)"},
      {"iPhone18,4", "iPhone Air"},
      {"iPhone10,1", "iPhone 8"},
      {"iPhone10,4", "iPhone 8"},  // several identifiers share a name
      {"iPhone12,8", "iPhone SE (2nd generation)"},
      {"iPhone17,5", "iPhone 16e"},
      {"iPhone18,2", "iPhone 17 Pro Max"},
  };
  for (const auto& c : cases) {
    world.device().setMachine(c.machine);
    EXPECT_EQ(AppInfo::deviceName(), c.name) << c.machine;
  }
}

TEST_F(AppInfoTest, UnknownIdentifiersShowTheGenericModelName) {
  world.device().model = "Linux computer";
  // Several of these are near misses: the lookup is exact, so a lower-case p or a trailing space
  // is enough to miss the entry for iPhone14,6.
  for (const char* machine : {"iPad13,1", "x86_64", "", "iphone14,6", "iPhone14,6 ", "iPhone9,1"}) {
    world.device().setMachine(machine);
    EXPECT_EQ(AppInfo::deviceName(), "Linux computer") << machine;
  }
  // A field without any zero byte is read whole, and is no known model.
  world.device().machine.fill('A');
  EXPECT_EQ(AppInfo::deviceName(), "Linux computer");
}

TEST_F(AppInfoTest, EveryNonZeroByteOfTheFieldCounts) {
  // The identifier is built from every non-zero byte in order, also past a zero byte.
  auto& machine = world.device().machine;
  machine.fill('\0');
  const char head[] = "iPhone1";
  const char tail[] = "4,6";
  // Copies 7 and 3 characters without the literals' terminators, into positions 0 to 6 and 100 to
  // 102. Skipping the zeros between them gives iPhone14,6; stopping at the first zero would give
  // iPhone1 and the generic name.
  std::copy(head, head + 7, machine.begin());
  std::copy(tail, tail + 3, machine.begin() + 100);
  EXPECT_EQ(AppInfo::deviceName(), "iPhone SE (3rd generation)");
}

TEST_F(AppInfoTest, BatteryPercentRoundsHalvesAwayFromZero) {
  struct Case {
    float level;
    BatteryState state;
    const char* text;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  // Levels such as 0.125 and 0.625 are exact in binary, so 12.5 and 62.5 are true halves; rounding
  // to even would give 12 and 62. Charging and full both add the suffix, unknown does not. A
  // negative or non-finite level wins over the state, and NaN needs its own row because a plain
  // "less than zero" test is false for it.
  const Case cases[] = {
      {0.125f, BatteryState::unplugged, "13%"},  // 12.5: away from zero, not to even
      {0.625f, BatteryState::unplugged, "63%"},
      {0.25f, BatteryState::unplugged, "25%"},
      {0.5f, BatteryState::unplugged, "50%"},
      {0.0f, BatteryState::unknown, "0%"},
      {0.8f, BatteryState::charging, "80% (charging)"},
      {1.0f, BatteryState::full, "100% (charging)"},
      {1.0f, BatteryState::unplugged, "100%"},
      {-1.0f, BatteryState::charging, "Not available"},
      {-0.01f, BatteryState::full, "Not available"},
      {nan, BatteryState::full, "Not available"},
      {infinity, BatteryState::unplugged, "Not available"},
  };
  for (const auto& c : cases) {
    world.device().level = c.level;
    world.device().state = c.state;
    EXPECT_EQ(AppInfo::battery(), c.text) << c.level;
  }
}

TEST_F(AppInfoTest, BatteryReadSwitchesMonitoringOnForGood) {
  ASSERT_FALSE(world.device().batteryMonitoring);
  world.device().level = 0.5f;
  // Called for its side effect, so the text is dropped. On iOS the battery level reads -1 while
  // monitoring is off, which would come out as "Not available".
  AppInfo::battery();
  EXPECT_TRUE(world.device().batteryMonitoring);
}

TEST(Brand, ClosePairsStayDistinct) {
  using app::Brand;
  // These colours are easily taken for duplicates: 0xF8FAFC and 0xF9FAFB differ by one step in red
  // and one in blue. Merging a pair would fail here.
  const std::pair<base::Color, base::Color> pairs[] = {
      {Brand::background, Brand::backgroundWarm},
      {Brand::hairline, Brand::cardBorder},
      {Brand::textPrimary, Brand::textHeading},
      {Brand::indigoSoft, Brand::rowSeparator},
  };
  for (const auto& [a, b] : pairs) {
    EXPECT_NE(a, b) << std::hex << a.rgbHex() << " " << b.rgbHex();
    // Compared again as packed bytes, so a difference too small to survive the conversion to hex
    // does not count as distinct.
    EXPECT_NE(a.rgbHex(), b.rgbHex());
  }
  EXPECT_EQ(Brand::background.rgbHex(), 0xF8FAFCu);
  EXPECT_EQ(Brand::backgroundWarm.rgbHex(), 0xF9FAFBu);
}

TEST(Brand, ComponentsAreBytesOver255AndOpaque) {
  using app::Brand;
  // 0x4F46E5 splits into the bytes 79, 70 and 229; each is divided by 255, not 256, so that 0xFF
  // becomes exactly 1.0.
  EXPECT_DOUBLE_EQ(Brand::indigo.red, 79.0 / 255.0);  // 0x4F
  EXPECT_DOUBLE_EQ(Brand::indigo.green, 70.0 / 255.0);
  EXPECT_DOUBLE_EQ(Brand::indigo.blue, 229.0 / 255.0);
  EXPECT_EQ(Brand::indigo.rgbHex(), 0x4F46E5u);
  for (const auto& c : {Brand::dangerBg, Brand::dangerText})
    EXPECT_EQ(c.green, c.blue);
  // Listed by hand: a colour added to Brand is covered by the loop below once it is entered here.
  const base::Color all[] = {
      Brand::indigo,       Brand::indigoSoft,  Brand::violet,         Brand::indigoMid,
      Brand::textPrimary,  Brand::textHeading, Brand::textBody,       Brand::textSecondary,
      Brand::textMuted,    Brand::background,  Brand::backgroundWarm, Brand::hairline,
      Brand::rowSeparator, Brand::cardBorder,  Brand::successBg,      Brand::successText,
      Brand::dangerBg,     Brand::dangerText,  Brand::chipNeutralBg,  Brand::noteBg,
      Brand::noteTitle,    Brand::noteText,    Brand::noteHint,       Brand::footerText,
  };
  for (const auto& c : all) {
    EXPECT_EQ(c.alpha, 1.0);
    for (double component : {c.red, c.green, c.blue}) {
      EXPECT_GE(component, 0.0);
      EXPECT_LE(component, 1.0);
      // Going to a byte and back must return the same value. A component of 0.5 would fail: 127.5
      // rounds to 128, and 128 / 255 is about 0.502.
      EXPECT_DOUBLE_EQ(std::round(component * 255.0) / 255.0, component);
    }
  }
}

}  // namespace
}  // namespace veranto
