// The module's prewarm: a hidden about:blank view starts the web process before any web
// view is asked for; the next view runs its pages in that same process (with working page
// messages), and once it exists, or the prewarm is dropped, no extra web process is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "webkit_test_support.h"

namespace veranto {
namespace {

using test::currentWebProcesses;
using test::newWebProcesses;
using test::spinUntil;

class CountingHandler final : public platform::ScriptMessageHandler {
 public:
  void didReceiveScriptMessage(platform::UserContentController&,
                               const platform::ScriptMessage&) override {
    ++count;
  }
  int count = 0;
};

TEST(PrewarmTest, TheNextViewRunsInTheWebProcessStartedAheadAndTheHiddenViewGoes) {
  test::PageServer server;
  server.page("/",
              "<title>store</title><script>"
              "window.webkit.messageHandlers.probe.postMessage('content')</script>");
  const auto before = currentWebProcesses();
  webkit::WebKitModuleImpl module(test::ephemeralOptions());

  module.prewarm();
  module.prewarm();  // one hidden view, however often asked
  EXPECT_TRUE(module.isPrewarmed());
  ASSERT_TRUE(spinUntil([&] { return newWebProcesses(before).size() == 1; }));
  const std::set<int> warm = newWebProcesses(before);

  auto engine = module.makeEngine();
  EXPECT_FALSE(module.isPrewarmed());
  auto handler = std::make_shared<CountingHandler>();
  ASSERT_TRUE(engine->userContentController()->addScriptMessageHandler(handler, "probe"));
  test::EngineWindow window(engine->widget());
  engine->load(platform::WebRequest{*base::Url::parse(server.url("/")),
                                    platform::CachePolicy::protocolDefault, 30});
  ASSERT_TRUE(test::waitForPage(*engine, server.url("/")));
  EXPECT_EQ(test::evaluateText(*engine, "document.title"), "store");
  ASSERT_TRUE(spinUntil([&] { return handler->count == 1; }));
  // The page is in the process started ahead, and it is the only one.
  EXPECT_EQ(newWebProcesses(before), warm);
}

TEST(PrewarmTest, ADroppedPrewarmLeavesNoWebProcessAndTheNextViewStartsItsOwn) {
  test::PageServer server;
  server.page("/", "<title>later</title>");
  const auto before = currentWebProcesses();
  webkit::WebKitModuleImpl module(test::ephemeralOptions());

  module.prewarm();
  ASSERT_TRUE(spinUntil([&] { return newWebProcesses(before).size() == 1; }));
  module.dropPrewarm();
  EXPECT_FALSE(module.isPrewarmed());
  EXPECT_TRUE(spinUntil([&] { return newWebProcesses(before).empty(); }));

  auto engine = module.makeEngine();
  test::EngineWindow window(engine->widget());
  engine->load(platform::WebRequest{*base::Url::parse(server.url("/")),
                                    platform::CachePolicy::protocolDefault, 30});
  ASSERT_TRUE(test::waitForPage(*engine, server.url("/")));
  EXPECT_EQ(test::evaluateText(*engine, "document.title"), "later");
}

}  // namespace
}  // namespace veranto
