// The web view engine on real WebKit: URLs and their observation, script results and
// errors, user scripts in every frame, page messages, history, load failures, the web
// process ending, the app:// scheme, links that ask for a new window and page permission
// requests, reload and zoom, the curated context menu, and downloads.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "backends/webkit/context_menu.h"
#include "backends/webkit/downloads.h"
#include "backends/webkit/js_value_conversion.h"
#include "backends/webkit/page_policies.h"
#include "backends/webkit/webkit_module_impl.h"
#include "backends/webkit/webkit_user_content_controller.h"
#include "webkit_test_support.h"

namespace veranto {
namespace {

using platform::LoadErrorKind;
using platform::ScriptValue;
using test::evaluate;
using test::evaluateText;
using test::spinUntil;
using test::waitForPage;

constexpr const char* kOffline = "app://localhost/offline.html";

// Keeps two lists: asked grows with each offer of a message, messages only with bodies that were
// handed over. A test can so tell a refused message from one that never arrived, and can flip
// accepts while the handler stays registered.
class RecordingHandler final : public platform::ScriptMessageHandler {
 public:
  bool acceptsScriptMessage(const std::string& name) override {
    asked.push_back(name);
    return accepts;
  }
  void didReceiveScriptMessage(platform::UserContentController&,
                               const platform::ScriptMessage& message) override {
    messages.push_back(message);
  }
  bool accepts = true;
  std::vector<std::string> asked;
  std::vector<platform::ScriptMessage> messages;
};

// Member order carries meaning here. The download folder is emptied and the module built before
// the engine is made, and the window wraps the engine's widget. The observations are declared
// last, so they are destroyed first, while the lists their callbacks append to still exist.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest()
      : module(std::make_unique<webkit::WebKitModuleImpl>(options())),
        engine(module->makeEngine()),
        window(engine->widget()) {
    // The URL is read when the report arrives, not when the change happened. "(none)" keeps a
    // report without a URL visible as an entry of the list.
    urlObservation = engine->observeURL(
        [this] { reportedURLs.push_back(engine->url() ? engine->url()->string() : "(none)"); });
    failureObservation = engine->observeLoadFailures(
        [this](const platform::LoadFailure& failure) { failures.push_back(failure); });
    terminationObservation = engine->observeWebProcessTermination(
        [this](platform::WebProcessTermination reason) { terminations.push_back(reason); });
  }

  virtual webkit::WebKitModuleOptions options() {
    auto options = test::ephemeralOptions();
    options.isStorefrontPage = [](const base::Url& url) {
      return url.host() && *url.host() == "127.0.0.1";
    };
    // The callbacks capture only the fixture's pointer. openedExternally and granted are
    // initialised after the module, so neither callback may be called while the module is still
    // being constructed.
    options.openExternally = [this](const base::Url& url) {
      openedExternally.push_back(url.string());
    };
    options.downloadDirectory = downloads.string();
    options.checkPermission = [this](webkit::PagePermission kind,
                                     std::function<void(bool)> answer) {
      // Answers within the call, from the flag at the permission's enum value, which must lie
      // between 0 and 2. The flags start out false, so a request is denied unless a test sets its
      // flag.
      answer(granted[static_cast<int>(kind)]);
    };
    return options;
  }

  // Starts the load and returns without turning the loop. The parsed URL is dereferenced
  // unchecked, so the text must be a valid URL.
  void load(const std::string& url, double timeout = 60) {
    engine->load(platform::WebRequest{*base::Url::parse(url),
                                      platform::CachePolicy::protocolDefault, timeout});
  }
  // A failed ASSERT leaves only this helper. The failure is recorded, but the calling test goes on
  // with its next statement.
  void loadAndWait(const std::string& url) {
    load(url);
    ASSERT_TRUE(waitForPage(*engine, url)) << url;
  }

  // Fresh for each test, before the module that saves into it.
  std::filesystem::path downloads = [] {
    auto folder = std::filesystem::path(test::temporaryHome()) / "Downloads";
    std::filesystem::remove_all(folder);
    return folder;
  }();
  test::PageServer server;
  std::unique_ptr<webkit::WebKitModuleImpl> module;
  std::shared_ptr<webkit::WebKitWebViewEngine> engine;
  test::EngineWindow window;

