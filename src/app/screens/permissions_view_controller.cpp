/*
 * Shows the state of every permission kind, asks for the missing ones and then hands over to the
 * router's entry screen. PermissionCentre holds the states: refresh() asks it to read them, and
 * render() turns the answer into cards, progress segments, summary and buttons. Taps start
 * requestSequentially(), which asks for one kind, renders the result and calls itself with the
 * rest. isRequesting_ keeps sequences from overlapping, replaced_ stops callbacks once the screen
 * is leaving, and advanced_ lets proceed() take effect once. The cards and segments must be built
 * before anything renders.
 */
#include "app/screens/permissions_view_controller.h"

#include <string>

#include "app/components/brand.h"
#include "app/components/primary_button.h"
#include "app/components/screen_parts.h"
#include "app/screens/consent_view_controller.h"
#include "app/screens/permission_card.h"
#include "app/screens/progress_segment.h"
#include "app/services/app_router.h"
#include "app/services/permission_centre.h"
#include "app/services/prefs.h"
#include "base/weak.h"
#include "platform/platform.h"
#include "ui/image_view.h"
#include "ui/stack_view.h"

namespace veranto::app {

using ui::Font;
using ui::FontWeight;
using ui::Layout;

namespace {
// Taken from the list of kinds, so the summary's total and the all-granted test follow when a kind
// is added.
constexpr int kKindCount = static_cast<int>(PermissionKind::allKinds().size());
}  // namespace

PermissionsViewController::~PermissionsViewController() {
  // The notification registrations go with the base class.
  advanceWork_.cancel();
}

void PermissionsViewController::viewDidLoad() {
  view()->setBackgroundColor(Brand::background);
  // On this path cards_ and segments_ stay empty and no foreground observer is registered, so
  // render() must not run; viewWillAppear() checks the same preference for that reason.
  if (Prefs::boolValue(Prefs::kPermissionsDone)) {
    // Posted rather than called directly, so the root is not exchanged while this screen is still
    // being loaded.
    platform::Platform::current().mainQueue->post(
        base::weakly(this, [](PermissionsViewController& self) {
          // Replaced before its turn came: the router has moved on without it.
          if (self.hasLeftWindow()) return;
          auto& router = AppRouter::shared();
          router.setRoot(router.entry(), true);
        }));
    return;
  }
  buildHero();
  buildActions();
  buildCards();

  auto edge = std::make_shared<ui::ScreenEdgePanGestureRecognizer>();
  edge->setEdges(ui::kRectEdgeLeft);
  edge->addTarget(
      base::weakly(this, [](PermissionsViewController& self, ui::GestureRecognizer& recognizer) {
        self.backSwiped(recognizer);
      }));
  view()->addGestureRecognizer(edge);

  observeApplicationDidBecomeActive([this] { appBecameActive(); });
  refresh();
}

void PermissionsViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // A screen that is shown again after disappearing may work again; left set, the flag would drop
  // every refresh result.
  replaced_ = false;
  if (!Prefs::boolValue(Prefs::kPermissionsDone)) refresh();
}

void PermissionsViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // The router has installed another screen; this one only fades out. A continuation
  // firing now would undo a back swipe, and a running sequence would prompt over the
  // next screen.
  replaced_ = true;
  // Stops an automatic advance armed just before the screen was left; otherwise it would call
  // proceed() and set the root a second time.
  advanceWork_.cancel();
  advanceWork_ = {};
}

// MARK: - Building

