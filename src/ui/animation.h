#pragma once

#include <functional>

namespace veranto::ui {

enum class AnimationCurve { easeInOut, linear };

// The animation that the changes being made now belong to; null outside an animation
// block. A renderer that hears of a change while it is set animates it over `duration`.
struct AnimationContext {
  double duration = 0;
  AnimationCurve curve = AnimationCurve::easeInOut;
};
const AnimationContext* currentAnimation();

// Animates what `changes` changes: after `delay` seconds on the main queue the block
// runs (at once when the delay is 0), its property changes taking `duration` seconds to
// show; `completion` runs on the main queue when that time is over. The model values are
// the final ones as soon as the block has run. The completion is always called; its flag
// says whether the animation ran to its end (nothing interrupts one in this model, so it
// is true, but callers must not depend on that).
//
//   ui::animate(0.2, [bubble] { bubble->setAlpha(1); }, [bubble](bool) { ... });
void animate(double duration, double delay, std::function<void()> changes,
             std::function<void(bool finished)> completion = {},
             AnimationCurve curve = AnimationCurve::easeInOut);
inline void animate(double duration, std::function<void()> changes,
                    std::function<void(bool finished)> completion = {}) {
  animate(duration, 0, std::move(changes), std::move(completion));
}

}  // namespace veranto::ui
