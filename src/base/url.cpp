#include "base/url.h"

#include <glib.h>

#include <memory>

namespace veranto::base {
namespace {

struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
using GString_ = std::unique_ptr<char, GFreeDeleter>;

struct UriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using UriPtr = std::unique_ptr<GUri, UriDeleter>;

bool isAcceptableHost(const char* host) {
  bool hasColon = false;
  for (const char* p = host; *p != '\0'; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c <= 0x20 || c == 0x7F) return false;
    switch (c) {
      case '/':
      case '?':
      case '#':
      case '@':
      case '[':
      case ']':
      case '\\':
      case '%':
      case '<':
      case '>':
      case '^':
      case '|':
        return false;
      case ':':
        hasColon = true;
        break;
      default:
        break;
    }
  }
  // Only an IPv6 literal (written in brackets) has colons in its host.
  return !hasColon || g_hostname_is_ip_address(host);
}

std::optional<std::string> optionalText(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

}  // namespace

std::string toLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::optional<Url> Url::parse(std::string_view text) {
  // Spaces and control characters never appear in a URL (GUri would let some through in
  // a host); an embedded NUL would also cut the string short for GUri.
  for (unsigned char c : text) {
    if (c <= 0x20 || c == 0x7F) return std::nullopt;
  }
  std::string input(text);
  GError* error = nullptr;
  UriPtr uri(g_uri_parse(input.c_str(), G_URI_FLAGS_ENCODED, &error));
  if (!uri) {
    g_clear_error(&error);
    return std::nullopt;
  }
  Url url;
  GString_ normalised(g_uri_to_string(uri.get()));
  url.text_ = normalised ? normalised.get() : input;
  url.scheme_ = toLower(g_uri_get_scheme(uri.get()));
  const char* host = g_uri_get_host(uri.get());
  if (host != nullptr && *host != '\0') {
    // GUri decodes escapes in the host, so "a%2fb.example" would come out as "a/b.example"
    // and print back as another URL: a host holding such a character is no host, as in a
    // browser's URL parser.
    if (!isAcceptableHost(host)) return std::nullopt;
    url.host_ = std::string(host);
  }
  int port = g_uri_get_port(uri.get());
  if (port >= 0) url.port_ = port;
  url.userInfo_ = optionalText(g_uri_get_userinfo(uri.get()));
  // A web engine ends the authority of an http(s) URL at a backslash, so it reads
  // "https://evil.example\@shop.example/" as a page on evil.example while GUri sees the
  // user "evil.example\" on shop.example: two readings of one text are no URL at all.
  if (url.userInfo_ && url.userInfo_->find('\\') != std::string::npos) return std::nullopt;
  const char* rawPath = g_uri_get_path(uri.get());
  GString_ decoded(g_uri_unescape_string(rawPath, nullptr));
  url.path_ = decoded ? decoded.get() : rawPath;
  url.query_ = optionalText(g_uri_get_query(uri.get()));
  return url;
}

std::optional<Url> Url::build(const std::string& scheme, const std::string& host,
                              std::optional<int> port, const std::string& path,
                              const std::vector<QueryItem>& query) {
  // Appended in place: GCC 12 at -O3 warns falsely (-Wrestrict) on "[" + host + "]".
  std::string text;
  text.append(scheme).append("://");
  if (host.find(':') != std::string::npos) {
    text.append(1, '[').append(host).append(1, ']');
  } else {
    text.append(host);
  }
  if (port) text.append(1, ':').append(std::to_string(*port));
  GString_ escapedPath(g_uri_escape_string(path.c_str(), "/!$&'()*+,;=:@", FALSE));
  text += escapedPath.get();
  for (std::size_t i = 0; i < query.size(); ++i) {
    GString_ name(g_uri_escape_string(query[i].name.c_str(), nullptr, FALSE));
    GString_ value(g_uri_escape_string(query[i].value.c_str(), nullptr, FALSE));
    text += (i == 0 ? "?" : "&");
    text += name.get();
    text += "=";
    text += value.get();
  }
  auto url = parse(text);
  // A host that changes under parsing (an '@', '/', '?' or '#' inside it) is not a host.
  if (!url || toLower(url->host().value_or("")) != toLower(host)) return std::nullopt;
  return url;
}

std::vector<QueryItem> Url::queryItems() const {
  std::vector<QueryItem> items;
  if (!query_ || query_->empty()) return items;
  std::string_view rest(*query_);
  while (true) {
    std::size_t amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    std::size_t eq = pair.find('=');
    std::string name(pair.substr(0, eq));
    std::string value(eq == std::string_view::npos ? "" : pair.substr(eq + 1));
    GString_ n(g_uri_unescape_string(name.c_str(), nullptr));
    GString_ v(g_uri_unescape_string(value.c_str(), nullptr));
    items.push_back({n ? n.get() : name, v ? v.get() : value});
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return items;
}

}  // namespace veranto::base