void PermissionsViewController::buildHero() {
  auto hero = addHero(*view());
  heroView_ = hero;

  auto logo = ui::ImageView::make(ui::Image::named("BrandLogo"));
  logo->setAccessibilityRole(ui::AccessibilityRole::image);
  logo->setAccessibilityLabel("veranto");
  logo->setContentMode(ui::ContentMode::scaleAspectFit);
  auto logoHolder = makeHeroBadge(logo, 44);

  auto title = makeHeroTitle("Let's set up your app");
  auto subtitle = makeHeroMessage(
      "These permissions make the store work properly. You can change them any time in "
      "Settings.",
      kSubtitleColor);

  auto strip = ui::StackView::make(ui::Axis::horizontal);
  strip->setDistribution(ui::StackDistribution::fillEqually);
  strip->setSpacing(8);
  // Segments are appended in the order of allKinds(), while render() finds them by raw value. The
  // raw values must therefore run from 0 upwards in list order; the cards depend on the same rule.
  for (PermissionKind kind : PermissionKind::allKinds()) {
    auto segment = std::make_shared<ProgressSegment>(std::string(kind.stepLabel()));
    strip->addArrangedSubview(segment);
    segments_.push_back(segment);
  }

  // A starting text until the first refresh answers; render() replaces it with counted numbers.
  summaryLabel_ = ui::Label::make("0 of 3 permissions granted");
  summaryLabel_->setFont(Font::system(12.5, FontWeight::medium));
  summaryLabel_->setTextColor(kSummaryColor);
  summaryLabel_->setTextAlignment(ui::TextAlignment::center);

  auto stack = ui::StackView::make(ui::Axis::vertical);
  stack->addArrangedSubview(logoHolder);
  stack->setCustomSpacing(14, *logoHolder);
  stack->addArrangedSubview(title);
  stack->setCustomSpacing(6, *title);
  stack->addArrangedSubview(subtitle);
  stack->setCustomSpacing(20, *subtitle);
  stack->addArrangedSubview(strip);
  stack->setCustomSpacing(10, *strip);
  stack->addArrangedSubview(summaryLabel_);
  hero->addSubview(stack);
  stack->setLayout(Layout().edges(24, 24, 20, 24));
}

void PermissionsViewController::buildActions() {
  auto bar = addActionBar(*view());
  actionsBar_ = bar;

  grantButton_ = std::make_shared<PrimaryButton>("Allow and continue", 54, 15.5, 16);
  grantButton_->addAction(ui::ControlEvent::touchUpInside,
                          base::weakly(this, [](PermissionsViewController& self, ui::Control&) {
                            self.primaryTapped();
                          }));

  skipButton_ = ui::Button::make(ui::ButtonType::system);
  skipButton_->setTitle("Not now");
  skipButton_->setTitleColor(Brand::textSecondary);
  skipButton_->setTitleFont(Font::system(14, FontWeight::medium));
  skipButton_->setLayout(Layout().height(46));
  skipButton_->addAction(
      ui::ControlEvent::touchUpInside,
      base::weakly(this, [](PermissionsViewController& self, ui::Control&) { self.skipTapped(); }));

  auto footer = makeMakerCredit();

  auto stack = ui::StackView::make(ui::Axis::vertical);
  stack->addArrangedSubview(grantButton_);
  stack->setCustomSpacing(4, *grantButton_);
  stack->addArrangedSubview(skipButton_);
  stack->setCustomSpacing(2, *skipButton_);
  stack->addArrangedSubview(footer);
  placeActions(*bar, stack);
}

void PermissionsViewController::buildCards() {
  auto scroll = addMiddleScroll(*view(), heroView_, actionsBar_);
  // Cards scrolled past the edges stay visible over the hero and the action bar.
  scroll->setClipsToBounds(false);
  auto stack = addScrollColumn(*scroll);
  stack->setSpacing(12);

  for (PermissionKind kind : PermissionKind::allKinds()) {
    auto card = std::make_shared<PermissionCard>(kind);
    // The tag is how cardTapped() gets from the touched control back to its kind.
    card->setTag(kind.rawValue());
    card->addAction(ui::ControlEvent::touchUpInside,
                    base::weakly(this, [](PermissionsViewController& self, ui::Control& tapped) {
                      self.cardTapped(tapped);
                    }));
    stack->addArrangedSubview(card);
    cards_.push_back(card);
  }
  // Takes the last card to set a wider gap before the note, so the list of kinds must not be
  // empty.
  stack->setCustomSpacing(18, *cards_.back());
  stack->addArrangedSubview(makeNote());
}

