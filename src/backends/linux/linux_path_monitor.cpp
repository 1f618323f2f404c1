#include "backends/linux/linux_path_monitor.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <utility>

#include "backends/linux/network_state.h"

namespace veranto::linuxos {

// Recursive so that a handler may replace itself; the call runs a copy, so replacing it
// mid-call destroys nothing that is running.
struct LinuxPathMonitor::HandlerSlot {
  std::recursive_mutex mutex;
  std::function<void(const platform::NetworkPath&)> handler;

  void call(const platform::NetworkPath& path) {
    std::lock_guard lock(mutex);
    auto running = handler;
    if (running) running(path);
  }
};

namespace {
int openRoutingEvents() {
  const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
  if (fd < 0) return -1;
  sockaddr_nl address{};
  address.nl_family = AF_NETLINK;
  address.nl_groups =
      RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

enum class Drained { quiet, changed, broken };

// Reads every queued event; their content does not matter, only that something changed.
// An overflow (ENOBUFS) lost events, which also counts as a change.
Drained drain(int fd) {
  alignas(nlmsghdr) char buffer[8192];
  bool changed = false;
  while (true) {
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got > 0 || (got < 0 && errno == ENOBUFS)) {
      changed = true;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      return changed ? Drained::changed : Drained::quiet;
    return Drained::broken;
  }
}
}  // namespace

LinuxPathMonitor::LinuxPathMonitor(SystemPaths paths)
    : paths_(std::move(paths)), slot_(std::make_shared<HandlerSlot>()) {}

LinuxPathMonitor::~LinuxPathMonitor() {
  if (thread_.joinable()) {
    stopping_ = true;
    const std::uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
    thread_.join();
  }
  if (netlink_ >= 0) close(netlink_);
  if (wake_ >= 0) close(wake_);
  // Deliveries still queued find no handler.
  setUpdateHandler(nullptr);
}

void LinuxPathMonitor::setUpdateHandler(std::function<void(const platform::NetworkPath&)> handler) {
  std::function<void(const platform::NetworkPath&)> previous;
  {
    std::lock_guard lock(slot_->mutex);
    previous = std::exchange(slot_->handler, std::move(handler));
  }
  // `previous` is released here, outside the lock.
}

void LinuxPathMonitor::start(std::shared_ptr<platform::SerialQueue> queue) {
  if (thread_.joinable() || !queue) return;
  queue_ = std::move(queue);
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Subscribed before the first read, so no change between the two is missed.
  netlink_ = openRoutingEvents();
  thread_ = std::thread([this] { run(); });
}

void LinuxPathMonitor::refresh() {
  if (!thread_.joinable()) return;
  refreshWanted_ = true;
  const std::uint64_t one = 1;
  (void)!write(wake_, &one, sizeof one);
}

void LinuxPathMonitor::deliver(const platform::NetworkPath& path) {
  queue_->async([slot = slot_, path] { slot->call(path); });
}

void LinuxPathMonitor::run() {
  pthread_setname_np(pthread_self(), "veranto-netlink");
  platform::NetworkPath last = readNetworkPath(paths_);
  deliver(last);
  if (wake_ < 0) return;  // nothing could stop a wait: the first path is all there is

  pollfd watched[2] = {{wake_, POLLIN, 0}, {netlink_, POLLIN, 0}};
  while (true) {
    // Without netlink (a fd of -1 is skipped) only stop and refresh wake the thread.
    if (poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bool force = false;
    if (watched[0].revents) {
      std::uint64_t count = 0;
      (void)!read(wake_, &count, sizeof count);
      if (stopping_) return;
      force = refreshWanted_.exchange(false);
    }
    bool changed = false;
    if (watched[1].revents) {
      switch (drain(netlink_)) {
        case Drained::quiet:
          break;
        case Drained::changed:
          changed = true;
          break;
        case Drained::broken:
          watched[1].fd = -1;  // stop listening rather than spin on a failing socket
          changed = true;
          break;
      }
    }
    if (!force && !changed) continue;
    platform::NetworkPath path = readNetworkPath(paths_);
    // Routing events also come for changes that leave the path as it was.
    if (!force && path == last) continue;
    last = path;
    deliver(path);
  }
}

}  // namespace veranto::linuxos
