/*
 * Holds the one process-wide platform that install() sets or replaces and current() hands out,
 * aborting when there is none.
 */
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace veranto::platform {
namespace {
// Created on first use, so it is ready even during static initialisation.
std::shared_ptr<Platform>& installed() {
  static std::shared_ptr<Platform> platform;
  return platform;
}
}  // namespace

Platform& Platform::current() {
  auto& platform = installed();
  if (!platform) {
    std::fputs("veranto: no platform installed\n", stderr);
    std::abort();
  }
  return *platform;
}

bool Platform::isInstalled() {
  return installed() != nullptr;
}

void Platform::install(std::shared_ptr<Platform> platform) {
  installed() = std::move(platform);
}

}  // namespace veranto::platform
