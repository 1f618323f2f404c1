#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/main_queue.h"
#include "platform/web_view_engine.h"

namespace veranto::sim {

// How the simulated network answers the load of one page.
struct SimLoadOutcome {
  enum class Kind {
    load,     // the page is shown, with `statusCode`
    fail,     // the load fails with `errorKind`
    timeOut,  // nothing answers: a network failure once the request's time-out has passed
  };
  Kind kind = Kind::load;
  int statusCode = 200;
  platform::LoadErrorKind errorKind = platform::LoadErrorKind::network;

  static SimLoadOutcome loads(int statusCode = 200) { return {Kind::load, statusCode, {}}; }
  static SimLoadOutcome networkFailure() {
    return {Kind::fail, 0, platform::LoadErrorKind::network};
  }
  // Stopped or superseded by something outside the page (a download, a policy decision).
  static SimLoadOutcome cancelled() { return {Kind::fail, 0, platform::LoadErrorKind::cancelled}; }
  static SimLoadOutcome failure(platform::LoadErrorKind kind) { return {Kind::fail, 0, kind}; }
  static SimLoadOutcome timesOut() { return {Kind::timeOut, 0, platform::LoadErrorKind::network}; }
};

// The network as the simulated web views see it; shared by every web view of a world.
//
// A URL in the URL table gets its entry. Otherwise an app:// URL loads when the bridge
// ships the file (bridge::bundledPageFor) and fails otherwise; about: URLs always load;
// http(s) URLs follow the host table, then whether the network is available.
class SimWebNetwork {
 public:
  void setOutcome(const std::string& url, SimLoadOutcome outcome);
  void setHostOutcome(const std::string& host, SimLoadOutcome outcome);
  void clearOutcomes();
  // False: every http(s) load without an entry in the tables fails with a network error.
  void setAvailable(bool available) { available_ = available; }
  SimLoadOutcome outcomeFor(const base::Url& url) const;

  // Virtual seconds from the start of a load to its outcome (0: on a later turn).
  double loadDuration = 0;

 private:
  std::map<std::string, SimLoadOutcome> byURL_;
  std::map<std::string, SimLoadOutcome> byHost_;
  bool available_ = true;
};

class SimUserContentController final : public platform::UserContentController {
 public:
  void addUserScript(const platform::UserScript& script) override { scripts_.push_back(script); }
  void removeAllUserScripts() override { scripts_.clear(); }
  bool addScriptMessageHandler(std::shared_ptr<platform::ScriptMessageHandler> handler,
                               const std::string& name) override;
  void removeScriptMessageHandler(const std::string& name) override { handlers_.erase(name); }

  const std::vector<platform::UserScript>& userScripts() const { return scripts_; }
  std::shared_ptr<platform::ScriptMessageHandler> handler(const std::string& name) const;
  std::vector<std::string> handlerNames() const;

