/*
 * Gives the last part of a type's demangled name, or of the mangled one when demangling fails.
 */
#include "base/type_name.h"

#include <cxxabi.h>

#include <cstdlib>

namespace veranto::base {

std::string shortTypeName(const std::type_info& type) {
  const char* mangled = type.name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  // The demangler allocates with malloc; free accepts null.
  std::free(demangled);
  auto colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace veranto::base
