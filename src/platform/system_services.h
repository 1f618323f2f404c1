#pragma once

#include <string>

#include "base/url.h"

// Stands for: UIApplication.open, the Settings URL and UIImpactFeedbackGenerator; GIO and the
// display bell on the desktop.

namespace veranto::platform {

// What the shell asks of the operating system beyond its screens
// (UIApplication.open, the Settings page, the impact haptic).
class SystemServices {
 public:
  virtual ~SystemServices() = default;
  // Opens the URL with its default handler (the browser, the Settings page); the outcome
  // is not reported.
  virtual void openURL(const base::Url& url) = 0;
  // The address of this app's own page in the system settings.
  virtual std::string openSettingsURLString() const = 0;
  // One light impact haptic from a new generator.
  virtual void playLightImpactHaptic() = 0;
};

}  // namespace veranto::platform
