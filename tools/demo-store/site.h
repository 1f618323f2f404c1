#pragma once

// The demo store's pages. Each page is a content file of site/ wrapped in site/layout.html,
// with the shared style sheet and script inlined, so a page is one self-contained response.
//
//   Site site;                        // the copy built into the program
//   Site site("/path/to/site");       // or read from a folder at each request
//   std::optional<std::string> html = site.render(*findPage("/product/1"));

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace veranto::demo {

struct Page {
  std::string_view path;   // the request path that serves it
  std::string_view id;     // body data-page attribute
  std::string_view file;   // content file in site/
  std::string_view title;  // document title
};

// The pages served with status 200, and the one served for every unknown path.
const Page* findPage(std::string_view path);
const Page& notFoundPage();

// A file of site/ built into the program (generated at build time).
std::optional<std::string_view> embeddedSiteFile(std::string_view name);

class Site {
 public:
  // An empty folder means the built-in copy.
  explicit Site(std::filesystem::path dir = {});

  std::optional<std::string> file(std::string_view name) const;
  // The full document, or nothing when one of its files is missing.
  std::optional<std::string> render(const Page& page) const;

 private:
  std::filesystem::path dir_;
};

}  // namespace veranto::demo
