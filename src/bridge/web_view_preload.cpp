/*
 * Runs a web view ahead of its screen and records what it reports until a screen takes it over.
 * start() leaves at most one preload in a static slot, take() moves it out to the adopter, and
 * drop() destroys it there. The recorder gathers URL changes and script messages into one list,
 * which keeps their relative order, until takeEvents() unhooks it and hands the list over.
 */
#include "bridge/web_view_preload.h"

#include "platform/platform.h"

namespace veranto::bridge {

// Keeps the URLs reported and the messages posted until the adoption.
class WebViewPreload::Recorder final : public platform::ScriptMessageHandler {
 public:
  explicit Recorder(std::weak_ptr<platform::WebViewEngine> webView)
      : webView_(std::move(webView)) {}

  void didReceiveScriptMessage(platform::UserContentController&,
                               const platform::ScriptMessage& message) override {
    // The URL is read as the message arrives and stored with it, because the web view may have
    // moved on by the time of the adoption.
    auto webView = webView_.lock();
    events.emplace_back(Message{webView ? webView->url() : std::nullopt, message});
  }
  void urlChanged() {
    auto webView = webView_.lock();
    events.emplace_back(webView ? webView->url() : std::nullopt);
  }

  std::vector<Event> events;

 private:
  std::weak_ptr<platform::WebViewEngine> webView_;
};

namespace {
std::unique_ptr<WebViewPreload>& pending() {
  static std::unique_ptr<WebViewPreload> preload;
  return preload;
}
}  // namespace

std::shared_ptr<platform::WebViewEngine> WebViewPreload::start(const Setup& setup) {
  // The earlier preload goes first, so nothing stays pending even if no new web view can be made
  // below.
  drop();
  auto& platform = platform::Platform::current();
  if (!platform.makeWebView) return nullptr;
  auto webView = platform.makeWebView();
  if (!webView) return nullptr;
  std::unique_ptr<WebViewPreload> preload(new WebViewPreload);
  preload->webView_ = webView;
  preload->startURL_ = setup.startURL;
  preload->recorder_ = std::make_shared<Recorder>(webView);
  // The page's scripts are in place before its first document starts.
  if (auto content = webView->userContentController()) {
    for (const auto& script : setup.userScripts)
      content->addUserScript(script);
    for (const auto& name : setup.messageHandlerNames) {
      // A name that could not be registered is not remembered, so the later removal leaves it
      // alone.
      if (content->addScriptMessageHandler(preload->recorder_, name))
        preload->handlerNames_.push_back(name);
    }
  }
  // Observed before the load below, so that a URL reported during load() is recorded as well.
  preload->urls_ = webView->observeURL([recorder = std::weak_ptr<Recorder>(preload->recorder_)] {
    if (auto strong = recorder.lock()) strong->urlChanged();
  });
  preload->fallback_ = WebViewFallback::attach(webView, [start = setup.startURL] { return start; });
  webView->load(bridgeRequestFor(setup.startURL));
  preload->initialURL_ = webView->url();
  pending() = std::move(preload);
  return webView;
}

std::unique_ptr<WebViewPreload> WebViewPreload::take() {
  // Moving out leaves the slot null: a second take() gives null and isPending() turns false.
  return std::move(pending());
}

void WebViewPreload::drop() {
  pending().reset();
}

bool WebViewPreload::isPending() {
  return pending() != nullptr;
}

WebViewPreload::~WebViewPreload() {
  urls_.invalidate();
  if (webView_) {
    if (auto content = webView_->userContentController()) {
      for (const auto& name : handlerNames_)
        content->removeScriptMessageHandler(name);
    }
  }
}

std::vector<WebViewPreload::Event> WebViewPreload::takeEvents() {
  urls_.invalidate();
  if (auto content = webView_ ? webView_->userContentController() : nullptr) {
    for (const auto& name : handlerNames_)
      content->removeScriptMessageHandler(name);
  }
  // With the names cleared, the destructor no longer removes handlers that the adopter has
  // registered under the same names since.
  handlerNames_.clear();
  return std::exchange(recorder_->events, {});
}

}  // namespace veranto::bridge
