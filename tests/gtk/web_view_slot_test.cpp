// The seam to the WebKit module: the renderer puts the engine's own widget into the web
// view slot, filling it; the module is found and initialised once the app asks for it.
#include <pthread.h>

#include <cstdlib>

#include "backends/gtk/css.h"
#include "backends/gtk/native_widget.h"
#include "backends/gtk/web_view_module.h"
#include "gtk_test_support.h"
#include "platform/web_view_engine.h"
#include "ui/web_view_slot.h"
#include "window_fixture.h"

using namespace veranto;

namespace {

// An engine whose view is a plain red widget.
class RedEngine final : public platform::WebViewEngine, public gtk::NativeWidget {
 public:
  // A new GTK widget has a floating reference that its first container would claim. Sinking it
  // makes the engine an owner, so the widget survives leaving a slot, until the destructor drops
  // this reference.
  RedEngine() : widget_(GTK_WIDGET(g_object_ref_sink(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)))) {
    gtk::setWidgetCss(widget_, "background-color: #ff0000;");
  }
  ~RedEngine() override { g_object_unref(widget_); }
  GtkWidget* widget() override { return widget_; }

  // From here on the engine is inert: questions get a fixed answer, and the observers drop their
  // callback, so none is ever called. The slot test needs only widget().
  void load(const platform::WebRequest&) override {}
  std::optional<base::Url> url() const override { return std::nullopt; }
  bool canGoBack() const override { return false; }
  void goBack() override {}
  void reload(platform::ReloadKind) override {}
  platform::Observation observeURL(std::function<void()>) override { return {}; }
  platform::Observation observeLoadFailures(
      std::function<void(const platform::LoadFailure&)>) override {
    return {};
  }
  platform::Observation observeWebProcessTermination(
      std::function<void(platform::WebProcessTermination)>) override {
    return {};
  }
  void evaluateJavaScript(const std::string&,
                          std::function<void(std::optional<platform::ScriptValue>,
                                             std::optional<platform::ScriptError>)>) override {}
  std::shared_ptr<platform::UserContentController> userContentController() override {
    return nullptr;
  }
  void setBackgroundColor(base::Color) override {}
  void setOpaque(bool) override {}
  void setScrollViewBackgroundColor(base::Color) override {}
  void setScrollViewContentInsetAdjustment(platform::ContentInsetAdjustment) override {}
  void setAllowsBackForwardNavigationGestures(bool) override {}
  void setInterfaceStyleOverride(platform::InterfaceStyle) override {}
  void setHidden(bool) override {}
  bool isHidden() const override { return false; }
  bool becomeFirstResponder() override { return false; }
  double pageZoom() const override { return 1; }
  void setPageZoom(double) override {}
  void setContextMenuActions(platform::ContextMenuActions) override {}
  platform::Observation observeDownloads(
      std::function<void(const platform::FinishedDownload&)>) override {
    return {};
  }

 private:
  GtkWidget* widget_;
};

// Leaves part of the screen outside the slot, so that a widget filling the slot can be told from
// one filling the window.
class StoreLikeScreen : public ui::ViewController {
 public:
  std::shared_ptr<ui::WebViewSlot> slot = ui::WebViewSlot::make();

 protected:
  void viewDidLoad() override {
    view()->setBackgroundColor(base::Color::white());
    view()->addSubview(slot);
    // The third value is the bottom inset: in a window of 390 by 844 the slot covers y from 0 to
    // 744, and the point at 794 checked below lies in the white strip.
    slot->setLayout(ui::Layout().edges(0, 0, 100, 0));
  }
};

class WebViewSlotTest : public gtktest::WindowTest {};

TEST_F(WebViewSlotTest, TheEnginesWidgetFillsTheSlotAndLeavesWithIt) {
  auto screen = std::make_shared<StoreLikeScreen>();
  show(screen);
  auto engine = std::make_shared<RedEngine>();
  screen->slot->setEngineView(engine);
  // The widget has its size and pixels only once a frame has been laid out and painted, so the
  // checks below must wait.
  gtktest::nextFrame(GTK_WIDGET(host->window()));
  auto p = picture();
  EXPECT_TRUE(gtktest::near(p.at(195, 300), base::Color::fromHex(0xFF0000)))
      << gtktest::describe(p.at(195, 300));
  EXPECT_TRUE(gtktest::near(p.at(195, 844 - 50), base::Color::white())) << "only the slot";
  EXPECT_EQ(gtk_widget_get_width(engine->widget()), 390);
  EXPECT_EQ(gtk_widget_get_height(engine->widget()), 744);

  // Clearing the slot must only unparent the widget. The local engine pointer still keeps it
  // alive, so asking for its parent afterwards is valid.
  screen->slot->setEngineView(nullptr);
  gtktest::nextFrame(GTK_WIDGET(host->window()));
  EXPECT_EQ(gtk_widget_get_parent(engine->widget()), nullptr) << "the engine keeps its widget";
  EXPECT_TRUE(gtktest::near(picture().at(195, 300), base::Color::white()));
}

