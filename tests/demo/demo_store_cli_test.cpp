// The veranto-demo-store program: its start line, request log, signals and refusing mode.

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "demo/support.h"

namespace veranto::demo {
namespace {

using namespace std::chrono_literals;
using testing::connectError;
using testing::portOfListeningLine;
using testing::StoreProcess;

namespace fs = std::filesystem;

// Emptied first, so files left by an earlier run cannot change a result. The name alone picks the
// folder: two tests that run at once need different names.
fs::path scratchDir(const std::string& name) {
  fs::path dir = fs::path(VERANTO_BINARY_DIR) / "tests" / ("demo-cli-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// comparison, not as an error here.
std::string readAll(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits until connections to the port are accepted (true) or the timeout passes.
bool acceptsWithin(int port, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // Any connect error is retried, not just a refusal. The probe comes before the deadline check,
  // so even a zero timeout tries once.
  while (connectError("127.0.0.1", port) != 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

TEST(DemoStoreProgram, ServesTheReplyFileLogsToStdoutAndFileAndStopsOnSigterm) {
  fs::path dir = scratchDir("serve");
  const std::string reply = R"({"success":true,"update_available":true,"latest_version_code":99,)"
                            R"("latest_version_name":"9.9","url":"https://example.com/app"})";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the store process starts.
  std::ofstream(dir / "reply.json") << reply;
  std::ofstream(dir / "store.log") << "earlier line\n";  // --log appends

  StoreProcess store(
      {"--update-reply", (dir / "reply.json").string(), "--log", (dir / "store.log").string()});
  auto first = store.readLine(10s);
  ASSERT_TRUE(first);
  // No --port is passed, so the announcement is the only way to learn where to connect.
  const int port = portOfListeningLine(*first);
  ASSERT_GT(port, 0) << *first;

  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(2);
  auto update = client.Get("/api/v1/app/update?platform=ios&version_code=45",
                           {{"Accept", "application/json"}, {"User-Agent", "veranto-ios/2.0"}});
  ASSERT_TRUE(update) << httplib::to_string(update.error());
  EXPECT_EQ(update->status, 200);
  EXPECT_EQ(update->body, reply);
  EXPECT_EQ(update->get_header_value("Content-Type"), "application/json");
  auto missing = client.Get("/product/9", {{"User-Agent", "probe"}});
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);

  const std::string updateLine =
      "GET /api/v1/app/update query=\"platform=ios&version_code=45\" "
      "accept=\"application/json\" user-agent=\"veranto-ios/2.0\" status=200";
  const std::string missingLine =
      "GET /product/9 query=\"\" accept=\"*/*\" "
      "user-agent=\"probe\" status=404";
  EXPECT_EQ(store.readLine(5s), updateLine);
  EXPECT_EQ(store.readLine(5s), missingLine);

  // The file is compared only after the exit, when nothing more can be written to it.
  store.signal(SIGTERM);
  EXPECT_EQ(store.waitExit(10s), 0);
  EXPECT_EQ(readAll(dir / "store.log"), "earlier line\n" + updateLine + "\n" + missingLine + "\n");
  EXPECT_NE(connectError("127.0.0.1", port), 0);
  fs::remove_all(dir);
}

TEST(DemoStoreProgram, UpdateJsonAndStatusOptionsAndSigint) {
  StoreProcess store({"--update-json", R"({"success":false})", "--update-status", "503"});
  auto first = store.readLine(10s);
  ASSERT_TRUE(first);
  const int port = portOfListeningLine(*first);
  ASSERT_GT(port, 0) << *first;
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(2);
  client.set_keep_alive(true);
  auto update = client.Get("/api/v1/app/update");
  ASSERT_TRUE(update) << httplib::to_string(update.error());
  EXPECT_EQ(update->status, 503);
  // The body arrives unchanged with an error status: --update-status changes the code alone.
  EXPECT_EQ(update->body, R"({"success":false})");
  // The client's keep-alive connection is still open: it must not hold the exit up.
  store.signal(SIGINT);
  EXPECT_EQ(store.waitExit(10s), 0);
}

TEST(DemoStoreProgram, RefusesUntilSigusr1ThenAcceptsOnTheAnnouncedPort) {
  StoreProcess store({"--refuse"});
  auto first = store.readLine(10s);
  ASSERT_TRUE(first);
  const int port = portOfListeningLine(*first);
  ASSERT_GT(port, 0) << *first;
  // The port is announced while it still refuses, so a client can be pointed at it in advance.
  EXPECT_EQ(connectError("127.0.0.1", port), ECONNREFUSED);
  store.signal(SIGUSR1);
  // A signal is handled at some later moment, so the port is polled instead of probed once.
  ASSERT_TRUE(acceptsWithin(port, 10s));
  httplib::Client client("127.0.0.1", port);
  auto home = client.Get("/");
  ASSERT_TRUE(home);
  EXPECT_EQ(home->status, 200);
  store.signal(SIGTERM);
  EXPECT_EQ(store.waitExit(10s), 0);
}

TEST(DemoStoreProgram, AcceptsByItselfAfterTheDelay) {
  // The delay takes fractions of a second. Refusal is not checked here, because 200 ms may already
  // be over on a busy machine.
  StoreProcess store({"--accept-after", "0.2"});
  auto first = store.readLine(10s);
  ASSERT_TRUE(first);
  const int port = portOfListeningLine(*first);
  ASSERT_GT(port, 0) << *first;
  EXPECT_TRUE(acceptsWithin(port, 10s));
  store.signal(SIGTERM);
  EXPECT_EQ(store.waitExit(10s), 0);
}

TEST(DemoStoreProgram, StopsCleanlyWhileStillRefusing) {
  // An hour is far beyond the 10 s waits, so the signal arrives while the port still refuses.
  StoreProcess store({"--accept-after", "3600"});
  auto first = store.readLine(10s);
  ASSERT_TRUE(first);
  ASSERT_GT(portOfListeningLine(*first), 0) << *first;
  store.signal(SIGTERM);
  EXPECT_EQ(store.waitExit(10s), 0);
}

TEST(DemoStoreProgram, BadCommandLinesFailWithoutServing) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  // Status 2 is for a command line that is wrong in itself, such as port 65536, one above the
  // highest TCP port, or two sources for one reply. Status 1 is for a well-formed option whose
  // file cannot be opened.
  const Case cases[] = {
      {{"--port", "65536"}, 2},
      {{"--port", "12x"}, 2},
      {{"--update-status", "42"}, 2},
      {{"--accept-after", "-1"}, 2},
      {{"--accept-after", "soon"}, 2},
      {{"--update-json", "{}", "--update-reply", "x.json"}, 2},
      {{"--frobnicate"}, 2},
      {{"--port"}, 2},
      {{"--update-reply", "/nonexistent/reply.json"}, 1},
      {{"--log", "/nonexistent/dir/store.log"}, 1},
  };
  for (const Case& c : cases) {
    // front() needs at least one argument in each case.
    SCOPED_TRACE(c.args.front());
    StoreProcess store(c.args);
    // End of file gives nothing as soon as the process ends, so the 10 s are rarely used up. A
    // timeout gives nothing too; the exit code below tells the two apart.
    EXPECT_EQ(store.readLine(10s), std::nullopt) << "it must not announce a port";
    EXPECT_EQ(store.waitExit(10s), c.exitCode);
  }
}

}  // namespace
}  // namespace veranto::demo