  std::vector<std::string> reportedURLs;
  std::vector<platform::LoadFailure> failures;
  std::vector<platform::WebProcessTermination> terminations;
  std::vector<std::string> openedExternally;
  bool granted[3] = {false, false, false};
  platform::Observation urlObservation;
  platform::Observation failureObservation;
  platform::Observation terminationObservation;
};

// Separates the two halves of a URL change: the property is set synchronously by load(), while
// observers hear of it from the main loop. The single entry at the end also shows that one load
// makes one report, not one for each stage it passes through.
TEST_F(EngineTest, LoadMakesTheURLCurrentAtOnceAndReportsItOnALaterTurn) {
  server.page("/a", "<title>A</title>");
  EXPECT_FALSE(engine->url());
  load(server.url("/a"));
  ASSERT_TRUE(engine->url());
  EXPECT_EQ(engine->url()->string(), server.url("/a"));
  // Never from inside the call.
  EXPECT_TRUE(reportedURLs.empty());
  ASSERT_TRUE(waitForPage(*engine, server.url("/a")));
  EXPECT_EQ(reportedURLs, std::vector<std::string>{server.url("/a")});
  EXPECT_EQ(evaluateText(*engine, "document.title"), "A");
}

TEST_F(EngineTest, ScriptResultsAndErrorsAreTyped) {
  server.page("/", "<p>x</p>");
  loadAndWait(server.url("/"));
  using Kind = platform::ScriptError::Kind;
  // At most one of result and error is set in a row. The undefined row has neither, since it is a
  // success without a value, whereas null is a success whose value is null.
  struct Case {
    const char* source;
    std::optional<ScriptValue> result;
    std::optional<Kind> error;
  };
  // The unfinished function is a syntax error and arrives as an exception, like the explicit
  // throw. The promise evaluates without throwing, yet it is refused as a result, which is a
  // different kind of error.
  const Case cases[] = {
      {"'1'", ScriptValue::text("1"), {}},
      {"'caf\\u00e9'", ScriptValue::text("caf\xc3\xa9"), {}},
      {"42.5", ScriptValue::number(42.5), {}},
      {"true", ScriptValue::boolean(true), {}},
      {"undefined", std::nullopt, {}},
      {"null", ScriptValue::null(), {}},
      {"({b: 1, a: 'x', c: [true, null]})",
       ScriptValue::dictionary(
           {{"b", ScriptValue::number(1)},
            {"a", ScriptValue::text("x")},
            {"c", ScriptValue::array({ScriptValue::boolean(true), ScriptValue::null()})}}),
       {}},
      {"throw new Error('no')", std::nullopt, Kind::exception},
      {"(function () {", std::nullopt, Kind::exception},
      {"Promise.resolve(1)", std::nullopt, Kind::invalidResult},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    auto evaluated = evaluate(*engine, c.source);
    // Has to come first: a script that never answered could look like the undefined row, with no
    // result and no error, and would pass the checks below.
    ASSERT_TRUE(evaluated.completed);
    EXPECT_TRUE(platform::sameValue(evaluated.result, c.result))
        << (evaluated.result ? platform::describe(*evaluated.result) : "none");
    EXPECT_EQ(evaluated.error.has_value(), c.error.has_value());
    if (evaluated.error && c.error) {
      EXPECT_EQ(evaluated.error->kind, *c.error);
    }
  }
}

TEST_F(EngineTest, UserScriptsRunAtDocumentStartInTheFramesTheyAreMeantFor) {
  auto content = engine->userContentController();
  ASSERT_NE(content, nullptr);
  // document.body is still null only before the parser has reached the body, so __early records
  // how soon the script ran. __runs counts injections per window and must stay at 1. The closing
  // false admits the script to each frame; the true of the next script limits it to the top one.
  content->addUserScript(
      {"window.__early = String(document.body === null);"
       "window.__runs = (window.__runs || 0) + 1;",
       platform::UserScriptInjectionTime::atDocumentStart, false});
  content->addUserScript(
      {"window.__topOnly = true;", platform::UserScriptInjectionTime::atDocumentStart, true});
  server.page("/", "<body><iframe id=f src='/frame'></iframe></body>");
  server.page("/frame", "<body>inner</body>");
  loadAndWait(server.url("/"));
  // The frame has its own document, so its readiness is polled before values are read out of its
  // window.
  ASSERT_TRUE(spinUntil([&] {
    return evaluateText(*engine,
                        "String(document.getElementById('f').contentDocument."
                        "readyState)") == "complete";
  }));
  EXPECT_EQ(evaluateText(*engine, "window.__early + ',' + window.__runs + ',' + window.__topOnly"),
            "true,1,true");
  // A property that was never set joins the string as the word undefined, which is how the frame
  // shows that the top-only script passed it by.
  EXPECT_EQ(evaluateText(*engine,
                         "var w = document.getElementById('f').contentWindow;"
                         "w.__early + ',' + w.__runs + ',' + w.__topOnly"),
            "true,1,undefined");

  // Scripts apply to documents made afterwards; removed ones to none.
  content->removeAllUserScripts();
  loadAndWait(server.url("/frame"));
  EXPECT_EQ(evaluateText(*engine, "String(window.__runs)"), "undefined");
}

TEST_F(EngineTest, PageMessagesFromAnyFrameReachTheirHandlerWithTheirBody) {
  auto content = engine->userContentController();
  auto handler = std::make_shared<RecordingHandler>();
  // A name can be registered once and cannot be empty. The refused calls must leave the first
  // registration intact, because the messages below arrive through it.
  EXPECT_TRUE(content->addScriptMessageHandler(handler, "nuvoNative"));
  EXPECT_FALSE(content->addScriptMessageHandler(handler, "nuvoNative"));
  EXPECT_FALSE(content->addScriptMessageHandler(handler, ""));
  server.page("/", R"(<body><script>
      window.webkit.messageHandlers.nuvoNative.postMessage(
          {action: "openNetworkSettings", n: 2.5, flag: false, none: null,
           list: [1, "a", null, true], nested: {x: {y: "z"}}});
    </script><iframe src="/frame"></iframe></body>)");
  server.page("/frame", R"(<script>
      window.webkit.messageHandlers.nuvoNative.postMessage("from the frame");
    </script>)");
  loadAndWait(server.url("/"));
  // Waiting for at least two rather than exactly two lets a surplus message end the wait at once;
  // the count at the end of the test then catches it.
  ASSERT_TRUE(spinUntil([&] { return handler->messages.size() >= 2; }));

  const auto expected = ScriptValue::dictionary(
      {{"action", ScriptValue::text("openNetworkSettings")},
       {"n", ScriptValue::number(2.5)},
       {"flag", ScriptValue::boolean(false)},
       {"none", ScriptValue::null()},
       {"list", ScriptValue::array({ScriptValue::number(1), ScriptValue::text("a"),
                                    ScriptValue::null(), ScriptValue::boolean(true)})},
       {"nested", ScriptValue::dictionary(
                      {{"x", ScriptValue::dictionary({{"y", ScriptValue::text("z")}})}})}});
  std::vector<std::string> bodies;
  for (const auto& message : handler->messages) {
    EXPECT_EQ(message.name, "nuvoNative");
    bodies.push_back(platform::describe(message.body));
  }
  // The frames load in either order.
  const bool topFirst = handler->messages[0].body.isDictionary();
  // The body types tell the senders apart: the page posts an object, the frame a string. With the
  // page first, the object is at index 0 and the string at 1; otherwise the two indexes swap.
  EXPECT_TRUE(platform::sameValue(handler->messages[topFirst ? 0 : 1].body, expected)) << bodies[0];
  EXPECT_EQ(handler->messages[topFirst ? 1 : 0].body, ScriptValue::text("from the frame"));

  // A removed handler is gone from the page too.
  content->removeScriptMessageHandler("nuvoNative");
  EXPECT_EQ(evaluateText(*engine,
                         "(function () { try {"
                         "  window.webkit.messageHandlers.nuvoNative.postMessage(1);"
                         "  return 'posted'; } catch (e) { return 'threw'; } })()"),
            "threw");
  // A message that had slipped through would be delivered from the loop, so the loop is emptied
  // before the count is trusted.
  test::drainMainContext();
  EXPECT_EQ(handler->messages.size(), 2u);
}

TEST_F(EngineTest, HostileMessageBodiesAreCutOffInsteadOfExhaustingTheStack) {
  auto handler = std::make_shared<RecordingHandler>();
  engine->userContentController()->addScriptMessageHandler(handler, "nuvoNative");
  // The checks below rely on the order of the posts: an array wrapped 5000 times, an object that
  // contains itself twice, three values without a counterpart, 120000 numbers in one array, and a
  // plain text showing that messages still get through after all that.
  server.page("/", R"(<script>
      var post = function (body) { window.webkit.messageHandlers.nuvoNative.postMessage(body); };
      var deep = []; for (var i = 0; i < 5000; i++) deep = [deep];
      post(deep);
      var cyclic = {name: "c"}; cyclic.self = cyclic; cyclic.again = cyclic;
      post(cyclic);
      post({when: new Date(0), big: 10n, nothing: undefined});
      var wide = []; for (var i = 0; i < 120000; i++) wide.push(i);
      post(wide);
      post("done");
    </script>)");
  loadAndWait(server.url("/"));
  ASSERT_TRUE(spinUntil([&] { return handler->messages.size() >= 5; }));
  const auto& bodies = handler->messages;

  // Follows the first element downwards and counts the non-empty arrays on the way. The conversion
  // puts a value of kind other where it stops, so the walk ends on that value and the count equals
  // the depth limit, far short of the nesting the page built.
  int depth = 0;
  const ScriptValue* level = &bodies[0].body;
  while (level->isArray() && !level->arrayValue().empty()) {
    level = &level->arrayValue()[0];
    ++depth;
  }
  EXPECT_EQ(depth, webkit::kMaxScriptValueDepth);
  EXPECT_EQ(level->kind(), ScriptValue::Kind::other);

  // The cycle is walked until the budget runs out (which keys survive depends on the
  // order in which WebKit hands them over).
  EXPECT_TRUE(bodies[1].body.isDictionary());

  // A value that cannot be converted keeps its key and gets the kind other, so the receiver can
  // tell an unsupported value from a key that was never sent.
  for (const char* key : {"when", "big", "nothing"}) {
    ASSERT_NE(bodies[2].body.find(key), nullptr) << key;
    EXPECT_EQ(bodies[2].body.find(key)->kind(), ScriptValue::Kind::other) << key;
  }
  ASSERT_TRUE(bodies[3].body.isArray());
  // The array is shortened, not refused. Only an upper bound is checked, so the test does not
  // depend on the exact number of elements that are kept.
  EXPECT_LT(bodies[3].body.arrayValue().size(), 120000u);
  EXPECT_EQ(bodies[4].body, ScriptValue::text("done"));
}

// Texts and keys count against one budget per body; a text above what is left is not
// copied, and what still fits after it is kept.
TEST_F(EngineTest, MessageBodiesAreCutOffAtTheirTextBudget) {
  auto handler = std::make_shared<RecordingHandler>();
  engine->userContentController()->addScriptMessageHandler(handler, "nuvoNative");
  const std::size_t budget = webkit::kMaxScriptValueBytes;
  // The limit is spliced into the script as a number between two raw strings, so the sizes the
  // page builds follow the constant when it changes.
  server.page("/", R"(<script>
      var post = function (body) { window.webkit.messageHandlers.nuvoNative.postMessage(body); };
      var budget = )" + std::to_string(budget) +
                       R"(;
      post({action: "openNetworkSettings", pad: "x".repeat(50 * budget)});
      post(["a".repeat(budget / 2), "b".repeat(budget / 2), "c", null]);
      var key = {}; key["k".repeat(budget + 1)] = 1; key.after = 2;
      post(key);
      post("é".repeat(budget / 2 + 1));
      post("e".repeat(budget));
    </script>)");
  loadAndWait(server.url("/"));
  ASSERT_TRUE(spinUntil([&] { return handler->messages.size() >= 5; }));
  const auto& bodies = handler->messages;

