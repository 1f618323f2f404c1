// The main queue on the real GLib loop: order, delays, cancellation and hand-over from
// other threads. Every wait is bounded by a deadline on the loop itself.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "backends/gtk/glib_main_queue.h"
#include "gtk_test_support.h"

using namespace veranto;
using veranto::gtk::GlibMainQueue;

namespace {

TEST(GlibMainQueue, PostedTasksRunInOrderEachOnALaterTurn) {
  GlibMainQueue queue;
  std::vector<int> order;
  queue.post([&] {
    order.push_back(1);
    // Posted while running: after everything already queued.
    queue.post([&] { order.push_back(4); });
  });
  queue.post([&] { order.push_back(2); });
  queue.postFromAnyThread([&] { order.push_back(3); });
  EXPECT_TRUE(order.empty()) << "post() never runs the task inside the call";
  ASSERT_TRUE(gtktest::iterateUntil([&] { return order.size() == 4; }, 2.0));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(queue.pendingCount(), 0u);
}

TEST(GlibMainQueue, DelayedTasksRunInDueOrderNotBeforeTheirTime) {
  GlibMainQueue queue;
  std::vector<int> order;
  const auto start = std::chrono::steady_clock::now();
  double firedAfter = 0;
  queue.postDelayed(0.12, [&] {
    order.push_back(2);
    firedAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  });
  queue.postDelayed(0.04, [&] { order.push_back(1); });
  queue.postDelayed(0.12, [&] { order.push_back(3); });  // a tie runs in posting order
  ASSERT_TRUE(gtktest::iterateUntil([&] { return order.size() == 3; }, 2.0));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_GE(firedAfter, 0.12);
}

// A new time scale re-times the delays still waiting, from when they were posted.
TEST(GlibMainQueue, ANewTimeScaleReTimesTheDelaysStillWaiting) {
  GlibMainQueue queue;
  std::vector<std::string> order;
  // Stretched: 0.05 s at 1 becomes 0.5 s at 10, after a task posted later for 0.2 s.
  queue.postDelayed(0.05, [&] { order.push_back("stretched"); });
  queue.setTimeScale(10);
  queue.postDelayed(0.02, [&] { order.push_back("later"); });
  ASSERT_TRUE(gtktest::iterateUntil([&] { return order.size() == 2; }, 5.0));
  EXPECT_EQ(order, (std::vector<std::string>{"later", "stretched"}));

  // Shortened: 1 s at 10 is 10 s; at 0.2 it is 0.2 s after it was posted.
  const auto start = std::chrono::steady_clock::now();
  double ranAfter = -1;
  queue.postDelayed(1, [&] {
    ranAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  });
  queue.setTimeScale(0.2);
  ASSERT_TRUE(gtktest::iterateUntil([&] { return ranAfter >= 0; }, 5.0))
      << "the shortened delay kept its old time";
  EXPECT_GE(ranAfter, 0.2);
}

TEST(GlibMainQueue, CancelRemovesTheTimerAndIsHarmlessAfterTheRun) {
  GlibMainQueue queue;
  int cancelledRuns = 0;
  int runs = 0;
  auto cancelled = queue.postDelayed(0.05, [&] { ++cancelledRuns; });
  auto kept = queue.postDelayed(0.1, [&] { ++runs; });
  EXPECT_EQ(queue.pendingCount(), 2u);
  cancelled.cancel();
  cancelled.cancel();  // idempotent
  EXPECT_EQ(queue.pendingCount(), 1u) << "a cancelled task's source is removed at once";
  ASSERT_TRUE(gtktest::iterateUntil([&] { return runs == 1; }, 2.0));
  kept.cancel();  // after the run: nothing happens
  gtktest::iterateFor(0.1);
  EXPECT_EQ(cancelledRuns, 0);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(kept.isCancelled());
}

TEST(GlibMainQueue, ATaskMayCancelItselfOrDestroyTheQueue) {
  auto queue = std::make_unique<GlibMainQueue>();
  base::TaskHandle self;
  int runs = 0;
  self = queue->postDelayed(0, [&] {
    ++runs;
    self.cancel();
    queue.reset();  // drops what is still pending
  });
  int never = 0;
  queue->postDelayed(0.05, [&] { ++never; });
  ASSERT_TRUE(gtktest::iterateUntil([&] { return queue == nullptr; }, 2.0));
  gtktest::iterateFor(0.1);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(never, 0);
}

TEST(GlibMainQueue, TasksFromOtherThreadsArriveOnTheLoopThreadInOrder) {
  GlibMainQueue queue;
  const auto loopThread = std::this_thread::get_id();
  std::vector<int> seen;
  bool allOnLoopThread = true;
  constexpr int kCount = 200;
  std::thread worker([&] {
    for (int i = 0; i < kCount; ++i) {
      queue.postFromAnyThread([&, i] {
        allOnLoopThread = allOnLoopThread && std::this_thread::get_id() == loopThread;
        seen.push_back(i);
      });
    }
  });
  worker.join();
  ASSERT_TRUE(gtktest::iterateUntil([&] { return seen.size() == kCount; }, 2.0));
  EXPECT_TRUE(allOnLoopThread);
  for (int i = 0; i < kCount; ++i)
    ASSERT_EQ(seen[i], i);
}

TEST(GlibMainQueue, TasksArrivingAfterTheQueueIsGoneDoNothing) {
  int runs = 0;
  {
    GlibMainQueue queue;
    queue.post([&] { ++runs; });
    queue.postDelayed(0.01, [&] { ++runs; });
    queue.postFromAnyThread([&] { ++runs; });
  }
  gtktest::iterateFor(0.1);
  EXPECT_EQ(runs, 0);
}

}  // namespace
