#pragma once

#include <memory>

#include "backends/webkit/webkit_module.h"
#include "backends/webkit/webkit_web_view_engine.h"

namespace veranto::webkit {

// The module behind the exported entry point; tests make their own with other options.
//
//   WebKitModuleOptions options;
//   options.storage = WebKitModuleOptions::Storage::ephemeral;
//   WebKitModuleImpl module(options);
//   auto engine = module.makeWebView();
class WebKitModuleImpl final : public WebKitModule {
 public:
  explicit WebKitModuleImpl(WebKitModuleOptions options);

  std::shared_ptr<platform::WebViewEngine> makeWebView() override;
  std::shared_ptr<WebKitWebViewEngine> makeEngine();
  const std::shared_ptr<WebKitShared>& shared() const { return shared_; }

 private:
  std::shared_ptr<WebKitShared> shared_;
};

// The folders of the persistent network session: $XDG_DATA_HOME/veranto and
// $XDG_CACHE_HOME/veranto (GLib's defaults when the variables are unset).
std::string defaultDataDirectory();
std::string defaultCacheDirectory();

}  // namespace veranto::webkit