 private:
  std::vector<platform::UserScript> scripts_;
  std::map<std::string, std::shared_ptr<platform::ScriptMessageHandler>> handlers_;
};

// A web view as a page model. It keeps the URL, the page shown and its history, answers
// scripts as the test says, and posts page messages; every event reaches the observers on
// a later turn of the main queue, in the order a real engine reports it. A failed load
// reports its URL, then the page shown before it (none on a fresh view), then whatever
// the failure handler loads.
//
//   auto& page = *world.lastWebView();
//   world.webNetwork().setHostOutcome("shop.example", SimLoadOutcome::networkFailure());
//   page.answerScripts(SimWebView::ScriptAnswer::value(ScriptValue::text("1")));
//   page.setHistory({"https://shop.example/"}, "https://shop.example/p/1");
//   page.postMessage("nuvoNative", body);
//   page.terminateWebProcess();
//   world.runUntilIdle();
class SimWebView final : public platform::WebViewEngine,
                         public std::enable_shared_from_this<SimWebView> {
 public:
  SimWebView(std::shared_ptr<base::MainQueue> queue, std::shared_ptr<SimWebNetwork> network,
             bool withUserContent = true);

  // platform::WebViewEngine
  void load(const platform::WebRequest& request) override;
  std::optional<base::Url> url() const override { return url_; }
  bool canGoBack() const override { return !back_.empty(); }
  void goBack() override;
  // Loads the URL shown again (its history stays) and records the kind.
  void reload(platform::ReloadKind kind) override;
  platform::Observation observeURL(std::function<void()> onChange) override;
  platform::Observation observeLoadFailures(
      std::function<void(const platform::LoadFailure&)> onFailure) override;
  platform::Observation observeDownloads(
      std::function<void(const platform::FinishedDownload&)> onFinished) override;
  platform::Observation observeWebProcessTermination(
      std::function<void(platform::WebProcessTermination)> onTermination) override;
  void evaluateJavaScript(const std::string& source,
                          std::function<void(std::optional<platform::ScriptValue>,
                                             std::optional<platform::ScriptError>)>
                              completion) override;
  std::shared_ptr<platform::UserContentController> userContentController() override {
    return content_;
  }
  void setBackgroundColor(base::Color color) override { look_.backgroundColor = color; }
  void setOpaque(bool opaque) override { look_.opaque = opaque; }
  void setScrollViewBackgroundColor(base::Color color) override {
    look_.scrollViewBackgroundColor = color;
  }
  void setScrollViewContentInsetAdjustment(platform::ContentInsetAdjustment adjustment) override {
    look_.contentInsetAdjustment = adjustment;
  }
  void setAllowsBackForwardNavigationGestures(bool allowed) override {
    look_.allowsBackForwardNavigationGestures = allowed;
  }
  void setInterfaceStyleOverride(platform::InterfaceStyle style) override {
    look_.interfaceStyle = style;
  }
  void setHidden(bool hidden) override { look_.hidden = hidden; }
  bool isHidden() const override { return look_.hidden; }
  bool becomeFirstResponder() override {
    ++look_.firstResponderRequests;
    return true;
  }
  double pageZoom() const override { return look_.pageZoom; }
  void setPageZoom(double zoom) override { look_.pageZoom = zoom; }
  void setContextMenuActions(platform::ContextMenuActions actions) override {
    contextMenu_ = std::move(actions);
  }

  // --- The page model, for tests ---

  // What a script evaluation yields.
  struct ScriptAnswer {
    std::optional<platform::ScriptValue> result;
    std::optional<platform::ScriptError> error;
    static ScriptAnswer value(platform::ScriptValue v) { return {std::move(v), std::nullopt}; }
    static ScriptAnswer undefined() { return {}; }
    static ScriptAnswer thrown(std::string message = "Error") {
      return {std::nullopt,
              platform::ScriptError{platform::ScriptError::Kind::exception, std::move(message)}};
    }
  };
  // Decides each evaluation from the script and the page it runs on. Without one (and
  // without an answer for the page) a script yields undefined.
  std::function<ScriptAnswer(const std::string& source, const std::optional<base::Url>& page)>
      scriptResponder;
  // The same answer on every page.
  void answerScripts(const ScriptAnswer& answer);
  // The answer while `pageURL` is shown; takes precedence over scriptResponder.
  void answerScriptsOn(const std::string& pageURL, ScriptAnswer answer);
  // Virtual seconds from an evaluation to its completion (0: on a later turn).
  double scriptDuration = 0;
  const std::vector<std::string>& evaluatedScripts() const { return evaluated_; }

  // Shows `current` at once, with `backList` (oldest first) behind it, as if the user had
  // visited them; the URL change is reported like any other.
  void setHistory(const std::vector<std::string>& backList, const std::string& current);
  // A navigation started by the page (a link): like load() with the default request.
  void followLink(const std::string& url);
  const std::vector<base::Url>& backList() const { return back_; }
  int goBackCount() const { return goBackCount_; }

  // The page posts `body` to window.webkit.messageHandlers[name]. False when no handler
  // is registered under that name (a page would get a TypeError); else the handler gets
  // the message on a later turn.
  bool postMessage(const std::string& name, platform::ScriptValue body);
  // How many posted messages the handler wanted, so that their bodies were read.
  int readMessages() const { return readMessages_; }

  // The user picks an item of the view's context menu: what the app set for it.
  const platform::ContextMenuActions& contextMenuActions() const { return contextMenu_; }
  const std::vector<platform::ReloadKind>& reloads() const { return reloads_; }
  // A download of the page has been saved as `fileName`: the observers hear of it.
  void finishDownload(const std::string& fileName);

  // The web process ends: the view goes blank (the URL stays) and the observers hear of it.
  void terminateWebProcess(
      platform::WebProcessTermination reason = platform::WebProcessTermination::crashed);

  // Every load() and followLink(), oldest first (history steps are not loads).
  const std::vector<platform::WebRequest>& loadRequests() const { return requests_; }
  // The page shown and the status it came with; none while blank or before any page.
  const std::optional<base::Url>& shownPage() const { return shown_; }
  std::optional<int> statusCode() const { return statusCode_; }
  bool isLoading() const { return pending_.has_value(); }

  struct Look {
    base::Color backgroundColor = base::Color::white();
    bool opaque = true;
    base::Color scrollViewBackgroundColor = base::Color::white();
    platform::ContentInsetAdjustment contentInsetAdjustment =
        platform::ContentInsetAdjustment::automatic;
    bool allowsBackForwardNavigationGestures = false;
    platform::InterfaceStyle interfaceStyle = platform::InterfaceStyle::unspecified;
    bool hidden = false;
    int firstResponderRequests = 0;
    double pageZoom = 1;
  };
  const Look& look() const { return look_; }
  // Null when made without user content.
  SimUserContentController* content() const { return content_.get(); }

 private:
  struct Pending {
    std::uint64_t id;
    base::Url url;
    base::TaskHandle outcome;
  };
  void start(const platform::WebRequest& request);
  void cancelPending(bool report);
  void finishLoad(std::uint64_t id, SimLoadOutcome outcome);
  void setURL(std::optional<base::Url> url);
  void post(std::function<void(SimWebView&)> event);

  std::shared_ptr<base::MainQueue> queue_;
  std::shared_ptr<SimWebNetwork> network_;
  std::shared_ptr<SimUserContentController> content_;

  std::optional<base::Url> url_;
  std::optional<base::Url> shown_;  // the committed page
  std::optional<int> statusCode_;
  std::vector<base::Url> back_;
  std::vector<base::Url> forward_;
  std::optional<Pending> pending_;
  std::uint64_t nextLoad_ = 1;
  int goBackCount_ = 0;
  std::vector<platform::WebRequest> requests_;
  std::vector<std::string> evaluated_;
  int readMessages_ = 0;
  std::map<std::string, ScriptAnswer> answersByPage_;
  Look look_;
  platform::ContextMenuActions contextMenu_;
  std::vector<platform::ReloadKind> reloads_;

  platform::ObserverList<> urlObservers_;
  platform::ObserverList<const platform::LoadFailure&> failureObservers_;
  platform::ObserverList<platform::WebProcessTermination> terminationObservers_;
  platform::ObserverList<const platform::FinishedDownload&> downloadObservers_;
};

// Makes the web views of a world and keeps every one, newest last.
class SimWebViews {
 public:
  explicit SimWebViews(std::shared_ptr<base::MainQueue> queue);

  std::shared_ptr<SimWebView> make();

  SimWebNetwork& network() { return *network_; }
  const std::vector<std::shared_ptr<SimWebView>>& all() const { return made_; }
  SimWebView* last() const { return made_.empty() ? nullptr : made_.back().get(); }
  // Called with each new web view before it is handed out.
  std::function<void(SimWebView&)> onMake;
  // False: new web views have no user content controller.
  bool withUserContent = true;
  // The app's calls of Platform::expectWebView, and how long after one the platform runs
  // what it was given (virtual seconds; 0: on a later turn).
  int expectations = 0;
  double readyDelay = 0;
  // The web view the app's preparation returned: made ahead of its screen. Held weakly,
  // as a platform must not keep it alive past the screen that lets it go.
  std::weak_ptr<platform::WebViewEngine> madeAhead;

 private:
  std::shared_ptr<base::MainQueue> queue_;
  std::shared_ptr<SimWebNetwork> network_;
  std::vector<std::shared_ptr<SimWebView>> made_;
};

}  // namespace veranto::sim
