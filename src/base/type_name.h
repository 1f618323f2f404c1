#pragma once

#include <string>
#include <typeinfo>

namespace veranto::base {

// A type's own name, without its namespaces: "OfflineViewController" for
// veranto::app::OfflineViewController. For logs, test messages and automation.
//
//   base::shortTypeName(typeid(*controller))
std::string shortTypeName(const std::type_info& type);

}  // namespace veranto::base
