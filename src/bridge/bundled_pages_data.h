#pragma once

#include <string_view>
#include <vector>

namespace veranto::bridge::detail {

// The bytes of the files under src/bridge/pages, compiled in by the build.
struct PageData {
  std::string_view path;  // "/offline.html"
  std::string_view contents;
};
const std::vector<PageData>& bundledPageData();

}  // namespace veranto::bridge::detail
