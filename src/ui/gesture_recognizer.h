#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace veranto::ui {

class View;
class GestureRecognizer;

enum class GestureState { possible, began, changed, ended, cancelled, failed };

// Screen edges, as bits: combined with | for setEdges().
inline constexpr unsigned kRectEdgeTop = 1;
inline constexpr unsigned kRectEdgeLeft = 2;
inline constexpr unsigned kRectEdgeBottom = 4;
inline constexpr unsigned kRectEdgeRight = 8;

class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  // Whether `recognizer` may recognise while `other` (for example a scroll view's pan)
  // recognises too.
  virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer& /*recognizer*/,
                                                              GestureRecognizer& /*other*/) {
    return false;
  }
};

// A recogniser attached to a view (View::addGestureRecognizer). The backend recognises
// the touches and moves the state; each move to began, changed, ended or cancelled
// calls the targets (a move to failed does not, as on the phone).
//
//   auto edge = std::make_shared<ScreenEdgePanGestureRecognizer>();
//   edge->setEdges(kRectEdgeLeft);
//   edge->addTarget(base::weakly(this, [](Screen& self, GestureRecognizer& g) { ... }));
//   edge->setDelegate(weak_from_this());   // the screen is a GestureRecognizerDelegate
//   view()->addGestureRecognizer(edge);
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  using Action = std::function<void(GestureRecognizer&)>;

  virtual ~GestureRecognizer() = default;

  GestureState state() const { return state_; }
  // The view the recogniser is attached to; null when detached.
  View* view() const { return view_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

  void addTarget(Action action) { targets_.push_back(std::move(action)); }
  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }

  // Asks the delegate; false without one.
  bool shouldRecognizeSimultaneouslyWith(GestureRecognizer& other);

  // The backend's side: moves the state and calls the targets. Back to possible
  // afterwards for the next gesture is the backend's call as well.
  void setState(GestureState state);

 private:
  friend class View;
  View* view_ = nullptr;
  bool enabled_ = true;
  GestureState state_ = GestureState::possible;
  std::vector<Action> targets_;
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
};

// A pan that starts at an edge of the screen.
class ScreenEdgePanGestureRecognizer : public GestureRecognizer {
 public:
  unsigned edges() const { return edges_; }
  void setEdges(unsigned edges) { edges_ = edges; }

 private:
  unsigned edges_ = 0;
};

// The pan that a scroll view scrolls with.
class PanGestureRecognizer : public GestureRecognizer {};

}  // namespace veranto::ui
