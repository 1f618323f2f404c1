#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/url.h"
#include "bridge/web_view_fallback.h"
#include "platform/web_view_engine.h"

namespace veranto::bridge {

// A web view made and loading its start page before the screen that shows it exists (the
// store's, during the splash), so that the screen comes on with its page already drawn.
//
//   auto webView = WebViewPreload::start({startURL, {pageScript}, {"nuvoNative"}});
//   auto preload = WebViewPreload::take();   // the screen's loadView: the web view is its own
//   WebViewPreload::drop();                  // the splash led elsewhere
//
// From the first load on, the bridge's fallback rules hold (WebViewFallback). Nothing else
// happens on its behalf: the URLs the web view reports and the messages its pages post
// are kept, in order, for the screen that adopts it, which applies them as it would have
// when they came. A message is passed on only while the page that posted it is still shown.
class WebViewPreload {
 public:
  struct Setup {
    base::Url startURL;
    std::vector<platform::UserScript> userScripts;
    std::vector<std::string> messageHandlerNames;
  };
  struct Message {
    std::optional<base::Url> postedOn;  // the URL shown when it was posted
    platform::ScriptMessage message;
  };
  // What happened before the adoption, oldest first: a reported URL, or a message.
  using Event = std::variant<std::optional<base::Url>, Message>;

  // Makes the web view (Platform::makeWebView) and loads `setup.startURL` in it; replaces
  // an earlier preload. Returns the web view, for the platform to let it draw before its
  // screen shows it (Platform::expectWebView); none without a web view on this platform.
  static std::shared_ptr<platform::WebViewEngine> start(const Setup& setup);
  // The preload, handed over once; none when there is none.
  static std::unique_ptr<WebViewPreload> take();
  // Lets the preload go without anything recorded.
  static void drop();
  static bool isPending();

  ~WebViewPreload();
  WebViewPreload(const WebViewPreload&) = delete;
  WebViewPreload& operator=(const WebViewPreload&) = delete;

  const std::shared_ptr<platform::WebViewEngine>& webView() const { return webView_; }
  const std::shared_ptr<WebViewFallback>& fallback() const { return fallback_; }
  const base::Url& startURL() const { return startURL_; }
  // The web view's URL as its start page's load began: what a view made with the screen
  // would have had when the screen's view loaded.
  const std::optional<base::Url>& initialURL() const { return initialURL_; }
  // Hands over what happened so far and stops keeping anything; the message handlers are
  // removed so that the adopter can register its own.
  std::vector<Event> takeEvents();

 private:
  class Recorder;
  WebViewPreload() = default;

  std::shared_ptr<platform::WebViewEngine> webView_;
  std::shared_ptr<WebViewFallback> fallback_;
  std::shared_ptr<Recorder> recorder_;
  std::vector<std::string> handlerNames_;
  platform::Observation urls_;
  std::optional<base::Url> initialURL_;
  base::Url startURL_;
};

}  // namespace veranto::bridge
