/*
 * Gives a screen its web view, adopted from a preload or newly made by the platform, and starts
 * its first page. loadView() chooses the view and lays it out, or shows the offline page's text
 * when there is none. viewDidLoad() must follow it: it takes over the preload's fallback, URLs and
 * events, or attaches a new fallback, and loads the start page if needed.
 */
#include "bridge/bridge_view_controller.h"

#include "base/weak.h"
#include "bridge/bundled_pages.h"
#include "platform/debug_log.h"
#include "platform/platform.h"
#include "ui/label.h"

namespace veranto::bridge {
namespace {
// Held weakly, so current() gives null once the screen that loaded last has gone, even if an
// earlier one is still alive.
std::weak_ptr<BridgeViewController>& latest() {
  static std::weak_ptr<BridgeViewController> controller;
  return controller;
}

// The bundled offline page's heading and text on its own colours, centred.
std::shared_ptr<ui::View> makeUnavailableView() {
  const BundledPage* page = bundledPage(kOfflinePagePath);
  // A missing page leaves both labels with default text instead of failing.
  const BundledPageText text = page ? bundledPageText(*page) : BundledPageText{};
  auto view = ui::View::make();
  view->setBackgroundColor(base::Color::fromHex(0xF8FAFC));
  view->setLayout(ui::Layout().edges(0));
  auto heading = ui::Label::make(text.heading);
  heading->setFont(ui::Font::system(23, ui::FontWeight::medium));
  heading->setTextColor(base::Color::fromHex(0x0F172A));
  heading->setTextAlignment(ui::TextAlignment::center);
  heading->setNumberOfLines(0);
  auto paragraph = ui::Label::make(text.paragraph);
  paragraph->setFont(ui::Font::system(15));
  paragraph->setTextColor(base::Color::fromHex(0x64748B));
  paragraph->setTextAlignment(ui::TextAlignment::center);
  paragraph->setNumberOfLines(0);
  view->addSubview(heading);
  view->addSubview(paragraph);
  heading->setLayout(ui::Layout().centerY(-24).leading(32).trailing(32));
  paragraph->setLayout(ui::Layout().top(12, ui::below(heading)).leading(32).trailing(32));
  return view;
}
}  // namespace

BridgeViewController::~BridgeViewController() = default;

std::shared_ptr<BridgeViewController> BridgeViewController::current() {
  return latest().lock();
}

// With this answer openURL() returns false before it loads anything.
bool BridgeViewController::acceptsOpenedURL(const base::Url&) const {
  return false;
}

bool BridgeViewController::openURL(const base::Url& url) {
  if (!webView_ || !acceptsOpenedURL(url)) return false;
  webView_->load(bridgeRequestFor(url));
  return true;
}

void BridgeViewController::loadView() {
  ui::ViewController::loadView();
  if (adoptsPreloadedWebView()) preload_ = WebViewPreload::take();
  if (preload_ && preload_->webView()) {
    webView_ = preload_->webView();
  } else {
    // A preload without a web view is dropped here, so viewDidLoad() attaches a new fallback
    // instead of adopting one.
    preload_.reset();
    auto& platform = platform::Platform::current();
    if (platform.makeWebView) webView_ = platform.makeWebView();
  }
  if (!webView_) {
    platform::debugLog([] { return std::string("no web view: showing the offline page's text"); });
    unavailableView_ = makeUnavailableView();
    view()->addSubview(unavailableView_);
    return;
  }
  // The page fills the screen, under the status bar and the home indicator.
  webViewSlot_ = ui::WebViewSlot::make();
  webViewSlot_->setEngineView(webView_);
  webViewSlot_->setLayout(ui::Layout().edges(0));
  view()->addSubview(webViewSlot_);
}

void BridgeViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  if (auto self = weak_from_this().lock()) {
    latest() = std::static_pointer_cast<BridgeViewController>(self);
  }
  if (preload_) {
    // The same rules, and the same count of recent ends, from the preload's first load on.
    adoptedPreload_ = true;
    fallback_ = preload_->fallback();
    preloadInitialURL_ = preload_->initialURL();
    preloadStartURL_ = preload_->startURL();
    preloadEvents_ = preload_->takeEvents();
    preload_.reset();
  } else if (webView_) {
    // The weak pointer is tested before the raw `this` is used, because the fallback may ask for
    // the URL after the screen has gone.
    fallback_ = WebViewFallback::attach(
        webView_, [weak = weak_from_this(), this]() -> std::optional<base::Url> {
          if (weak.expired()) return std::nullopt;
          return startURL();
        });
  }
  // Runs before the load below, and once fallback_ and the preload's values are in place.
  bridgeDidLoad();
  // A preloaded view loads its start page already, unless the screen wants another now.
  if (webView_) {
    auto start = startURL();
    // A preload begun at /a is left alone while startURL() still gives /a; if it now gives /b, /b
    // is loaded. Without a preload, whatever start URL there is gets loaded.
    if (start && (!adoptedPreload_ || start != preloadStartURL_)) {
      webView_->load(bridgeRequestFor(*start));
    }
  }
}

}  // namespace veranto::bridge
