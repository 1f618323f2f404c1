// The libsoup HTTP client against real servers on 127.0.0.1, driven by the main context.
// Deadlines are real but short.

#include "backends/soup/soup_http_client.h"

#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "soup/loopback_servers.h"
#include "support/temporary_folder.h"

namespace veranto::test {
namespace {

using namespace std::chrono_literals;
using platform::HttpReply;
using platform::HttpRequest;
using platform::kMaxReplyBodyBytes;
using Clock = std::chrono::steady_clock;

// What one completion delivered, with the thread it ran on and the moment it ran. Both are taken
// inside the callback, so a later look at the outcome does not distort the timing checks.
struct Outcome {
  HttpReply reply;
  std::thread::id thread;
  Clock::time_point at;
};

// A redirect case's reply: the page "arrived", or an error and no body.
void expectArrivedOrRefused(const HttpReply& reply, bool arrives) {
  if (arrives) {
    // The text after << is evaluated only when the check fails, and it fails only when there is an
    // error, so the empty optional is not dereferenced. The same pattern is used throughout the
    // tests below.
    EXPECT_FALSE(reply.error) << *reply.error;
    EXPECT_EQ(reply.statusCode, 200);
    EXPECT_EQ(reply.body, "arrived");
  } else {
    EXPECT_TRUE(reply.error);
    EXPECT_FALSE(reply.body);
  }
}

gboolean keepTicking(gpointer) {
  // Returning G_SOURCE_REMOVE would end the timer after its first tick, and a later blocking
  // iteration could then wait with nothing to wake it.
  return G_SOURCE_CONTINUE;
}

// Runs the main context until `done` holds or `timeout` has passed; false on the time-out.
// The client's work all happens in the context's callbacks.
bool runMainContextUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto giveUp = Clock::now() + timeout;
  // Wakes the blocking iteration now and then, so the time-out is looked at.
  GSource* tick = g_timeout_source_new(20);
  g_source_set_callback(tick, &keepTicking, nullptr, nullptr);
  g_source_attach(tick, nullptr);
  // Asked before the context runs at all, so a time-out of zero just reads what has already
  // happened. Several tests rely on that with wait(0s).
  bool met = done();
  while (!met && Clock::now() < giveUp) {
    // TRUE lets the iteration sleep until some source is ready, which the tick limits to about 20
    // ms. The condition is asked again after each iteration, since callbacks may have changed it.
    g_main_context_iteration(nullptr, TRUE);
    met = done();
  }
  // Destroying takes the timer out of the context, and the unref then gives up the reference held
  // here. Without the first step the tick would go on firing in later loops.
  g_source_destroy(tick);
  g_source_unref(tick);
  return met;
}

// Records every call of one completion; the state outlives the test body if need be.
class Completion {
 public:
  std::function<void(HttpReply)> callback() {
    // The callback holds the shared state and not the Completion itself. A call that arrives after
    // the Completion is gone, for instance once fetch() has given up, still writes to live memory.
    return [state = state_](HttpReply reply) {
      state->outcomes.push_back({std::move(reply), std::this_thread::get_id(), Clock::now()});
    };
  }
  // Returns a copy of the first outcome and leaves it in place, so it can be asked for again.
  // Further calls are not reported here but show in calls().
  std::optional<Outcome> wait(std::chrono::milliseconds timeout = 10s) {
    if (!runMainContextUntil([&] { return !state_->outcomes.empty(); }, timeout)) {
      return std::nullopt;
    }
    return state_->outcomes.front();
  }
  std::size_t calls() const { return state_->outcomes.size(); }

