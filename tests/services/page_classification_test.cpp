// Which pages are the storefront, the bundled offline page, and trusted.
#include <gtest/gtest.h>

#include "app/support/page_classification.h"
#include "backends/sim/sim_world.h"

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

}  // namespace
}  // namespace veranto
