#include "ui/gesture_recognizer.h"

namespace veranto::ui {

bool GestureRecognizer::shouldRecognizeSimultaneouslyWith(GestureRecognizer& other) {
  auto d = delegate();
  return d && d->gestureRecognizerShouldRecognizeSimultaneously(*this, other);
}

void GestureRecognizer::setState(GestureState state) {
  state_ = state;
  if (state == GestureState::possible || state == GestureState::failed) return;
  // Keep the recogniser alive and the list stable while targets run.
  auto self = weak_from_this().lock();
  auto targets = targets_;
  for (auto& target : targets)
    target(*this);
}

}  // namespace veranto::ui
