/*
 * Runs a block of property changes while a shared pointer names the animation they belong to, then
 * queues the completion on the main queue. A delayed animation takes the same path later, from the
 * queue. The context lives on the stack of run(), so the result of currentAnimation() must not be
 * kept beyond the block.
 */
#include "ui/animation.h"

#include <memory>

#include "platform/platform.h"

namespace veranto::ui {
namespace {
const AnimationContext* current = nullptr;

void run(double duration, AnimationCurve curve, const std::function<void()>& changes,
         std::function<void(bool)> completion) {
  AnimationContext context{duration, curve};
  // Saved and put back afterwards, so an animate() call inside a block leaves the outer animation
  // in force for the rest of it.
  const AnimationContext* outer = current;
  current = &context;
  if (changes) changes();
  current = outer;
  auto finish = [completion = std::move(completion)] {
    if (completion) completion(true);
  };
  if (duration <= 0) {
    // Like the phone's toolkit: a zero-length animation still completes on a later turn.
    platform::Platform::current().mainQueue->post(std::move(finish));
  } else {
    platform::Platform::current().mainQueue->postDelayed(duration, std::move(finish));
  }
}
}  // namespace

const AnimationContext* currentAnimation() {
  return current;
}

void animate(double duration, double delay, std::function<void()> changes,
             std::function<void(bool)> completion, AnimationCurve curve) {
  if (delay <= 0) {
    run(duration, curve, changes, std::move(completion));
    return;
  }
  platform::Platform::current().mainQueue->postDelayed(
      delay, [duration, curve, changes = std::move(changes),
              completion = std::move(completion)]() mutable {
        run(duration, curve, changes, std::move(completion));
      });
}

}  // namespace veranto::ui
