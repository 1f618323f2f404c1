#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/url.h"

// Stands for: URLSession.shared on the phone; libsoup on the desktop.

namespace veranto::platform {

enum class CachePolicy { protocolDefault, reloadIgnoringCache };

struct HttpRequest {
  base::Url url;
  std::string method = "GET";
  std::vector<std::pair<std::string, std::string>> headers;
  CachePolicy cachePolicy = CachePolicy::protocolDefault;
  double timeoutSeconds = 60;  // a total deadline for the whole exchange
};

struct HttpReply {
  std::optional<std::string> body;   // the body bytes, if any
  std::optional<int> statusCode;     // none when there was no HTTP response
  std::optional<std::string> error;  // the transport error, if any
};

// Replies larger than this are not read further and end in an error: an unbounded
// body could exhaust the memory of a phone.
inline constexpr std::size_t kMaxReplyBodyBytes = std::size_t{1024} * 1024;

// The shared HTTP client (URLSession.shared on the phone). TLS certificates are
// always verified. The completion runs once, never from inside send(), on a thread of the
// client's (a background queue on the phone, the main thread on the desktop): callers hop
// to the thread they need.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual void send(HttpRequest request, std::function<void(HttpReply)> completion) = 0;
};

}  // namespace veranto::platform
