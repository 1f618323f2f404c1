// The store screen's page scripts, run in a real JavaScript engine (JavaScriptCore, the
// engine of the desktop web view) against a stand-in window object.
#include <jsc/jsc.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/screens/store_page_scripts.h"

namespace veranto {
namespace {

// JSCContext is a GObject, so the smart pointer must give back its reference instead of deleting
// the object.
struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using ContextPtr = std::unique_ptr<JSCContext, Unref>;

// A fresh script world with `window` as its global object and a message handler
// "nuvoNative" that records what it is given.
class ScriptWorld {
 public:
  // context_ is set up before the body, as run() evaluates in it. A bare context has no window, so
  // the global object takes that name, and whatever a script sets on window is also a global.
  // Without the handler, window.webkit stays undefined.
  explicit ScriptWorld(bool withMessageHandler = true) : context_(jsc_context_new()) {
    run("var window = globalThis; window.posted = [];");
    if (withMessageHandler) {
      run("window.webkit = { messageHandlers: { nuvoNative: { postMessage: function (m) {"
          " window.posted.push(JSON.stringify(m)); } } } };");
    }
  }

  // The result as "string:<text>", "number:<n>", "boolean:<b>", "undefined", "null",
  // "object", or "exception:<message>".
  std::string run(std::string_view source) {
    // The context keeps an exception until it is cleared; without this, a script that threw would
    // make later runs in the same world report its error.
    jsc_context_clear_exception(context_.get());
    JSCValue* value =
        jsc_context_evaluate(context_.get(), source.data(), static_cast<gssize>(source.size()));
    std::string out = describe(value);
    // Evaluation hands over a reference to the value, released once describe() has copied its
    // text. The exception below still belongs to the context and must not be released.
    if (value) g_object_unref(value);
    if (JSCException* exception = jsc_context_get_exception(context_.get())) {
      out = std::string("exception:") + jsc_exception_get_message(exception);
    }
    return out;
  }

 private:
  static std::string describe(JSCValue* value) {
    if (value == nullptr) return "none";
    if (jsc_value_is_undefined(value)) return "undefined";
    if (jsc_value_is_null(value)) return "null";
    if (jsc_value_is_string(value) || jsc_value_is_number(value) || jsc_value_is_boolean(value)) {
      // The prefix keeps types apart: the string '1' becomes "string:1", the number 1 becomes
      // "number:1".
      const char* kind = jsc_value_is_string(value)   ? "string:"
                         : jsc_value_is_number(value) ? "number:"
                                                      : "boolean:";
      char* text = jsc_value_to_string(value);
      std::string out = std::string(kind) + text;
      g_free(text);
      return out;
    }
    return "object";
  }

