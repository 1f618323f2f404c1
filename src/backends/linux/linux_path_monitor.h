#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "backends/linux/system_paths.h"
#include "platform/path_monitor.h"

namespace veranto::linuxos {

// The path monitor on the kernel's routing events. start() opens a netlink socket for
// link, address and route changes and listens on a thread of its own, blocked in poll()
// (no timers); the first path and every changed one go to the update handler on the
// queue given to start().
//
//   auto monitor = std::make_shared<LinuxPathMonitor>();
//   monitor->setUpdateHandler([](const platform::NetworkPath& path) { ... });  // on `queue`
//   monitor->start(queue);
//
// setUpdateHandler() may be called from any thread, also from inside the handler: once it
// returns, the previous handler is not running and is never called again. The same holds
// for the destructor, which also stops the thread.
class LinuxPathMonitor final : public platform::PathMonitor {
 public:
  explicit LinuxPathMonitor(SystemPaths paths = {});
  ~LinuxPathMonitor() override;
  LinuxPathMonitor(const LinuxPathMonitor&) = delete;
  LinuxPathMonitor& operator=(const LinuxPathMonitor&) = delete;

  void setUpdateHandler(std::function<void(const platform::NetworkPath&)> handler) override;
  // Starts once; later calls do nothing.
  void start(std::shared_ptr<platform::SerialQueue> queue) override;

  // Reads the state again and delivers it, also when it has not changed (as after a
  // resume, when events may have been missed). Does nothing before start().
  void refresh();

 private:
  struct HandlerSlot;
  void run();
  void deliver(const platform::NetworkPath& path);

  const SystemPaths paths_;
  const std::shared_ptr<HandlerSlot> slot_;
  std::shared_ptr<platform::SerialQueue> queue_;
  int netlink_ = -1;
  int wake_ = -1;  // an eventfd: stop or refresh
  std::atomic<bool> stopping_{false};
  std::atomic<bool> refreshWanted_{false};
  std::thread thread_;
};

}  // namespace veranto::linuxos
