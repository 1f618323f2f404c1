#include "backends/soup/soup_http_client.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace veranto::soup {

using platform::HttpReply;
using platform::HttpRequest;
using platform::kMaxReplyBodyBytes;

namespace {

std::atomic<std::size_t> exchangesAliveCount = 0;

constexpr auto kUriFlags = static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS);

constexpr double kDefaultTimeoutSeconds = 60;
// A longer deadline is taken as a day; no exchange of this client needs more.
constexpr double kMaxTimeoutMilliseconds = 24.0 * 3600 * 1000;
// What one read asks for: the body arrives in pieces of at most this.
constexpr std::size_t kReadBytes = std::size_t{64} * 1024;

double deadlineSeconds(double seconds) {
  return std::isfinite(seconds) && seconds > 0 ? seconds : kDefaultTimeoutSeconds;
}

guint deadlineMilliseconds(double seconds) {
  return static_cast<guint>(std::min(std::ceil(seconds * 1000), kMaxTimeoutMilliseconds));
}

// RFC 9110 token characters: what a method or a header name may hold.
bool isToken(std::string_view text) {
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), [](unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
  });
}

// A header value may not hold a line break or another control character (tab aside):
// it would let the value smuggle further header lines into the request.
bool isHeaderValue(std::string_view text) {
  return std::none_of(text.begin(), text.end(),
                      [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; });
}

bool isRedirect(guint status) {
  return status == SOUP_STATUS_MOVED_PERMANENTLY || status == SOUP_STATUS_FOUND ||
         status == SOUP_STATUS_SEE_OTHER || status == SOUP_STATUS_TEMPORARY_REDIRECT ||
         status == SOUP_STATUS_PERMANENT_REDIRECT;
}

HttpReply failure(std::string error, std::optional<int> statusCode = std::nullopt) {
  HttpReply reply;
  reply.statusCode = statusCode;
  reply.error = std::move(error);
  return reply;
}

HttpReply tooLarge(std::optional<int> statusCode) {
  return failure("the reply body is larger than " + std::to_string(kMaxReplyBodyBytes) + " bytes",
                 statusCode);
}

}  // namespace

// One request, from send() to libsoup's last callback. It owns itself: libsoup holds it
// (as the user data of the one asynchronous call in progress) and the last callback frees
// it. The client only lists it, and clears `core` when it goes first.
struct Exchange {
  ClientCore* core;
  HttpRequest request;
  std::function<void(HttpReply)> completion;
  SoupSession* session;  // a reference
  GMainContext* context;
  std::string method;
  GUri* uri = nullptr;  // the current hop's
  bool overHttps = false;
  int redirects = 0;
  double timeoutSeconds = 0;
  SoupMessage* message = nullptr;
  GInputStream* stream = nullptr;
  GCancellable* cancellable = nullptr;  // the current hop's
  GSource* deadline = nullptr;
  GSource* deferred = nullptr;  // delivers `deferredReply` on the next iteration
  std::optional<HttpReply> deferredReply;
  bool inLibsoup = false;  // an asynchronous call of libsoup's will call back
  bool timedOut = false;
  std::optional<int> status;
  std::string body;

  Exchange(ClientCore* core, HttpRequest request, std::function<void(HttpReply)> completion,
           SoupSession* session, GMainContext* context)
      : core(core),
        request(std::move(request)),
        completion(std::move(completion)),
        session(SOUP_SESSION(g_object_ref(session))),
        context(g_main_context_ref(context)) {
    ++exchangesAliveCount;
  }
  ~Exchange();
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  void start();
  void sendHop();
  void readMore();
  void deliver(HttpReply reply);
  void finish(HttpReply reply);
  void defer(HttpReply reply);
  void dropStream();
  void stopTimers();
  HttpReply transportFailure(const GError* error) const;

  static void onSent(GObject* source, GAsyncResult* result, gpointer data);
  static void onRead(GObject* source, GAsyncResult* result, gpointer data);
  static gboolean onDeadline(gpointer data);
  static gboolean onDeferred(gpointer data);
};

struct ClientCore {
  SoupSession* session = nullptr;
  GMainContext* context = nullptr;
  std::optional<std::string> setupError;  // every request fails with it
  std::set<Exchange*> exchanges;          // not yet delivered

  explicit ClientCore(const SoupHttpClient::Options& options);
  ~ClientCore();
};

Exchange::~Exchange() {
  stopTimers();
  dropStream();
  if (message != nullptr) g_object_unref(message);
  if (cancellable != nullptr) g_object_unref(cancellable);
  if (uri != nullptr) g_uri_unref(uri);
  g_object_unref(session);
  g_main_context_unref(context);
  --exchangesAliveCount;
}

void Exchange::stopTimers() {
  for (GSource** source : {&deadline, &deferred}) {
    if (*source == nullptr) continue;
    g_source_destroy(*source);
    g_source_unref(*source);
    *source = nullptr;
  }
}