  ASSERT_TRUE(bodies[0].body.isDictionary());
  ASSERT_NE(bodies[0].body.find("action"), nullptr) << platform::describe(bodies[0].body);
  EXPECT_EQ(*bodies[0].body.find("action"), ScriptValue::text("openNetworkSettings"));
  ASSERT_NE(bodies[0].body.find("pad"), nullptr);
  // At fifty times the budget the padding is given up, but its key stays and the short action
  // beside it survives. A large field does not cost the handler the rest of the message.
  EXPECT_EQ(bodies[0].body.find("pad")->kind(), ScriptValue::Kind::other);
  // Half and half fill the budget: nothing is left for the third.
  ASSERT_TRUE(bodies[1].body.isArray());
  ASSERT_EQ(bodies[1].body.arrayValue().size(), 4u);
  EXPECT_EQ(bodies[1].body.arrayValue()[0].textValue().size(), budget / 2);
  EXPECT_EQ(bodies[1].body.arrayValue()[1].textValue().size(), budget / 2);
  // The letter c needs one byte and none is left, while null carries no text and is kept. This
  // relies on an even budget: with an odd one the two halves would leave one byte over, and c
  // would fit.
  EXPECT_EQ(bodies[1].body.arrayValue()[2].kind(), ScriptValue::Kind::other);
  EXPECT_EQ(bodies[1].body.arrayValue()[3], ScriptValue::null());
  // The first key alone is one byte over the budget, so it is dropped together with its value. The
  // short key after it is still accepted, because the oversized one used nothing up.
  EXPECT_EQ(bodies[2].body, ScriptValue::dictionary({{"after", ScriptValue::number(2)}}));
  // Counted in bytes of UTF-8, not in characters.
  EXPECT_EQ(bodies[3].body.kind(), ScriptValue::Kind::other);
  // The limit is inclusive: a text of exactly the budget passes. In the case before it, é takes
  // two bytes, so budget / 2 + 1 of them come to budget + 2 bytes for an even budget, although
  // they are far fewer characters than the budget.
  EXPECT_EQ(bodies[4].body.textValue().size(), budget);
}

