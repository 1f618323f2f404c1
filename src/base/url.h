#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veranto::base {

struct QueryItem {
  std::string name;
  std::string value;
  bool operator==(const QueryItem&) const = default;
};

// An absolute URL, parsed and built with GLib's GUri (RFC 3986).
//
//   auto url = Url::parse("https://Shop.example:8443/p/1?x=2");
//   url->host();   // "Shop.example" (as written; compare hosts after lower-casing)
//   url->path();   // "/p/1", percent-escapes decoded
//   Url::build("https", "shop.example", std::nullopt, "/api", {{"platform", "ios"}});
class Url {
 public:
  // nullopt for anything that is not an absolute URL (no scheme, bad syntax, spaces or
  // control characters, a host that is no host). A '%' that starts no escape is kept as
  // itself, as web engines keep it ("/sale?off=50%").
  static std::optional<Url> parse(std::string_view text);
  static std::optional<Url> build(const std::string& scheme, const std::string& host,
                                  std::optional<int> port, const std::string& path,
                                  const std::vector<QueryItem>& query = {});

  const std::string& string() const { return text_; }
  const std::string& scheme() const { return scheme_; }  // lower-case
  // None when the URL has no authority or an empty host. IPv6 literals come without brackets.
  const std::optional<std::string>& host() const { return host_; }
  std::optional<int> port() const { return port_; }
  const std::optional<std::string>& userInfo() const { return userInfo_; }
  // The path with percent-escapes decoded (the raw path where decoding is impossible).
  const std::string& path() const { return path_; }
  const std::optional<std::string>& query() const { return query_; }  // raw, without '?'
  std::vector<QueryItem> queryItems() const;

  bool operator==(const Url& other) const { return text_ == other.text_; }

 private:
  std::string text_;
  std::string scheme_;
  std::optional<std::string> host_;
  std::optional<int> port_;
  std::optional<std::string> userInfo_;
  std::string path_;
  std::optional<std::string> query_;
};

std::string toLower(std::string_view text);

}  // namespace veranto::base