std::shared_ptr<ui::View> PermissionsViewController::makeNote() {
  auto note = ui::View::make();
  note->setBackgroundColor(Brand::noteBg);
  note->setCornerRadius(14);

  auto icon = ui::ImageView::make(ui::Image::systemSymbol("checkmark"));
  icon->setTintColor(Brand::successText);
  icon->setContentMode(ui::ContentMode::scaleAspectFit);
  // Keeps the icon from being stretched, leaving the remaining width of the row to the text.
  icon->setContentHuggingPriority(ui::kPriorityRequired, ui::Axis::horizontal);
  icon->setLayout(Layout().size(20, 20));

  auto text = ui::Label::make();
  text->setNumberOfLines(0);
  text->setFont(Font::system(13));
  text->setTextColor(Brand::noteText);
  text->setAttributedText(
      {"Everything is optional. The app works without them - you only get a little less "
       "convenience.",
       {.font = Font::system(13),
        .color = Brand::noteText,
        .kern = std::nullopt,
        .lineSpacing = 4}});

  auto stack = ui::StackView::make(ui::Axis::horizontal);
  stack->setAlignment(ui::StackAlignment::top);
  stack->setSpacing(12);
  stack->addArrangedSubview(icon);
  stack->addArrangedSubview(text);
  note->addSubview(stack);
  stack->setLayout(Layout().edges(14));
  return note;
}

// MARK: - State

void PermissionsViewController::refresh() {
  // Each call takes a new number and its callback compares it with the latest. Loading takes 1 and
  // the first appearance takes 2; if the answer to 1 arrives after that, it is dropped and only
  // the answer to 2 renders.
  const int generation = ++refreshGeneration_;
  PermissionCentre::shared().refresh(
      base::weakly(this, [generation](PermissionsViewController& self) {
        if (self.replaced_ || self.refreshGeneration_ != generation) return;  // stale
        self.render();
      }));
}

// Draws the states PermissionCentre holds now, without reading them anew, so callers refresh the
// centre first. Needs the cards and segments to be built.
void PermissionsViewController::render() {
  auto& centre = PermissionCentre::shared();
  int grantedCount = 0;
  std::optional<int> current;
  for (PermissionKind kind : PermissionKind::allKinds()) {
    const int index = kind.rawValue();
    const bool granted = centre.granted(kind);
    cards_[index]->apply(granted, centre.needsSettings(kind));
    if (granted) {
      ++grantedCount;
    } else if (!current) {
      // Only the first kind not granted becomes the current step. With three kinds of which only
      // the first is granted, the segments show done, current, pending and the summary reads "1 of
      // 3 permissions granted".
      current = index;
    }
    // An empty current equals no index, and the first missing kind has just stored its own index
    // above, so it matches itself in the same pass.
    const ProgressSegment::Look& look = granted            ? ProgressSegment::kDone
                                        : current == index ? ProgressSegment::kCurrent
                                                           : ProgressSegment::kPending;
    segments_[index]->bar()->setBackgroundColor(look.bar);
    segments_[index]->label()->setTextColor(look.label);
  }
  const bool allGranted = grantedCount == kKindCount;
  summaryLabel_->setText(allGranted ? std::string("All set - every permission is granted")
                                    : std::to_string(grantedCount) + " of " +
                                          std::to_string(kKindCount) + " permissions granted");
  grantButton_->setTitle(allGranted ? "Continue to app" : "Allow and continue");
  // With everything granted there is nothing left to decline, and the main button alone leads on.
  skipButton_->setHidden(allGranted);
}

// Works from the states the centre holds, so it is as recent as the centre's last refresh or
// request.
bool PermissionsViewController::everyKindGranted() {
  auto& centre = PermissionCentre::shared();
  for (PermissionKind kind : PermissionKind::allKinds()) {
    if (!centre.granted(kind)) return false;
  }
  return true;
}

// MARK: - Actions

void PermissionsViewController::cardTapped(ui::Control& card) {
  auto kind = PermissionKind::fromRawValue(card.tag());
  // A tag that names no kind is ignored.
  if (!kind) return;
  auto& centre = PermissionCentre::shared();
  if (centre.granted(*kind)) return;
  // Comes before the isRequesting_ test because opening Settings starts no sequence.
  if (centre.needsSettings(*kind)) {
    // The new state shows when the app becomes active again.
    centre.openSettings();
    return;
  }
  // Shared with the main button, so a tap on either during a running sequence cannot start a
  // second one.
  if (isRequesting_) return;
  isRequesting_ = true;
  requestSequentially({*kind});
}

