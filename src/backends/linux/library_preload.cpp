/*
 * Runs dlopen over a list of paths on a thread that the constructor starts, gathering the failures
 * under a mutex that their reader also takes.
 */
#include "backends/linux/library_preload.h"

#include <dlfcn.h>

#include <utility>

namespace veranto::linuxos {

// thread_ is the last member, so the mutex and the list exist before load() can touch them.
LibraryPreload::LibraryPreload(std::vector<std::string> paths)
    : thread_([this, paths = std::move(paths)] { load(paths); }) {}

LibraryPreload::~LibraryPreload() {
  wait();
}

void LibraryPreload::wait() {
  if (thread_.joinable()) thread_.join();
}

std::vector<std::string> LibraryPreload::failures() const {
  std::lock_guard lock(mutex_);
  return failures_;
}

void LibraryPreload::load(const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    // The handle is kept on purpose (never dlclose'd): the library stays loaded.
    if (dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr) continue;
    const char* reason = dlerror();
    std::lock_guard lock(mutex_);
    failures_.push_back(path + ": " + (reason != nullptr ? reason : "not loaded"));
  }
}

}  // namespace veranto::linuxos
