/*
 * Runs the update check from the bundle's version to the alert. A check passes the local gates,
 * stores its time and sends one request; the reply is parsed on the client's thread, then handed
 * to the main queue, where the decision is made and the presenter called. The in-flight flag and
 * the kept controller are set before sending and cleared when the reply is handled, so they belong
 * to the main thread.
 */
#include "app/update/update_checker.h"

#include <algorithm>
#include <utility>

#include "app/services/network_monitor.h"
#include "app/services/prefs.h"
#include "app/services/store_config.h"
#include "app/update/update_alert_presenter.h"
#include "app/update/update_reply.h"
#include "base/on_main.h"
#include "base/weak.h"
#include "platform/debug_log.h"
#include "platform/platform.h"

namespace veranto::app {
namespace {
std::shared_ptr<UpdateChecker>& instance() {
  static std::shared_ptr<UpdateChecker> checker;
  return checker;
}
}  // namespace

// The checker is owned by a shared_ptr, which enable_shared_from_this needs before weak references
// to it can be made. The returned reference does not keep it alive across resetShared().
UpdateChecker& UpdateChecker::shared() {
  auto& checker = instance();
  if (!checker) {
    checker = std::make_shared<UpdateChecker>();
    checker->setPresenter(presentUpdateAlert);
  }
  return *checker;
}

void UpdateChecker::resetShared() {
  instance().reset();
}

// Every failure becomes 0, which checkIfNeeded() refuses as below 1: a build text of "12a"
// therefore sends no request.
std::int64_t UpdateChecker::versionCode() {
  const auto& bundle = platform::Platform::current().bundle;
  if (!bundle) return 0;
  auto text = bundle->string("CFBundleVersion");
  if (!text) return 0;
  return parseVersionCode(*text).value_or(0);
}

std::string UpdateChecker::versionName() {
  const auto& bundle = platform::Platform::current().bundle;
  if (!bundle) return "0";
  return bundle->string("CFBundleShortVersionString").value_or("0");
}

std::optional<std::string> UpdateChecker::startupWarning() {
  const std::string name = versionName();
  // What an HTTP header value may not hold (a tab it may).
  const bool fits = std::none_of(name.begin(), name.end(), [](unsigned char c) {
    return (c < 0x20 && c != '\t') || c == 0x7f;
  });
  if (fits) return std::nullopt;
  return std::string(
      "veranto: the bundle's CFBundleShortVersionString holds a line break or another control "
      "character; it goes into the update request's User-Agent, so no update check can be sent");
}

void UpdateChecker::checkIfNeeded(const std::shared_ptr<ui::ViewController>& from) {
  if (checking_) return;
  // Unreachable: nothing is written, so the next call tries again.
  if (!NetworkMonitor::isOnlineNow()) return;

  auto& platform = platform::Platform::current();
  const double now = platform.clock->now();
  const double lastCheck = Prefs::doubleValue(Prefs::kUpdateLastCheck);
  // A clock set back before the stored time waits until it is 12 hours past it again.
  if (lastCheck > 0 && now - lastCheck < kCheckInterval) {
    platform::debugLog([&] {
      return "update check skipped: the last one was " +
             std::to_string(static_cast<long long>(now - lastCheck)) + " s ago (one per 12 hours)";
    });
    return;
  }

  const std::int64_t code = versionCode();
  std::string name = versionName();
  // Tested before the time is stored, so a bundle without a usable build code does not use up the
  // 12 hours.
  if (code < 1) return;

  // The 12 hours count from here, whatever the request's outcome.
  Prefs::setDouble(Prefs::kUpdateLastCheck, now);

  auto url = StoreConfig::storeURL(kEndpointPath,
                                   {{"platform", "ios"}, {"version_code", std::to_string(code)}});
  // The time is already stored here, so a missing store host also waits out the interval.
  if (!url) return;

  platform::HttpRequest request;
  request.url = std::move(*url);
  request.method = "GET";
  request.headers = {{"Accept", "application/json"}, {"User-Agent", "veranto-ios/" + name}};
  request.cachePolicy = platform::CachePolicy::protocolDefault;
  request.timeoutSeconds = kRequestTimeout;

  platform::debugLog([&] { return "update request " + request.url.string(); });
  // Set before send(), so that both members are in place before any reply can reach handleReply(),
  // which clears them.
  checking_ = true;
  presentingFrom_ = from;
  // Runs on the client's thread: only the status check and the parse happen there.
  auto hop = base::onMain(
      platform.mainQueue,
      base::weakly(this, [code, name = std::move(name)](UpdateChecker& self, bool transportError,
                                                        std::optional<nlohmann::json> object,
                                                        const std::string& outcome) {
        // The code and name were captured when the request was made, so the reply is judged
        // against the version it was asked about. The name is moved only after the User-Agent has
        // been built from it.
        self.handleReply(transportError, std::move(object), code, name, outcome);
      }));
  platform.http->send(std::move(request), [hop = std::move(hop)](const platform::HttpReply& reply) {
    const bool transportError = reply.error.has_value();
    auto object = updateReplyObject(reply);
    // A 503 without a transport error reads "HTTP 503, not an update reply", since only a 200 can
    // yield an object.
    std::string outcome = transportError     ? "failed: " + *reply.error
                          : reply.statusCode ? "HTTP " + std::to_string(*reply.statusCode)
                                             : "no HTTP status";
    if (!transportError && !object) outcome += ", not an update reply";
    hop(transportError, std::move(object), std::move(outcome));
  });
}

void UpdateChecker::handleReply(bool transportError, std::optional<nlohmann::json> reply,
                                std::int64_t versionCode, const std::string& versionName,
                                const std::string& outcome) {
  // Both members are cleared before the presenter runs, so the flag does not block a presenter
  // that starts another check. The local `from` keeps the controller alive until this call ends.
  checking_ = false;
  auto from = std::exchange(presentingFrom_, nullptr);
  auto alert =
      !transportError && reply ? updateAlertFor(*reply, versionCode, versionName) : std::nullopt;
  platform::debugLog([&] {
    std::string message = "update reply " + outcome;
    if (alert) return message + ": an update is offered (" + alert->url.string() + ")";
    return message + (transportError || !reply ? "" : ": no update");
  });
  // Comes after the log line, so an offer is logged even when no presenter is set.
  if (!alert || !presenter_) return;
  presenter_(from, *alert);
}

// updateAlertFor() lets only http and https URLs into an alert; one built elsewhere gets no scheme
// check here.
void openUpdateURL(const UpdateAlert& alert) {
  platform::Platform::current().system->openURL(alert.url);
}

}  // namespace veranto::app
