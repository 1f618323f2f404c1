// A stand-in for the WebKit module, for the loader's test: it registers a web view
// factory that makes no engine, counts its initialisations, and notes the threads that
// loaded it and that initialised it.
#include <pthread.h>

#include "platform/platform.h"

extern "C" {
__attribute__((visibility("default"))) int veranto_fake_module_inits = 0;
__attribute__((visibility("default"))) pthread_t veranto_fake_module_loaded_on{};
__attribute__((visibility("default"))) pthread_t veranto_fake_module_initialised_on{};

__attribute__((constructor)) static void loaded() {
  veranto_fake_module_loaded_on = pthread_self();
}

__attribute__((visibility("default"))) void veranto_webkit_module_init(
    veranto::platform::Platform* platform) {
  ++veranto_fake_module_inits;
  veranto_fake_module_initialised_on = pthread_self();
  platform->makeWebView = []() -> std::shared_ptr<veranto::platform::WebViewEngine> {
    return nullptr;
  };
}
}
