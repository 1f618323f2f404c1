/*
 * Turns a request path into a complete HTML page. A path is looked up in a fixed table, and
 * render() then loads the shared layout, style, script and artwork along with that page's own
 * content and fills them into each other. Files come from the given folder or, without one, from
 * the copy in the program. They are fetched anew for each render, so edits in the folder show on
 * the next request.
 */
#include "site.h"

#include <array>
#include <fstream>
#include <map>
#include <sstream>

namespace veranto::demo {
namespace {

// Each row holds the exact request path, the id for the layout's {{page}}, the content file and
// the title.
constexpr std::array<Page, 5> kPages = {{
    {"/", "home", "home.html", "veranto demo store"},
    {"/product/1", "product-1", "product-1.html", "Linen Overshirt · veranto demo store"},
    {"/product/2", "product-2", "product-2.html", "Canvas Tote · veranto demo store"},
    {"/terms", "terms", "terms.html", "Terms of service · veranto demo store"},
    {"/privacy", "privacy", "privacy.html", "Privacy policy · veranto demo store"},
}};

constexpr Page kNotFound = {"", "not-found", "not-found.html",
                            "Page not found · veranto demo store"};

using Values = std::map<std::string, std::string, std::less<>>;

// Replaces each {{key}} of `text` with its value in one pass: inserted text is not scanned
// again, and an unknown key stays as it is.
std::string fillIn(std::string_view text, const Values& values) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    size_t open = text.find("{{", at);
    if (open == std::string_view::npos) break;
    // An opening mark without a closing one ends the loop, and the tail is copied as it stands.
    size_t close = text.find("}}", open + 2);
    if (close == std::string_view::npos) break;
    out.append(text, at, open - at);
    // In "Hi {{a}}!" open is 3 and close is 6, so the key is the one character at 5 and scanning
    // resumes at 8. Spaces inside the braces would be part of the key.
    auto value = values.find(text.substr(open + 2, close - open - 2));
    if (value != values.end()) {
      out += value->second;
    } else {
      out.append(text, open, close + 2 - open);
    }
    at = close + 2;
  }
  out.append(text, at);
  return out;
}

}  // namespace

const Page* findPage(std::string_view path) {
  for (const Page& page : kPages) {
    if (page.path == path) return &page;
  }
  return nullptr;
}

const Page& notFoundPage() {
  return kNotFound;
}

Site::Site(std::filesystem::path dir) : dir_(std::move(dir)) {}

std::optional<std::string> Site::file(std::string_view name) const {
  if (dir_.empty()) {
    auto embedded = embeddedSiteFile(name);
    if (!embedded) return std::nullopt;
    return std::string(*embedded);
  }
  std::ifstream in(dir_ / std::string(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

std::optional<std::string> Site::render(const Page& page) const {
  auto layout = file("layout.html");
  auto css = file("shop.css");
  auto js = file("shop.js");
  auto content = file(page.file);
  auto shirt = file("art-shirt.svg");
  auto tote = file("art-tote.svg");
  // One missing file fails every page, even one that shows no artwork.
  if (!layout || !css || !js || !content || !shirt || !tote) return std::nullopt;
  // The content is filled first because the layout pass does not scan what it inserts.
  std::string body = fillIn(*content, {{"shirt_art", *shirt}, {"tote_art", *tote}});
  return fillIn(*layout, {{"title", std::string(page.title)},
                          {"page", std::string(page.id)},
                          {"css", *css},
                          {"js", *js},
                          {"content", body}});
}

}  // namespace veranto::demo