// A message the handler does not want is not converted at all: it is asked, by name, as
// each message arrives, and gets nothing.
TEST_F(EngineTest, AMessageTheHandlerRefusesIsNeverHandedOver) {
  auto handler = std::make_shared<RecordingHandler>();
  handler->accepts = false;
  engine->userContentController()->addScriptMessageHandler(handler, "nuvoNative");
  // The second text has 1 << 22, or 4194304, characters. Its size makes no difference to the
  // handler, which is asked by name alone and sees no body.
  server.page("/", R"(<script>
      window.webkit.messageHandlers.nuvoNative.postMessage({action: "openNetworkSettings"});
      window.webkit.messageHandlers.nuvoNative.postMessage("x".repeat(1 << 22));
    </script>)");
  loadAndWait(server.url("/"));
  ASSERT_TRUE(spinUntil([&] { return handler->asked.size() >= 2; }));
  // One round trip through the page and an emptied loop give a wrongly delivered body time to show
  // up; without them the empty list would prove little.
  evaluate(*engine, "1");
  test::drainMainContext();
  EXPECT_EQ(handler->asked, (std::vector<std::string>{"nuvoNative", "nuvoNative"}));
  EXPECT_TRUE(handler->messages.empty());

  // The answer is not remembered from earlier messages, so the change takes effect without
  // registering the handler again.
  handler->accepts = true;
  evaluate(*engine, "window.webkit.messageHandlers.nuvoNative.postMessage('now')");
  ASSERT_TRUE(spinUntil([&] { return handler->messages.size() == 1; }));
  EXPECT_EQ(handler->messages[0].body, ScriptValue::text("now"));
}

TEST_F(EngineTest, HistoryGoesBackAndReportsTheURL) {
  server.page("/a", "a");
  server.page("/b", "b");
  loadAndWait(server.url("/a"));
  EXPECT_FALSE(engine->canGoBack());
  loadAndWait(server.url("/b"));
  EXPECT_TRUE(engine->canGoBack());
  test::drainMainContext();  // the reports of the loads so far
  // Cleared only after the loop has been drained. A report of /b that was still queued would
  // otherwise land in the emptied list and break the exact comparison after going back.
  reportedURLs.clear();
  engine->goBack();
  ASSERT_TRUE(waitForPage(*engine, server.url("/a")));
  EXPECT_EQ(reportedURLs, std::vector<std::string>{server.url("/a")});
  // The first page is current again and nothing lies before it, so going back has moved within the
  // history instead of adding a new entry.
  EXPECT_FALSE(engine->canGoBack());
}

// What a failed main-frame load reports, by cause.
TEST_F(EngineTest, LoadFailuresSayWhetherTheNetworkOrACancellationWasTheCause) {
  server.page("/ok", "ok");
  server.page("/missing-is-a-page", "");
  server.slowPage("/slow", "slow", 5);

  // Nothing listens: a network failure; the URL goes back to the page before.
  loadAndWait(server.url("/ok"));
  const std::string refused = "http://127.0.0.1:" + std::to_string(test::refusedPort()) + "/";
  load(refused);
  ASSERT_TRUE(spinUntil([&] { return !failures.empty(); }));
  // Exactly one report for one failed load, so an observer that reacts by showing something does
  // it once.
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].kind, LoadErrorKind::network);
  ASSERT_TRUE(failures[0].url);
  EXPECT_EQ(failures[0].url->string(), refused);
  // The refused address was current from the moment load() was called. The return to the earlier
  // page's URL is waited for separately, since it need not coincide with the failure report.
  ASSERT_TRUE(
      spinUntil([&] { return engine->url() && engine->url()->string() == server.url("/ok"); }));

  // An HTTP error status is a page.
  failures.clear();
  // The server has no page under this path. It still answers, and an answer of whatever status
  // means that the network did its part.
  loadAndWait(server.url("/nothing-here"));
  test::drainMainContext();
  EXPECT_TRUE(failures.empty());

  // A load superseded by another one is a cancellation.
  load(server.url("/slow"));
  // The request has to reach the server first, so that there really is a load under way for the
  // next one to supersede.
  ASSERT_TRUE(spinUntil([&] { return server.requests("/slow") > 0; }));
  loadAndWait(server.url("/ok"));
  ASSERT_TRUE(spinUntil([&] { return !failures.empty(); }));
  EXPECT_EQ(failures[0].kind, LoadErrorKind::cancelled);
  EXPECT_EQ(failures[0].url->string(), server.url("/slow"));

  // A server that does not answer within the request's time-out: a network failure.
  failures.clear();
  // The page is held back for 5, the request gives up after 0.5 and the wait ends after 4. A
  // failure within the wait can therefore only come from the time-out, not from the late answer.
  load(server.url("/slow"), 0.5);
  ASSERT_TRUE(spinUntil([&] { return !failures.empty(); }, 4));
  EXPECT_EQ(failures[0].kind, LoadErrorKind::network);
  EXPECT_EQ(failures[0].url->string(), server.url("/slow"));
}

