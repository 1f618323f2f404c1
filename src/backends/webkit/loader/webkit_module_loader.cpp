/*
 * Finds the WebKit module among the candidate paths, opens it and keeps the resulting object in
 * one process-wide slot that load and loaded both read. A candidate that fails adds a line to the
 * collected reasons and the next one is tried. The slot is filled only on success, so a failed
 * load can be repeated.
 */
#include "backends/webkit/loader/webkit_module_loader.h"

#include <gmodule.h>

#include <cstdlib>

namespace veranto::webkit {
namespace {

std::shared_ptr<WebKitModule>& instance() {
  static std::shared_ptr<WebKitModule> module;
  return module;
}

}  // namespace

std::vector<std::string> WebKitModuleLoader::candidatePaths() {
  std::vector<std::string> paths;
  if (const char* explicitPath = std::getenv("VERANTO_WEBKIT_MODULE");
      explicitPath && *explicitPath) {
    paths.emplace_back(explicitPath);
  }
#ifdef VERANTO_WEBKIT_MODULE_BUILD_PATH
  paths.emplace_back(VERANTO_WEBKIT_MODULE_BUILD_PATH);
#endif
#ifdef VERANTO_WEBKIT_MODULE_INSTALL_PATH
  paths.emplace_back(VERANTO_WEBKIT_MODULE_INSTALL_PATH);
#endif
  // Either compiled-in path may be undefined and the environment variable unset, so the list can
  // be empty; load then reports the library as not found.
  return paths;
}

std::shared_ptr<WebKitModule> WebKitModuleLoader::load(const WebKitModuleOptions& options,
                                                       std::string* error) {
  if (auto& module = instance()) return module;
  std::string reasons;
  for (const auto& path : candidatePaths()) {
    // Absent files are skipped without a reason, so the collected text names only files that exist
    // but could not be used.
    if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) continue;
    // Local binding: the module's copies of the core's helpers stay its own.
    GModule* handle =
        g_module_open(path.c_str(), GModuleFlags(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL));
    if (!handle) {
      reasons += path + ": " + g_module_error() + "\n";
      continue;
    }
    gpointer symbol = nullptr;
    if (!g_module_symbol(handle, "veranto_webkit_module_create", &symbol) || !symbol) {
      reasons += path + ": no entry point\n";
      g_module_close(handle);
      continue;
    }
    // The engines it makes live in its code: it stays for the life of the process.
    g_module_make_resident(handle);
    auto create = reinterpret_cast<VerantoWebKitModuleCreate>(symbol);
    WebKitModule* made = create(&options);
    if (!made) {
      reasons += path + ": the module could not be made\n";
      continue;
    }
    // The deleter does nothing because the entry point keeps the object in a static of its own for
    // the whole process; deleting it here would leave that pointer dangling.
    instance() = std::shared_ptr<WebKitModule>(made, [](WebKitModule*) {});
    return instance();
  }
  // Written only on failure: after a success the caller's string is untouched, even if earlier
  // candidates failed.
  if (error) *error = reasons.empty() ? "libveranto_webkit.so not found" : reasons;
  return nullptr;
}

std::shared_ptr<WebKitModule> WebKitModuleLoader::loaded() {
  return instance();
}

}  // namespace veranto::webkit
