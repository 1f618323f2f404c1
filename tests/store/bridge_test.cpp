// The bridge on the simulated web view: the start page, the fallback to the bundled
// offline page, the scene forwarder's opened URLs, and the bundled page registry.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/bridge_view_controller.h"
#include "bridge/bundled_pages.h"
#include "bridge/scene_delegate_forwarder.h"
#include "testing/sim_world.h"
#include "ui/label.h"

namespace veranto {
namespace {

using platform::LoadErrorKind;
using sim::SimLoadOutcome;

// The tests compare these as whole strings with what url.string() returns, so they must be spelled
// exactly as base::Url gives them back, including the slash after the host.
constexpr const char* kStart = "https://shop.example/";
constexpr const char* kOffline = "app://localhost/offline.html";

// A bridge screen with a start page that accepts URLs on one host, and that records what
// it saw when its did-load hook ran.
class TestBridgeViewController : public bridge::BridgeViewController {
 public:
  // Leaving the argument out gives the normal start page, while passing std::nullopt gives a
  // screen whose startURL() is empty, which is how a test asks for no first load.
  explicit TestBridgeViewController(std::optional<std::string> start = std::string(kStart))
      : start_(std::move(start)) {}

  // host() can be empty, so it is tested before it is dereferenced; a URL without a host is
  // refused.
  bool acceptsOpenedURL(const base::Url& url) const override {
    return url.host() && *url.host() == "shop.example";
  }

  // Written by bridgeDidLoad() and read by the tests once the view is loaded. loadsBeforeHook also
  // stays 0 when there was no web view to count on, so a zero proves the order of hook and first
  // load only together with hadWebViewInHook.
  int hookCalls = 0;
  bool hadWebViewInHook = false;
  std::size_t loadsBeforeHook = 0;

 protected:
  // The base hook runs first, then the state is noted. Without a web view the cast gives null and
  // the count is left alone, so this override also works when the platform cannot make one.
  void bridgeDidLoad() override {
    BridgeViewController::bridgeDidLoad();
    ++hookCalls;
    hadWebViewInHook = webView() != nullptr;
    if (auto* page = dynamic_cast<sim::SimWebView*>(webView().get())) {
      loadsBeforeHook = page->loadRequests().size();
    }
  }
  std::optional<base::Url> startURL() const override {
    return start_ ? base::Url::parse(*start_) : std::nullopt;
  }

 private:
  std::optional<std::string> start_;
};

class BridgeTest : public ::testing::Test {
 protected:
  // Loads the view but does not run the queue, so the start page is requested and not yet finished
  // on return. Tests use that gap to add an observer, start another load or release the screen
  // before the first outcome arrives.
  std::shared_ptr<TestBridgeViewController> makeLoaded(
      std::optional<std::string> start = std::string(kStart)) {
    auto controller = std::make_shared<TestBridgeViewController>(std::move(start));
    controller->loadViewIfNeeded();
    return controller;
  }

  // Every URL the web view reports, read when the change is reported.
  std::vector<std::string> urls;
  // The callback holds references to the fixture and to the page, so the returned observation must
  // not outlive either of them. Callers keep it in a variable for as long as they want changes
  // recorded.
  platform::Observation recordURLs(sim::SimWebView& page) {
    return page.observeURL([this, &page] {
      urls.push_back(page.url() ? page.url()->string() : std::string("(none)"));
    });
  }

  // Lists requests, not successes: a start page that fails or is replaced halfway is still the
  // first entry, ahead of whatever was loaded after it.
  std::vector<std::string> loadedURLs(const sim::SimWebView& page) {
    std::vector<std::string> loaded;
    for (const auto& request : page.loadRequests())
      loaded.push_back(request.url.string());
    return loaded;
  }