TEST_F(EngineTest, TheEndOfTheWebProcessIsReportedAndAReloadBringsThePageBack) {
  server.page("/", "<title>back</title>");
  loadAndWait(server.url("/"));

  webkit_web_view_terminate_web_process(engine->webView());
  // The end is reported from the main loop and not from inside the call, so an observer is not
  // re-entered by whoever ended the process.
  EXPECT_TRUE(terminations.empty());
  ASSERT_TRUE(spinUntil([&] { return !terminations.empty(); }));
  EXPECT_EQ(terminations[0], platform::WebProcessTermination::terminatedByAPI);
  // Taken after the old process has ended and before the reload. The processes that appear between
  // this snapshot and the next look are the ones the reload started.
  const auto before = test::currentWebProcesses();
  loadAndWait(server.url("/"));
  EXPECT_EQ(evaluateText(*engine, "document.title"), "back");

  // A real crash: the web process the reload started is killed.
  auto pids = test::newWebProcesses(before);
  ASSERT_FALSE(pids.empty());
  for (int pid : pids)
    kill(pid, SIGKILL);
  // SIGKILL comes from outside WebKit's API, so this end must be told apart from the requested one
  // above. The first entry stays in the list, hence the wait for a second.
  ASSERT_TRUE(spinUntil([&] { return terminations.size() >= 2; }));
  EXPECT_EQ(terminations[1], platform::WebProcessTermination::crashed);
  loadAndWait(server.url("/"));
  EXPECT_EQ(evaluateText(*engine, "document.title"), "back");
}

// The app:// scheme serves the shipped pages and nothing else.
TEST_F(EngineTest, TheAppSchemeServesOnlyTheBundledPages) {
  // Loads the address and returns the HTTP-like status of the main resource, or -1 if there is no
  // response. It waits for loading to stop instead of for a particular page, because most callers
  // expect an error.
  auto statusOf = [&](const std::string& url) {
    load(url);
    EXPECT_TRUE(spinUntil([&] { return !webkit_web_view_is_loading(engine->webView()); })) << url;
    WebKitWebResource* resource = webkit_web_view_get_main_resource(engine->webView());
    WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
    return response ? static_cast<int>(webkit_uri_response_get_status_code(response)) : -1;
  };
  loadAndWait(kOffline);
  EXPECT_EQ(evaluateText(*engine, "document.title"), "Store unavailable");
  // The custom scheme has to count as a secure context, because browsers withhold a number of web
  // features from pages that are not one.
  EXPECT_EQ(evaluateText(*engine, "String(window.isSecureContext)"), "true");
  EXPECT_EQ(statusOf(kOffline), 200);

  // Common file systems allow 255 bytes for a file name. A name of some 4000 must end as an
  // ordinary 404 and not as a failure of another sort.
  const std::string longName = "app://localhost/" + std::string(4000, 'a') + ".html";
  // Different ways to leave the folder or to reach the page under another spelling: parent steps,
  // plain and percent-encoded, an encoded slash before or after the name, an empty segment, no
  // name at all, and another host. Only the exact address gave 200 above.
  for (const std::string& url :
       {std::string("app://localhost/../x"), std::string("app://localhost/..%2foffline.html"),
        std::string("app://localhost/%2F..%2Foffline.html"),
        std::string("app://localhost/offline.html%2f"),
        std::string("app://localhost//offline.html"), std::string("app://localhost/"),
        std::string("app://127.0.0.1/offline.html"), longName}) {
    // Shortened so that a failure on the very long name does not flood the output.
    SCOPED_TRACE(url.substr(0, 80));
    EXPECT_EQ(statusOf(url), 404);
    EXPECT_EQ(evaluateText(*engine, "document.body ? document.body.innerText.trim() : ''"),
              "Not Found");
  }
}

TEST_F(EngineTest, LinksForANewWindowOpenStorefrontPagesHereAndTheRestOutsideOrNowhere) {
  test::PageServer other("127.0.0.2");
  server.page("/p/2", "<title>two</title>");
  const std::string store = server.url("/p/2");
  const std::string elsewhere = other.url("/x");
  // All the links ask for a new window and differ only in where they lead: a storefront page, a
  // foreign site, a mail address, a local file and inline data.
  server.page("/", "<a id=store target=_blank href='" + store + "'>s</a>" +
                       "<a id=other target=_blank href='" + elsewhere + "'>o</a>" +
                       "<a id=mail target=_blank href='mailto:help@shop.example'>m</a>" +
                       "<a id=file target=_blank href='file:///etc/passwd'>f</a>" +
                       "<a id=data target=_blank href='data:text/html,x'>d</a>");
  loadAndWait(server.url("/"));

  // The storefront link is left for later, because following it replaces the page that holds the
  // others.
  for (const char* id : {"other", "mail", "file", "data"}) {
    evaluate(*engine, std::string("document.getElementById('") + id + "').click()");
  }
  ASSERT_TRUE(spinUntil([&] { return openedExternally.size() >= 2; }));
  test::drainMainContext();
  // The list has the order of the clicks. The file and data links appear nowhere: they are neither
  // passed to the system nor opened here, as the unchanged URL below confirms.
  EXPECT_EQ(openedExternally, (std::vector<std::string>{elsewhere, "mailto:help@shop.example"}));
  EXPECT_EQ(engine->url()->string(), server.url("/"));

  evaluate(*engine, "document.getElementById('store').click()");
  ASSERT_TRUE(waitForPage(*engine, store));
  EXPECT_EQ(evaluateText(*engine, "document.title"), "two");
  EXPECT_EQ(openedExternally.size(), 2u);
  // The foreign address was handed over as text only; the engine did not fetch it itself.
  EXPECT_EQ(other.requests("/x"), 0);
}

