// The app's HTTP client stand-in with the real libsoup module (libveranto_soup.so): requests
// sent while the module loads, a module that cannot be loaded, and destruction with requests
// in flight. The requests go to a one-file server on 127.0.0.1; the replies come on the
// main context, which the tests iterate.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "backends/gtk/http_client_module.h"
#include "gtk/gtk_test_support.h"

using namespace veranto;

namespace {

// Answers each connection with "200 <request line>", or, when `stall`, reads the request
// and never answers (until it stops).
class EchoServer {
 public:
  explicit EchoServer(bool stall = false) : stall_(stall) {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listenFd_, 16) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "no loopback server";
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  ~EchoServer() {
    stopping_ = true;
    shutdown(listenFd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    close(listenFd_);
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  void run() {
    while (!stopping_) {
      const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) break;
      std::string request;
      char buffer[1024];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        request.append(buffer, static_cast<size_t>(got));
      }
      if (stall_) {
        stalled_.push_back(fd);  // closed when the server stops: the client waits till then
        continue;
      }
      const std::string line = request.substr(0, request.find("\r\n"));
      const std::string reply =
          "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(line.size()) +
          "\r\nConnection: close\r\n\r\n" + line;
      static_cast<void>(write(fd, reply.data(), reply.size()));
      close(fd);
    }
    for (int fd : stalled_)
      close(fd);
  }

  bool stall_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_ = false;
  std::vector<int> stalled_;
  std::thread thread_;
};

// The completions of one test: each reply with the thread it arrived on.
struct Replies {
  void add(platform::HttpReply reply) {
    replies.push_back(std::move(reply));
    threads.push_back(std::this_thread::get_id());
  }
  bool waitFor(size_t count) {
    return gtktest::iterateUntil([&] { return replies.size() >= count; }, 10);
  }
  std::function<void(platform::HttpReply)> callback() {
    return [this](platform::HttpReply reply) { add(std::move(reply)); };
  }
  std::vector<platform::HttpReply> replies;
  std::vector<std::thread::id> threads;
};

platform::HttpRequest get(const std::string& url, double timeoutSeconds = 10) {
  platform::HttpRequest request;
  request.url = *base::Url::parse(url);
  request.timeoutSeconds = timeoutSeconds;
  return request;
}

TEST(ModuleHttpClient, RequestsSentWhileTheModuleLoadsGoOutOnceItHas) {
  EchoServer server;
  Replies replies;
  {
    gtk::ModuleHttpClient client(VERANTO_SOUP_MODULE);
    // All three are sent before the loader can have finished: they wait for it.
    for (const char* path : {"/a", "/b?x=1", "/c"}) {
      client.send(get(server.url(path)), replies.callback());
    }
    ASSERT_TRUE(replies.waitFor(3));
    // Once loaded, a request goes straight to the module's client.
    client.send(get(server.url("/d")), replies.callback());
    ASSERT_TRUE(replies.waitFor(4));
  }
  std::vector<std::string> bodies;
  for (size_t i = 0; i < replies.replies.size(); ++i) {
    const auto& reply = replies.replies[i];
    EXPECT_FALSE(reply.error) << *reply.error;
    EXPECT_EQ(reply.statusCode, 200);
    bodies.push_back(reply.body.value_or(""));
    EXPECT_EQ(replies.threads[i], std::this_thread::get_id())
        << "completions run on the main thread";
  }
  std::sort(bodies.begin(), bodies.end());
  EXPECT_EQ(bodies, (std::vector<std::string>{"GET /a HTTP/1.1", "GET /b?x=1 HTTP/1.1",
                                              "GET /c HTTP/1.1", "GET /d HTTP/1.1"}));
}

TEST(ModuleHttpClient, WithoutItsModuleEveryRequestEndsInAnErrorOnce) {
  EchoServer server;
  Replies replies;
  gtk::ModuleHttpClient client("/nonexistent/libveranto_soup.so");
  client.send(get(server.url("/before")), replies.callback());
  ASSERT_TRUE(replies.waitFor(1));
  client.send(get(server.url("/after")), replies.callback());
  EXPECT_EQ(replies.replies.size(), 1u) << "the failure comes later, never from inside send()";
  ASSERT_TRUE(replies.waitFor(2));
  for (const auto& reply : replies.replies) {
    ASSERT_TRUE(reply.error);
    EXPECT_NE(reply.error->find("HTTP client module"), std::string::npos) << *reply.error;
    EXPECT_FALSE(reply.statusCode);
    EXPECT_FALSE(reply.body);
  }
  EXPECT_EQ(replies.replies.size(), 2u);
}

TEST(ModuleHttpClient, DestructionEndsEveryRequestOnceWhateverTheLoadHadReached) {
  EchoServer server(/*stall=*/true);
  // Destroyed at once (the module still loading), after a preload, and once the request
  // is in flight on a server that never answers: each completion has run by the end.
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant);
    Replies replies;
    {
      gtk::ModuleHttpClient client(VERANTO_SOUP_MODULE);
      if (variant == 1) client.preload();
      client.send(get(server.url("/stall"), 60), replies.callback());
      if (variant == 2) {
        // A second request after the first has gone out; the first is still stalled.
        Replies probe;
        client.send(get(server.url("/stall"), 0.2), probe.callback());
        ASSERT_TRUE(probe.waitFor(1));
      }
    }
    ASSERT_EQ(replies.replies.size(), 1u) << "the completion ran before destruction returned";
    EXPECT_TRUE(replies.replies[0].error);
  }
}

}  // namespace