  // As a fixture member it exists before a test body makes a controller, and it is destroyed after
  // the controllers and observations local to that body.
  sim::SimWorld world;
};

TEST_F(BridgeTest, MakesTheWebViewWithItsViewAndLoadsTheStartPageAfterTheHook) {
  auto controller = std::make_shared<TestBridgeViewController>();
  EXPECT_EQ(controller->webView(), nullptr);
  EXPECT_EQ(world.lastWebView(), nullptr);

  controller->loadViewIfNeeded();
  // The second call must change nothing: the checks below still find one web view, one hook call
  // and one load.
  controller->loadViewIfNeeded();
  ASSERT_NE(controller->webView(), nullptr);
  EXPECT_EQ(world.webViews().all().size(), 1u);
  // The web view's place in the tree fills the root view.
  ASSERT_NE(controller->webViewSlot(), nullptr);
  EXPECT_EQ(controller->webViewSlot()->superview(), controller->view().get());
  EXPECT_EQ(controller->webViewSlot()->engineView(), controller->webView());
  EXPECT_EQ(controller->hookCalls, 1);
  EXPECT_TRUE(controller->hadWebViewInHook);
  // Scripts the hook installs are in place before the first document starts.
  EXPECT_EQ(controller->loadsBeforeHook, 0u);

  auto& page = *world.lastWebView();
  ASSERT_EQ(page.loadRequests().size(), 1u);
  EXPECT_EQ(page.loadRequests()[0].url.string(), kStart);
  EXPECT_EQ(page.loadRequests()[0].cachePolicy, platform::CachePolicy::protocolDefault);
  EXPECT_DOUBLE_EQ(page.loadRequests()[0].timeoutSeconds, 60);
  // The URL is the start page's at once; the page follows.
  ASSERT_TRUE(page.url());
  EXPECT_EQ(page.url()->string(), kStart);
  world.runUntilIdle();
  ASSERT_TRUE(page.shownPage());
  EXPECT_EQ(page.shownPage()->string(), kStart);
}

// A desktop whose web engine could not be loaded: the screen is not left blank.
TEST_F(BridgeTest, WithoutAWebViewFactoryTheScreenShowsTheOfflinePagesTextAndCallsTheHook) {
  // Has to be cleared before the view is loaded, because that is when the controller asks for its
  // web view.
  world.platform().makeWebView = nullptr;
  auto controller = makeLoaded();
  EXPECT_EQ(controller->webView(), nullptr);
  EXPECT_EQ(controller->webViewSlot(), nullptr);
  EXPECT_EQ(controller->hookCalls, 1);
  world.runUntilIdle();

  const auto& shown = controller->unavailableView();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->superview(), controller->view().get());
  std::vector<std::string> texts;
  // Children that are not labels are skipped and the rest are taken in subview order, so the
  // heading has to come before the paragraph.
  for (const auto& child : shown->subviews()) {
    if (auto* label = dynamic_cast<const ui::Label*>(child.get())) texts.push_back(label->text());
  }
  EXPECT_EQ(texts,
            (std::vector<std::string>{
                "The store cannot be reached",
                "Your device seems to be offline, or the store is not answering right now."}));
}

TEST_F(BridgeTest, WithAWebViewThereIsNoStandInForIt) {
  auto controller = makeLoaded();
  EXPECT_EQ(controller->unavailableView(), nullptr);
}

// The sample holds a trap for each step: a paragraph before the heading, a "<pre>" that begins
// like "<p", attributes on both tags, a line break that must become a space, and a second
// paragraph to ignore. A heading that is never closed gives an empty text, not the rest of the
// page.
TEST(BundledPageText, TakesTheFirstHeadingAndTheParagraphAfterItWithoutInnerTags) {
  const bridge::BundledPage page{
      "/x.html", "text/html",
      "<p>before</p><h1 class=\"t\">Gone <b>for\nnow</b></h1>"
      "<pre>not this</pre><p id=\"m\">Back <i>soon</i>.</p><p>later</p>"};
  const auto text = bridge::bundledPageText(page);
  EXPECT_EQ(text.heading, "Gone for now");
  EXPECT_EQ(text.paragraph, "Back soon.");
  EXPECT_EQ(bridge::bundledPageText({"/y.html", "text/html", "<h1>unclosed"}).heading, "");
}

TEST_F(BridgeTest, WithoutAStartPageNothingIsLoaded) {
  auto controller = makeLoaded(std::nullopt);
  world.runUntilIdle();
  EXPECT_TRUE(world.lastWebView()->loadRequests().empty());
  EXPECT_FALSE(world.lastWebView()->url());
}

// Which outcomes of the start page bring up the bundled offline page.
TEST_F(BridgeTest, FallsBackToTheOfflinePageOnlyWhenTheMainFrameReallyFailed) {
  struct Case {
    const char* name;
    SimLoadOutcome outcome;
    bool fallsBack;
  };
  const Case cases[] = {
      {"page shown", SimLoadOutcome::loads(), false},
      {"HTTP 500 is a page, not a failure", SimLoadOutcome::loads(500), false},
      {"HTTP 404 is a page, not a failure", SimLoadOutcome::loads(404), false},
      {"cancelled load", SimLoadOutcome::cancelled(), false},
      {"network failure", SimLoadOutcome::networkFailure(), true},
      {"other failure", SimLoadOutcome::failure(LoadErrorKind::other), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own world, so outcomes and web views do not carry over. The controller
    // uses this one even though the fixture's world exists too, which is why its web view is found
    // through local.
    sim::SimWorld local;
    local.webNetwork().setOutcome(kStart, c.outcome);
    auto controller = std::make_shared<TestBridgeViewController>();
    controller->loadViewIfNeeded();
    local.runUntilIdle();
    auto& page = *local.lastWebView();
    std::vector<std::string> expected = {kStart};
    // The whole list is compared, so a case without fallback also fails if the start page is
    // merely requested a second time.
    if (c.fallsBack) expected.push_back(kOffline);
    EXPECT_EQ(loadedURLs(page), expected);
    if (c.fallsBack) {
      ASSERT_TRUE(page.shownPage());
      EXPECT_EQ(page.shownPage()->string(), kOffline);
      EXPECT_EQ(page.loadRequests()[1].cachePolicy, platform::CachePolicy::protocolDefault);
    }
  }
}

TEST_F(BridgeTest, AFailedLoadReportsItsURLThenThePreviousPageThenTheOfflinePage) {
  auto controller = makeLoaded();
  auto& page = *world.lastWebView();
  auto observation = recordURLs(page);
  world.runUntilIdle();
  ASSERT_EQ(urls, std::vector<std::string>{kStart});

  // A later page fails: the page before it comes back for a moment, then the offline page.
  world.webNetwork().setAvailable(false);
  // With the network off this link fails, but the bundled page still loads, since it does not
  // depend on the network. The failed address is reported, yet it must not stay in the history
  // checked below.
  page.followLink("https://shop.example/p/2");
  world.runUntilIdle();
  EXPECT_EQ(urls, (std::vector<std::string>{kStart, "https://shop.example/p/2", kStart, kOffline}));
  // The offline page went into the history after the last page that was shown.
  ASSERT_EQ(page.backList().size(), 1u);
  EXPECT_EQ(page.backList()[0].string(), kStart);
}

TEST_F(BridgeTest, AFreshWebViewWhoseStartPageFailsGoesFromTheStartPageToNoneToTheOfflinePage) {
  world.webNetwork().setAvailable(false);
  auto controller = std::make_shared<TestBridgeViewController>();
  std::optional<platform::Observation> observation;
  // The observer is attached as the web view is made, inside loadViewIfNeeded(), and kept in the
  // outer optional because the callback returns long before the load ends. There is no earlier
  // page to go back to here, hence "(none)" between the two addresses.
  world.webViews().onMake = [&](sim::SimWebView& page) { observation = recordURLs(page); };
  controller->loadViewIfNeeded();
  world.runUntilIdle();
  EXPECT_EQ(urls, (std::vector<std::string>{kStart, "(none)", kOffline}));
}

TEST_F(BridgeTest, ASupersededLoadIsNotTakenForAnOutage) {
  world.webNetwork().loadDuration = 1.0;
  auto controller = makeLoaded();
  auto& page = *world.lastWebView();
  world.advance(0.5);
  ASSERT_TRUE(page.isLoading());
  // Half a second into a one-second load, this replaces the start page. If the bridge took the
  // dropped load for a failure, the offline page would appear as a third request and cover the
  // sale page.
  EXPECT_TRUE(controller->openURL(*base::Url::parse("https://shop.example/sale")));
  world.advance(2.0);
  EXPECT_EQ(loadedURLs(page), (std::vector<std::string>{kStart, "https://shop.example/sale"}));
  EXPECT_EQ(page.shownPage()->string(), "https://shop.example/sale");
}

TEST_F(BridgeTest, APageThatNeverAnswersFallsBackWhenTheRequestTimesOut) {
  world.webNetwork().setOutcome(kStart, SimLoadOutcome::timesOut());
  auto controller = makeLoaded();
  auto& page = *world.lastWebView();
  // The start page is requested with a 60-second timeout. At 59.9 virtual seconds nothing has
  // happened yet; the next 0.2 brings the clock to 60.1, past the limit.
  world.advance(59.9);
  EXPECT_EQ(page.loadRequests().size(), 1u);
  world.advance(0.2);
  EXPECT_EQ(loadedURLs(page), (std::vector<std::string>{kStart, kOffline}));
}

TEST_F(BridgeTest, AnOfflinePageThatCannotLoadIsNotRetriedInALoop) {
  world.webNetwork().setAvailable(false);
  // The fallback itself fails here. The bridge must not answer that failure with another fallback,
  // or the requests would go on without end; the empty queue shows that no retry is waiting for
  // later either.
  world.webNetwork().setOutcome(kOffline, SimLoadOutcome::failure(LoadErrorKind::other));
  auto controller = makeLoaded();
  world.runUntilIdle();
  EXPECT_EQ(loadedURLs(*world.lastWebView()), (std::vector<std::string>{kStart, kOffline}));
  EXPECT_EQ(world.queue().pendingCount(), 0u);
}

TEST_F(BridgeTest, AReleasedScreenNoLongerReactsToItsWebView) {
  world.webNetwork().setAvailable(false);
  auto controller = makeLoaded();
  std::weak_ptr<TestBridgeViewController> weak = controller;
  auto page = world.webViews().all().back();
  controller.reset();
  // The web view is still held by page and its load is still pending, so this shows that neither
  // keeps the screen alive. The failure then arrives with no screen to request the offline page.
  EXPECT_TRUE(weak.expired());
  world.runUntilIdle();
  EXPECT_EQ(loadedURLs(*page), std::vector<std::string>{kStart});
}

TEST_F(BridgeTest, AfterTheWebProcessEndsThePageIsLoadedAgain) {
  auto controller = makeLoaded();
  auto& page = *world.lastWebView();
  world.runUntilIdle();
  page.followLink("https://shop.example/cart");
  world.runUntilIdle();
  page.terminateWebProcess();
  // The shown page is gone at once, but the reload needs the queue to run. It must bring back the
  // cart, where the user was, not the start page.
  EXPECT_FALSE(page.shownPage());
  world.runUntilIdle();
  EXPECT_EQ(loadedURLs(page).back(), "https://shop.example/cart");
  ASSERT_TRUE(page.shownPage());
  EXPECT_EQ(page.shownPage()->string(), "https://shop.example/cart");
}

// --- The scene forwarder ---

TEST_F(BridgeTest, AnOpenedURLIsLoadedOnlyWhenTheBridgeScreenAcceptsIt) {
  auto controller = makeLoaded();
  world.runUntilIdle();
  auto& page = *world.lastWebView();
  auto scene = world.makeWindowScene();
  auto& forwarder = bridge::SceneDelegateForwarder::shared();

  forwarder.openURLContexts(scene, {{*base::Url::parse("https://evil.example/phish")}});
  // This host would be accepted, so the URL is left unloaded because it comes from a continued
  // activity, not because of its address.
  forwarder.continueUserActivity(scene, {"browsing", base::Url::parse("https://shop.example/x")});
  world.runUntilIdle();
  EXPECT_EQ(loadedURLs(page), std::vector<std::string>{kStart});

  // The first accepted URL wins: the foreign host is passed over, /p/7 is loaded and /p/8 is
  // ignored although it would be accepted too.
  forwarder.openURLContexts(scene, {{*base::Url::parse("https://evil.example/")},
                                    {*base::Url::parse("https://shop.example/p/7")},
                                    {*base::Url::parse("https://shop.example/p/8")}});
  world.runUntilIdle();
  EXPECT_EQ(loadedURLs(page), (std::vector<std::string>{kStart, "https://shop.example/p/7"}));
  EXPECT_EQ(page.url()->string(), "https://shop.example/p/7");
}

TEST_F(BridgeTest, AnOpenedURLWithoutABridgeScreenIsDropped) {
  auto scene = world.makeWindowScene();
  auto& forwarder = bridge::SceneDelegateForwarder::shared();
  platform::SceneConnectionOptions options;
  options.urlContexts = {{*base::Url::parse("https://shop.example/p/1")}};
  // Nothing is kept for later: the screen made below loads just its start page, so URLs that came
  // before it are lost, like the one sent after it has gone.
  forwarder.sceneWillConnect(scene, {}, options);
  forwarder.openURLContexts(scene, options.urlContexts);

  auto controller = makeLoaded();
  auto page = world.webViews().all().back();
  controller.reset();  // the screen has gone: its web view is no target any more
  forwarder.openURLContexts(scene, options.urlContexts);
  world.runUntilIdle();
  EXPECT_EQ(loadedURLs(*page), std::vector<std::string>{kStart});
  EXPECT_EQ(world.webViews().all().size(), 1u);
}

// --- Bundled pages ---

TEST(BundledPagesTest, ServesTheOfflinePageAndNothingElse) {
  const bridge::BundledPage* page = bridge::bundledPage("/offline.html");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->mimeType, "text/html");
  const std::string contents(page->contents);
  EXPECT_NE(contents.find("<html"), std::string::npos);
  // These strings are matched byte for byte, so a change to the call or the colour in the page
  // needs the same change here.
  EXPECT_NE(contents.find("window.NuvoAndroid.openNetworkSettings()"), std::string::npos);
  EXPECT_NE(contents.find("#4F46E5"), std::string::npos);
  EXPECT_EQ(contents.find('\0'), std::string::npos);

  // The lookup is an exact match on the path. It does not trim, fold case or resolve dots, so even
  // spellings a file system would treat as the same file find nothing.
  for (const char* path :
       {"", "/", "offline.html", "/offline.html/", "//offline.html", "/./offline.html",
        "/../offline.html", "/pages/offline.html", "/pages/../offline.html", "/OFFLINE.HTML",
        "/offline.htm", "/offline.html\n", "/../../etc/passwd"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(bridge::bundledPage(path), nullptr);
  }
}

TEST(BundledPagesTest, ServesOnlyAppURLsOnLocalhost) {
  struct Case {
    const char* url;
    bool served;
  };
  // An escaped slash is not a separator: "..%2foffline.html" stays a single segment, is not
  // resolved as a step up, and matches no page. A query is ignored, while a port or a user name
  // makes the URL foreign.
  const Case cases[] = {
      {"app://localhost/offline.html", true},
      {"app://LocalHost/offline.html", true},  // hosts compare without case
      {"app://localhost/offline.html?from=store", true},
      {"app://127.0.0.1/offline.html", false},
      {"app://localhost:8080/offline.html", false},
      {"app://user@localhost/offline.html", false},
      {"https://localhost/offline.html", false},
      {"app://localhost/missing.html", false},
      // The URL parser resolves dot segments (escaped or not) before the registry sees the
      // path: this names the shipped page itself, and nothing above "/" is reachable.
      {"app://localhost/%2e%2e/offline.html", true},
      {"app://localhost/%2e%2e/%2e%2e/etc/passwd", false},
      {"app://localhost/..%2foffline.html", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto url = base::Url::parse(c.url);
    // Each URL has to parse, so that a refusal below comes from the registry and not from the
    // parser.
    ASSERT_TRUE(url);
    EXPECT_EQ(bridge::bundledPageFor(*url) != nullptr, c.served);
  }
  const base::Url& offline = bridge::bundledOfflinePageURL();
  EXPECT_EQ(offline.string(), kOffline);
  EXPECT_EQ(offline.host(), "localhost");
  EXPECT_EQ(offline.path(), "/offline.html");
}

}  // namespace
}  // namespace veranto