 private:
  struct State {
    std::vector<Outcome> outcomes;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Fields not set here keep their defaults, and tests that need another method or headers change
// them afterwards. The 5 s limit is shorter than the 10 s that fetch() waits, so a stalled request
// should end with the client's own error first.
HttpRequest get(base::Url url, double timeoutSeconds = 5) {
  HttpRequest request;
  request.url = std::move(url);
  request.timeoutSeconds = timeoutSeconds;
  return request;
}

std::vector<std::string> lines(const std::string& head) {
  std::vector<std::string> result;
  std::istringstream stream(head);
  for (std::string line; std::getline(stream, line);) {
    // getline splits at the line feed and leaves the carriage return, so "A: 1\r\nB: 2" would
    // otherwise give "A: 1\r" as its first line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    result.push_back(line);
  }
  return result;
}

double secondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// GLib's timers may fire a hair early.
constexpr double kTimerSlack = 0.005;

// The desktop's proxy settings include $http_proxy and $https_proxy: the loopback servers
// are reached directly whatever the machine's are. Made empty before any thread runs, so
// that a test that sets one changes only its value while GLib's threads read the
// environment.
const bool proxyVariablesCleared = [] {
  // The last argument asks to replace an existing value. Without it a proxy set on the machine
  // would stay in force.
  setenv("http_proxy", "", 1);
  setenv("https_proxy", "", 1);
  return true;
}();

class SoupHttpClientTest : public ::testing::Test {
 protected:
  // Sends one request and runs the main context until it completes. An empty result means that no
  // completion came in time, which is different from a reply with an error.
  std::optional<Outcome> fetch(HttpRequest request) {
    Completion completion;
    client->send(std::move(request), completion.callback());
    return completion.wait();
  }

  // What libsoup still holds of the exchanges is let go on the main context: by the end of
  // every test, all of it.
  void TearDown() override {
    // The client goes first, so that its session lets go of what it holds. The context then has to
    // run, as the last releases happen in its callbacks. A test that has already reset the client
    // can pass through here too.
    client.reset();
    EXPECT_TRUE(
        runMainContextUntil([] { return soup::SoupHttpClient::exchangesAlive() == 0; }, 10s));
  }

  std::unique_ptr<soup::SoupHttpClient> client = std::make_unique<soup::SoupHttpClient>();
};

// A server that records the request head and answers a small JSON body.
class CapturingServer {
 public:
  CapturingServer()
      : server_([this](int fd, Flag& stopping) {
          auto head = readRequestHead(fd, stopping);
          if (!head) return;
          {
            std::lock_guard lock(mutex_);
            // Recorded before the answer is written, so a test whose request has completed can
            // count on finding its head in the list.
            heads_.push_back(*head);
          }
          writeAll(fd,
                   "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                   "Connection: close\r\n\r\n{}");
        }) {}
  int port() const { return server_.port(); }
  // Returns a copy made under the lock, because the server's thread may append while the test
  // looks at the list.
  std::vector<std::string> heads() {
    std::lock_guard lock(mutex_);
    return heads_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> heads_;
  // Declared last on purpose: its thread starts when the mutex and the list already exist, and it
  // is stopped and joined before they are destroyed.
  RawServer server_;
};

TEST_F(SoupHttpClientTest, SendsMethodPathQueryAndHeadersExactlyAsGiven) {
  CapturingServer server;
  const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port());
  // Beside Host, libsoup's only header of its own: it keeps connections for reuse.
  const std::string keepAlive = "Connection: Keep-Alive";
  // The request line and the set of header lines are stated in full, so a header added by the
  // library makes the case fail just as a missing one does.
  struct Case {
    std::string method;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string requestLine;
    std::vector<std::string> headerLines;  // in any order
  };
  const std::vector<Case> cases = {
      {"GET",
       {{"Accept", "application/json"}, {"User-Agent", "veranto-ios/2.3.1"}},
       "GET /api/v1/app/update?platform=ios&version_code=45 HTTP/1.1",
       {host, keepAlive, "Accept: application/json", "User-Agent: veranto-ios/2.3.1"}},
      // An empty value still goes out; no Accept-Encoding or User-Agent of libsoup's own.
      {"DELETE",
       {{"Accept", "*/*"}, {"X-Empty", ""}},
       "DELETE /api/v1/app/update?platform=ios&version_code=45 HTTP/1.1",
       {host, keepAlive, "Accept: */*", "X-Empty: "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    HttpRequest request = get(loopbackUrl(server.port(), "/api/v1/app/update",
                                          {{"platform", "ios"}, {"version_code", "45"}}));
    request.method = c.method;
    request.headers = c.headers;
    auto outcome = fetch(request);
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->reply.error) << *outcome->reply.error;
    EXPECT_EQ(outcome->reply.statusCode, 200);
    EXPECT_EQ(outcome->reply.body, "{}");
    EXPECT_EQ(outcome->thread, std::this_thread::get_id()) << "completions run on the main thread";
    ASSERT_FALSE(server.heads().empty());
    // The last head belongs to this case, as the requests are made one after another.
    std::vector<std::string> sent = lines(server.heads().back());
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), c.requestLine);
    // With the request line gone only headers are left. Their order is not part of what is
    // promised, so they are compared as a set.
    sent.erase(sent.begin());
    EXPECT_THAT(sent, ::testing::UnorderedElementsAreArray(c.headerLines));
  }
  // One head for each case: a request that was quietly repeated would show up here.
  EXPECT_EQ(server.heads().size(), cases.size());
}

TEST_F(SoupHttpClientTest, DeliversStatusAndBodyWhateverTheContentType) {
  LoopbackHttpServer server([](httplib::Server& s, Flag&) {
    s.Get("/json", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"success":true})", "application/json");
    });
    s.Get("/html", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"success":true})", "text/html");
    });
    s.Get("/not-modified",
          [](const httplib::Request&, httplib::Response& res) { res.status = 304; });
    s.Get("/error", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("oops", "text/plain");
    });
    // A head that announces a body above the cap: only a reply that has a body is held to it.
    s.Get("/large", [](const httplib::Request&, httplib::Response& res) {
      // Twice the cap, and asked for with HEAD, which cpp-httplib answers from its GET routes with
      // the headers alone. The client must not refuse the reply because of the announced length.
      res.set_content(std::string(2 * kMaxReplyBodyBytes, 'x'), "application/octet-stream");
    });
  });
  struct Case {
    std::string method;
    std::string path;
    int status;
    std::string body;
  };
  // A reply without content has to arrive as an empty body, not a missing one. That tells a
  // finished exchange apart from a failed one, which has no body at all.
  const Case cases[] = {{"GET", "/json", 200, R"({"success":true})"},
                        {"GET", "/html", 200, R"({"success":true})"},
                        {"GET", "/not-modified", 304, ""},
                        {"GET", "/error", 500, "oops"},
                        {"HEAD", "/large", 200, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path);
    HttpRequest request = get(loopbackUrl(server.port(), c.path));
    request.method = c.method;
    auto outcome = fetch(request);
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->reply.error) << *outcome->reply.error;
    EXPECT_EQ(outcome->reply.statusCode, c.status);
    EXPECT_EQ(outcome->reply.body, c.body);
  }
}

