#pragma once

#include <functional>
#include <string>

#include "platform/system_services.h"

namespace veranto::gtk {

// Opening URLs with the desktop's default handler (through GIO, never a shell), the app's
// settings page, and the light haptic as the display's bell.
class GtkSystemServices final : public platform::SystemServices {
 public:
  static constexpr const char* kSettingsURL = "app-settings:";

  void openURL(const base::Url& url) override;
  std::string openSettingsURLString() const override { return kSettingsURL; }
  void playLightImpactHaptic() override;

  // Shows the app's settings page; until one is installed the settings URL does nothing.
  std::function<void()> openSettingsPage;
  // When set, URLs other than the settings page go here instead of to the default handler
  // (tests).
  std::function<void(const std::string&)> urlOpener;
};

}  // namespace veranto::gtk
