// The desktop's system services: the settings address opens the app's settings page, any
// other address goes to the desktop's default handler.
#include <string>
#include <vector>

#include "backends/gtk/desktop_platform.h"
#include "backends/gtk/gtk_system_services.h"
#include "gtk_test_support.h"

using namespace veranto;

namespace {

class SystemServicesTest : public gtktest::GtkTest {};

TEST_F(SystemServicesTest, TheSettingsAddressOpensTheSettingsPageAndOthersTheDefaultHandler) {
  auto* system = gtk::desktopSystemServices(platform());
  ASSERT_NE(system, nullptr);
  int settingsShown = 0;
  std::vector<std::string> opened;
  system->openSettingsPage = [&] { ++settingsShown; };
  system->urlOpener = [&](const std::string& url) { opened.push_back(url); };

  auto settings = base::Url::parse(system->openSettingsURLString());
  ASSERT_TRUE(settings.has_value());
  system->openURL(*settings);
  system->openURL(*base::Url::parse("https://shop.veranto.example/terms"));
  system->openURL(*base::Url::parse("mailto:help@veranto.example"));
  EXPECT_EQ(settingsShown, 1);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://shop.veranto.example/terms",
                                              "mailto:help@veranto.example"}));
  system->playLightImpactHaptic();  // the display's bell: nothing to see, nothing breaks
}

}  // namespace