TEST_F(SoupHttpClientTest, FollowsRedirectsUpToTheLimitAndOnlyToHttp) {
  LoopbackHttpServer server([](httplib::Server& s, Flag&) {
    s.Get(R"(/hops/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      // The number in the path is the count of redirects still to come: /hops/2 leads to /hops/1,
      // then to /hops/0, which answers. A request for /hops/n therefore takes exactly n redirects.
      const int left = std::stoi(req.matches[1]);
      if (left == 0) {
        res.set_content("arrived", "text/plain");
      } else {
        res.set_redirect("/hops/" + std::to_string(left - 1));
      }
    });
    s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/passwd");
    });
  });
  const int limit = static_cast<int>(soup::SoupHttpClient::kMaxRedirects);
  struct Case {
    std::string path;
    bool arrives;
  };
  // The limit itself must still arrive and one more must fail, which pins the boundary from both
  // sides. The file: target checks that a redirect cannot leave http for the local disk.
  const Case cases[] = {{"/hops/" + std::to_string(limit), true},
                        {"/hops/" + std::to_string(limit + 1), false},
                        {"/to-file", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto outcome = fetch(get(loopbackUrl(server.port(), c.path)));
    ASSERT_TRUE(outcome);
    expectArrivedOrRefused(outcome->reply, c.arrives);
  }
}

