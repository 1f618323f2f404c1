// The demo store in-process: its update endpoint, pages, request log and loopback binding.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "demo/support.h"
#include "demo_store.h"
#include "site.h"

namespace veranto::demo {
namespace {

using namespace std::chrono_literals;

// A store serving on a thread of its own, with its log lines collected.
class RunningStore {
 public:
  // Replaces whatever log the caller put into the options. Port 0 lets the system choose a free
  // port. When bind() fails no thread starts and port() is not positive, so each test asserts the
  // port before it sends requests.
  explicit RunningStore(DemoStoreOptions options = {}) {
    options.log = [this](const std::string& line) {
      // The store logs from its serving side while the test thread may be reading lines().
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    };
    store_ = std::make_unique<DemoStore>(std::move(options));
    port_ = store_->bind(0);
    if (port_ > 0) thread_ = std::thread([this] { store_->serve(); });
  }
  ~RunningStore() {
    // The stop has to come before the join: serve() runs until it is stopped, so joining first
    // would wait forever. Leaving the thread unjoined would end the program when the member is
    // destroyed.
    store_->stop();
    if (thread_.joinable()) thread_.join();
  }

  int port() const { return port_; }
  httplib::Client client() const {
    httplib::Client client(std::string(kLoopbackHost), port_);
    client.set_connection_timeout(2);
    client.set_read_timeout(5);
    return client;
  }
  // Each line is written before its reply is sent: a request answered is a request logged.
  std::vector<std::string> lines() {
    // The result is copied under the lock, so the caller can go through it while requests still
    // come in.
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  // Declared first and so destroyed last, after the mutex and the lines its log function uses.
  // That order works only because the destructor has already ended serve().
  std::unique_ptr<DemoStore> store_;
  int port_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

TEST(DemoStoreUpdate, AnswersWithTheGivenReplyAndLogsTheRequest) {
  struct Case {
    const char* name;
    std::optional<std::string> body;  // nothing: the default reply
    int status;
  };
  // Status and body are independent: a 500 can carry a valid reply, and a 200 can carry text that
  // is not JSON, which the store passes on unparsed.
  const Case cases[] = {
      {"default reply", std::nullopt, 200},
      {"offered update",
       R"({"success":true,"update_available":true,"latest_version_code":46,)"
       R"("latest_version_name":"2.1","url":"https://example.com/get"})",
       200},
      {"server error with a valid body", R"({"success":true,"update_available":true})", 500},
      {"not JSON at all", "<html>oops</html>", 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DemoStoreOptions options;
    // Without a body the options keep their own value, which the check below expects to be
    // kDefaultUpdateReply.
    if (c.body) options.updateBody = *c.body;
    options.updateStatus = c.status;
    // A new store for each case, so its log must hold exactly one line.
    RunningStore store(std::move(options));
    ASSERT_GT(store.port(), 0);

    auto reply =
        store.client().Get("/api/v1/app/update?platform=ios&version_code=45",
                           {{"Accept", "application/json"}, {"User-Agent", "veranto-ios/2.0"}});
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    EXPECT_EQ(reply->status, c.status);
    EXPECT_EQ(reply->body, c.body.value_or(std::string(kDefaultUpdateReply)));
    EXPECT_EQ(reply->get_header_value("Content-Type"), "application/json");

    auto lines = store.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "GET /api/v1/app/update query=\"platform=ios&version_code=45\" "
              "accept=\"application/json\" user-agent=\"veranto-ios/2.0\" status=" +
                  std::to_string(c.status));
  }
}

// Calls formatRequestLine directly, so raw line feeds and control bytes can be tried without an
// HTTP client or server in between.
TEST(DemoStoreLog, LineKeepsRawQueryAndEscapesWhatCouldBreakIt) {
  struct Case {
    const char* name;
    std::string method, target;
    // A missing header is logged as a bare dash, an empty one as a pair of quotes.
    std::optional<std::string> accept, userAgent;
    int status;
    std::string expected;
  };
  const Case cases[] = {
      {"headers absent", "GET", "/", std::nullopt, std::nullopt, 200,
       R"(GET / query="" accept=- user-agent=- status=200)"},
      {"empty header is not absent", "GET", "/terms?", "", "", 200,
       R"(GET /terms query="" accept="" user-agent="" status=200)"},
      {"query kept raw and in order", "GET", "/a%20b?z=1&a=%22x%22&z=2", "*/*", "ua", 404,
       R"(GET /a%20b query="z=1&a=%22x%22&z=2" accept="*/*" user-agent="ua" status=404)"},
      {"quotes, backslashes and control bytes", "GET", "/p?q=\"\\\n", "a\"b", "x\r\ny\tz\x7f\xc3",
       200,
       R"(GET /p query="q=\"\\\x0a" accept="a\"b" user-agent="x\x0d\x0ay\x09z\x7f\xc3" status=200)"},
      {"a line feed in the path", "GET", "/x\ny", std::nullopt, std::nullopt, 400,
       R"(GET /x\x0ay query="" accept=- user-agent=- status=400)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string line = formatRequestLine(c.method, c.target, c.accept, c.userAgent, c.status);
    EXPECT_EQ(line, c.expected);
    // The rule behind the escapes: one request is one line, whatever it contains.
    EXPECT_EQ(line.find('\n'), std::string::npos);
  }
}

TEST(DemoStorePages, EachPageIsACompleteDocumentWithTheAppHooks) {
  RunningStore store;
  ASSERT_GT(store.port(), 0);
  struct Case {
    std::string path, pageId, mustContain;
  };
  const Case cases[] = {
      {"/", "home", "Linen Overshirt"},           {"/product/1", "product-1", "Linen Overshirt"},
      {"/product/2", "product-2", "Canvas Tote"}, {"/terms", "terms", "Terms of service"},
      {"/privacy", "privacy", "Privacy policy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto reply = store.client().Get(c.path);
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(reply->get_header_value("Cache-Control"), "no-store");
    const std::string& html = reply->body;
    // The whole tag is matched, so another attribute on body, or another order, fails here.
    EXPECT_NE(html.find("<body data-page=\"" + c.pageId + "\">"), std::string::npos);
    EXPECT_NE(html.find(c.mustContain), std::string::npos);
    EXPECT_NE(html.find("name=\"viewport\""), std::string::npos);
    EXPECT_NE(html.find("#4F46E5"), std::string::npos);  // the style sheet is inlined
    // The search covers the inlined style and script too, so neither may use a double opening
    // brace for its own ends.
    EXPECT_EQ(html.find("{{"), std::string::npos) << "a template slot was left unfilled";
    // The page answers the app's back swipe itself and leaves the app's own object alone.
    EXPECT_NE(html.find("window.NuvoApp = {"), std::string::npos);
    EXPECT_NE(html.find("handleBack: function"), std::string::npos);
    // Only an assignment is meant, but the text also matches a comparison written with ===, so the
    // page can use neither form with this spacing.
    EXPECT_EQ(html.find("window.NuvoAndroid ="), std::string::npos);
  }

  auto home = store.client().Get("/");
  ASSERT_TRUE(home);
  for (const char* link :
       {"href=\"/product/1\"", "href=\"/product/2\"", "href=\"/terms\"", "href=\"/privacy\"",
        "data-open-sheet=\"filters-sheet\"", "data-action=\"open-network-settings\""}) {
    EXPECT_NE(home->body.find(link), std::string::npos) << link;
  }
  // The page tests for the function before using it, so it also works where the app object does
  // not offer it.
  EXPECT_NE(home->body.find("typeof app.openNetworkSettings === 'function'"), std::string::npos);
  for (const char* product : {"/product/1", "/product/2"}) {
    auto page = store.client().Get(product);
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("data-open-sheet=\"size-guide-sheet\""), std::string::npos);
    // The button names the sheet by its id, so the two strings must stay equal.
    EXPECT_NE(page->body.find("id=\"size-guide-sheet\""), std::string::npos);
  }
}

TEST(DemoStorePages, UnknownPathsAre404AndLogged) {
  RunningStore store;
  ASSERT_GT(store.port(), 0);
  // Mostly near misses of real paths: a trailing slash, an extra or missing segment, a doubled
  // slash, the names of template files, and encoded dot segments. None may be tidied into a page
  // that exists.
  const std::string paths[] = {
      "/nowhere",    "/product/3",   "/product/1/", "/api/v1/app/update/x",      "/api/v1/app",
      "/terms.html", "/layout.html", "/shop.js",    "/%2e%2e/%2e%2e/etc/passwd", "//terms",
  };
  // One request at a time, so the log has the order of the array and line i belongs to path i.
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    auto reply = store.client().Get(path);
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    EXPECT_EQ(reply->status, 404);
    EXPECT_NE(reply->body.find("Page not found"), std::string::npos);
  }
  auto lines = store.lines();
  // Fatal, because the loop below uses the line number as an index into paths.
  ASSERT_EQ(lines.size(), std::size(paths));
  for (size_t i = 0; i < lines.size(); ++i) {
    // The path is logged as sent, with %2e left undecoded. The space at the end makes the match
    // cover the whole path: /api/v1/app does not match a line for /api/v1/app/update/x.
    EXPECT_EQ(lines[i].rfind("GET " + paths[i] + " ", 0), 0u) << lines[i];
    EXPECT_NE(lines[i].find(" status=404"), std::string::npos) << lines[i];
  }
}

TEST(DemoStoreBinding, ListensOnIpv4LoopbackOnly) {
  RunningStore store;
  ASSERT_GT(store.port(), 0);
  EXPECT_EQ(testing::connectError("127.0.0.1", store.port()), 0);
  // Another loopback address on the same port reaches a socket bound to any address, but
  // not one bound to 127.0.0.1.
  EXPECT_EQ(testing::connectError("127.0.0.2", store.port()), ECONNREFUSED);
  // Only failure is required: the error number differs between machines with and without IPv6.
  EXPECT_NE(testing::connectError("::1", store.port()), 0);
}

TEST(DemoStoreBinding, AReservedPortRefusesUntilTheStoreTakesIt) {
  // The reservation keeps the port bound but does not listen, so clients are refused and other
  // binds fail.
  PortReservation hold(0);
  ASSERT_GT(hold.port(), 0);
  const int port = hold.port();
  EXPECT_EQ(testing::connectError("127.0.0.1", port), ECONNREFUSED);
  {
    DemoStore other({});
    EXPECT_EQ(other.bind(port), -1) << "a held port must not be taken by someone else";
  }
  // Must come before the bind below, which would otherwise fail just as the other store's did.
  hold.release();
  DemoStore store({});
  ASSERT_EQ(store.bind(port), port);
  std::thread server([&] { store.serve(); });
  // Probed once, without waiting for the thread, so connections have to succeed from bind() on,
  // even if serve() has not begun.
  EXPECT_EQ(testing::connectError("127.0.0.1", port), 0);
  store.stop();
  server.join();
}

TEST(DemoStoreLifecycle, StopEndsServeWhateverMomentItComes) {
  // httplib drops a stop that arrives before its accept loop runs; the store must not.
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    DemoStore store({});
    ASSERT_GT(store.bind(0), 0);
    // A thread's join has no time limit. Passing the result through a future lets the test give up
    // after 10 s.
    std::promise<bool> done;
    auto served = done.get_future();
    std::thread server([&] { done.set_value(store.serve()); });
    if (round % 2 == 1) std::this_thread::yield();
    store.stop();
    bool finished = served.wait_for(10s) == std::future_status::ready;
    if (!finished) {
      ADD_FAILURE() << "serve() did not return after stop()";
      std::abort();  // the server thread cannot be joined
    }
    EXPECT_TRUE(served.get());
    server.join();
  }
  // A stop is remembered even before there is a port: bind() then fails, and serve() returns true
  // at once. It runs on the test's own thread here, so a lost stop would hang the test.
  DemoStore stoppedFirst({});
  stoppedFirst.stop();
  EXPECT_EQ(stoppedFirst.bind(0), -1);
  EXPECT_TRUE(stoppedFirst.serve());
}

TEST(DemoStoreLog, ConcurrentRequestsGiveWholeLinesOneAtATime) {
  // Counts the threads inside the log function. fetch_add returns the value from before: the first
  // caller gets 0, and a second one arriving before the first has left gets 1 and sets overlapped.
  // These variables are captured by reference, so they are declared before the store and outlive
  // it.
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::mutex mutex;
  std::vector<std::string> lines;
  DemoStoreOptions options;
  options.log = [&](const std::string& line) {
    if (inside.fetch_add(1) != 0) overlapped = true;
    {
      // The lock covers the vector alone. Held over the whole function, it would still not hide an
      // overlap, as the counter is raised before it.
      std::lock_guard lock(mutex);
      lines.push_back(line);
    }
    // Gives other threads a chance to run while this one still counts as inside, which makes an
    // overlap easier to catch.
    std::this_thread::yield();
    inside.fetch_sub(1);
  };
  DemoStore store(std::move(options));
  const int port = store.bind(0);
  ASSERT_GT(port, 0);
  std::thread server([&] { store.serve(); });

  constexpr int kClients = 8;
  constexpr int kRequests = 20;
  std::vector<std::thread> clients;
  std::atomic<int> ok{0};
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([&, i] {
      for (int n = 0; n < kRequests; ++n) {
        if (testing::rawGet(port, "/api/v1/app/update?client=" + std::to_string(i)) == 200) ++ok;
      }
    });
  }
  for (std::thread& client : clients)
    client.join();
  // After the join nothing logs any more, so the lines are read below without the lock.
  store.stop();
  server.join();

  EXPECT_EQ(ok.load(), kClients * kRequests);
  EXPECT_FALSE(overlapped.load());
  // 8 clients with 20 requests each make 160 lines: none lost, none split or merged.
  ASSERT_EQ(lines.size(), size_t{kClients * kRequests});
  for (const std::string& line : lines) {
    EXPECT_EQ(line.rfind("GET /api/v1/app/update query=\"client=", 0), 0u) << line;
    // rawGet sends neither header unless told to, hence the two dashes.
    EXPECT_NE(line.find(" accept=- user-agent=- status=200"), std::string::npos) << line;
  }
}

TEST(DemoStoreSite, AFolderReplacesTheBuiltInPages) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(VERANTO_BINARY_DIR) / "tests" / "demo-site-folder";
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* name :
       {"layout.html", "shop.css", "shop.js", "home.html", "art-shirt.svg", "art-tote.svg"}) {
    auto text = embeddedSiteFile(name);
    ASSERT_TRUE(text) << name;
    // Binary mode keeps the bytes exactly as they were embedded.
    std::ofstream(dir / name, std::ios::binary) << *text;
  }
  // Truncates the copy the loop has just written, so it has to come after the loop.
  std::ofstream(dir / "home.html") << "<p>edited home</p>";

  DemoStoreOptions options;
  options.siteDir = dir;
  RunningStore store(std::move(options));
  ASSERT_GT(store.port(), 0);
  auto home = store.client().Get("/");
  ASSERT_TRUE(home);
  EXPECT_EQ(home->status, 200);
  EXPECT_NE(home->body.find("<p>edited home</p>"), std::string::npos);
  EXPECT_NE(home->body.find("window.NuvoApp"), std::string::npos);
  // product-1.html is not in the folder: the page cannot be made.
  auto product = store.client().Get("/product/1");
  ASSERT_TRUE(product);
  // The built-in product page does not fill the gap: once a folder is given, it is the only
  // source. The path itself is known, so the answer is 500 and not 404.
  EXPECT_EQ(product->status, 500);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace veranto::demo
