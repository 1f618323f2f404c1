#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backends/sim/sim_main_queue.h"
#include "base/on_main.h"
#include "base/weak.h"

namespace veranto {
namespace {

// Touched only on the main thread: ThreadSanitizer reports any call that lands elsewhere.
struct Receiver : std::enable_shared_from_this<Receiver> {
  std::vector<std::string> received;
  int offMain = 0;
};

auto hopTo(const std::shared_ptr<sim::SimMainQueue>& queue, Receiver& receiver) {
  return base::onMain(
      queue, base::weakly(&receiver, [main = queue.get()](Receiver& self, std::string text) {
        if (!main->isMainThread()) ++self.offMain;
        self.received.push_back(std::move(text));
      }));
}

TEST(OnMain, CallsFromOtherThreadsRunOnTheMainThreadWithTheirOwnCopies) {
  auto queue = std::make_shared<sim::SimMainQueue>();
  auto receiver = std::make_shared<Receiver>();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([hop = hopTo(queue, *receiver), t] {
      for (int i = 0; i < 50; ++i) {
        std::string text = std::to_string(t) + "." + std::to_string(i);
        hop(text);
        text = "changed after the call";
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_TRUE(receiver->received.empty()) << "nothing runs before the main queue does";

  queue->runUntilIdle();
  ASSERT_EQ(receiver->received.size(), 200u);
  EXPECT_EQ(receiver->offMain, 0);
  for (int t = 0; t < 4; ++t) {
    // One thread's calls arrive in the order it made them.
    int next = 0;
    for (const auto& text : receiver->received) {
      if (text.rfind(std::to_string(t) + ".", 0) != 0) continue;
      EXPECT_EQ(text, std::to_string(t) + "." + std::to_string(next++));
    }
    EXPECT_EQ(next, 50);
  }
}

TEST(OnMain, ReceiverGoneBeforeTheCallOrBeforeTheTaskRunsIsANoOp) {
  auto queue = std::make_shared<sim::SimMainQueue>();

  auto early = std::make_shared<Receiver>();
  auto earlyHop = hopTo(queue, *early);
  early.reset();
  std::thread([&] { earlyHop("late"); }).join();
  EXPECT_EQ(queue->pendingCount(), 0u) << "nothing is posted for a receiver that has gone";

  auto inFlight = std::make_shared<Receiver>();
  std::weak_ptr<Receiver> watch = inFlight;
  auto hop = hopTo(queue, *inFlight);
  std::thread([&] { hop("in flight"); }).join();
  inFlight.reset();
  EXPECT_TRUE(watch.expired()) << "a posted task must not keep its receiver alive";
  queue->runUntilIdle();  // must not touch freed memory (ASan would say)
}

TEST(OnMain, AHandlerCalledManyTimesRunsItsBodyEachTime) {
  auto queue = std::make_shared<sim::SimMainQueue>();
  int runs = 0;
  // A body that moves its capture out still has it on the next call: each task has a copy.
  auto hop = base::onMain(queue, [&runs, capture = std::string("x")]() mutable {
    const std::string taken = std::move(capture);
    if (taken == "x") ++runs;
  });
  hop();
  hop();
  queue->runUntilIdle();
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace veranto