TEST_F(SoupHttpClientTest, BodiesAboveTheCapEndInAnError) {
  LoopbackHttpServer server([](httplib::Server& s, Flag&) {
    s.Get(R"(/fixed/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      // The length is known in advance and is sent as Content-Length, so the client can judge the
      // size from the head alone.
      res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "application/json");
    });
    // No Content-Length: the size is known only once the bytes have come.
    s.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      const std::size_t total = std::stoul(req.matches[1]);
      res.set_chunked_content_provider(
          "application/json", [total](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= total) {
              sink.done();
              return true;
            }
            // Chunks are at most 64 KiB and the last one is cut to fit: a total of 70000 goes out
            // as 65536 and then 4464 bytes. The sizes must be exact, since one byte decides the
            // outcome.
            const std::string chunk(std::min<std::size_t>(64 * 1024, total - offset), 'x');
            return sink.write(chunk.data(), chunk.size());
          });
    });
  });
  // The same sizes go through both ways of framing a body, because the length is learned from the
  // head in one and by counting in the other.
  for (const std::string kind : {"fixed", "chunked"}) {
    for (const std::size_t size :
         {kMaxReplyBodyBytes, kMaxReplyBodyBytes + 1, 2 * kMaxReplyBodyBytes}) {
      SCOPED_TRACE(kind + " " + std::to_string(size));
      auto outcome =
          fetch(get(loopbackUrl(server.port(), "/" + kind + "/" + std::to_string(size))));
      ASSERT_TRUE(outcome);
      // A body of exactly the cap is still delivered, and one byte more gives an error. No cut-off
      // body is handed over in that case, though the status from the head is kept.
      if (size <= kMaxReplyBodyBytes) {
        EXPECT_FALSE(outcome->reply.error) << *outcome->reply.error;
        ASSERT_TRUE(outcome->reply.body);
        EXPECT_EQ(outcome->reply.body->size(), size);
      } else {
        ASSERT_TRUE(outcome->reply.error);
        EXPECT_NE(outcome->reply.error->find("larger than"), std::string::npos)
            << *outcome->reply.error;
        EXPECT_FALSE(outcome->reply.body);
        EXPECT_EQ(outcome->reply.statusCode, 200);
      }
    }
  }
}

TEST_F(SoupHttpClientTest, AnEndlessStreamIsNotReadPastTheCap) {
  // 100 MiB, far more than socket buffers hold. The last check allows a quarter of it, 25 MiB, to
  // have been written, which leaves ample room for buffering and still shows that the client
  // stopped early.
  constexpr std::size_t kStreamBytes = 100 * 1024 * 1024;
  // The handler writes this on a server thread while the test reads it, hence the atomic. The same
  // goes for the flag below.
  std::atomic<std::size_t> sent = 0;
  std::atomic<bool> writeFailed = false;
  // Kept outside the inner block so that the server is stopped and joined before the results are
  // examined. By then the count can no longer change.
  std::optional<Outcome> outcome;
  {
    LoopbackHttpServer server([&](httplib::Server& s, Flag& stopping) {
      s.Get("/stream", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream",
                                         [&](std::size_t offset, httplib::DataSink& sink) {
                                           // Ending on the stopping flag too keeps the server's
                                           // teardown from waiting until the whole stream has been
                                           // written.
                                           if (offset >= kStreamBytes || stopping.isSet()) {
                                             sink.done();
                                             return true;
                                           }
                                           const std::string chunk(64 * 1024, 'x');
                                           if (!sink.write(chunk.data(), chunk.size())) {
                                             writeFailed = true;
                                             return false;
                                           }
                                           // Added only after a successful write, so the chunk on
                                           // which the connection broke is not counted.
                                           sent += chunk.size();
                                           return true;
                                         });
      });
    });
    // The limit of 30 s is generous, so that the size and not the deadline should end this
    // exchange.
    outcome = fetch(get(loopbackUrl(server.port(), "/stream"), 30));
    // The client lets go of the connection (on the context's next iterations), so the
    // server's writes fail rather than wait.
    EXPECT_TRUE(runMainContextUntil([&] { return writeFailed.load(); }, 10s));
  }
  ASSERT_TRUE(outcome);
  ASSERT_TRUE(outcome->reply.error);
  EXPECT_FALSE(outcome->reply.body);
  // What was written beyond the cap sits in socket buffers; most of the stream never was.
  EXPECT_LT(sent.load(), kStreamBytes / 4);
}

