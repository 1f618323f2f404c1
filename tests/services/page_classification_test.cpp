// Which pages are the storefront, the bundled offline page, and trusted.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/services/page_classification.h"
#include "testing/sim_world.h"

namespace veranto {
namespace {

constexpr const char* kStore = "shop.veranto.example";

TEST(PageClassification, Table) {
  struct Case {
    const char* url;
    bool storefront, offline, trusted;
  };
  const Case cases[] = {
      {"https://shop.veranto.example", true, false, true},
      {"https://shop.veranto.example/", true, false, true},
      {"https://m.shop.veranto.example/products/42", true, false, true},
      {"https://a.b.shop.veranto.example/cart?x=offline.html", true, false, true},
      // Hosts are compared lower-cased; scheme and port do not matter.
      {"HTTPS://Shop.Veranto.EXAMPLE/cart", true, false, true},
      {"http://shop.veranto.example:8080/cart", true, false, true},
      {"ftp://shop.veranto.example/", true, false, true},
      // "offline.html" anywhere in the path (decoded) is never a storefront page.
      {"https://shop.veranto.example/offline.html", false, false, true},
      {"https://shop.veranto.example/assets/myoffline.html5/x", false, false, true},
      {"https://shop.veranto.example/offline%2Ehtml", false, false, true},
      {"https://shop.veranto.example/OFFLINE.HTML", true, false, true},
      // The bundled offline page lives on a loopback host.
      {"app://localhost/offline.html", false, true, true},
      {"http://127.0.0.1:8080/deep/er/offline.html", false, true, true},
      {"http://LOCALHOST/offline.html", false, true, true},
      {"http://localhost/index.html", false, false, true},
      {"http://localhost/myoffline.html", false, false, true},  // no slash before the name
      {"http://localhost/offline.html/", false, false, true},
      {"http://127.0.0.2/offline.html", false, false, false},
      {"http://[::1]/offline.html", false, false, false},
      {"http://[::ffff:127.0.0.1]/offline.html", false, false, false},
      {"http://localhost.evil.example/offline.html", false, false, false},
      // Other hosts, however they are dressed up.
      {"https://evil.example/", false, false, false},
      {"https://evilshop.veranto.example/", false, false, false},  // suffix without the dot
      {"https://shop.veranto.example.evil.example/", false, false, false},
      {"https://shop.veranto.example@evil.example/", false, false, false},  // user info
      {"https://user:pw@shop.veranto.example/", true, false, true},
      {"https://shop.veranto.example./", false, false, false},  // trailing dot: another name
      {"https://veranto.example/", false, false, false},
      {"https://[2001:db8::1]/", false, false, false},
      // No host at all.
      {"file:///offline.html", false, false, false},
      {"about:blank", false, false, false},
      {"mailto:shop.veranto.example", false, false, false},
  };
  for (const auto& c : cases) {
    auto url = base::Url::parse(c.url);
    ASSERT_TRUE(url) << c.url;
    EXPECT_EQ(app::isStorefrontPage(*url, kStore), c.storefront) << c.url;
    EXPECT_EQ(app::isBundledOfflinePage(url), c.offline) << c.url;
    EXPECT_EQ(app::isTrustedPage(url, kStore), c.trusted) << c.url;
  }
}

TEST(PageClassification, NoURLIsNothing) {
  EXPECT_FALSE(app::isBundledOfflinePage(std::nullopt));
  EXPECT_FALSE(app::isTrustedPage(std::nullopt, kStore));
}

TEST(PageClassification, AnUpperCaseStoreHostMatchesToo) {
  auto url = base::Url::parse("https://m.shop.veranto.example/");
  EXPECT_TRUE(app::isStorefrontPage(*url, "Shop.Veranto.Example"));
  EXPECT_TRUE(app::isTrustedPage(url, "SHOP.VERANTO.EXAMPLE"));
}

TEST(PageClassification, AnEmptyStoreHostMatchesNoHost) {
  auto url = base::Url::parse("https://anything.example./");
  ASSERT_TRUE(url);
  EXPECT_FALSE(app::isStorefrontPage(*url, ""));
  EXPECT_FALSE(app::isTrustedPage(url, ""));
}

TEST(PageClassification, TheConfiguredStoreHostIsUsed) {
  sim::SimWorld world;
  auto store = base::Url::parse("https://shop.veranto.example/p/1");
  auto local = base::Url::parse("app://localhost/offline.html");
  EXPECT_TRUE(app::isStorefrontPage(*store));
  EXPECT_TRUE(app::isTrustedPage(store));

  world.setBundle({});  // no store host: no page is the store's, loopback stays trusted
  EXPECT_FALSE(app::isStorefrontPage(*store));
  EXPECT_FALSE(app::isTrustedPage(store));
  EXPECT_TRUE(app::isTrustedPage(local));
}

// What may be loaded when the system asks the app to open a URL. Text that does not parse
// never reaches the store screen, so it counts as refused.
TEST(OpenedURLs, OnlyHttpAndHttpsStorefrontPagesOpen) {
  struct Case {
    const char* home;
    const char* url;
    bool openable;
  };
  const char* store = "https://shop.veranto.example";
  const char* dev = "http://127.0.0.1:8080";
  const Case cases[] = {
      {store, "https://shop.veranto.example/sale?x=1", true},
      {store, "https://shop.veranto.example", true},
      {store, "http://shop.veranto.example/p/1", true},
      {store, "HTTPS://M.Shop.Veranto.Example/p/1#top", true},
      {store, "https://shop.veranto.example:8443/p/1", true},
      // Classified as the store's but not pages to show: script, files, the engine's own.
      {store,
       "javascript://shop.veranto.example/%0afetch('//evil.example');"
       "window.NuvoAndroid.openNetworkSettings()",
       false},
      {store, "JAVASCRIPT://shop.veranto.example/%0Aalert(1)", false},
      {store, "JavaScript://shop.veranto.example/%0aalert(1)", false},
      {store, "javascript:alert(1)", false},
      {store, "file://shop.veranto.example/etc/passwd", false},
      {store, "FILE://shop.veranto.example/etc/passwd", false},
      {store, "data://shop.veranto.example/text/html,<script>alert(1)</script>", false},
      {store, "data:text/html,<script>alert(1)</script>", false},
      {store, "blob:https://shop.veranto.example/0b1c5c2e", false},
      {store, "blob://shop.veranto.example/0b1c5c2e", false},
      {store, "about://shop.veranto.example/blank", false},
      {store, "about:blank", false},
      {store, "app://shop.veranto.example/offline.html", false},
      {store, "app://localhost/offline.html", false},
      {store, "view-source:https://shop.veranto.example/", false},
      {store, "view-source://shop.veranto.example/", false},
      {store, "ftp://shop.veranto.example/", false},
      {store, "ws://shop.veranto.example/", false},
      {store, "veranto-x://shop.veranto.example/", false},
      {store, "https+x://shop.veranto.example/", false},
      // Leading spaces and control characters, which an engine would strip.
      {store, " https://shop.veranto.example/", false},
      {store, "\thttps://shop.veranto.example/", false},
      {store, "\x01javascript://shop.veranto.example/%0aalert(1)", false},
      {store, "java\nscript://shop.veranto.example/%0aalert(1)", false},
      {store, "https://shop.veranto.example/\r\n", false},
      // User info: another host behind it, or credentials on the store's own.
      {store, "https://shop.veranto.example@evil.example/", false},
      {store, "https://shop.veranto.example:443@evil.example/", false},
      {store, "https://evil.example\\@shop.veranto.example/", false},
      {store, "https://user:pw@shop.veranto.example/", false},
      {store, "https://@shop.veranto.example/", false},
      // Not storefront pages at all.
      {store, "https://evil.example/", false},
      {store, "https://evilshop.veranto.example/", false},
      {store, "https://shop.veranto.example.evil.example/", false},
      {store, "https://shop.veranto.example/offline.html", false},
      {store, "http://localhost/offline.html", false},
      // A loopback development store: its own scheme and port only.
      {dev, "http://127.0.0.1:8080/p/1", true},
      {dev, "HTTP://127.0.0.1:8080", true},
      {dev, "http://127.0.0.1:8081/p/1", false},
      {dev, "http://127.0.0.1/p/1", false},
      {dev, "https://127.0.0.1:8080/p/1", false},
      {dev, "http://localhost:8080/p/1", false},
      {dev, "javascript://127.0.0.1:8080/%0aalert(1)", false},
      {dev, "file://127.0.0.1/etc/passwd", false},
      {"https://localhost", "https://localhost/p/1", true},
      {"https://localhost", "https://localhost:443/p/1", true},
      {"https://localhost", "https://localhost:8443/p/1", false},
      {"https://localhost", "http://localhost/p/1", false},
      {"http://localhost", "http://localhost:80/p/1", true},
  };
  for (const auto& c : cases) {
    auto home = base::Url::parse(c.home);
    ASSERT_TRUE(home) << c.home;
    auto url = base::Url::parse(c.url);
    EXPECT_EQ(url && app::isOpenableStoreURL(*url, *home), c.openable) << c.url;
  }
}

TEST(OpenedURLs, TheConfiguredStoreDecides) {
  sim::SimWorld world;
  auto page = base::Url::parse("http://127.0.0.1:8080/p/1");
  world.setBundle(platform::InfoDictionary{{{"StoreHost", std::string("127.0.0.1")},
                                            {"StorePort", std::int64_t{8080}},
                                            {"StoreScheme", std::string("http")}}});
  EXPECT_TRUE(app::isOpenableStoreURL(*page));
  world.setBundle(platform::InfoDictionary{{{"StoreHost", std::string("127.0.0.1")}}});
  EXPECT_FALSE(app::isOpenableStoreURL(*page));  // https on the default port
  world.setBundle({});
  EXPECT_FALSE(app::isOpenableStoreURL(*base::Url::parse("https://shop.veranto.example/")));
}

}  // namespace
}  // namespace veranto
