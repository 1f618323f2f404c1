/*
 * Page loads play out on the main queue without a web engine. A load asks the network table for
 * its outcome, shows the target URL at once and schedules a finish, which either commits the page
 * to history or restores the former URL and reports the failure. `url_` is what callers see, while
 * `shown_` is the last committed page; the two differ during a load. At most one load is pending,
 * and starting another cancels it. Observer calls, script answers and messages travel through the
 * same queue.
 */
#include "backends/sim/sim_web_view.h"

#include <stdexcept>

#include "bridge/bundled_pages.h"

namespace veranto::sim {
namespace {
base::Url parsed(const std::string& text) {
  auto url = base::Url::parse(text);
  // A test that names a page it cannot spell is wrong; fail loudly rather than quietly.
  if (!url) throw std::invalid_argument("not an absolute URL: " + text);
  return *url;
}
}  // namespace

// --- SimWebNetwork ---

void SimWebNetwork::setOutcome(const std::string& url, SimLoadOutcome outcome) {
  // Keyed by the parsed URL's string, the form outcomeFor() looks up; the text as typed might not
  // match it.
  byURL_[parsed(url).string()] = outcome;
}

void SimWebNetwork::setHostOutcome(const std::string& host, SimLoadOutcome outcome) {
  byHost_[base::toLower(host)] = outcome;
}

void SimWebNetwork::clearOutcomes() {
  byURL_.clear();
  byHost_.clear();
}

SimLoadOutcome SimWebNetwork::outcomeFor(const base::Url& url) const {
  // The most specific rule wins: an outcome for the exact URL applies even to a bundled page or
  // while the network is unavailable. The scheme is considered next, then the host, then general
  // availability.
  if (auto it = byURL_.find(url.string()); it != byURL_.end()) return it->second;
  const std::string& scheme = url.scheme();
  if (scheme == bridge::kBundledPageScheme) {
    return bridge::bundledPageFor(url) ? SimLoadOutcome::loads()
                                       : SimLoadOutcome::failure(platform::LoadErrorKind::other);
  }
  if (scheme == "about") return SimLoadOutcome::loads();
  if (scheme != "http" && scheme != "https") {
    return SimLoadOutcome::failure(platform::LoadErrorKind::other);
  }
  if (url.host()) {
    // A host scripted to load therefore does so even when `available_` is false. Both sides are
    // lower-cased, so the case of the host does not matter.
    if (auto it = byHost_.find(base::toLower(*url.host())); it != byHost_.end()) {
      return it->second;
    }
  }
  return available_ ? SimLoadOutcome::loads() : SimLoadOutcome::networkFailure();
}

// --- SimUserContentController ---

bool SimUserContentController::addScriptMessageHandler(
    std::shared_ptr<platform::ScriptMessageHandler> handler, const std::string& name) {
  // A name already taken is refused, and its first handler stays registered.
  if (!handler || name.empty() || handlers_.count(name) != 0) return false;
  handlers_.emplace(name, std::move(handler));
  return true;
}

std::shared_ptr<platform::ScriptMessageHandler> SimUserContentController::handler(
    const std::string& name) const {
  auto it = handlers_.find(name);
  return it == handlers_.end() ? nullptr : it->second;
}

std::vector<std::string> SimUserContentController::handlerNames() const {
  std::vector<std::string> names;
  for (const auto& entry : handlers_)
    names.push_back(entry.first);
  return names;
}

// --- SimWebView ---

SimWebView::SimWebView(std::shared_ptr<base::MainQueue> queue,
                       std::shared_ptr<SimWebNetwork> network, bool withUserContent)
    : queue_(std::move(queue)), network_(std::move(network)) {
  if (withUserContent) content_ = std::make_shared<SimUserContentController>();
}

void SimWebView::post(std::function<void(SimWebView&)> event) {
  // The weak pointer lets a view be destroyed with events still queued; those events then do
  // nothing.
  queue_->post([weak = weak_from_this(), event = std::move(event)] {
    if (auto self = weak.lock()) event(*self);
  });
}

void SimWebView::setURL(std::optional<base::Url> url) {
  if (url == url_) return;
  url_ = std::move(url);
  // Observers read url() when they are called, as they would with a real engine.
  post([](SimWebView& self) { self.urlObservers_.notify(); });
}

void SimWebView::load(const platform::WebRequest& request) {
  // Only load() records here; reload() calls start() directly and is recorded in `reloads_`
  // instead.
  requests_.push_back(request);
  start(request);
}

void SimWebView::followLink(const std::string& url) {
  load(platform::WebRequest{parsed(url)});
}

void SimWebView::start(const platform::WebRequest& request) {
  // Must precede the assignment to `pending_` below, or it would cancel the new load instead of
  // the old one.
  cancelPending(true);
  const std::uint64_t id = nextLoad_++;
  // Decided at the start: changing the network's outcomes later does not affect a load already
  // under way.
  SimLoadOutcome outcome = network_->outcomeFor(request.url);
  double delay = network_->loadDuration;
  // A time-out ends after the request's own limit, so with timeoutSeconds at 30 it fails after 30
  // virtual seconds, whatever `loadDuration` is.
  if (outcome.kind == SimLoadOutcome::Kind::timeOut) delay = request.timeoutSeconds;
  setURL(request.url);
  auto handle = queue_->postDelayed(delay, [weak = weak_from_this(), id, outcome] {
    if (auto self = weak.lock()) self->finishLoad(id, outcome);
  });
  pending_ = Pending{id, request.url, handle};
}

void SimWebView::cancelPending(bool report) {
  if (!pending_) return;
  Pending cancelled = std::move(*pending_);
  pending_.reset();
  // In a Pending, `outcome` is the handle of the scheduled finish, not a SimLoadOutcome.
  cancelled.outcome.cancel();
  if (!report) return;
  platform::LoadFailure failure{cancelled.url, platform::LoadErrorKind::cancelled,
                                "the load was superseded"};
  post([failure](SimWebView& self) { self.failureObservers_.notify(failure); });
}

void SimWebView::finishLoad(std::uint64_t id, SimLoadOutcome outcome) {
  // The id ties a finish to its own load, so one belonging to a replaced load cannot commit the
  // wrong page.
  if (!pending_ || pending_->id != id) return;
  const base::Url target = pending_->url;
  pending_.reset();
  if (outcome.kind == SimLoadOutcome::Kind::load) {
    // With A shown, loading B puts A on the back list and empties the forward list. Loading the
    // shown page again, or the first page of a fresh view, leaves both lists alone.
    if (shown_ && !(*shown_ == target)) {
      back_.push_back(*shown_);
      forward_.clear();
    }
    shown_ = target;
    statusCode_ = outcome.statusCode;
    return;
  }
  // The failed URL gives way to the page shown before it (none on a fresh view), then
  // the observers hear of the failure.
  setURL(shown_);
  const bool timedOut = outcome.kind == SimLoadOutcome::Kind::timeOut;
  platform::LoadFailure failure{target, outcome.errorKind,
                                timedOut ? "the request timed out" : "the load failed"};
  post([failure](SimWebView& self) { self.failureObservers_.notify(failure); });
}

void SimWebView::goBack() {
  if (back_.empty()) return;
  ++goBackCount_;
  // A load still pending would otherwise finish later and replace the page gone back to.
  cancelPending(true);
  // History steps come from the page cache: they always show their page.
  if (shown_) forward_.push_back(*shown_);
  shown_ = back_.back();
  back_.pop_back();
  statusCode_ = 200;
  setURL(shown_);
}

void SimWebView::reload(platform::ReloadKind kind) {
  reloads_.push_back(kind);
  if (!url_) return;
  // Uses `url_` rather than `shown_`, so a reload works after the web process has ended, and
  // during a load it restarts that load's target.
  start(platform::WebRequest{*url_, kind == platform::ReloadKind::fromOrigin
                                        ? platform::CachePolicy::reloadIgnoringCache
                                        : platform::CachePolicy::protocolDefault});
}

void SimWebView::finishDownload(const std::string& fileName) {
  post([download = platform::FinishedDownload{fileName}](SimWebView& self) {
    self.downloadObservers_.notify(download);
  });
}

platform::Observation SimWebView::observeDownloads(
    std::function<void(const platform::FinishedDownload&)> onFinished) {
  return downloadObservers_.add(std::move(onFinished));
}

void SimWebView::setHistory(const std::vector<std::string>& backList, const std::string& current) {
  // Dropped without a failure report, since this sets up a state rather than navigating.
  cancelPending(false);
  back_.clear();
  for (const auto& page : backList)
    back_.push_back(parsed(page));
  forward_.clear();
  shown_ = parsed(current);
  statusCode_ = 200;
  setURL(shown_);
}

platform::Observation SimWebView::observeURL(std::function<void()> onChange) {
  return urlObservers_.add(std::move(onChange));
}

platform::Observation SimWebView::observeLoadFailures(
    std::function<void(const platform::LoadFailure&)> onFailure) {
  return failureObservers_.add(std::move(onFailure));
}

platform::Observation SimWebView::observeWebProcessTermination(
    std::function<void(platform::WebProcessTermination)> onTermination) {
  return terminationObservers_.add(std::move(onTermination));
}

void SimWebView::answerScripts(const ScriptAnswer& answer) {
  // Replaces any responder set before. Pages given their own answer by answerScriptsOn() still use
  // that one.
  scriptResponder = [answer](const std::string&, const std::optional<base::Url>&) {
    return answer;
  };
}

void SimWebView::answerScriptsOn(const std::string& pageURL, ScriptAnswer answer) {
  answersByPage_[parsed(pageURL).string()] = std::move(answer);
}

void SimWebView::evaluateJavaScript(
    const std::string& source,
    std::function<void(std::optional<platform::ScriptValue>, std::optional<platform::ScriptError>)>
        completion) {
  evaluated_.push_back(source);
  // The answer depends on the page the script runs on: the one at url() now.
  ScriptAnswer answer;
  // A view without a URL skips the page table and goes to the responder. With neither, the default
  // ScriptAnswer is delivered.
  auto byPage = url_ ? answersByPage_.find(url_->string()) : answersByPage_.end();
  if (byPage != answersByPage_.end()) {
    answer = byPage->second;
  } else if (scriptResponder) {
    answer = scriptResponder(source, url_);
  }
  // The answer is fixed by now and only its delivery waits, so navigating within `scriptDuration`
  // does not change it.
  queue_->postDelayed(scriptDuration, [weak = weak_from_this(), answer = std::move(answer),
                                       completion = std::move(completion)] {
    if (!completion) return;
    if (weak.expired()) {
      // A web view that has gone ends its evaluations with an error.
      completion(std::nullopt,
                 platform::ScriptError{platform::ScriptError::Kind::other, "web view gone"});
      return;
    }
    completion(answer.result, answer.error);
  });
}

bool SimWebView::postMessage(const std::string& name, platform::ScriptValue body) {
  if (!content_) return false;
  auto handler = content_->handler(name);
  if (!handler) return false;
  // As on a real engine, a message the handler does not want is dropped unread.
  if (!handler->acceptsScriptMessage(name)) return true;
  ++readMessages_;
  // The task shares ownership of the controller and the handler, so an accepted message is
  // delivered even if the view goes away first.
  queue_->post(
      [content = content_, handler, message = platform::ScriptMessage{name, std::move(body)}] {
        handler->didReceiveScriptMessage(*content, message);
      });
  return true;
}

void SimWebView::terminateWebProcess(platform::WebProcessTermination reason) {
  // The pending load ends silently because the termination report follows. `url_` and the history
  // lists are kept, which leaves reload() a page to start.
  cancelPending(false);
  shown_.reset();
  statusCode_.reset();
  post([reason](SimWebView& self) { self.terminationObservers_.notify(reason); });
}

// --- SimWebViews ---

SimWebViews::SimWebViews(std::shared_ptr<base::MainQueue> queue)
    : queue_(std::move(queue)), network_(std::make_shared<SimWebNetwork>()) {}

std::shared_ptr<SimWebView> SimWebViews::make() {
  auto webView = std::make_shared<SimWebView>(queue_, network_, withUserContent);
  // Runs before the caller receives the view, so a test can script it ahead of its first load.
  if (onMake) onMake(*webView);
  made_.push_back(webView);
  return webView;
}

}  // namespace veranto::sim