TEST_F(SoupHttpClientTest, AStalledServerEndsInAnErrorAtTheDeadline) {
  RawServer server([](int fd, Flag& stopping) {
    // The request is read and then left unanswered. Waiting on the flag rather than sleeping lets
    // the server stop as soon as the test is over.
    if (readRequestHead(fd, stopping)) stopping.waitFor(30s);
  });
  Completion completion;
  const auto start = Clock::now();
  client->send(get(loopbackUrl(server.port(), "/api/v1/app/update"), 0.5), completion.callback());
  EXPECT_EQ(completion.calls(), 0u);  // send() does not wait for the exchange
  auto outcome = completion.wait();
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->reply.error);
  // No status line ever came, so there is no status to report, unlike in a reply that fails after
  // its head.
  EXPECT_FALSE(outcome->reply.statusCode);
  EXPECT_FALSE(outcome->reply.body);
  // The lower bound shows that the error came from the deadline and not from some earlier failure.
  // The upper bound is loose to allow for a busy machine.
  EXPECT_GE(secondsBetween(start, outcome->at), 0.5 - kTimerSlack);
  EXPECT_LT(secondsBetween(start, outcome->at), 5.0);
}

TEST_F(SoupHttpClientTest, ATricklingServerIsCutAtTheTotalDeadline) {
  std::atomic<int> trickled = 0;
  LoopbackHttpServer server([&trickled](httplib::Server& s, Flag& stopping) {
    s.Get("/trickle", [&](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/json",
                                       [&](std::size_t offset, httplib::DataSink& sink) {
                                         // One byte every 100 ms for 100 bytes makes the stream
                                         // last about 10 s, well past the deadline of 0.8 s.
                                         if (offset >= 100) {
                                           sink.done();
                                           return true;
                                         }
                                         if (!sink.write(" ", 1)) return false;
                                         ++trickled;
                                         // waitFor() gives true when the server is stopping, and
                                         // the negation then makes the provider return false,
                                         // which aborts the stream.
                                         return !stopping.waitFor(100ms);
                                       });
    });
  });
  const auto start = Clock::now();
  auto outcome = fetch(get(loopbackUrl(server.port(), "/trickle"), 0.8));
  ASSERT_TRUE(outcome);
  ASSERT_TRUE(outcome->reply.error);
  EXPECT_EQ(outcome->reply.statusCode, 200);  // the head came; the error still decides
  EXPECT_FALSE(outcome->reply.body);
  // At one byte in 100 ms about eight arrive before the deadline. Two are enough to show that the
  // connection was not idle, even on a slow machine.
  EXPECT_GE(trickled.load(), 2);  // bytes kept coming, so no per-read time-out would fire
  EXPECT_GE(secondsBetween(start, outcome->at), 0.8 - kTimerSlack);
  EXPECT_LT(secondsBetween(start, outcome->at), 5.0);
}

TEST_F(SoupHttpClientTest, BrokenExchangesEndInAnError) {
  struct Case {
    std::string name;
    std::string reply;  // what the server writes before closing; empty: nothing listens
    // The status is known only if a complete head arrived. The body that breaks off after 6 of its
    // 100 bytes therefore reports 200 along with its error, and the other cases report none.
    std::optional<int> status;
  };
  const Case cases[] = {
      {"closed mid-body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"succ", 200},
      {"closed in the status line", "HTTP/1.1 2", std::nullopt},
      {"not HTTP", "hello there\r\n\r\n", std::nullopt},
      {"connection refused", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Optional because the refused connection needs a port without a listener. When a server is
    // made, it lives until the end of the loop's turn.
    std::optional<RawServer> server;
    if (!c.reply.empty()) {
      // The text is copied into the handler, which runs on the server's thread. Returning from it
      // closes the connection, and that is what cuts the reply short.
      server.emplace([reply = c.reply](int fd, Flag& stopping) {
        if (readRequestHead(fd, stopping)) writeAll(fd, reply);
      });
    }
    const int port = server ? server->port() : unusedPort();
    auto outcome = fetch(get(loopbackUrl(port, "/api/v1/app/update")));
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->reply.error);
    EXPECT_EQ(outcome->reply.statusCode, c.status);
    EXPECT_FALSE(outcome->reply.body);
  }
}

TEST_F(SoupHttpClientTest, RefusesMethodsAndHeadersThatCouldSmuggleLines) {
  CapturingServer server;
  struct Case {
    std::string method;
    std::pair<std::string, std::string> header;
  };
  // A line break in a value, a name or the method would start a header line of its own. A bare
  // line feed is tried as well as CR LF, and so are a space or nothing at all as a header name and
  // an empty method.
  const Case cases[] = {
      {"GET", {"User-Agent", "veranto-ios/2.3.1\r\nX-Injected: 1"}},
      {"GET", {"User-Agent", "veranto-ios/2.3.1\nX-Injected: 1"}},
      {"GET", {"User Agent", "veranto"}},
      {"GET", {"X-Injected: 1\r\nUser-Agent", "veranto"}},
      {"GET", {"", "veranto"}},
      {"GET /other HTTP/1.1\r\nX-Injected: 1\r\n", {"Accept", "application/json"}},
      {"", {"Accept", "application/json"}},
  };
  for (const Case& c : cases) {
    // PrintToString shows the control characters as escapes, so a failed case can be read on one
    // line.
    SCOPED_TRACE(testing::PrintToString(c.method + " " + c.header.first + " " + c.header.second));
    HttpRequest request = get(loopbackUrl(server.port(), "/api/v1/app/update"));
    request.method = c.method;
    request.headers = {c.header};
    Completion completion;
    client->send(request, completion.callback());
    // A caller may rely on send() returning before its completion runs, and a refusal must keep to
    // this even though the answer is known at once.
    EXPECT_EQ(completion.calls(), 0u) << "the refusal comes later, never from inside send()";
    auto outcome = completion.wait();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->reply.error);
    EXPECT_FALSE(outcome->reply.statusCode);
  }
  // The errors alone would not show that nothing was sent. The empty list does: no complete
  // request head reached the server in any of the cases.
  EXPECT_TRUE(server.heads().empty());
}

