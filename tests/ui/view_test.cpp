#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "testing/sim_user.h"
#include "testing/sim_world.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/scroll_view.h"
#include "ui/stack_view.h"

namespace veranto::ui {
namespace {

class ViewTest : public ::testing::Test {
 protected:
  sim::SimWorld world;  // installs the simulated toolkit

  // Lays out `root` as a 390 x 844 screen with a 47/34 safe area.
  void layOut(View& root, EdgeInsets safe = {47, 0, 34, 0}) {
    world.toolkit().layout(root, Rect(0, 0, 390, 844), safe);
  }
};

// Keeps plain pointers to the views it hears of without owning them, so they may be followed or
// matched only while the test keeps those views alive.
class RecordingObserver : public ViewObserver {
 public:
  void viewDidChange(View& view, ViewProperty property) override {
    changes.push_back({&view, property});
  }
  void viewDidAddSubview(View&, View& child) override { added.push_back(&child); }
  void viewWillRemoveSubview(View&, View& child) override { removed.push_back(&child); }
  std::vector<std::pair<View*, ViewProperty>> changes;
  std::vector<View*> added;
  std::vector<View*> removed;
};

TEST_F(ViewTest, TheNearestObserverHearsEveryChangeOfTheSubtree) {
  auto root = View::make();
  auto observer = std::make_shared<RecordingObserver>();
  root->setObserver(observer);
  auto label = Label::make("Hello");
  root->addSubview(label);
  label->setTextColor(base::Color::white());
  label->setAlpha(0.5);
  label->removeFromSuperview();
  label->setText("unheard: no longer in the tree");
  ASSERT_EQ(observer->added.size(), 1u);
  EXPECT_EQ(observer->added[0], label.get());
  // The same single view must have been reported as added and then as removed.
  EXPECT_EQ(observer->removed, observer->added);
  // Only the colour and the alpha count: adding and removing are reported through their own
  // callbacks, and the text set after the removal is not heard at all.
  ASSERT_EQ(observer->changes.size(), 2u);
  EXPECT_EQ(observer->changes[0].second, ViewProperty::textStyle);
  EXPECT_EQ(observer->changes[1].second, ViewProperty::alpha);
  observer.reset();
  root->setAlpha(0.2);  // a renderer that went away is simply not told
}

TEST_F(ViewTest, TapsReachTheControlThatAFingerWouldReach) {
  // The flags are applied to a fixed chain of screen, holder, control, inner view and label. The
  // tap always starts at the label, so each case shows how one setting further up changes the
  // outcome.
  struct Case {
    const char* name;
    bool controlEnabled, controlInteractive, innerInteractive, ancestorInteractive, hidden;
    sim::TapResult expected;
  };
  const Case cases[] = {
      {"plain tap on a subview of the control", true, true, false, true, false,
       sim::TapResult::tapped},
      {"the subview takes touches itself and passes them up", true, true, true, true, false,
       sim::TapResult::tapped},
      {"disabled control", false, true, false, true, false, sim::TapResult::disabled},
      {"control takes no touches", true, false, false, true, false, sim::TapResult::notInteractive},
      {"an ancestor takes no touches", true, true, false, false, false,
       sim::TapResult::notInteractive},
      {"hidden ancestor", true, true, false, true, true, sim::TapResult::hidden},
  };
  for (const auto& c : cases) {
    auto screen = View::make();
    auto holder = View::make();
    auto control = Control::make();
    auto inner = View::make();
    auto text = Label::make("text");
    screen->addSubview(holder);
    holder->addSubview(control);
    control->addSubview(inner);
    inner->addSubview(text);
    int taps = 0;
    control->addAction(ControlEvent::touchUpInside, [&](Control&) { ++taps; });
    // Adds 100 rather than 1, so a tap that also fired the wrong event would give 101 and not pass
    // for a single tap.
    control->addAction(ControlEvent::valueChanged, [&](Control&) { taps += 100; });
    control->setEnabled(c.controlEnabled);
    control->setUserInteractionEnabled(c.controlInteractive);
    inner->setUserInteractionEnabled(c.innerInteractive);
    holder->setUserInteractionEnabled(c.ancestorInteractive);
    holder->setHidden(c.hidden);
    EXPECT_EQ(sim::tap(*text), c.expected) << c.name;
    // Besides the result returned, the handler must have run exactly once for a successful tap and
    // not at all for a refused one.
    EXPECT_EQ(taps, c.expected == sim::TapResult::tapped ? 1 : 0) << c.name;
  }
  auto lone = Label::make("no control above");
  EXPECT_EQ(sim::tap(*lone), sim::TapResult::notInteractive);  // labels take no touches
  auto plain = View::make();
  // A plain view does take touches, so the answer differs from the label's: the touch is accepted,
  // but no control is found to receive it.
  EXPECT_EQ(sim::tap(*plain), sim::TapResult::noControl);
}

TEST_F(ViewTest, AccessibilityLabelsSayWhatIsShown) {
  // A card-like control: an icon, a column of texts (one hidden) and a chip.
  auto card = Control::make();
  auto icon = ImageView::make(Image::systemSymbol("camera"));
  auto column = StackView::make(Axis::vertical);
  auto hidden = Label::make("Not shown");
  // Hidden but still in the column, so its text must be skipped when the card's label is put
  // together from its parts.
  hidden->setHidden(true);
  column->addArrangedSubview(Label::make("Camera"));
  column->addArrangedSubview(hidden);
  column->addArrangedSubview(Label::make("Scan barcodes"));
  card->addSubview(icon);
  card->addSubview(column);
  card->addSubview(Label::make("Optional"));
  EXPECT_EQ(card->accessibilityRole(), AccessibilityRole::button);
  EXPECT_EQ(card->accessibilityLabel(), "Camera Scan barcodes Optional")
      << "decoration and hidden parts are left out, groups are looked into";
  EXPECT_EQ(column->accessibilityLabel(), "") << "a group speaks through its parts";

  // A title wins over the parts; a label given wins over both.
  auto button = Button::make();
  button->addSubview(Label::make("inside"));
  // With no title and no label of its own, the button is named by the text inside it; the steps
  // below add the stronger sources one at a time.
  EXPECT_EQ(button->accessibilityLabel(), "inside");
  button->setTitle("Continue");
  EXPECT_EQ(button->accessibilityLabel(), "Continue");
  button->setAccessibilityLabel("Continue to the store");
  EXPECT_EQ(button->accessibilityLabel(), "Continue to the store");

  // Disabled follows the control's enabled state; an image is decoration until named.
  EXPECT_FALSE(button->isAccessibilityDisabled());
  button->setEnabled(false);
  EXPECT_TRUE(button->isAccessibilityDisabled());
  EXPECT_EQ(icon->accessibilityRole(), AccessibilityRole::decoration);
  EXPECT_EQ(Label::make("x")->accessibilityRole(), AccessibilityRole::text);
}

TEST_F(ViewTest, AccessibilityChangesReachTheObserver) {
  auto root = View::make();
  auto observer = std::make_shared<RecordingObserver>();
  root->setObserver(observer);
  root->setAccessibilityChecked(true);
  root->setAccessibilityChecked(true);  // unchanged: no report
  root->setAccessibilityLabel("x");
  // Three calls, two reports: setting the checked state to the value it already has must stay
  // silent.
  ASSERT_EQ(observer->changes.size(), 2u);
  EXPECT_EQ(observer->changes[0].second, ViewProperty::accessibility);
}

TEST_F(ViewTest, LayoutPlacesCentredPinnedAndInBetween) {
  auto root = View::make();
  auto logo = View::make();
  root->addSubview(logo);
  logo->setLayout(Layout().centerX().centerY().size(160, 160));
  auto header = Label::make("Header");  // 17 pt: 6 characters, 51 x 20.4
  root->addSubview(header);
  header->setLayout(Layout().top(24, safeArea()).leading(24).trailing(24));
  auto footer = Label::make("Footer");
  root->addSubview(footer);
  footer->setLayout(Layout().leading(24).trailing(24).bottom(16, safeArea()));
  auto scroll = ScrollView::make();
  root->addSubview(scroll);
  // Neither height nor width is given: the view is stretched between the header and the footer, so
  // its place depends on both being placed first, although the layout names them only as anchors.
  scroll->setLayout(Layout().top(32, below(header)).leading().trailing().bottom(16, above(footer)));
  auto chip = Label::make("Chip");
  root->addSubview(chip);
  chip->setLayout(Layout().centerX().top().leading(0, superview(), Relation::atLeast));

  layOut(*root);
  // Centred: (390 - 160) / 2 is 115 and (844 - 160) / 2 is 342.
  EXPECT_EQ(logo->frame(), Rect(115, 342, 160, 160));
  // The top is the safe area's 47 plus 24. The width of 342 is what the two margins of 24 leave,
  // not the 51 that the text needs.
  EXPECT_EQ(header->frame(), Rect(24, 71, 342, 20.4));
  EXPECT_DOUBLE_EQ(footer->frame().maxY(), 844 - 34 - 16);
  // The header ends at 91.4, so the scroll view starts at 123.4; it ends at 757.6, which is 16
  // above the footer. Both lie within the safe area, which runs from 47 to 810, and so its own
  // insets are zero below.
  EXPECT_DOUBLE_EQ(scroll->frame().y(), header->frame().maxY() + 32);
  EXPECT_DOUBLE_EQ(scroll->frame().maxY(), footer->frame().y() - 16);
  EXPECT_EQ(scroll->frame().width(), 390);
  // The leading edge is only a lower bound, so the chip keeps its natural width of 34 instead of
  // stretching like the header.
  EXPECT_DOUBLE_EQ(chip->frame().width(), 4 * 17 * 0.5);
  EXPECT_DOUBLE_EQ(chip->frame().midX(), 195);
  // The safe area of a subview is what of the parent's it overlaps.
  EXPECT_EQ(scroll->safeAreaInsets(), (EdgeInsets{}));
  EXPECT_DOUBLE_EQ(root->safeAreaInsets().top, 47);
}

TEST_F(ViewTest, StacksApplyGapsSkipHiddenViewsAndShareEqually) {
  auto column = StackView::make(Axis::vertical);
  column->setSpacing(2);
  std::vector<std::shared_ptr<View>> items;
  for (int i = 0; i < 4; ++i) {
    auto item = View::make();
    item->setLayout(Layout().height(10 + i));
    column->addArrangedSubview(item);
    items.push_back(item);
  }
  // Replaces the spacing of 2 after the first item only; the other gaps keep the general value.
  column->setCustomSpacing(12, *items[0]);
  items[2]->setHidden(true);  // gives up its place and its gap
  auto root = View::make();
  root->addSubview(column);
  column->setLayout(Layout().top().leading(20).trailing(20));
  layOut(*root);
  // The heights are 10, 11, 12 and 13. The second item starts at 10 + 12 = 22 and ends at 33; the
  // third is hidden, so the fourth follows after one gap of 2, at 35, and the column ends at 48.
  EXPECT_EQ(items[0]->frame(), Rect(0, 0, 350, 10));
  EXPECT_EQ(items[1]->frame(), Rect(0, 22, 350, 11));
  EXPECT_EQ(items[3]->frame(), Rect(0, 35, 350, 13));
  EXPECT_DOUBLE_EQ(column->frame().height(), 48);

  auto strip = StackView::make(Axis::horizontal);
  strip->setSpacing(8);
  // The first label has a much longer text than the others, so equal widths can come only from the
  // distribution and not from the content.
  strip->setDistribution(StackDistribution::fillEqually);
  for (int i = 0; i < 3; ++i)
    strip->addArrangedSubview(Label::make(i == 0 ? "Location" : "x"));
  root->addSubview(strip);
  strip->setLayout(Layout().bottom().leading().trailing());
  layOut(*root);
  // Two gaps of 8 leave 374 for three segments, about 124.67 each.
  for (const auto& segment : strip->arrangedSubviews()) {
    EXPECT_DOUBLE_EQ(segment->frame().width(), (390 - 16) / 3.0);
  }
  EXPECT_DOUBLE_EQ(strip->arrangedSubviews()[2]->frame().x(), 2 * ((390 - 16) / 3.0 + 8));
}

TEST_F(ViewTest, ScrollContentIsAsWideAsTheScrollViewAndAsTallAsItsContent) {
  auto root = View::make();
  auto scroll = ScrollView::make();
  root->addSubview(scroll);
  scroll->setLayout(Layout().edges());
  auto stack = StackView::make(Axis::vertical);
  scroll->contentView()->addSubview(stack);
  // The insets are top, leading, bottom and trailing. They give a content height of 8 + 2000 + 24
  // = 2032 and leave 390 - 80 = 310 for the tall view.
  stack->setLayout(Layout().edges(8, 40, 24, 40));
  auto tall = View::make();
  tall->setLayout(Layout().height(2000));
  stack->addArrangedSubview(tall);
  layOut(*root);
  EXPECT_EQ(scroll->contentView()->frame(), Rect(0, 0, 390, 2032));
  EXPECT_EQ(tall->frame().width(), 390 - 80);
  // A scroll view says so itself; a view that merely lies inside one does not.
  EXPECT_TRUE(scroll->isScrollView());
  EXPECT_FALSE(tall->isScrollView());
}

TEST_F(ViewTest, ManyMeasuredViewsEachKeepTheirOwnSize) {
  // Enough cards that a pass remembers hundreds of sizes; each card measures its label
  // on one line (for its natural width) and wrapped at the card's width (for its height).
  auto column = StackView::make(Axis::vertical);
  std::vector<std::shared_ptr<View>> cards;
  std::vector<std::shared_ptr<Label>> labels;
  for (int i = 0; i < 300; ++i) {
    auto card = View::make();
    // Lengths run from 1 to 97 and then start again, so neighbouring cards differ while equal
    // texts come back later in the same pass.
    auto label = Label::make(std::string(static_cast<std::size_t>(1 + i % 97), 'x'));
    label->setNumberOfLines(0);
    card->addSubview(label);
    label->setLayout(Layout().edges(8));
    column->addArrangedSubview(card);
    cards.push_back(card);
    labels.push_back(label);
  }
  auto root = View::make();
  root->addSubview(column);
  column->setLayout(Layout().top().leading().trailing());
  layOut(*root);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // Works out the line count separately from the layout. The width is 390 less two insets of 8:
    // 44 characters fill its 374 exactly and need one line, while 45 need 382.5 and so two, for a
    // label of 40.8 and a card of 56.8.
    const double lines = std::ceil(static_cast<double>(labels[i]->text().size()) * 17 * 0.5 / 374);
    // Names the text length in a failure message, as the loop makes hundreds of checks on the same
    // lines.
    SCOPED_TRACE(labels[i]->text().size());
    EXPECT_NEAR(labels[i]->frame().height(), lines * 17 * 1.2, 1e-9);
    EXPECT_NEAR(cards[i]->frame().height(), lines * 17 * 1.2 + 16, 1e-9);
  }
}

// Counts the calls of its layout hook; a hook may also make a change every time.
class CountingView : public View {
 public:
  void layoutSubviews() override {
    ++passes;
    // A new tag each time counts as a change to the view, so the pass that makes it can't leave
    // the tree settled.
    if (restless) setTag(tag() + 1);
  }
  int passes = 0;
  bool restless = false;
};

// Gives its label a longer text in its layout hook, once.
class RetitlingView : public View {
 public:
  void layoutSubviews() override {
    // The comparison makes the hook act once: later passes find the text already set and change
    // nothing, so the tree can settle.
    if (label && label->text() != text) label->setText(text);
  }
  std::shared_ptr<Label> label;
  std::string text;
};

TEST_F(ViewTest, WhatALayoutHookChangesIsMeasuredAgainInTheSamePass) {
  auto root = std::make_shared<RetitlingView>();
  auto card = View::make();
  root->addSubview(card);
  card->setLayout(Layout().top().leading().trailing());
  root->label = Label::make("Hi");  // measured for the card's height, before the hook
  root->label->setNumberOfLines(0);
  card->addSubview(root->label);
  root->label->setLayout(Layout().top().leading().trailing());
  root->text = std::string(100, 'x');  // 850 wide: three lines of 390
  layOut(*root, {});
  // The label must have the height of its new text, three lines at 20.4, although its card had
  // been measured with "Hi". A size remembered from before the hook would still give one line.
  EXPECT_NEAR(root->label->frame().height(), 3 * 17 * 1.2, 1e-9);
}

TEST_F(ViewTest, ATreeIsLaidOutAgainOnlyOnceSomethingChanged) {
  auto root = std::make_shared<CountingView>();
  root->setFrame(Rect(0, 0, 390, 844));
  auto label = Label::make("Hi");
  root->addSubview(label);
  label->setLayout(Layout().top(0, safeArea()).leading());
  root->layoutIfNeeded();  // places the label
  root->layoutIfNeeded();  // changes nothing
  root->layoutIfNeeded();  // would change nothing again
  // The first call places the label, and that is itself a change, so the second call runs too and
  // finds nothing to do. Only then is the tree settled, and the third call skips the hook.
  EXPECT_EQ(root->passes, 2);
  EXPECT_EQ(label->frame(), Rect(0, 0, 17, 20.4));

  label->setText("Hello");
  root->layoutIfNeeded();
  EXPECT_EQ(root->passes, 3);
  EXPECT_DOUBLE_EQ(label->frame().width(), 5 * 17 * 0.5);
  root->layoutIfNeeded();
  root->layoutIfNeeded();
  // The same pattern again: one pass applies the new text, one confirms that nothing more changes,
  // and the last call is skipped.
  EXPECT_EQ(root->passes, 4);

  auto other = std::make_shared<CountingView>();
  other->setFrame(Rect(0, 0, 100, 100));
  root->setSafeAreaInsets({47, 0, 34, 0});  // no view change, but an input of the pass
  root->layoutIfNeeded();
  root->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(label->frame().y(), 47);
  // New safe-area insets cost two passes as well: one moves the label down to 47 and one settles
  // the tree.
  EXPECT_EQ(root->passes, 6);
  // A tree that another tree's pass left alone is still settled.
  other->layoutIfNeeded();
  root->layoutIfNeeded();
  // The second tree is empty, so its first pass runs the hook once. Neither tree's count may
  // depend on work done in the other.
  EXPECT_EQ(other->passes, 1);
  EXPECT_EQ(root->passes, 6);

  // A hook that changes something each time never lets its tree settle.
  root->restless = true;
  // Unsettles the tree, so that the first call of the loop runs a pass; from then on the tag
  // changed in the hook keeps each later call from being skipped.
  label->setText("Hey");
  for (int i = 0; i < 3; ++i)
    root->layoutIfNeeded();
  // Six passes so far, and all three calls ran.
  EXPECT_EQ(root->passes, 9);
}

// The screen a delegate test needs: an edge recogniser over a scroll view.
class EdgeScreen : public ViewController, public GestureRecognizerDelegate {
 public:
  std::vector<GestureState> seen;
  std::shared_ptr<ScreenEdgePanGestureRecognizer> edge;

