/*
 * Reads a posted message through a chain of checks that gives up with nullopt at the first
 * mismatch.
 */
#include "app/services/page_message.h"

namespace veranto::app {

std::optional<PageAction> pageActionFor(const platform::ScriptMessage& message) {
  if (message.name != kPageMessageHandlerName) return std::nullopt;
  if (!message.body.isDictionary()) return std::nullopt;
  const platform::ScriptValue* action = message.body.find("action");
  // Missing and non-text entries end here, so textValue() is only read from text.
  if (action == nullptr || !action->isText()) return std::nullopt;
  if (action->textValue() == kOpenNetworkSettingsAction) return PageAction::openNetworkSettings;
  return std::nullopt;
}

}  // namespace veranto::app