// The phone's platform blocks plain http: a request sent over https may be redirected to
// another https address but never to http. One sent over http (a loopback development
// store) may go to either.
TEST_F(SoupHttpClientTest, ARequestOverHttpsIsNeverRedirectedToPlainHttp) {
  std::string pem;
  auto tls = makeSelfSignedTlsServer("IP:127.0.0.1", &pem);
  const testsupport::TemporaryFolder temporary("veranto-soup-ca");
  const std::string caFile = (temporary / "ca.pem").string();
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the client is given its path.
  std::ofstream(caFile) << pem;
  // Takes the place of the fixture's client. Trust in this certificate belongs to the one client
  // here, and TearDown() releases it like any other.
  client = std::make_unique<soup::SoupHttpClient>(soup::SoupHttpClient::Options{caFile});

  std::atomic<int> plainArrivals = 0;
  // Each server has to redirect to the other, but the ports are known only when both exist. The
  // handlers read these values when a request comes in, by which time they are set.
  std::atomic<int> plainPort = 0, tlsPort = 0;
  // Both servers get the same routes, so a redirect can be tried from either scheme. The captured
  // variables are declared before the servers and so outlive the threads that use them.
  auto redirects = [&](httplib::Server& s) {
    s.Get("/arrived", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("arrived", "text/plain");
    });
    s.Get("/to-http", [&](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("http://127.0.0.1:" + std::to_string(plainPort) + "/plain-arrived");
    });
    s.Get("/to-https", [&](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("https://127.0.0.1:" + std::to_string(tlsPort) + "/arrived");
    });
    // A chain that reaches https and then turns back to plain http.
    s.Get("/via-https-to-http", [&](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("https://127.0.0.1:" + std::to_string(tlsPort) + "/to-http");
    });
  };
  LoopbackHttpServer secure([&](httplib::Server& s, Flag&) { redirects(s); }, std::move(tls));
  LoopbackHttpServer plain([&](httplib::Server& s, Flag&) {
    redirects(s);
    s.Get("/plain-arrived", [&](const httplib::Request&, httplib::Response& res) {
      ++plainArrivals;
      res.set_content("arrived", "text/plain");
    });
  });
  // Must be done before the first request: until then the redirects would point to port 0.
  plainPort = plain.port();
  tlsPort = secure.port();

  struct Case {
    const char* scheme;
    int port;
    const char* path;
    bool arrives;
  };
  // What counts is whether the chain has touched https, not how it began. The last row starts over
  // http, moves to https, and must then be refused on its way back to http.
  const Case cases[] = {
      {"https", secure.port(), "/arrived", true},
      {"https", secure.port(), "/to-https", true},
      {"https", secure.port(), "/to-http", false},
      {"http", plain.port(), "/to-http", true},
      {"http", plain.port(), "/to-https", true},
      {"http", plain.port(), "/via-https-to-http", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scheme) + " " + c.path);
    // The counter is shared by all rows and an allowed one raises it, so a refused row is compared
    // with the value just before it.
    const int before = plainArrivals;
    auto outcome = fetch(get(loopbackUrl(c.port, c.path, {}, c.scheme)));
    ASSERT_TRUE(outcome);
    expectArrivedOrRefused(outcome->reply, c.arrives);
    if (!c.arrives) {
      // An error could also come after the request had gone out. The unchanged counter shows that
      // the http address was never asked.
      EXPECT_EQ(plainArrivals, before) << "the plain http address was asked";
    }
  }
}