TEST_F(EngineTest, LightModeReachesThePage) {
  server.page("/", "x");
  loadAndWait(server.url("/"));
  const char* query = "String(matchMedia('(prefers-color-scheme: dark)').matches)";
  // Dark is set first so that the later answer means something: a page that never received the
  // override could report light from the start. Both answers are polled, since the page runs in
  // another process.
  engine->setInterfaceStyleOverride(platform::InterfaceStyle::dark);
  EXPECT_TRUE(spinUntil([&] { return evaluateText(*engine, query) == "true"; }));
  engine->setInterfaceStyleOverride(platform::InterfaceStyle::light);
  EXPECT_TRUE(spinUntil([&] { return evaluateText(*engine, query) == "false"; }));
}

TEST_F(EngineTest, FocusVisibilityAndGestures) {
  EXPECT_TRUE(engine->becomeFirstResponder());
  EXPECT_FALSE(engine->isHidden());
  engine->setHidden(true);
  EXPECT_TRUE(engine->isHidden());
  engine->setHidden(false);
  // The swipe gestures must stay off, or the user could move through the history without the app's
  // goBack() being involved.
  EXPECT_FALSE(webkit_settings_get_enable_back_forward_navigation_gestures(
      webkit_web_view_get_settings(engine->webView())));
}

TEST_F(EngineTest, ReloadAsksTheServerAgainAndZoomScalesThePage) {
  server.page("/", "<body style='margin:0'><div id=box style='width:100px'></div></body>");
  loadAndWait(server.url("/"));
  for (auto kind : {platform::ReloadKind::normal, platform::ReloadKind::fromOrigin}) {
    // Counted afresh for each kind of reload. A reload served from a cache would leave the count
    // as it was, and one that asked twice would overshoot it.
    const int before = server.requests("/");
    engine->reload(kind);
    ASSERT_TRUE(spinUntil([&] { return server.requests("/") == before + 1; }));
    ASSERT_TRUE(waitForPage(*engine, server.url("/")));
  }
  EXPECT_DOUBLE_EQ(engine->pageZoom(), 1);
  const std::string width = "String(innerWidth)";
  const std::string unzoomed = evaluateText(*engine, width);
  engine->setPageZoom(2);
  EXPECT_DOUBLE_EQ(engine->pageZoom(), 2);
  // Twice the size: half as many CSS pixels fit the same view.
  EXPECT_TRUE(spinUntil([&] {
    // Integer division matches a whole number of CSS pixels: a view of 801 at zoom 1 is expected
    // to be 400 wide at zoom 2. The new width is polled because the page lays itself out again in
    // its own process.
    return evaluateText(*engine, width) == std::to_string(std::stoi(unzoomed) / 2);
  })) << unzoomed;
  engine->setPageZoom(0);  // no size at all is no zoom
  // The refused value leaves the earlier zoom in force instead of resetting it to 1.
  EXPECT_DOUBLE_EQ(engine->pageZoom(), 2);
}

// The menu WebKit proposes, as the app sees it: each item's stock action or label.
std::vector<std::string> menuItems(WebKitContextMenu* menu) {
  // Turns a menu into plain strings, so that a whole menu can be compared at once: "--" for a
  // separator, "app." and the action's name for an item of the app's, and the action's number for
  // a stock item. The name is used only for custom items, so a stock item that has a GAction too
  // still shows its number.
  std::vector<std::string> items;
  for (GList* node = webkit_context_menu_get_items(menu); node != nullptr; node = node->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
    if (webkit_context_menu_item_is_separator(item)) {
      items.push_back("--");
    } else if (GAction* action = webkit_context_menu_item_get_gaction(item);
               webkit_context_menu_item_get_stock_action(item) ==
                   WEBKIT_CONTEXT_MENU_ACTION_CUSTOM &&
               action != nullptr) {
      items.push_back(std::string("app.") + g_action_get_name(action));
    } else {
      items.push_back(std::to_string(webkit_context_menu_item_get_stock_action(item)));
    }
  }
  return items;
}

// Builds a menu like one for a linked image, with entries to be kept among many to be dropped.
// NO_ACTION marks a separator in the list. The caller owns the returned menu and releases it.
WebKitContextMenu* proposedMenu() {
  GList* items = nullptr;
  for (auto action :
       {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
        WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD,
        WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK, WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION,
        WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION, WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT}) {
    items = g_list_append(items, action == WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION
                                     ? webkit_context_menu_item_new_separator()
                                     : webkit_context_menu_item_new_from_stock_action(action));
  }
  WebKitContextMenu* menu = webkit_context_menu_new_with_items(items);
  // Frees the list's nodes only; the items now belong to the menu.
  g_list_free(items);
  return menu;
}