// A stream not read to its end is closed with its exchange cancelled first: closing it
// otherwise reads (and waits for) the rest of the body.
void Exchange::dropStream() {
  if (stream == nullptr) return;
  if (cancellable != nullptr) g_cancellable_cancel(cancellable);
  g_input_stream_close(stream, cancellable, nullptr);
  g_object_unref(stream);
  stream = nullptr;
}

void Exchange::deliver(HttpReply reply) {
  // Its client lists it until its reply goes out.
  if (core == nullptr) return;
  core->exchanges.erase(this);
  core = nullptr;
  stopTimers();
  // The completion may destroy the client or send again: nothing of the client is
  // touched after it.
  auto call = std::move(completion);
  completion = nullptr;
  call(std::move(reply));
}

// The end of the exchange: its reply goes out (unless it has already) and it frees itself.
// Only called when no call of libsoup's is in progress.
void Exchange::finish(HttpReply reply) {
  deliver(std::move(reply));
  delete this;
}

void Exchange::defer(HttpReply reply) {
  deferredReply = std::move(reply);
  deferred = g_idle_source_new();
  g_source_set_callback(deferred, &Exchange::onDeferred, this, nullptr);
  g_source_attach(deferred, context);
}

gboolean Exchange::onDeferred(gpointer data) {
  auto* self = static_cast<Exchange*>(data);
  g_source_unref(self->deferred);
  self->deferred = nullptr;
  self->finish(std::move(*self->deferredReply));
  return G_SOURCE_REMOVE;
}

gboolean Exchange::onDeadline(gpointer data) {
  auto* self = static_cast<Exchange*>(data);
  g_source_unref(self->deadline);
  self->deadline = nullptr;
  self->timedOut = true;
  if (self->cancellable != nullptr) g_cancellable_cancel(self->cancellable);
  return G_SOURCE_REMOVE;
}

HttpReply Exchange::transportFailure(const GError* error) const {
  if (timedOut) {
    return failure("timed out after " + std::to_string(timeoutSeconds) + " s", status);
  }
  return failure(error != nullptr ? error->message : "unknown error", status);
}

void Exchange::start() {
  if (core->setupError) return defer(failure(*core->setupError));
  if (!isToken(request.method)) return defer(failure("invalid HTTP method"));
  for (const auto& [name, value] : request.headers) {
    if (!isToken(name) || !isHeaderValue(value)) {
      return defer(failure("invalid header name or value"));
    }
  }
  GError* error = nullptr;
  uri = g_uri_parse(request.url.string().c_str(), kUriFlags, &error);
  if (uri == nullptr) {
    HttpReply reply = failure(std::string("invalid URL: ") + error->message);
    g_error_free(error);
    return defer(std::move(reply));
  }
  const std::string_view scheme = g_uri_get_scheme(uri);
  if (scheme != "http" && scheme != "https") return defer(failure("only http and https"));
  overHttps = scheme == "https";
  method = request.method;
  timeoutSeconds = deadlineSeconds(request.timeoutSeconds);
  deadline = g_timeout_source_new(deadlineMilliseconds(timeoutSeconds));
  g_source_set_callback(deadline, &Exchange::onDeadline, this, nullptr);
  g_source_attach(deadline, context);
  sendHop();
}

void Exchange::sendHop() {
  if (message != nullptr) g_object_unref(message);
  message = soup_message_new_from_uri(method.c_str(), uri);
  // Redirects are followed here, where their scheme and number are checked.
  soup_message_add_flags(message, SOUP_MESSAGE_NO_REDIRECT);
  SoupMessageHeaders* headers = soup_message_get_request_headers(message);
  for (const auto& [name, value] : request.headers)
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  if (cancellable != nullptr) g_object_unref(cancellable);
  cancellable = g_cancellable_new();
  if (timedOut) g_cancellable_cancel(cancellable);
  inLibsoup = true;
  soup_session_send_async(session, message, G_PRIORITY_DEFAULT, cancellable, &Exchange::onSent,
                          this);
}

