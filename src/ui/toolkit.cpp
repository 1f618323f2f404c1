/*
 * Holds one process-wide toolkit in a function-local static, created empty on first use;
 * installing another replaces it.
 */
#include "ui/toolkit.h"

namespace veranto::ui {
namespace {
std::shared_ptr<Toolkit>& installed() {
  static std::shared_ptr<Toolkit> toolkit;
  return toolkit;
}
}  // namespace

Toolkit* Toolkit::current() {
  return installed().get();
}

void Toolkit::install(std::shared_ptr<Toolkit> toolkit) {
  installed() = std::move(toolkit);
}

}  // namespace veranto::ui
