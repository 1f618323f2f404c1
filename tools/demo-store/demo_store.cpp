#include "demo_store.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "site.h"

namespace veranto::demo {
namespace {

constexpr std::string_view kUpdatePath = "/api/v1/app/update";

// httplib closes its listening socket only from a running accept loop; this closes one that
// was bound but never served.
class StoreServer final : public httplib::Server {
 public:
  void closeUnserved() {
    socket_t sock = svr_sock_.exchange(INVALID_SOCKET);
    if (sock != INVALID_SOCKET) ::close(sock);
  }
};

void appendQuoted(std::string& out, std::string_view value) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (unsigned char c : value) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

void appendHeader(std::string& out, std::string_view name, const std::optional<std::string>& v) {
  out += ' ';
  out += name;
  out += '=';
  if (v) {
    appendQuoted(out, *v);
  } else {
    out += '-';
  }
}

std::optional<std::string> header(const httplib::Request& request, const char* name) {
  if (!request.has_header(name)) return std::nullopt;
  return request.get_header_value(name);
}

}  // namespace

std::string formatRequestLine(std::string_view method, std::string_view target,
                              const std::optional<std::string>& accept,
                              const std::optional<std::string>& userAgent, int status) {
  std::string_view path = target;
  std::string_view query;
  if (size_t mark = target.find('?'); mark != std::string_view::npos) {
    path = target.substr(0, mark);
    query = target.substr(mark + 1);
  }
  std::string line;
  // The method and path are escaped too, but without quotes: they hold no spaces in a
  // request that httplib accepted.
  std::string quoted;
  appendQuoted(quoted, method);
  line.append(quoted, 1, quoted.size() - 2);
  line += ' ';
  quoted.clear();
  appendQuoted(quoted, path);
  line.append(quoted, 1, quoted.size() - 2);
  line += " query=";
  appendQuoted(line, query);
  appendHeader(line, "accept", accept);
  appendHeader(line, "user-agent", userAgent);
  line += " status=";
  line += std::to_string(status);
  return line;
}

DemoStore::DemoStore(DemoStoreOptions options)
    : options_(std::move(options)), server_(std::make_unique<StoreServer>()) {
  installRoutes();
}

DemoStore::~DemoStore() {
  static_cast<StoreServer&>(*server_).closeUnserved();
}

void DemoStore::installRoutes() {
  // Pages may change between runs of the app (and offline tests reload them): never cached.
  server_->set_default_headers({{"Cache-Control", "no-store"}});
  server_->set_keep_alive_timeout(2);

  server_->Get(std::string(kUpdatePath), [this](const httplib::Request&, httplib::Response& res) {
    res.status = options_.updateStatus;
    res.set_content(options_.updateBody, "application/json");
  });

  // Every other GET: one of the pages, or the not-found page with 404.
  auto site = std::make_shared<Site>(options_.siteDir);
  server_->Get(".*", [site](const httplib::Request& req, httplib::Response& res) {
    const Page* page = findPage(req.path);
    res.status = page ? 200 : 404;
    std::optional<std::string> html = site->render(page ? *page : notFoundPage());
    if (!html) {
      res.status = 500;
      res.set_content("The demo store is missing a file of its site folder.\n", "text/plain");
      return;
    }
    res.set_content(*html, "text/html; charset=utf-8");
  });

  // Logged just before the reply goes out (httplib's post-routing step runs for every
  // answered request, bad ones included), so a client's sequential requests are logged in
  // their order.
  server_->set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (!options_.log) return;
    std::string line = formatRequestLine(req.method, req.target, header(req, "Accept"),
                                         header(req, "User-Agent"), res.status);
    std::lock_guard lock(logMutex_);
    options_.log(line);
  });
}

int DemoStore::bind(int port) {
  std::lock_guard lock(stateMutex_);
  if (stopping_) return -1;
  if (bound_) return -1;
  const std::string host(kLoopbackHost);
  int bound =
      port == 0 ? server_->bind_to_any_port(host) : (server_->bind_to_port(host, port) ? port : -1);
  bound_ = bound > 0;
  return bound;
}

bool DemoStore::serve() {
  {
    std::lock_guard lock(stateMutex_);
    if (stopping_) return true;
    if (!bound_) return false;
    serving_ = true;
  }
  bool served = server_->listen_after_bind();
  {
    std::lock_guard lock(stateMutex_);
    serving_ = false;
  }
  stateChanged_.notify_all();
  return served;
}

void DemoStore::stop() {
  std::unique_lock lock(stateMutex_);
  if (stopping_) return;
  stopping_ = true;
  if (!serving_) {
    static_cast<StoreServer&>(*server_).closeUnserved();
    return;
  }
  // httplib ignores a stop that comes before its accept loop is running: wait for the loop
  // (or for serve() to give up).
  while (serving_ && !server_->is_running()) {
    stateChanged_.wait_for(lock, std::chrono::milliseconds(1));
  }
  if (serving_) server_->stop();
}

PortReservation::PortReservation(int port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    release();
    return;
  }
  port_ = ntohs(address.sin_port);
}

PortReservation::~PortReservation() {
  release();
}

void PortReservation::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace veranto::demo