TEST_F(EngineTest, TheContextMenuOffersTheAppsBackAndReloadAndCopyingOnly) {
  server.page("/", "x");
  loadAndWait(server.url("/"));
  const auto number = [](WebKitContextMenuAction action) { return std::to_string(action); };
  const auto show = [&] {
    WebKitContextMenu* menu = proposedMenu();
    gboolean handled = TRUE;
    // Emitting the signal by hand runs the engine's handler on a menu of known content, with null
    // in place of the hit test result. The handler edits that same menu, which is why the caller
    // can read the outcome from it.
    g_signal_emit_by_name(engine->webView(), "context-menu", menu, nullptr, &handled);
    EXPECT_FALSE(handled);  // the curated menu is shown
    return menu;
  };

  // Without actions of the app's: copying only, the groups kept apart.
  WebKitContextMenu* bare = show();
  // Nine items and three separators go in; two items and one separator come out. The first and
  // last groups are emptied, and their separators must go with them, or the menu would begin or
  // end with a line.
  EXPECT_EQ(menuItems(bare),
            (std::vector<std::string>{number(WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD),
                                      "--", number(WEBKIT_CONTEXT_MENU_ACTION_COPY)}));
  g_object_unref(bare);

  int backs = 0;
  int reloads = 0;
  engine->setContextMenuActions({[&] { ++backs; }, [&] { ++reloads; }});
  WebKitContextMenu* menu = show();
  // The app's entries replace WebKit's own Back and Reload: the stock ones would appear here as
  // numbers. They form a group of their own in front, so a second separator is now needed.
  EXPECT_EQ(menuItems(menu),
            (std::vector<std::string>{"app.back", "app.reload", "--",
                                      number(WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD),
                                      "--", number(WEBKIT_CONTEXT_MENU_ACTION_COPY)}));
  // Picking Back runs the app's action on a later turn, not inside the menu's activation.
  auto* back = WEBKIT_CONTEXT_MENU_ITEM(webkit_context_menu_get_items(menu)->data);
  g_action_activate(webkit_context_menu_item_get_gaction(back), nullptr);
  EXPECT_EQ(backs, 0);
  ASSERT_TRUE(spinUntil([&] { return backs == 1; }));
  // Back and Reload are passed to the engine as a pair of functions of the same type, so the
  // untouched counter shows that the two were not swapped.
  EXPECT_EQ(reloads, 0);
  g_object_unref(menu);
}

TEST(ContextMenuPolicy, TheInspectorStaysForDeveloperToolsOnly) {
  EXPECT_FALSE(webkit::keepsContextMenuAction(WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT, false));
  EXPECT_TRUE(webkit::keepsContextMenuAction(WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT, true));
  // Developer tools bring back the inspector and nothing else: these actions stay out even with
  // the flag set.
  for (auto action : {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
                      WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW,
                      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
                      WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, WEBKIT_CONTEXT_MENU_ACTION_CUSTOM}) {
    EXPECT_FALSE(webkit::keepsContextMenuAction(action, true)) << action;
  }
}

// A file that cannot be opened gives an empty string, so a missing download shows up as a mismatch
// in the comparison.
std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits for the next download of the engine's session to end; whether it failed.
bool nextDownloadFails(webkit::WebKitWebViewEngine& engine) {
  // WebKit emits finished after failed as well as after a success. ended therefore tells that the
  // download is over, and failed tells how it went.
  struct Watch {
    bool ended = false;
    bool failed = false;
  } watch;
  WebKitNetworkSession* session = webkit_web_view_get_network_session(engine.webView());
  const gulong handler = g_signal_connect(
      session, "download-started",
      G_CALLBACK(+[](WebKitNetworkSession*, WebKitDownload* download, gpointer data) {
        g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload*, GError*, gpointer w) {
                           static_cast<Watch*>(w)->failed = true;
                         }),
                         data);
        g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload*, gpointer w) {
                           static_cast<Watch*>(w)->ended = true;
                         }),
                         data);
      }),
      &watch);
  const bool ended = spinUntil([&] { return watch.ended; });
  // The handler points at a variable of this frame, so it must be disconnected before the function
  // returns; a later download would otherwise write into a dead frame.
  g_signal_handler_disconnect(session, handler);
  test::drainMainContext();
  // ASSERT cannot be used in a function that returns a value. A time-out is recorded as a failure
  // here, and the caller still gets an answer.
  EXPECT_TRUE(ended);
  return watch.failed;
}

TEST_F(EngineTest, StorefrontDownloadsAreSavedUnderNamesOfTheirOwnAndOthersRefused) {
  std::vector<std::string> saved;
  auto observation = engine->observeDownloads(
      [&](const platform::FinishedDownload& download) { saved.push_back(download.fileName); });
  server.attachment("/files/list.pdf", "first", "list.pdf");
  server.attachment("/files/sneaky", "second", "../../.profile");
  server.page("/",
              "<a id=list href='/files/list.pdf'>l</a><a id=sneaky href='/files/sneaky'>s</a>");
  loadAndWait(server.url("/"));

  evaluate(*engine, "document.getElementById('list').click()");
  EXPECT_FALSE(nextDownloadFails(*engine));
  ASSERT_TRUE(spinUntil([&] { return saved.size() == 1; }));
  // The same address and suggested name now carry other content, so the checks below can tell
  // whether the second download overwrote the first.
  server.attachment("/files/list.pdf", "again", "list.pdf");
  evaluate(*engine, "document.getElementById('list').click()");
  EXPECT_FALSE(nextDownloadFails(*engine));
  evaluate(*engine, "document.getElementById('sneaky').click()");
  EXPECT_FALSE(nextDownloadFails(*engine));
  ASSERT_TRUE(spinUntil([&] { return saved.size() == 3; }));
  // The third name was suggested as ../../.profile. It loses its parent steps and then its leading
  // dot, and so ends up as a visible file inside the download folder.
  EXPECT_EQ(saved, (std::vector<std::string>{"list.pdf", "list (1).pdf", "profile"}));
  EXPECT_EQ(fileText(downloads / "list.pdf"), "first");
  EXPECT_EQ(fileText(downloads / "list (1).pdf"), "again");
  EXPECT_EQ(fileText(downloads / "profile"), "second");

  // A page that is no storefront page downloads nothing.
  test::PageServer other("127.0.0.2");
  other.attachment("/files/x.pdf", "theirs", "x.pdf");
  other.page("/", "<a id=x href='/files/x.pdf'>x</a>");
  loadAndWait(other.url("/"));
  evaluate(*engine, "document.getElementById('x').click()");
  EXPECT_TRUE(nextDownloadFails(*engine));
  EXPECT_FALSE(std::filesystem::exists(downloads / "x.pdf"));
  // A refused download is not announced as a finished one.
  EXPECT_EQ(saved.size(), 3u);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(downloads))
    ++files;
  // Counting the folder's entries also catches what the checks by name would miss, such as a
  // partial file or a copy under an unexpected name.
  EXPECT_EQ(files, 3u);
}

