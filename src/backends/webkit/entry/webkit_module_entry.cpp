// The one symbol libveranto_webkit.so exports.
#include "backends/webkit/webkit_module.h"
#include "backends/webkit/webkit_module_impl.h"

extern "C" __attribute__((visibility("default"))) veranto::webkit::WebKitModule*
veranto_webkit_module_create(const veranto::webkit::WebKitModuleOptions* options) {
  // Made once and kept for the process: the engines it hands out outlive any caller.
  static veranto::webkit::WebKitModule* module = new veranto::webkit::WebKitModuleImpl(
      options ? *options : veranto::webkit::WebKitModuleOptions{});
  return module;
}