TEST_F(SoupHttpClientTest, SelfSignedCertificatesAreNeverAccepted) {
  // One certificate for a name that is not this machine's, one that names the very address
  // connected to: both fail, as verification cannot be switched off.
  for (const std::string altName : {"DNS:shop.veranto.example", "IP:127.0.0.1"}) {
    SCOPED_TRACE(altName);
    std::atomic<int> served = 0;
    LoopbackHttpServer server(
        [&served](httplib::Server& s, Flag&) {
          s.Get("/api/v1/app/update", [&served](const httplib::Request&, httplib::Response& res) {
            ++served;
            res.set_content(R"({"success":true})", "application/json");
          });
        },
        makeSelfSignedTlsServer(altName));
    auto outcome = fetch(get(loopbackUrl(server.port(), "/api/v1/app/update", {}, "https")));
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(outcome->reply.error);
    EXPECT_NE(outcome->reply.error->find("certificate"), std::string::npos)
        << *outcome->reply.error;
    // The handshake fails before any HTTP is spoken, so there is neither a status nor a request
    // for the server to count.
    EXPECT_FALSE(outcome->reply.statusCode);
    EXPECT_FALSE(outcome->reply.body);
    EXPECT_EQ(served.load(), 0);

    // The server itself works: a client that skips verification is answered.
    httplib::SSLClient unverified("127.0.0.1", server.port());
    // A refusal would prove little if the server were broken. This second client shows that the
    // certificate was the obstacle, and it raises the count from 0 to 1.
    unverified.enable_server_certificate_verification(false);
    auto result = unverified.Get("/api/v1/app/update");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(served.load(), 1);
  }
}

TEST_F(SoupHttpClientTest, ConcurrentRequestsEachCompleteOnceWithTheirOwnReply) {
  LoopbackHttpServer server([](httplib::Server& s, Flag&) {
    s.Get(R"(/echo/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      // Echoing the number from the path ties every reply to its request, so replies that were
      // mixed up between exchanges would be noticed.
      res.set_content(req.matches[1].str(), "text/plain");
    });
  });
  constexpr int kRequests = 8;
  std::vector<Completion> completions(kRequests);
  // All requests are sent before the main context runs, so they are under way together and not one
  // after the other.
  for (int i = 0; i < kRequests; ++i) {
    client->send(get(loopbackUrl(server.port(), "/echo/" + std::to_string(i))),
                 completions[i].callback());
  }
  for (int i = 0; i < kRequests; ++i) {
    // The replies may arrive in any order. One that came during an earlier wait is already
    // recorded and is returned at once.
    auto outcome = completions[i].wait();
    ASSERT_TRUE(outcome) << i;
    EXPECT_EQ(outcome->reply.body, std::to_string(i));
  }
  // The client is destroyed before counting, so a completion wrongly called again during the
  // destruction would be counted too.
  client.reset();
  for (const Completion& completion : completions)
    EXPECT_EQ(completion.calls(), 1u);
}

