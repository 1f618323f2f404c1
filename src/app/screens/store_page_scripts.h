#pragma once

#include <string_view>

namespace veranto::app {

// The two scripts the store screen runs in its pages. They are constant texts: nothing
// from outside (no URL, no page content, no setting) is ever spliced into them.

// Evaluated in the main frame on every back swipe outside the offline page. Yields the
// text "1" when the page has an object window.NuvoApp whose handleBack is a function that
// returns a truthy value (the page went back by itself), "0" in every other case,
// including anything thrown on the way.
inline constexpr std::string_view kBackScript = R"JS((function () {
  try {
    if (window.NuvoApp && typeof window.NuvoApp.handleBack === "function" &&
        window.NuvoApp.handleBack()) {
      return "1";
    }
  } catch (e) {}
  return "0";
})();)JS";

// Injected at document start into every frame. Provides window.NuvoAndroid with
// openNetworkSettings(), which posts {action: "openNetworkSettings"} to the native
// handler "nuvoNative". A window.NuvoAndroid that already has an openNetworkSettings
// function (the page's own, or one from an earlier run) is left untouched.
inline constexpr std::string_view kPageSideSource = R"JS((function () {
  if (window.NuvoAndroid && typeof window.NuvoAndroid.openNetworkSettings === "function") {
    return;
  }
  window.NuvoAndroid = {
    openNetworkSettings: function () {
      try {
        window.webkit.messageHandlers.nuvoNative.postMessage({ action: "openNetworkSettings" });
      } catch (e) {}
    }
  };
})();)JS";

}  // namespace veranto::app
