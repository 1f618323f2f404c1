// The page's message channel under hostile pages: which top pages may open Settings
// (look-alike hosts, userinfo tricks, case, a trailing dot, loopback pages), bodies of
// every JSON type, bursts of thousands of messages, and messages after the screen is gone.
//
// The engine does not say which frame posted a message, so the page shown when the
// message is handled decides; the simulated web view has no frames and stands for that.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/screens/store_view_controller.h"
#include "app/services/app_router.h"
#include "app/services/page_message.h"
#include "testing/sim_world.h"

namespace veranto {
namespace {

using app::PageAction;
using app::StoreViewController;
using platform::ScriptMessage;
using platform::ScriptValue;

ScriptValue openSettingsBody() {
  return ScriptValue::dictionary({{"action", ScriptValue::text("openNetworkSettings")}});
}

// A launched world (store host "shop.veranto.example") with the store screen as its root.
struct StoreWorld {
  StoreWorld() { store = world.showStore(); }
  sim::SimWebView& page() { return *world.lastWebView(); }
  void show(const std::string& url) {
    page().setHistory({}, url);
    world.runUntilIdle();
  }
  // The router installs another screen; nothing but the window held the store.
  void replaceStore() {
    app::AppRouter::shared().setRoot(std::make_shared<ui::ViewController>(), false);
  }
  std::size_t settingsOpened() {
    std::size_t count = 0;
    for (const auto& url : world.system().openedURLs)
      count += url == "app-settings:" ? 1 : 0;
    return count;
  }

