// veranto-netns-probe: the app's network monitor on the Linux path monitor, run by the
// namespace tests inside a network namespace (`ip netns exec NAME veranto-netns-probe`).
// Prints one line per observer call, then runs until its standard input closes:
//
//   initial online=0 label=No connection reachable=0    (the call inside addObserver)
//   update online=1 label=Ethernet reachable=1          (every path update after that)
//
// `reachable` is the synchronous test, asked in the same observer call.

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/services/network_monitor.h"
#include "backends/linux/linux_path_monitor.h"
#include "backends/linux/linux_reachability.h"
#include "backends/posix/thread_serial_queue.h"
#include "platform/platform.h"

namespace {
using namespace veranto;

// A main queue on this thread: run() blocks until there is work, until quit().
class BlockingMainQueue final : public base::MainQueue {
 public:
  void post(base::Task task) override { postFromAnyThread(std::move(task)); }
  base::TaskHandle postDelayed(double seconds, base::Task task) override {
    auto handle = base::TaskHandle::make();
    std::lock_guard lock(mutex_);
    delayed_.emplace(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(seconds)),
                     Delayed{std::move(task), handle});
    wake_.notify_one();
    return handle;
  }
  void postFromAnyThread(base::Task task) override {
    std::lock_guard lock(mutex_);
    ready_.push_back(std::move(task));
    wake_.notify_one();
  }
  void quit() {
    std::lock_guard lock(mutex_);
    quit_ = true;
    wake_.notify_one();
  }
  void run() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
      while (!delayed_.empty() && delayed_.begin()->first <= Clock::now()) {
        auto entry = std::move(delayed_.begin()->second);
        delayed_.erase(delayed_.begin());
        if (!entry.handle.isCancelled()) ready_.push_back(std::move(entry.task));
      }
      if (ready_.empty()) {
        if (delayed_.empty())
          wake_.wait(lock);
        else
          wake_.wait_until(lock, delayed_.begin()->first);
        continue;
      }
      base::Task task = std::move(ready_.front());
      ready_.pop_front();
      lock.unlock();
      task();
      task = nullptr;
      lock.lock();
    }
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct Delayed {
    base::Task task;
    base::TaskHandle handle;
  };
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<base::Task> ready_;
  std::multimap<Clock::time_point, Delayed> delayed_;
  bool quit_ = false;
};

void report(const char* kind, bool online) {
  auto& monitor = app::NetworkMonitor::shared();
  std::printf("%s online=%d label=%s reachable=%d\n", kind, online ? 1 : 0,
              monitor.connectionLabel().c_str(), app::NetworkMonitor::isOnlineNow() ? 1 : 0);
  std::fflush(stdout);
}
}  // namespace

int main() {
  auto mainQueue = std::make_shared<BlockingMainQueue>();
  auto platform = std::make_shared<platform::Platform>();
  platform->mainQueue = mainQueue;
  platform->makeSerialQueue = [](const std::string& label) {
    return std::make_shared<posix::ThreadSerialQueue>(label);
  };
  platform->makePathMonitor = [] { return std::make_shared<linuxos::LinuxPathMonitor>(); };
  platform->reachability = std::make_shared<linuxos::LinuxReachability>();
  platform::Platform::install(platform);

  bool initial = true;
  app::NetworkMonitor::shared().addObserver(
      [&initial](bool online) { report(initial ? "initial" : "update", online); });
  initial = false;

  std::thread input([mainQueue] {
    char buffer[256];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    mainQueue->quit();
  });
  mainQueue->run();
  input.join();

  app::NetworkMonitor::resetShared();
  platform::Platform::install(nullptr);
  return 0;
}
