#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "backends/linux/linux_path_monitor.h"
#include "backends/linux/linux_reachability.h"
#include "backends/posix/thread_serial_queue.h"
#include "fake_tree.h"

namespace veranto::linuxos {
namespace {

using platform::InterfaceType;
using platform::NetworkPath;
using testing::FakeTree;

constexpr auto kWait = std::chrono::seconds(5);

// A serial queue that knows whether the calling code runs as one of its tasks.
class MarkedQueue final : public platform::SerialQueue {
 public:
  const std::string& label() const override { return inner_.label(); }
  void async(base::Task task) override {
    inner_.async([task = std::move(task)] {
      inside = true;
      task();
      inside = false;
    });
  }
  static thread_local bool inside;

 private:
  posix::ThreadSerialQueue inner_{"com.orvessa.network"};
};
thread_local bool MarkedQueue::inside = false;

// Paths as the handler saw them, waited for with a bound.
class Recorder {
 public:
  std::function<void(const NetworkPath&)> handler() {
    return [this](const NetworkPath& path) {
      std::lock_guard lock(mutex_);
      paths_.push_back(path);
      if (!MarkedQueue::inside) ++offQueue_;
      changed_.notify_all();
    };
  }
  // The paths once there are at least `count`, or what there is after the bound.
  std::vector<NetworkPath> waitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kWait, [&] { return paths_.size() >= count; });
    return paths_;
  }
  int offQueue() {
    std::lock_guard lock(mutex_);
    return offQueue_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<NetworkPath> paths_;
  int offQueue_ = 0;
};

class LinuxPathMonitorTest : public ::testing::Test {
 protected:
  LinuxPathMonitorTest() {
    tree.setIPv4Routes(testing::ipv4Subnet("wlan0"));
    tree.addInterface({.name = "wlan0", .wirelessDir = "wireless"});
    tree.addInterface({.name = "eth0", .carrier = "0"});
  }
  FakeTree tree;
  std::shared_ptr<MarkedQueue> queue = std::make_shared<MarkedQueue>();
  Recorder recorder;
};

TEST_F(LinuxPathMonitorTest, DeliversTheStateOnStartAndOnRefreshOnTheGivenQueue) {
  LinuxPathMonitor monitor(tree.paths);
  monitor.setUpdateHandler(recorder.handler());
  monitor.refresh();  // before start(): nothing
  monitor.start(queue);
  monitor.start(queue);  // once only
  auto paths = recorder.waitFor(1);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0], (NetworkPath{false, {InterfaceType::wifi}}));  // "Wi-Fi (no internet)"

  tree.setIPv4Routes(testing::ipv4Default("eth0"));
  tree.addInterface({.name = "eth0"});
  monitor.refresh();
  paths = recorder.waitFor(2);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[1], (NetworkPath{true, {InterfaceType::wiredEthernet}}));
  // The synchronous test reads the same tables.
  EXPECT_EQ(LinuxReachability(tree.paths).makeReference({})->flags(),
            platform::kReachabilityReachable);
  EXPECT_EQ(recorder.offQueue(), 0);
}

// The owner replaces the handler from its own thread while updates run on the queue: once
// setUpdateHandler() returns, the old handler is neither running nor called again.
TEST_F(LinuxPathMonitorTest, AReplacedHandlerIsNeverCalledAfterTheReplacementReturns) {
  constexpr int kHandlers = 200;
  std::vector<std::atomic<bool>> retired(kHandlers);
  std::atomic<int> lateCalls{0};
  std::mutex mutex;
  std::condition_variable called;
  int lastCalled = -1;
  auto handler = [&](int generation) {
    return [&, generation](const NetworkPath&) {
      if (retired[generation]) ++lateCalls;
      {
        std::lock_guard lock(mutex);
        lastCalled = generation;
      }
      called.notify_all();
      for (std::atomic<int> spin{0}; spin < 2000; ++spin) {
      }
      if (retired[generation]) ++lateCalls;  // still running after its replacement
    };
  };
  LinuxPathMonitor monitor(tree.paths);
  monitor.setUpdateHandler(handler(0));
  monitor.start(queue);
  for (int generation = 0; generation + 1 < kHandlers; ++generation) {
    {
      // Replaced while a call of it is under way or queued.
      std::unique_lock lock(mutex);
      ASSERT_TRUE(called.wait_for(lock, kWait, [&] { return lastCalled == generation; }));
    }
    monitor.refresh();
    monitor.setUpdateHandler(handler(generation + 1));
    retired[generation] = true;
    monitor.refresh();
  }
  monitor.setUpdateHandler(recorder.handler());
  retired[kHandlers - 1] = true;
  monitor.refresh();
  EXPECT_GE(recorder.waitFor(1).size(), 1u);
  monitor.setUpdateHandler(nullptr);
  EXPECT_EQ(lateCalls, 0);
}

TEST_F(LinuxPathMonitorTest, AHandlerMayReplaceItselfWhileCalled) {
  LinuxPathMonitor monitor(tree.paths);
  int firstCalls = 0;
  monitor.setUpdateHandler([&](const NetworkPath&) {
    ++firstCalls;
    monitor.setUpdateHandler(recorder.handler());
  });
  monitor.start(queue);
  monitor.refresh();
  EXPECT_EQ(recorder.waitFor(1).size(), 1u);
  EXPECT_EQ(firstCalls, 1);
}

// Deliveries still queued when the monitor goes call nothing.
TEST_F(LinuxPathMonitorTest, NothingIsCalledOnceTheMonitorIsGone) {
  class HeldQueue final : public platform::SerialQueue {
   public:
    const std::string& label() const override { return label_; }
    void async(base::Task task) override {
      std::lock_guard lock(mutex);
      tasks.push_back(std::move(task));
      queued.notify_all();
    }
    std::string label_ = "com.orvessa.network";
    std::mutex mutex;
    std::condition_variable queued;
    std::vector<base::Task> tasks;
  };
  auto held = std::make_shared<HeldQueue>();
  int calls = 0;
  {
    LinuxPathMonitor monitor(tree.paths);
    monitor.setUpdateHandler([&](const NetworkPath&) { ++calls; });
    monitor.start(held);
    std::unique_lock lock(held->mutex);
    ASSERT_TRUE(held->queued.wait_for(lock, kWait, [&] { return !held->tasks.empty(); }));
  }
  for (auto& task : held->tasks)
    task();
  EXPECT_EQ(calls, 0);
}

// The real system: the first path agrees with the synchronous test.
TEST(LinuxPathMonitorOnThisSystem, FirstPathAgreesWithReachability) {
  auto queue = std::make_shared<MarkedQueue>();
  Recorder recorder;
  LinuxPathMonitor monitor;
  monitor.setUpdateHandler(recorder.handler());
  monitor.start(queue);
  auto paths = recorder.waitFor(1);
  ASSERT_EQ(paths.size(), 1u);
  auto flags = LinuxReachability().makeReference({})->flags();
  ASSERT_TRUE(flags.has_value());
  EXPECT_EQ(paths[0].satisfied, *flags == platform::kReachabilityReachable);
  EXPECT_EQ(recorder.offQueue(), 0);
}

}  // namespace
}  // namespace veranto::linuxos
