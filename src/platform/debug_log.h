#pragma once

#include <string>
#include <utility>

#include "platform/platform.h"

// Stands for: os_log's debug level on the phone; g_debug under the "veranto" log domain on
// the desktop (shown with G_MESSAGES_DEBUG=veranto).

namespace veranto::platform {

// What the shell did, for a developer who asked to see it: the screens installed, the
// store's address, the update check's request and outcome, web process ends. Silent by
// default and never shown to the user.
class DebugLog {
 public:
  virtual ~DebugLog() = default;
  // Whether anyone reads the messages now; they are not even made otherwise.
  virtual bool enabled() const = 0;
  virtual void write(const std::string& message) = 0;
};

// Writes the message `make()` returns to the platform's debug log, if it has one that is
// enabled (main thread):
//
//   platform::debugLog([&] { return "store URL " + url.string(); });
template <class MakeMessage>
void debugLog(MakeMessage&& make) {
  if (!Platform::isInstalled()) return;
  const auto& log = Platform::current().debugLog;
  if (log && log->enabled()) log->write(std::forward<MakeMessage>(make)());
}

}  // namespace veranto::platform
