/*
 * Runs small servers on background threads, so that a client under test talks to real sockets. The
 * constructors bind a free port and listen before they start the thread, so the port is known and
 * connections can queue as soon as the object exists. The destructors first raise the stopping
 * flag, which releases handlers that wait on it, then end the accepting, and join the thread last.
 * Raw handlers take a request with readRequestHead and answer with writeAll, while the server
 * itself closes the connection.
 */
#include "soup/loopback_servers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace veranto::test {

void Flag::set() {
  {
    // Writing under the mutex means a waiter cannot miss the change between testing the flag and
    // going to sleep.
    std::lock_guard lock(mutex_);
    set_ = true;
  }
  changed_.notify_all();
}

bool Flag::isSet() const {
  std::lock_guard lock(mutex_);
  return set_;
}

bool Flag::waitFor(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  // The predicate is tested first, so a flag already set returns at once. It also ignores spurious
  // wake-ups and gives false when the time runs out.
  return changed_.wait_for(lock, duration, [this] { return set_; });
}

LoopbackHttpServer::LoopbackHttpServer(std::function<void(httplib::Server&, Flag&)> routes,
                                       std::unique_ptr<httplib::Server> server)
    : server_(server ? std::move(server) : std::make_unique<httplib::Server>()) {
  if (!server_->is_valid()) throw std::runtime_error("the test server could not be set up");
  // Handlers may keep this reference to the flag: the destructor joins the thread before the
  // members go.
  routes(*server_, stopping_);
  // One request per connection: an idle kept-alive connection of the client's would hold
  // the server's stop() until its keep-alive time-out.
  server_->set_keep_alive_max_count(1);
  // Listening starts here; connections wait in the backlog until the thread accepts them.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the test server could not bind");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  stopping_.set();
  server_->stop();
  thread_.join();
}

namespace {

// The free function is part of the type, so the unique_ptr needs no stored function pointer.
template <typename T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};

}  // namespace

std::unique_ptr<httplib::Server> makeSelfSignedTlsServer(const std::string& subjectAltName,
                                                         std::string* certificatePem) {
  std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>> key(EVP_EC_gen("P-256"));
  std::unique_ptr<X509, Freer<X509, X509_free>> cert(X509_new());
  if (!key || !cert) throw std::runtime_error("no key or certificate");
  const std::string commonName = subjectAltName.substr(subjectAltName.find(':') + 1);
  // The field counts from zero, so 2 means version 3, the one that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  // A start one hour in the past leaves room for small clock differences.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  // The issuer is a copy of the subject, so the name must be complete by now.
  X509_set_issuer_name(cert.get(), name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
  X509_EXTENSION* extension =
      X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, subjectAltName.c_str());
  if (extension == nullptr) throw std::runtime_error("bad subjectAltName");
  // The certificate takes a copy, which is why the extension is freed right after.
  X509_add_ext(cert.get(), extension, -1);
  X509_EXTENSION_free(extension);
  // Signing comes last because the signature covers all the fields set above.
  if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) throw std::runtime_error("no sign");
  if (certificatePem != nullptr) {
    std::unique_ptr<BIO, Freer<BIO, BIO_free_all>> pem(BIO_new(BIO_s_mem()));
    char* data = nullptr;
    if (!pem || PEM_write_bio_X509(pem.get(), cert.get()) != 1) {
      throw std::runtime_error("no PEM");
    }
    // The pointer leads into the BIO's own memory, so the bytes are copied out before it is freed.
    const long size = BIO_get_mem_data(pem.get(), &data);
    certificatePem->assign(data, static_cast<std::size_t>(size));
  }
  // The server's TLS context takes its own references.
  return std::make_unique<httplib::SSLServer>(cert.get(), key.get());
}

RawServer::RawServer(Handler handler) : handler_(std::move(handler)) {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  // Port 0 lets the system choose, and getsockname then reads the chosen port back into the
  // address.
  if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listenFd_, 16) != 0 ||
      getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("the raw test server could not listen");
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { run(); });
}

RawServer::~RawServer() {
  stopping_.set();
  shutdown(listenFd_, SHUT_RDWR);  // wakes the blocked accept()
  thread_.join();
  // Closed only after the join, so the number cannot be reused while the thread may still accept
  // on it.
  close(listenFd_);
}

void RawServer::run() {
  while (!stopping_.isSet()) {
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // An interrupted call is tried again. Other failures, such as the one shutdown() causes, end
      // the thread.
      if (errno == EINTR) continue;
      return;
    }
    ++connections_;
    handler_(fd, stopping_);
    close(fd);
  }
}

std::optional<std::string> readRequestHead(int fd, Flag& stopping) {
  std::string received;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!stopping.isSet() && std::chrono::steady_clock::now() < giveUp) {
    pollfd entry{fd, POLLIN, 0};
    // Short waits let the loop notice the stopping flag and the deadline even when the peer sends
    // nothing.
    if (poll(&entry, 1, 50) <= 0) continue;
    char buffer[4096];
    const ssize_t count = recv(fd, buffer, sizeof(buffer), 0);
    if (count <= 0) return std::nullopt;
    received.append(buffer, static_cast<std::size_t>(count));
    // The search covers everything received so far, as the blank line may be split between two
    // reads.
    if (const auto end = received.find("\r\n\r\n"); end != std::string::npos) {
      return received.substr(0, end);
    }
  }
  return std::nullopt;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // A send may take part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into an
    // error instead of a SIGPIPE that would end the test process.
    const ssize_t count = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (count <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

// The socket is bound but never listens, and is closed before the port is returned, so a
// connection there is refused.
int unusedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

base::Url loopbackUrl(int port, const std::string& path, const std::vector<base::QueryItem>& query,
                      const std::string& scheme) {
  auto url = base::Url::build(scheme, "127.0.0.1", port, path, query);
  if (!url) throw std::runtime_error("bad test URL");
  return *url;
}

}  // namespace veranto::test
