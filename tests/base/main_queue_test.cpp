#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "backends/sim/sim_main_queue.h"
#include "base/weak.h"

namespace veranto {
namespace {

TEST(SimMainQueue, RunsDueTasksInDueOrderWithTiesInPostingOrder) {
  sim::SimMainQueue queue;
  std::vector<std::string> ran;
  queue.postDelayed(1.0, [&] { ran.push_back("b@1"); });
  queue.postDelayed(0.5, [&] { ran.push_back("a@0.5"); });
  queue.postDelayed(1.0, [&] { ran.push_back("c@1"); });
  queue.post([&] { ran.push_back("now"); });
  queue.advance(1.0);
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "a@0.5", "b@1", "c@1"}));
}

TEST(SimMainQueue, DelayBoundary) {
  sim::SimMainQueue queue;
  int fired = 0;
  queue.postDelayed(1.0, [&] { ++fired; });
  queue.advance(0.999);
  EXPECT_EQ(fired, 0);
  queue.advance(0.001);
  EXPECT_EQ(fired, 1);
}

TEST(SimMainQueue, DelayBoundaryHoldsAtAnyStartTimeDespiteRounding) {
  for (double start : {0.0, 4.06, 34.06, 1234.567}) {
    sim::SimMainQueue queue;
    queue.advance(start);
    int fired = 0;
    queue.postDelayed(0.6, [&] { ++fired; });
    queue.advance(0.599);
    EXPECT_EQ(fired, 0) << start;
    queue.advance(0.001);
    EXPECT_EQ(fired, 1) << start;
  }
}

TEST(SimMainQueue, TaskPostedWhileRunningRunsAtItsOwnDueTime) {
  sim::SimMainQueue queue;
  std::vector<double> times;
  queue.postDelayed(1.0, [&] {
    times.push_back(queue.now());
    queue.postDelayed(0.5, [&] { times.push_back(queue.now()); });
  });
  queue.advance(1.4);
  EXPECT_EQ(times, (std::vector<double>{1.0}));
  queue.advance(0.1);
  EXPECT_EQ(times, (std::vector<double>{1.0, 1.5}));
}

TEST(TaskHandle, CancelIsIdempotentAndStopsOnlyRunsThatHaveNotStarted) {
  sim::SimMainQueue queue;
  int fired = 0;
  auto handle = queue.postDelayed(1.0, [&] { ++fired; });
  handle.cancel();
  handle.cancel();
  queue.advance(2.0);
  EXPECT_EQ(fired, 0);

  auto ran = queue.postDelayed(1.0, [&] { ++fired; });
  queue.advance(1.0);
  ran.cancel();  // after the run: harmless
  EXPECT_EQ(fired, 1);
  base::TaskHandle empty;
  empty.cancel();
  EXPECT_TRUE(empty.isEmpty());
}

TEST(SimMainQueue, PostFromAnyThreadJoinsAtTheNextPump) {
  sim::SimMainQueue queue;
  std::atomic<int> ranOnMain{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      for (int j = 0; j < 100; ++j) {
        queue.postFromAnyThread([&] {
          if (queue.isMainThread()) ++ranOnMain;
        });
      }
    });
  }
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(ranOnMain, 0);
  queue.runUntilIdle();
  EXPECT_EQ(ranOnMain, 800);
}

struct Owner : std::enable_shared_from_this<Owner> {
  int calls = 0;
  void schedule(base::MainQueue& queue) {
    queue.postDelayed(1.0, base::weakly(this, [](Owner& self) { ++self.calls; }));
  }
};

TEST(Weakly, DelayedTaskWhoseOwnerIsGoneDoesNothing) {
  sim::SimMainQueue queue;
  auto owner = std::make_shared<Owner>();
  std::weak_ptr<Owner> watch = owner;
  owner->schedule(queue);
  owner.reset();
  EXPECT_TRUE(watch.expired()) << "the pending task must not keep its owner alive";
  queue.advance(2.0);  // must not touch freed memory (ASan would say)

  auto alive = std::make_shared<Owner>();
  alive->schedule(queue);
  queue.advance(1.0);
  EXPECT_EQ(alive->calls, 1);
}

TEST(Weakly, ForwardsArguments) {
  auto owner = std::make_shared<Owner>();
  auto callback = base::weakly(owner, [](Owner& self, int by) { self.calls += by; });
  callback(3);
  EXPECT_EQ(owner->calls, 3);
}

}  // namespace
}  // namespace veranto
