// A stand-in for the WebKit module, for the loader's test: it registers a web view
// factory that makes no engine, and counts its initialisations.
#include "platform/platform.h"

extern "C" {
int veranto_fake_module_inits = 0;

__attribute__((visibility("default"))) void veranto_webkit_module_init(
    veranto::platform::Platform* platform) {
  ++veranto_fake_module_inits;
  platform->makeWebView = []() -> std::shared_ptr<veranto::platform::WebViewEngine> {
    return nullptr;
  };
}
}
