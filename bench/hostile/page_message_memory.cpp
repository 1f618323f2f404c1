// The UI process's peak memory while a page that may not use the message channel floods
// it: the store screen on real WebKit, showing a page on 127.0.0.2 (not a trusted host),
// which posts kMessages messages of kMegabytes MB each to "nuvoNative".
//
//   xvfb-run -a build/dev/bench/bench-page-message-memory
//   -> peak RSS of this (the UI) process before the page and after the messages, in MiB
//
// Every wait is bounded; a wait that runs out ends the program with status 1.
#include <gtk/gtk.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/screens/store_view_controller.h"
#include "backends/webkit/webkit_module_impl.h"
#include "testing/sim_world.h"

namespace {

using namespace veranto;

constexpr int kMessages = 10;
constexpr int kMegabytes = 50;

// VmHWM or VmRSS of this process, in MiB.
double statusMiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::atof(line.c_str() + field.size() + 1) / 1024;
  }
  return -1;
}

gboolean wake(gpointer) {
  return G_SOURCE_CONTINUE;
}

bool spinUntil(const std::function<bool()>& done, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  const guint tick = g_timeout_add(10, wake, nullptr);
  bool held = done();
  while (!held && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
    held = done();
  }
  g_source_remove(tick);
  return held;
}

// The page's answer to `source` as text, or empty once `seconds` have passed.
std::string evaluateText(platform::WebViewEngine& engine, const std::string& source,
                         double seconds = 60) {
  auto text = std::make_shared<std::optional<std::string>>();
  engine.evaluateJavaScript(source, [text](std::optional<platform::ScriptValue> result,
                                           std::optional<platform::ScriptError>) {
    *text = result && result->isText() ? result->textValue() : std::string();
  });
  spinUntil([&] { return text->has_value(); }, seconds);
  return text->value_or("");
}

}  // namespace

int main(int argc, char** argv) {
  char home[] = "/tmp/veranto-bench-XXXXXX";
  if (::mkdtemp(home) == nullptr) return 1;
  for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    ::setenv(variable, (std::string(home) + "/" + variable).c_str(), 1);
  }
  gtk_init();
  (void)argc;
  (void)argv;

  httplib::Server server;
  const std::string page =
      "<title>flood</title><script>"
      "const big = 'x'.repeat(" +
      std::to_string(kMegabytes) +
      " * 1024 * 1024);"
      "for (let i = 0; i < " +
      std::to_string(kMessages) +
      "; ++i) window.webkit.messageHandlers.nuvoNative.postMessage("
      "{action: 'openNetworkSettings', pad: big + i});"
      "document.title = 'posted';</script>";
  server.Get("/flood", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(page, "text/html");
  });
  const int port = server.bind_to_any_port("127.0.0.2");
  std::thread serving([&] { server.listen_after_bind(); });

  int status = 0;
  {
    sim::SimWorld world;
    auto bundle = sim::SimWorld::defaultBundle();
    bundle.values["StoreHost"] = std::string("127.0.0.1");
    world.setBundle(bundle);
    webkit::WebKitModuleOptions options;
    options.storage = webkit::WebKitModuleOptions::Storage::ephemeral;
    webkit::WebKitModuleImpl module(options);
    std::shared_ptr<webkit::WebKitWebViewEngine> engine;
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    world.platform().makeWebView = [&] {
      engine = module.makeEngine();
      gtk_window_set_child(window, engine->widget());
      gtk_window_present(window);
      return engine;
    };
    auto screen = std::make_shared<app::StoreViewController>();
    screen->loadViewIfNeeded();

    const std::string url = "http://127.0.0.2:" + std::to_string(port) + "/flood";
    const double before = statusMiB("VmHWM");
    engine->load(platform::WebRequest{*base::Url::parse(url)});
    if (!spinUntil([&] { return evaluateText(*engine, "document.title", 5) == "posted"; }, 120)) {
      std::fputs("the page did not post its messages\n", stderr);
      status = 1;
    }
    // The messages have reached the UI process once a later script's answer has.
    evaluateText(*engine, "1");
    spinUntil([] { return false; }, 1);
    std::printf(
        "UI process peak RSS: %.0f MiB before the page, %.0f MiB after %d x %d MB "
        "messages (now %.0f MiB); settings opened %zu times\n",
        before, statusMiB("VmHWM"), kMessages, kMegabytes, statusMiB("VmRSS"),
        world.system().openedURLs.size());
    screen.reset();
    gtk_window_destroy(window);
    engine.reset();
  }
  server.stop();
  serving.join();
  std::system((std::string("rm -rf '") + home + "'").c_str());
  return status;
}