void Exchange::onSent(GObject* source, GAsyncResult* result, gpointer data) {
  auto* self = static_cast<Exchange*>(data);
  self->inLibsoup = false;
  GError* error = nullptr;
  self->stream = soup_session_send_finish(SOUP_SESSION(source), result, &error);
  if (self->core == nullptr) {  // the client has gone
    g_clear_error(&error);
    delete self;
    return;
  }
  if (self->stream == nullptr) {
    HttpReply reply = self->transportFailure(error);
    g_clear_error(&error);
    return self->finish(std::move(reply));
  }
  const guint status = soup_message_get_status(self->message);
  self->status = static_cast<int>(status);
  SoupMessageHeaders* headers = soup_message_get_response_headers(self->message);

  if (const char* location = soup_message_headers_get_one(headers, "Location");
      location != nullptr && isRedirect(status)) {
    self->dropStream();
    GUri* target = g_uri_parse_relative(self->uri, location, kUriFlags, nullptr);
    const std::string_view scheme = target != nullptr ? g_uri_get_scheme(target) : "";
    // The phone's platform blocks plain http: https never gives way to it.
    const bool allowed = scheme == "https" || (scheme == "http" && !self->overHttps);
    if (!allowed || g_uri_get_host(target) == nullptr ||
        self->redirects >= SoupHttpClient::kMaxRedirects) {
      if (target != nullptr) g_uri_unref(target);
      return self->finish(failure(self->redirects >= SoupHttpClient::kMaxRedirects && allowed
                                      ? "too many redirects"
                                      : "a redirect to an address that is not allowed",
                                  self->status));
    }
    ++self->redirects;
    // Once a hop is over https, the rest of the chain stays on it.
    self->overHttps = self->overHttps || scheme == "https";
    g_uri_unref(self->uri);
    self->uri = target;
    // As browsers do: a 303, and a 301 or 302 after a POST, continue with GET.
    if ((status == SOUP_STATUS_SEE_OTHER && self->method != "HEAD") ||
        (status != SOUP_STATUS_TEMPORARY_REDIRECT && status != SOUP_STATUS_PERMANENT_REDIRECT &&
         self->method == "POST")) {
      self->method = "GET";
    }
    self->status.reset();
    return self->sendHop();
  }

  // A reply to HEAD, a 204 or a 304 has no body whatever its Content-Length says.
  const bool hasBody = self->method != "HEAD" && status != SOUP_STATUS_NO_CONTENT &&
                       status != SOUP_STATUS_NOT_MODIFIED;
  if (hasBody && soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH &&
      static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers)) >
          kMaxReplyBodyBytes) {
    return self->finish(tooLarge(self->status));
  }
  self->readMore();
}

void Exchange::readMore() {
  // Always a whole piece, the last one past the cap included: libsoup's chunked decoding
  // fails reads of a few bytes.
  inLibsoup = true;
  g_input_stream_read_bytes_async(stream, kReadBytes, G_PRIORITY_DEFAULT, cancellable,
                                  &Exchange::onRead, this);
}

void Exchange::onRead(GObject* source, GAsyncResult* result, gpointer data) {
  auto* self = static_cast<Exchange*>(data);
  self->inLibsoup = false;
  GError* error = nullptr;
  GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
  if (self->core == nullptr) {
    if (bytes != nullptr) g_bytes_unref(bytes);
    g_clear_error(&error);
    delete self;
    return;
  }
  if (bytes == nullptr) {
    HttpReply reply = self->transportFailure(error);
    g_clear_error(&error);
    return self->finish(std::move(reply));
  }
  gsize size = 0;
  const auto* data_ = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  self->body.append(data_ != nullptr ? data_ : "", size);
  g_bytes_unref(bytes);
  if (self->body.size() > kMaxReplyBodyBytes) return self->finish(tooLarge(self->status));
  if (size > 0) return self->readMore();
  // The end of the body: the stream has nothing left to wait for.
  g_object_unref(self->stream);
  self->stream = nullptr;
  HttpReply reply;
  reply.statusCode = self->status;
  reply.body = std::move(self->body);
  self->finish(std::move(reply));
}

ClientCore::ClientCore(const SoupHttpClient::Options& options) {
  context = g_main_context_ref_thread_default();
  // The desktop's proxy resolver and TLS database are the session's defaults. libsoup's
  // time-out is per read: the exchange's own deadline stands in for it.
  session = soup_session_new_with_options("timeout", 0u, nullptr);
  // Headers go out as given: no Accept-Encoding of libsoup's own.
  soup_session_remove_feature_by_type(session, SOUP_TYPE_CONTENT_DECODER);
  if (!options.certificateAuthorities.empty()) {
    GError* error = nullptr;
    GTlsDatabase* database =
        g_tls_file_database_new(options.certificateAuthorities.c_str(), &error);
    if (database == nullptr) {
      setupError = std::string("cannot read the certificate authorities: ") + error->message;
      g_error_free(error);
    } else {
      soup_session_set_tls_database(session, database);
      g_object_unref(database);
    }
  }
}

ClientCore::~ClientCore() {
  const auto live = std::move(exchanges);
  exchanges.clear();
  for (Exchange* exchange : live) {
    HttpReply reply =
        exchange->deferredReply
            ? std::move(*exchange->deferredReply)
            : failure("cancelled: the HTTP client is shutting down", exchange->status);
    exchange->deliver(std::move(reply));
    if (exchange->cancellable != nullptr) g_cancellable_cancel(exchange->cancellable);
    // One waiting only for its deferred reply has nothing left; libsoup's callback frees
    // the others.
    if (!exchange->inLibsoup) delete exchange;
  }
  soup_session_abort(session);
  g_object_unref(session);
  g_main_context_unref(context);
}

SoupHttpClient::SoupHttpClient(const Options& options)
    : core_(std::make_unique<ClientCore>(options)) {}

SoupHttpClient::~SoupHttpClient() = default;

void SoupHttpClient::send(HttpRequest request, std::function<void(HttpReply)> completion) {
  auto* exchange = new Exchange(core_.get(), std::move(request), std::move(completion),
                                core_->session, core_->context);
  core_->exchanges.insert(exchange);
  exchange->start();
}

std::size_t SoupHttpClient::exchangesAlive() {
  return exchangesAliveCount;
}

}  // namespace veranto::soup