 protected:
  // Builds the scroll view and the recogniser on the same view, so that a swipe from the edge
  // meets both. The recogniser is created here, so the member is null until the view has loaded.
  void viewDidLoad() override {
    auto scroll = ScrollView::make();
    view()->addSubview(scroll);
    scroll->setLayout(Layout().edges());
    edge = std::make_shared<ScreenEdgePanGestureRecognizer>();
    edge->setEdges(kRectEdgeLeft);
    // Captures a plain pointer: the screen owns the recogniser, so a shared pointer kept in this
    // callback would make a cycle and neither would be freed.
    edge->addTarget([this](GestureRecognizer& g) { seen.push_back(g.state()); });
    // shared_from_this works only on an object already owned by a shared pointer, so the screen
    // must be created with make_shared before its view loads.
    auto self = std::dynamic_pointer_cast<EdgeScreen>(shared_from_this());
    // This form of shared pointer shares ownership with the screen while pointing at its delegate
    // base.
    edge->setDelegate(std::shared_ptr<GestureRecognizerDelegate>(self, this));
    view()->addGestureRecognizer(edge);
  }
  bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&,
                                                      GestureRecognizer& other) override {
    // Agrees to run beside another recogniser only if that one sits on a scroll view; one that is
    // attached to no view is turned down before its view is looked at.
    return other.view() != nullptr && other.view()->isScrollView();
  }
};

