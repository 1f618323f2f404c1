#include "backends/curl/curl_http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace veranto::curl {

using platform::HttpReply;
using platform::HttpRequest;
using platform::kMaxReplyBodyBytes;

// A worker's request, completion and thread; the transfer's multi handle is published
// here while it runs so that destruction can wake it.
struct CurlHttpClient::Worker {
  HttpRequest request;
  std::function<void(HttpReply)> completion;
  std::thread thread;
  CURLM* multi = nullptr;  // guarded by mutex_
  bool finished = false;   // guarded by mutex_; the thread touches nothing after setting it
};

namespace {

// libcurl's global state is set up once for the process and never torn down: other
// libraries (TLS, the resolver) may still be in use at exit.
bool globalInitOnce() {
  static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
  return code == CURLE_OK;
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

constexpr double kDefaultTimeoutSeconds = 60;
// A longer deadline is taken as a day; no exchange of this client needs more.
constexpr double kMaxTimeoutMilliseconds = 24.0 * 3600 * 1000;

long timeoutMilliseconds(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) seconds = kDefaultTimeoutSeconds;
  return static_cast<long>(std::min(std::ceil(seconds * 1000), kMaxTimeoutMilliseconds));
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

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x | 0x20) == (y | 0x20);
         });
}

struct Body {
  std::string bytes;
  bool tooLarge = false;
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const size_t length = size * count;
  if (length > kMaxReplyBodyBytes - body->bytes.size()) {
    body->tooLarge = true;
    return 0;  // anything but `length` aborts the transfer
  }
  body->bytes.append(data, length);
  return length;
}

HttpReply failure(std::string error, std::optional<int> statusCode = std::nullopt) {
  HttpReply reply;
  reply.statusCode = statusCode;
  reply.error = std::move(error);
  return reply;
}

std::string describe(CURLcode code, const char* detail) {
  std::string text = curl_easy_strerror(code);
  if (detail[0] != '\0') text += std::string(": ") + detail;
  return text;
}

}  // namespace

CurlHttpClient::CurlHttpClient(Options options) : options_(std::move(options)) {
  globalInitOnce();
}

CurlHttpClient::~CurlHttpClient() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (Worker& worker : workers_) {
      if (worker.multi != nullptr) curl_multi_wakeup(worker.multi);
    }
  }
  // Only send() changes the list, and it is not called any more; the workers need the
  // mutex to finish, so it is not held while joining.
  for (Worker& worker : workers_)
    worker.thread.join();
}

void CurlHttpClient::send(HttpRequest request, std::function<void(HttpReply)> completion) {
  std::unique_lock lock(mutex_);
  joinFinishedLocked();
  Worker& worker = workers_.emplace_back();
  worker.request = std::move(request);
  worker.completion = std::move(completion);
  try {
    worker.thread =
        std::thread([this, &worker] { run(worker, worker.request, worker.completion); });
  } catch (const std::system_error& error) {
    // Without a thread the completion can only run here; it still runs once.
    auto orphan = std::move(worker.completion);
    workers_.pop_back();
    lock.unlock();
    orphan(failure(std::string("could not start a worker thread: ") + error.what()));
  }
}