  ContextPtr context_;
};

const std::string kBack(app::kBackScript);
const std::string kPageSide(app::kPageSideSource);

TEST(BackScriptTest, YieldsOneOnlyWhenThePageHandledTheBackStep) {
  struct Case {
    const char* page;  // what the page defines before the swipe
    const char* expected;
  };
  // The script answers with a string, "1" for a truthy return value and "0" otherwise. So 1, 'yes'
  // and {} count as handled, while 0, a missing return and a thrown error do not; a NuvoApp getter
  // that throws gives "0" too.
  const Case cases[] = {
      {"", "string:0"},
      {"window.NuvoApp = null;", "string:0"},
      {"window.NuvoApp = {};", "string:0"},
      {"window.NuvoApp = { handleBack: true };", "string:0"},
      {"window.NuvoApp = { handleBack: 'function' };", "string:0"},
      {"window.NuvoApp = { handleBack: function () { return true; } };", "string:1"},
      {"window.NuvoApp = { handleBack: function () { return 1; } };", "string:1"},
      {"window.NuvoApp = { handleBack: function () { return 'yes'; } };", "string:1"},
      {"window.NuvoApp = { handleBack: function () { return {}; } };", "string:1"},
      {"window.NuvoApp = { handleBack: function () { return false; } };", "string:0"},
      {"window.NuvoApp = { handleBack: function () { return 0; } };", "string:0"},
      {"window.NuvoApp = { handleBack: function () { return ''; } };", "string:0"},
      {"window.NuvoApp = { handleBack: function () {} };", "string:0"},
      {"window.NuvoApp = { handleBack: function () { throw new Error('x'); } };", "string:0"},
      {"Object.defineProperty(window, 'NuvoApp', { get: function () { throw 1; } });", "string:0"},
      // handleBack is called as a method of NuvoApp.
      {"window.NuvoApp = { done: true, handleBack: function () { return this.done; } };",
       "string:1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    ScriptWorld world;
    // A page that failed to set itself up could yield "0" as well and hide the mistake. rfind with
    // position 0 matches only at the start of the result.
    ASSERT_EQ(world.run(c.page).rfind("exception", 0), std::string::npos);
    EXPECT_EQ(world.run(kBack), c.expected);
  }
}

TEST(BackScriptTest, CallsHandleBackOncePerSwipe) {
  ScriptWorld world;
  // calls++ reaches window.calls because window is the global object. The handler returns nothing,
  // so this also shows that an unhandled step is not tried again.
  world.run("window.calls = 0; window.NuvoApp = { handleBack: function () { calls++; } };");
  world.run(kBack);
  EXPECT_EQ(world.run("calls"), "number:1");
}

TEST(PageSideSourceTest, InstallsAnObjectThatPostsTheOneMessage) {
  ScriptWorld world;
  EXPECT_EQ(world.run(kPageSide), "undefined");
  EXPECT_EQ(world.run("typeof window.NuvoAndroid.openNetworkSettings"), "string:function");
  EXPECT_EQ(world.run("Object.keys(window.NuvoAndroid).join(',')"), "string:openNetworkSettings");
  EXPECT_EQ(world.run("window.NuvoAndroid.openNetworkSettings()"), "undefined");
  // A second message would follow a '|', so this equality proves that one call posts exactly one
  // message.
  EXPECT_EQ(world.run("window.posted.join('|')"), "string:{\"action\":\"openNetworkSettings\"}");
}

TEST(PageSideSourceTest, KeepsAnObjectThatAlreadyHasTheFunction) {
  ScriptWorld world;
  world.run(
      "window.own = { openNetworkSettings: function () { return 'own'; }, extra: 1 };"
      "window.NuvoAndroid = window.own;");
  world.run(kPageSide);
  EXPECT_EQ(world.run("window.NuvoAndroid === window.own"), "boolean:true");
  EXPECT_EQ(world.run("window.NuvoAndroid.openNetworkSettings()"), "string:own");
  EXPECT_EQ(world.run("window.posted.length"), "number:0");

  // A second run (another document start in the same window) keeps the injected object.
  ScriptWorld again;
  again.run(kPageSide);
  // Kept to compare identity: a second run that built a new object would fail the === below.
  again.run("window.first = window.NuvoAndroid;");
  again.run(kPageSide);
  EXPECT_EQ(again.run("window.NuvoAndroid === window.first"), "boolean:true");
}

TEST(PageSideSourceTest, ReplacesAnObjectWithoutTheFunction) {
  for (const char* page :
       {"window.NuvoAndroid = {};", "window.NuvoAndroid = { openNetworkSettings: 'no' };"}) {
    SCOPED_TRACE(page);
    ScriptWorld world;
    world.run(page);
    world.run(kPageSide);
    // Had the old object stayed, this call would throw and post nothing, so a count of 1 shows
    // that the replacement is in place and works.
    world.run("window.NuvoAndroid.openNetworkSettings();");
    EXPECT_EQ(world.run("window.posted.length"), "number:1");
  }
}

TEST(PageSideSourceTest, SwallowsTheErrorOutsideAWebViewWithTheHandler) {
  ScriptWorld world(/*withMessageHandler=*/false);
  world.run(kPageSide);
  // There is no window.webkit to post through here; an error that escaped the function would come
  // back from run() as "exception:" and its message, not as "undefined".
  EXPECT_EQ(world.run("window.NuvoAndroid.openNetworkSettings()"), "undefined");
}

}  // namespace
}  // namespace veranto
