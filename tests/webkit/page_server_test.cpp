// The loopback page server the WebKit tests load from: a client that sends its request
// late on a connection it opened ahead of use (as a network process on a busy machine
// does) gets its answer, and a connection left idle does not hold up the server's stop.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "webkit_test_support.h"

namespace veranto {
namespace {

// A plain TCP connection to the server; -1 if it could not be made.
int connectTo(const test::PageServer& server) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(server.port()));
  inet_pton(AF_INET, server.address().c_str(), &address.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Everything the server sends until it closes the connection.
std::string exchange(int fd, const std::string& path) {
  const std::string request = "GET " + path + " HTTP/1.1\r\nHost: test\r\n\r\n";
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(request.size()))
    return "<not sent>";
  std::string reply;
  char buffer[4096];
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
    reply.append(buffer, static_cast<std::size_t>(n));
  return reply;
}

TEST(PageServerTest, ALateRequestIsAnsweredAndAnIdleConnectionDoesNotHoldUpTheStop) {
  auto server = std::make_unique<test::PageServer>();
  server->page("/", "<p>here</p>");

  const int late = connectTo(*server);
  ASSERT_GE(late, 0);
  // The client is late: nothing comes for a while, and the server keeps the connection
  // open (a close would make it readable, at the end of the stream).
  pollfd idle{late, POLLIN, 0};
  EXPECT_EQ(poll(&idle, 1, 100), 0) << "the server closed a connection it had not answered";
  const std::string reply = exchange(late, "/");
  close(late);
  EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
  EXPECT_NE(reply.find("<p>here</p>"), std::string::npos) << reply;
  EXPECT_EQ(server->requests("/"), 1);

  // A connection that never sends: the stop ends its wait (a hang here fails the run).
  const int idleToTheEnd = connectTo(*server);
  ASSERT_GE(idleToTheEnd, 0);
  server.reset();
  close(idleToTheEnd);
}

}  // namespace
}  // namespace veranto