void CurlHttpClient::joinFinishedLocked() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (it->finished) {
      it->thread.join();  // the thread is past its last use of the mutex
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

void CurlHttpClient::run(Worker& worker, const HttpRequest& request,
                         const std::function<void(HttpReply)>& completion) {
  completion(perform(worker, request));
  // What the completion captured is released on this thread, before the worker counts as
  // finished (send() may then erase the node).
  worker.completion = nullptr;
  worker.request = HttpRequest{};
  std::lock_guard lock(mutex_);
  worker.finished = true;
}

HttpReply CurlHttpClient::perform(Worker& worker, const HttpRequest& request) {
  if (!globalInitOnce()) return failure("libcurl could not be initialised");
  if (!isToken(request.method)) return failure("invalid HTTP method");
  std::unique_ptr<curl_slist, ListDeleter> headers;
  auto append = [&headers](const std::string& line) {
    curl_slist* list = curl_slist_append(headers.get(), line.c_str());
    if (list == nullptr) return false;
    static_cast<void>(headers.release());  // `list` is the same list, with the new line
    headers.reset(list);
    return true;
  };
  bool hasExpect = false;
  for (const auto& [name, value] : request.headers) {
    if (!isToken(name) || !isHeaderValue(value)) return failure("invalid header name or value");
    hasExpect = hasExpect || equalsIgnoringCase(name, "Expect");
    // "Name;" is libcurl's way to send a header with an empty value.
    std::string line = name;
    line += value.empty() ? ";" : ": ";
    line += value;
    if (!append(line)) return failure("out of memory");
  }
  // An empty "Expect:" stops libcurl from ever adding "Expect: 100-continue".
  if (!hasExpect && !append("Expect:")) return failure("out of memory");

  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!easy || !multi) return failure("libcurl could not create a transfer");

  // The phone's platform blocks plain http: https never gives way to it.
  const char* redirectProtocols = request.url.scheme() == "https" ? "https" : "http,https";
  Body body;
  char detail[CURL_ERROR_SIZE] = {};
  CURL* e = easy.get();
  // Every option must take, or the request is not sent: a verification setting that did not
  // apply must never mean an unverified connection.
  bool configured =
      curl_easy_setopt(e, CURLOPT_ERRORBUFFER, detail) == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_URL, request.url.string().c_str()) == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, redirectProtocols) == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)) ==
          CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMilliseconds(request.timeoutSeconds)) ==
          CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxReplyBodyBytes)) ==
          CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &writeBody) == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_WRITEDATA, &body) == CURLE_OK;
  if (configured && !options_.certificateAuthorities.empty()) {
    configured =
        curl_easy_setopt(e, CURLOPT_CAINFO, options_.certificateAuthorities.c_str()) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_CAPATH, nullptr) == CURLE_OK;
  }
  if (configured) {
    if (request.method == "GET") {
      configured = curl_easy_setopt(e, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    } else if (request.method == "HEAD") {
      configured = curl_easy_setopt(e, CURLOPT_NOBODY, 1L) == CURLE_OK;
    } else {
      configured = curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str()) == CURLE_OK;
    }
  }
  if (!configured) return failure("libcurl refused the request options");
  if (curl_multi_add_handle(multi.get(), e) != CURLM_OK) {
    return failure("libcurl could not start the transfer");
  }

  // A multi handle with one transfer, rather than curl_easy_perform, so that destruction
  // can wake the wait at once. libcurl keeps the deadline itself: poll never waits past it.
  {
    std::lock_guard lock(mutex_);
    worker.multi = multi.get();
  }
  bool cancelled = false;
  std::optional<std::string> multiError;
  while (true) {
    if (stopping_) {
      cancelled = true;
      break;
    }
    int running = 0;
    CURLMcode code = curl_multi_perform(multi.get(), &running);
    if (code == CURLM_OK && running == 0) break;
    if (code == CURLM_OK) code = curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
    if (code != CURLM_OK) {
      multiError = curl_multi_strerror(code);
      break;
    }
  }
  {
    std::lock_guard lock(mutex_);
    worker.multi = nullptr;
  }

  CURLcode result = CURLE_OK;
  if (!cancelled && !multiError) {
    int queued = 0;
    result = CURLE_GOT_NOTHING;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
      if (message->msg == CURLMSG_DONE) result = message->data.result;
    }
  }
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  curl_multi_remove_handle(multi.get(), e);
  std::optional<int> statusCode;
  if (status > 0) statusCode = static_cast<int>(status);

  if (cancelled) return failure("cancelled: the HTTP client is shutting down", statusCode);
  if (multiError) return failure(*multiError, statusCode);
  if (body.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
    return failure("the reply body is larger than " + std::to_string(kMaxReplyBodyBytes) + " bytes",
                   statusCode);
  }
  if (result != CURLE_OK) return failure(describe(result, detail), statusCode);
  HttpReply reply;
  reply.statusCode = statusCode;
  reply.body = std::move(body.bytes);
  return reply;
}

}  // namespace veranto::curl
