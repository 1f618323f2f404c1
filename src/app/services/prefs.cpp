/*
 * Reads and writes the flags through the current platform's defaults store, which is looked up on
 * every call, so no value or store is cached here.
 */
#include "app/services/prefs.h"

#include "platform/platform.h"

namespace veranto::app {
namespace {
platform::KeyValueStore& store() {
  return *platform::Platform::current().defaults;
}
}  // namespace

bool Prefs::boolValue(const std::string& key) {
  return store().boolValue(key).value_or(false);
}
void Prefs::setBool(const std::string& key, bool value) {
  store().setBool(key, value);
}
double Prefs::doubleValue(const std::string& key) {
  return store().doubleValue(key).value_or(0);
}
void Prefs::setDouble(const std::string& key, double value) {
  store().setDouble(key, value);
}

}  // namespace veranto::app