TEST_F(ViewTest, LeftEdgeSwipeEndsInTheStateAsked) {
  world.launch();
  auto screen = std::make_shared<EdgeScreen>();
  world.window()->setRootViewController(screen);
  sim::SimUser user(world);
  using S = GestureState;
  // The state the swipe is asked to end in, and the states the target should then have been called
  // with, in order.
  struct Case {
    S final;
    std::vector<S> seen;
  };
  const Case cases[] = {
      {S::ended, {S::began, S::changed, S::ended}},
      {S::cancelled, {S::began, S::changed, S::cancelled}},
      {S::failed, {}},  // a failed swipe calls no target
  };
  for (const auto& c : cases) {
    // One screen serves all the cases, so what the previous swipe recorded has to go first.
    screen->seen.clear();
    auto result = user.swipeFromLeftEdge(c.final);
    EXPECT_EQ(result.recognizers, 1);
    EXPECT_EQ(result.simultaneous, (std::vector<bool>{true})) << "works beside the scroll view";
    EXPECT_EQ(screen->seen, c.seen);
    // The recogniser must be back at its starting state after each outcome, including failure, or
    // the next case's swipe could not begin afresh.
    EXPECT_EQ(screen->edge->state(), S::possible);
  }
  // The raw pointer must name the view that the recogniser was added to, not the scroll view
  // beneath it.
  EXPECT_EQ(screen->edge->view(), screen->view().get());
}

TEST_F(ViewTest, DumpShowsTheTreeIndented) {
  auto root = View::make();
  root->setBackgroundColor(base::Color::fromHex(0xF8FAFC));
  // The button has a tag and is disabled, and the root is neither, so the expected text shows that
  // both notes are written only where they apply. Each level of the tree is indented by two
  // spaces.
  auto button = Button::make(ButtonType::custom);
  button->setTitle("Try again");
  button->setEnabled(false);
  button->setTag(7);
  root->addSubview(button);
  button->setLayout(Layout().top().leading().size(100, 54));
  layOut(*root);
  EXPECT_EQ(sim::dumpTree(*root),
            "View (0,0 390x844) bg=#F8FAFC\n"
            "  Button \"Try again\" tag=7 (0,0 100x54) disabled\n");
}

}  // namespace
}  // namespace veranto::ui