TEST(DownloadNames, TheSuggestedNameBecomesAPlainFileName) {
  const std::string longStem(300, 'a');
  // Both kinds of slash separate folders, whatever the platform, and only the last part is kept. A
  // name with nothing left becomes "download". The long case has 300 + 4 bytes and is cut to 196 +
  // 4 = 200: the stem gives way and the extension stays.
  const struct {
    std::string suggested;
    std::string expected;
  } cases[] = {
      {"invoice.pdf", "invoice.pdf"},
      {"../../etc/passwd", "passwd"},
      {"C:\\Users\\x\\list.txt", "list.txt"},
      {".bashrc", "bashrc"},  // never a hidden file
      {"  spaced name.pdf  ", "spaced name.pdf"},
      {"tab\there\n.pdf", "tabhere.pdf"},  // control characters go
      {"", "download"},
      {"..", "download"},
      {"/", "download"},
      {"caf\xC3\xA9.pdf", "caf\xC3\xA9.pdf"},
      {longStem + ".pdf", std::string(196, 'a') + ".pdf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(webkit::safeDownloadName(c.suggested), c.expected) << c.suggested;
  }
  // Cut on a character boundary, valid UTF-8 throughout.
  std::string accents;
  // 150 characters of two bytes each make 300 bytes, too long for a name and without an extension
  // to keep. A cut at an odd byte would split a character.
  for (int i = 0; i < 150; ++i)
    accents += "\xC3\xA9";
  const std::string cut = webkit::safeDownloadName(accents);
  EXPECT_LE(cut.size(), webkit::kMaxDownloadName);
  EXPECT_TRUE(g_utf8_validate(cut.data(), static_cast<gssize>(cut.size()), nullptr));
  // The test requires only that the invalid byte is gone, and leaves open whether it is dropped or
  // replaced.
  EXPECT_EQ(webkit::safeDownloadName("bad\xFF.txt").find('\xFF'), std::string::npos);

  // The number goes in front of the last dot, so the file keeps its type: archive.tar.gz is split
  // into archive.tar and .gz. Without a dot it goes at the end.
  EXPECT_EQ(webkit::numberedName("list.pdf", 2), "list (2).pdf");
  EXPECT_EQ(webkit::numberedName("README", 1), "README (1)");
  EXPECT_EQ(webkit::numberedName("archive.tar.gz", 1), "archive.tar (1).gz");
}

// An engine that goes while WebKit still has work for it: nothing reaches freed memory,
// queued events are dropped, and a script in flight ends with an error.
TEST_F(EngineTest, AnEngineThatGoesLeavesNoCallbackBehind) {
  server.page("/", "x");
  server.page("/next", "y");
  loadAndWait(server.url("/"));
  auto handler = std::make_shared<RecordingHandler>();
  engine->userContentController()->addScriptMessageHandler(handler, "nuvoNative");

  bool completed = false;
  std::optional<platform::ScriptError> error;
  // Three things are now pending when the engine goes: this script's result, the message it posts,
  // and the load started below.
  engine->evaluateJavaScript(
      "window.webkit.messageHandlers.nuvoNative.postMessage('late'); 1",
      [&](std::optional<ScriptValue>, std::optional<platform::ScriptError> e) {
        completed = true;
        error = e;
      });
  load(server.url("/next"));
  // The window still holds the widget: WebKit goes on emitting its signals.
  WebKitWebView* view = WEBKIT_WEB_VIEW(g_object_ref(engine->webView()));
  std::weak_ptr<webkit::WebKitWebViewEngine> weak = engine;
  engine.reset();
  // Expiry shows that the fixture held the last strong reference. A pending callback that kept the
  // engine alive would defeat the purpose of the test.
  EXPECT_TRUE(weak.expired());
  // The callback writes to locals of this test, so the test has to wait for it before it can end.
  ASSERT_TRUE(spinUntil([&] { return completed; }));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, platform::ScriptError::Kind::other);
  // Uses the bare view, now without its engine, to make WebKit emit a full round of load signals.
  // The reference taken above keeps the view valid until the last line.
  webkit_web_view_load_uri(view, server.url("/").c_str());
  spinUntil([&] { return !webkit_web_view_is_loading(view); });
  test::drainMainContext();
  EXPECT_TRUE(handler->messages.empty());
  EXPECT_LE(reportedURLs.size(), 1u);  // only what was delivered before the engine went
  g_object_unref(view);
}
}  // namespace
}  // namespace veranto