TEST_F(SoupHttpClientTest, DestructionCancelsRequestsInFlightAndWaitsForTheirCompletions) {
  // Declared before the server, as the handler uses it until the server's thread has been joined.
  Flag requestArrived;
  RawServer server([&requestArrived](int fd, Flag& stopping) {
    if (!readRequestHead(fd, stopping)) return;
    requestArrived.set();
    // The handler holds the only thread of the raw server, so one request is being handled and the
    // other connections wait in the backlog. The three requests are thus caught at different
    // stages.
    stopping.waitFor(60s);
  });
  std::vector<Completion> completions(3);
  for (Completion& completion : completions) {
    // A limit of 30 s makes sure that the deadline is not what ends these requests.
    client->send(get(loopbackUrl(server.port(), "/api/v1/app/update"), 30), completion.callback());
  }
  // At least one exchange is waiting for its reply inside libsoup.
  ASSERT_TRUE(runMainContextUntil([&] { return requestArrived.isSet(); }, 10s));
  const auto start = Clock::now();
  client.reset();
  EXPECT_LT(secondsBetween(start, Clock::now()), 10.0);  // not held until the 30 s deadline
  for (Completion& completion : completions) {
    // The main context has not run since the reset, so these completions must have been called
    // from within the destructor.
    ASSERT_EQ(completion.calls(), 1u);
    // A zero wait reads the recorded outcome without running the context.
    auto outcome = completion.wait(0s);
    ASSERT_TRUE(outcome->reply.error);
    EXPECT_NE(outcome->reply.error->find("cancelled"), std::string::npos);
  }
}

// The owner may let the client go from inside one of its completions: the requests still in
// flight end once, with an error, and nothing of the client is touched afterwards.
TEST_F(SoupHttpClientTest, AClientDestroyedFromACompletionEndsTheOtherRequestsOnce) {
  CapturingServer answering;
  RawServer stalled([](int fd, Flag& stopping) {
    if (readRequestHead(fd, stopping)) stopping.waitFor(30s);
  });
  Completion other;
  // Sent first and never answered, so it is still in flight when the other request completes.
  client->send(get(loopbackUrl(stalled.port(), "/api/v1/app/update"), 30), other.callback());
  int calls = 0;
  client->send(get(loopbackUrl(answering.port(), "/api/v1/app/update")), [&](HttpReply reply) {
    ++calls;
    EXPECT_FALSE(reply.error) << *reply.error;
    // Destroys the client while it is calling this very function. The code that made the call must
    // not use the client once the function returns.
    client.reset();
  });
  ASSERT_TRUE(runMainContextUntil([&] { return calls > 0; }, 10s));
  EXPECT_FALSE(client);
  // The stalled request has been ended by the reset inside the completion, long before its own
  // limit of 30 s.
  ASSERT_EQ(other.calls(), 1u);
  ASSERT_TRUE(other.wait(0s)->reply.error);
  EXPECT_NE(other.wait(0s)->reply.error->find("cancelled"), std::string::npos);
  // Gives the remaining exchanges the chance to finish on the context. A second call of either
  // completion would happen here and be caught by the counts below.
  runMainContextUntil([] { return soup::SoupHttpClient::exchangesAlive() == 0; }, 10s);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(other.calls(), 1u);
}

// The session asks the desktop's proxy resolver, as the web view does; here GLib's default
// one reads $http_proxy.
TEST_F(SoupHttpClientTest, RequestsGoThroughTheDesktopsProxy) {
  // The result of the set-up above is used here, which also makes it plain that this test depends
  // on the variables having been emptied.
  ASSERT_TRUE(proxyVariablesCleared);
  std::mutex mutex;
  std::string requestLine;
  RawServer proxy([&](int fd, Flag& stopping) {
    auto head = readRequestHead(fd, stopping);
    if (!head) return;
    {
      std::lock_guard lock(mutex);
      // Only the first line matters here. The head is shared with the test's thread, so the copy
      // is made under the lock.
      requestLine = head->substr(0, head->find("\r\n"));
    }
    writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\nproxied");
  });
  setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.port()) + "/").c_str(), 1);
  // The host name does not have to exist: with a proxy the client connects to the proxy and leaves
  // the name to it.
  auto outcome = fetch(get(*base::Url::parse("http://update.veranto.example/api/v1/app/update")));
  // Put back before the assertions, since a failed ASSERT leaves the test at once and the later
  // ones would then go through a proxy that is gone.
  setenv("http_proxy", "", 1);
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->reply.error) << *outcome->reply.error;
  EXPECT_EQ(outcome->reply.body, "proxied");
  // The proxy is still running at this point. The lock is declared after it and so is released
  // before the proxy's thread is joined.
  std::lock_guard lock(mutex);
  // A proxy is sent the full URL in the request line, where a server asked directly gets just the
  // path. This shows that the request was made as a proxy request.
  EXPECT_EQ(requestLine, "GET http://update.veranto.example/api/v1/app/update HTTP/1.1");
}

}  // namespace
}  // namespace veranto::test
