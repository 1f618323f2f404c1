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

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A web engine keeps a '%' that starts no escape as it is ("/sale?off=50%"); GUri refuses
// it. Such a '%' is escaped for GUri and put back in what the URL reports. GUri keeps
// every "%25" outside the host in order (it decodes none, and a host holding a '%' is
// refused), so the n-th "%25" of any part it prints is the n-th of the escaped text.
class StrayPercents {
 public:
  explicit StrayPercents(std::string_view text) {
    escaped_.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      escaped_ += text[i];
      if (text[i] != '%') continue;
      const bool escape = i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2]);
      if (!escape) {
        escaped_ += "25";
        inserted_.push_back(true);
      } else if (text[i + 1] == '2' && text[i + 2] == '5') {
        inserted_.push_back(false);
      }
    }
  }

  const std::string& escaped() const { return escaped_; }

  // Reads the parts GUri printed in the order of the text: each gets its own '%' back.
  class Reader {
   public:
    explicit Reader(const StrayPercents& percents) : inserted_(percents.inserted_) {}
    std::string restore(std::string_view part) {
      std::string out;
      out.reserve(part.size());
      for (std::size_t i = 0; i < part.size(); ++i) {
        if (part.substr(i, 3) == "%25" && next_ < inserted_.size()) {
          // Unless GUri's decoding of a neighbour ("%%41" gives "%25A") would make it start
          // an escape: then it stays escaped, which means the same.
          const bool startsEscape =
              i + 4 < part.size() && isHexDigit(part[i + 3]) && isHexDigit(part[i + 4]);
          out += inserted_[next_++] && !startsEscape ? "%" : "%25";
          i += 2;
        } else {
          out += part[i];
        }
      }
      return out;
    }

   private:
    const std::vector<bool>& inserted_;
    std::size_t next_ = 0;
  };

 private:
  std::string escaped_;
  std::vector<bool> inserted_;  // for each "%25" of escaped_: added here
};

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
  const StrayPercents percents(text);
  const std::string& input = percents.escaped();
  GError* error = nullptr;
  UriPtr uri(g_uri_parse(input.c_str(), G_URI_FLAGS_ENCODED, &error));
  if (!uri) {
    g_clear_error(&error);
    return std::nullopt;
  }
  Url url;
  GString_ normalised(g_uri_to_string(uri.get()));
  url.text_ = StrayPercents::Reader(percents).restore(normalised ? normalised.get() : input);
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
  StrayPercents::Reader parts(percents);
  if (const char* userInfo = g_uri_get_userinfo(uri.get())) url.userInfo_ = parts.restore(userInfo);
  // A web engine ends the authority of an http(s) URL at a backslash, so it reads
  // "https://evil.example\@shop.example/" as a page on evil.example while GUri sees the
  // user "evil.example\" on shop.example: two readings of one text are no URL at all.
  if (url.userInfo_ && url.userInfo_->find('\\') != std::string::npos) return std::nullopt;
  const char* rawPath = g_uri_get_path(uri.get());
  std::string path = parts.restore(rawPath);
  // Decoding reads a stray '%' and its escaped form alike: from the escaped path.
  GString_ decoded(g_uri_unescape_string(rawPath, nullptr));
  url.path_ = decoded ? std::string(decoded.get()) : std::move(path);
  if (const char* query = g_uri_get_query(uri.get())) url.query_ = parts.restore(query);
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
    // A stray '%' is read as itself, escapes beside it as ever.
    GString_ n(g_uri_unescape_string(StrayPercents(name).escaped().c_str(), nullptr));
    GString_ v(g_uri_unescape_string(StrayPercents(value).escaped().c_str(), nullptr));
    items.push_back({n ? n.get() : name, v ? v.get() : value});
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return items;
}

}  // namespace veranto::base
