#pragma once

#include <optional>

#include "platform/web_view_engine.h"

namespace veranto::app {

// What a page may ask of the native side through the message handler "nuvoNative", and
// how a posted message is read. The body is all that decides: whether the page showing
// is allowed to ask is the store screen's business (the engine does not say which frame
// posted).
//
//   if (pageActionFor(message) == PageAction::openNetworkSettings) ...
//
// A message is an action exactly when it is posted under "nuvoNative" and its body is a
// dictionary whose "action" entry is the text of a known action, compared exactly; other
// keys are ignored. Everything else is dropped.
inline constexpr const char* kPageMessageHandlerName = "nuvoNative";
inline constexpr const char* kOpenNetworkSettingsAction = "openNetworkSettings";

enum class PageAction { openNetworkSettings };

std::optional<PageAction> pageActionFor(const platform::ScriptMessage& message);

}  // namespace veranto::app