void PermissionsViewController::primaryTapped() {
  std::vector<PermissionKind> missing;
  auto& centre = PermissionCentre::shared();
  for (PermissionKind kind : PermissionKind::allKinds()) {
    // Kinds that need Settings are asked too: the system answers them without a prompt.
    if (!centre.granted(kind)) missing.push_back(kind);
  }
  // Tested before isRequesting_, so "Continue to app" works at once. If an automatic advance is
  // also waiting, advanced_ makes the later call to proceed() do nothing.
  if (missing.empty()) {
    proceed();
    return;
  }
  if (isRequesting_) return;
  isRequesting_ = true;
  requestSequentially(std::move(missing));
}

void PermissionsViewController::skipTapped() {
  proceed();
}

// Handles the front kind and passes the rest on through the callbacks, so the next prompt comes
// only after the last one is answered and its result is on screen. For two missing kinds where the
// first is granted and the second refused, it runs with two, one and then no kinds. The caller
// sets isRequesting_ beforehand.
void PermissionsViewController::requestSequentially(std::vector<PermissionKind> kinds) {
  // The normal end when some kind is still refused: the buttons can start a new sequence again,
  // and no advance is scheduled unless everything is granted after all.
  if (kinds.empty()) {
    isRequesting_ = false;
    refresh();
    if (everyKindGranted()) scheduleAdvance();
    return;
  }
  // Copied before the erase, which would leave a reference to the front element pointing at other
  // data or at nothing.
  const PermissionKind kind = kinds.front();
  kinds.erase(kinds.begin());
  PermissionCentre::shared().request(
      kind, base::weakly(this, [rest = std::move(kinds)](PermissionsViewController& self) {
        if (self.replaced_) return;  // the rest is not asked
        // The centre's refresh, not the screen's: a sequence's results always show.
        PermissionCentre::shared().refresh(
            base::weakly(&self, [rest](PermissionsViewController& self) {
              if (self.replaced_) return;
              self.render();
              // Looks at every kind, not just the ones in this sequence. This path skips the empty
              // call, so it must release isRequesting_ itself.
              if (everyKindGranted()) {
                self.isRequesting_ = false;
                self.scheduleAdvance();
                return;
              }
              self.requestSequentially(rest);
            }));
      }));
}

// Waits 0.35 s so that the fully granted state can be seen before the screen changes. Cancelling
// first leaves one pending advance however often this is called.
void PermissionsViewController::scheduleAdvance() {
  if (advanced_ || replaced_) return;
  advanceWork_.cancel();
  advanceWork_ = platform::Platform::current().mainQueue->postDelayed(
      kAdvanceDelay, base::weakly(this, [](PermissionsViewController& self) { self.proceed(); }));
}

// The single way forward for the button, "Not now" and the automatic advance. advanced_ is never
// cleared, so later calls on the same screen do nothing.
void PermissionsViewController::proceed() {
  if (advanced_) return;
  advanced_ = true;
  // Stored before the router is asked for its entry screen, so entry() runs with the onboarding
  // already marked as done. Skipping stores it as well, whatever was granted.
  Prefs::setBool(Prefs::kPermissionsDone, true);
  auto& router = AppRouter::shared();
  router.setRoot(router.entry(), true);
}

void PermissionsViewController::backSwiped(ui::GestureRecognizer& recognizer) {
  // Only a completed swipe counts; its earlier states and a cancelled one are ignored, as is a
  // swipe after the screen has begun to leave.
  if (recognizer.state() != ui::GestureState::ended || advanced_ || replaced_) return;
  // Going back leaves both advanced_ and the stored preference untouched, so the onboarding does
  // not count as done.
  AppRouter::shared().setRoot(std::make_shared<ConsentViewController>(true), true);
}

// Permissions may have been changed in Settings while the app was away. This only redraws: even if
// every kind is now granted, the user continues with the button.
void PermissionsViewController::appBecameActive() {
  refresh();
}

}  // namespace veranto::app