  sim::SimWorld world;
  std::weak_ptr<StoreViewController> store;
};

TEST(PageMessage, OnlyAnOpenNetworkSettingsDictionaryUnderTheHandlerNameIsAnAction) {
  const double nan = std::nan("");
  struct Case {
    const char* name;
    ScriptMessage message;
    bool accepted;
  };
  auto under = [](const char* name, ScriptValue body) { return ScriptMessage{name, body}; };
  auto withAction = [](ScriptValue action) {
    return ScriptMessage{"nuvoNative", ScriptValue::dictionary({{"action", std::move(action)}})};
  };
  const Case cases[] = {
      {"the action", under("nuvoNative", openSettingsBody()), true},
      {"other keys beside it",
       under("nuvoNative",
             ScriptValue::dictionary({{"from", ScriptValue::array({})},
                                      {"action", ScriptValue::text("openNetworkSettings")},
                                      {"n", ScriptValue::number(nan)}})),
       true},
      // Every JSON type as the body.
      {"null body", under("nuvoNative", ScriptValue::null()), false},
      {"true body", under("nuvoNative", ScriptValue::boolean(true)), false},
      {"number body", under("nuvoNative", ScriptValue::number(1)), false},
      {"NaN body", under("nuvoNative", ScriptValue::number(nan)), false},
      {"text body", under("nuvoNative", ScriptValue::text("openNetworkSettings")), false},
      {"array body",
       under("nuvoNative", ScriptValue::array({ScriptValue::text("action"),
                                               ScriptValue::text("openNetworkSettings")})),
       false},
      {"array holding the dictionary",
       under("nuvoNative", ScriptValue::array({openSettingsBody()})), false},
      {"empty dictionary", under("nuvoNative", ScriptValue::dictionary({})), false},
      {"a value without a native counterpart", under("nuvoNative", ScriptValue::other()), false},
      // Every JSON type as the action.
      {"null action", withAction(ScriptValue::null()), false},
      {"true action", withAction(ScriptValue::boolean(true)), false},
      {"number action", withAction(ScriptValue::number(0)), false},
      {"array action", withAction(ScriptValue::array({ScriptValue::text("openNetworkSettings")})),
       false},
      {"nested dictionary action", withAction(openSettingsBody()), false},
      {"other action", withAction(ScriptValue::other()), false},
      // Near misses of the action text and the key.
      {"action in another case", withAction(ScriptValue::text("OpenNetworkSettings")), false},
      {"action with a space", withAction(ScriptValue::text("openNetworkSettings ")), false},
      {"action with a NUL", withAction(ScriptValue::text(std::string("openNetworkSettings\0", 20))),
       false},
      {"action cut short", withAction(ScriptValue::text("openNetworkSetting")), false},
      {"empty action", withAction(ScriptValue::text("")), false},
      {"key in another case",
       under("nuvoNative",
             ScriptValue::dictionary({{"Action", ScriptValue::text("openNetworkSettings")}})),
       false},
      {"key with a NUL",
       under("nuvoNative", ScriptValue::dictionary({{std::string("action\0", 7),
                                                     ScriptValue::text("openNetworkSettings")}})),
       false},
      // A key given twice: an object has it once, the first time it was written.
      {"first of two actions counts",
       under("nuvoNative",
             ScriptValue::dictionary({{"action", ScriptValue::text("openNetworkSettings")},
                                      {"action", ScriptValue::text("other")}})),
       true},
      {"a later action does not",
       under("nuvoNative",
             ScriptValue::dictionary({{"action", ScriptValue::text("other")},
                                      {"action", ScriptValue::text("openNetworkSettings")}})),
       false},
      // The handler name.
      {"another handler", under("nuvo", openSettingsBody()), false},
      {"name in another case", under("nuvonative", openSettingsBody()), false},
      {"empty name", under("", openSettingsBody()), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app::pageActionFor(c.message).has_value(), c.accepted);
  }
  // A name that really holds a NUL (not cut at it by a C string) is another name.
  EXPECT_FALSE(
      app::pageActionFor(ScriptMessage{std::string("nuvoNative\0", 11), openSettingsBody()}));
}

// A page chooses how many keys it posts: every key is kept once, in the page's order,
// and finding the duplicates must not take time in the square of the keys (50,000 keys
// took seconds that way, on the main thread).
TEST(PageMessage, ADictionaryOfManyKeysKeepsTheFirstOfEachInOrder) {
  constexpr int kKeys = 50000;
  // Appended in place: GCC 12 at -O3 warns falsely (-Wrestrict) on "k" + std::to_string(i).
  auto key = [](int i) { return std::string("k").append(std::to_string(i)); };
  ScriptValue::Dictionary entries;
  for (int i = 0; i < kKeys; ++i)
    entries.emplace_back(key(i), ScriptValue::number(i));
  for (int i = 0; i < kKeys; i += 2)
    entries.emplace_back(key(i), ScriptValue::number(-1));
  entries.emplace_back("action", ScriptValue::text("openNetworkSettings"));
  const ScriptValue body = ScriptValue::dictionary(std::move(entries));

  const auto& kept = body.dictionaryValue();
  ASSERT_EQ(kept.size(), static_cast<std::size_t>(kKeys + 1));
  for (int i = 0; i < kKeys; i += 997) {
    EXPECT_EQ(kept[i].first, key(i));
    EXPECT_EQ(kept[i].second, ScriptValue::number(i));
  }
  EXPECT_EQ(kept.back().first, "action");
  EXPECT_EQ(app::pageActionFor({"nuvoNative", body}), PageAction::openNetworkSettings);
}

// What the page shown when the message arrives makes of it.
TEST(MessageChannel, OnlyPagesOnTheStoreHostsAndLoopbackOpenSettings) {
  struct Case {
    const char* page;
    bool opens;
  };
  const Case cases[] = {
      {"https://shop.veranto.example/", true},
      {"https://shop.veranto.example/p/1?x=%2F#top", true},
      {"https://SHOP.Veranto.EXAMPLE/cart", true},  // hosts compare without case
      {"http://shop.veranto.example:8080/", true},  // neither scheme nor port matter
      {"https://eu.shop.veranto.example/", true},
      {"https://a.b.shop.veranto.example/", true},
      {"https://shop.veranto.example/offline.html", true},  // trusted, though no storefront
      {"https://sh%6Fp.veranto.example/", true},            // an escaped letter is that letter
      {"https://@shop.veranto.example/", true},             // an empty user changes nothing
      {"app://localhost/offline.html", true},
      {"http://localhost:3000/dev", true},
      {"http://LOCALHOST/", true},
      {"http://127.0.0.1/x", true},
      // Look-alikes.
      {"https://shop.veranto.example.evil.com/", false},
      {"https://evilshop.veranto.example/", false},
      {"https://shop-veranto.example/", false},
      {"https://shopveranto.example/", false},
      {"https://veranto.example/", false},  // the parent domain is not the store
      {"https://shop.veranto.exampl/", false},
      {"https://shop.veranto.example./", false},  // a trailing dot is another spelling
      {"https://shop.veranto.example%2e/", false},
      {"https://xn--shop-veranto-example.com/", false},
      {"https://shop.xn--veranto-example.example/", false},
      {"https://xn--shp-veranto-x9a.example/", false},
      {"https://shop.ver\xD0\xB0nto.example/", false},  // a Cyrillic "а", turned into xn--
      // Userinfo and delimiter tricks: the host is what follows the "@".
      {"https://shop.veranto.example@evil.example/", false},
      {"https://shop.veranto.example:443@evil.example/", false},
      {"https://shop.veranto.example;@evil.example/", false},
      {"https://evil.example/@shop.veranto.example", false},
      {"https://evil.example/shop.veranto.example", false},
      {"https://evil.example?@shop.veranto.example", false},
      {"https://evil.example#@shop.veranto.example", false},
      {"https://evil.example/?u=https://shop.veranto.example/", false},
      // Other hosts and loopback look-alikes.
      {"https://elsewhere.example/", false},
      {"http://127.0.0.2/", false},
      {"http://[::1]/", false},
      {"http://localhost.evil.example/", false},
      {"http://evil-localhost/", false},
      {"https:shop.veranto.example", false},  // no host at all
      {"about:blank", false},
      {"app://evil.example/offline.html", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    StoreWorld w;
    w.show(c.page);
    ASSERT_TRUE(w.page().postMessage("nuvoNative", openSettingsBody()));
    w.world.runUntilIdle();
    EXPECT_EQ(w.settingsOpened(), c.opens ? 1u : 0u);
  }
}

// The page that counts is the one shown when the message is handled, not when it was
// posted: a storefront page that posts and is then left for another host asks for nothing.
TEST(MessageChannel, APageLeftBeforeItsMessageIsHandledAsksForNothing) {
  StoreWorld w;
  w.show("https://shop.veranto.example/");
  w.page().postMessage("nuvoNative", openSettingsBody());
  w.page().setHistory({}, "https://elsewhere.example/");
  w.world.runUntilIdle();
  EXPECT_EQ(w.settingsOpened(), 0u);
}

TEST(MessageChannel, EveryAcceptedMessageOfABurstOpensSettingsOnceAndNothingPilesUp) {
  constexpr int kMessages = 10000;
  StoreWorld w;
  w.show("https://shop.veranto.example/");
  const long storeUses = w.store.use_count();
  for (int i = 0; i < kMessages; ++i) {
    // Every other message is one the channel drops.
    ASSERT_TRUE(w.page().postMessage(
        "nuvoNative", i % 2 == 0 ? openSettingsBody() : ScriptValue::text("openNetworkSettings")));
  }
  EXPECT_EQ(w.settingsOpened(), 0u);  // nothing is handled while the page posts
  w.world.runUntilIdle();
  EXPECT_EQ(w.settingsOpened(), static_cast<std::size_t>(kMessages / 2));
  EXPECT_EQ(w.world.queue().pendingCount(), 0u);
  // The screen keeps nothing per message: one handler, and no new owners of the screen.
  EXPECT_EQ(w.page().content()->handlerNames(), std::vector<std::string>{"nuvoNative"});
  EXPECT_EQ(w.store.use_count(), storeUses);

  // The next burst on another host opens nothing.
  w.show("https://elsewhere.example/");
  for (int i = 0; i < kMessages; ++i)
    w.page().postMessage("nuvoNative", openSettingsBody());
  w.world.runUntilIdle();
  EXPECT_EQ(w.settingsOpened(), static_cast<std::size_t>(kMessages / 2));
}

TEST(MessageChannel, ABurstHandledAfterTheScreenIsReplacedDoesNothing) {
  constexpr int kMessages = 10000;
  StoreWorld w;
  w.show("https://shop.veranto.example/");
  auto& queue = w.world.queue();
  // Half of the burst is handled while the screen lives; the router replaces it in the
  // middle of the burst; the page keeps posting to the handler it was given.
  for (int i = 0; i < kMessages / 2; ++i)
    w.page().postMessage("nuvoNative", openSettingsBody());
  queue.post([&w] { w.replaceStore(); });
  for (int i = 0; i < kMessages / 2; ++i)
    ASSERT_TRUE(w.page().postMessage("nuvoNative", openSettingsBody()));
  w.world.runUntilIdle();
  EXPECT_TRUE(w.store.expired());
  EXPECT_EQ(w.settingsOpened(), static_cast<std::size_t>(kMessages / 2));

  for (int i = 0; i < kMessages; ++i)
    w.page().postMessage("nuvoNative", openSettingsBody());
  w.world.runUntilIdle();
  EXPECT_EQ(w.settingsOpened(), static_cast<std::size_t>(kMessages / 2));
  EXPECT_EQ(queue.pendingCount(), 0u);
}

}  // namespace
}  // namespace veranto