// Stands before the test that loads the fake module: the loader keeps a module for the process, so
// after a successful load there this directory might no longer decide the result.
TEST(WebViewModule, AMissingModuleLeavesThePlatformWithoutAWebView) {
  gtktest::setEnvironment("VERANTO_MODULE_DIR", "/nonexistent");
  platform::Platform platform;
  EXPECT_FALSE(gtk::loadWebViewModule(platform));
  EXPECT_FALSE(platform.makeWebView);
  gtktest::setEnvironment("VERANTO_MODULE_DIR", nullptr);
}

TEST(WebViewModule, TheModuleRegistersItsWebViewFactory) {
  gtktest::setEnvironment("VERANTO_MODULE_DIR", VERANTO_FAKE_MODULE_DIR);
  platform::Platform platform;
  ASSERT_TRUE(gtk::loadWebViewModule(platform));
  EXPECT_TRUE(platform.makeWebView);
  // This platform starts without a factory, so finding one shows that the second call registers
  // again although the module is already loaded.
  platform::Platform another;
  ASSERT_TRUE(gtk::loadWebViewModule(another)) << "loaded once, initialised for each platform";
  EXPECT_TRUE(another.makeWebView);
  gtktest::setEnvironment("VERANTO_MODULE_DIR", nullptr);
}

// The loader keeps the module for the process: each of these starts in a process of its
// own (a suite of its own), with nothing loaded yet.
TEST(WebViewModuleOpenedInTheBackground, LoadsOffTheMainThreadAndInitialisesOnIt) {
  gtktest::setEnvironment("VERANTO_MODULE_DIR", VERANTO_FAKE_MODULE_DIR);
  gtk::openWebViewModuleInBackground();
  gtk::openWebViewModuleInBackground();  // once
  // Without this wait, a count of zero could just mean that the other thread had not reached the
  // module yet.
  gtk::waitForWebViewModule();
  EXPECT_EQ(gtktest::fakeModuleNotes().inits, 0) << "opened, not initialised";

  platform::Platform platform;
  ASSERT_TRUE(gtk::loadWebViewModule(platform));
  EXPECT_TRUE(platform.makeWebView);
  // The load must take over the module already opened: one initialisation, on this thread. Had it
  // opened the module itself, loadedOn would equal pthread_self().
  const gtktest::FakeModuleNotes notes = gtktest::fakeModuleNotes();
  EXPECT_EQ(notes.inits, 1);
  EXPECT_FALSE(pthread_equal(notes.loadedOn, pthread_self())) << "its libraries load off it";
  EXPECT_TRUE(pthread_equal(notes.initialisedOn, pthread_self()));
  gtktest::setEnvironment("VERANTO_MODULE_DIR", nullptr);
}

TEST(WebViewModuleMissingInTheBackground, IsLookedForAgainByTheNextLoad) {
  gtktest::setEnvironment("VERANTO_MODULE_DIR", "/nonexistent");
  gtk::openWebViewModuleInBackground();
  platform::Platform platform;
  EXPECT_FALSE(gtk::loadWebViewModule(platform)) << "waits for the open still at work";
  EXPECT_FALSE(platform.makeWebView);

  // The failed load has waited for the background open, so no open is reading the variable as it
  // changes. Success on the same platform shows that the failure was not remembered.
  gtktest::setEnvironment("VERANTO_MODULE_DIR", VERANTO_FAKE_MODULE_DIR);
  EXPECT_TRUE(gtk::loadWebViewModule(platform));
  EXPECT_TRUE(platform.makeWebView);
  gtktest::setEnvironment("VERANTO_MODULE_DIR", nullptr);
}

}  // namespace
