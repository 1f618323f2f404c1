/*
 * Builds and runs a screen that waits for a connection and then moves on by itself. Loading
 * creates a hero with a status pill, an action bar and a scrolling table of device facts, filled
 * from AppInfo, the platform and NetworkMonitor. The delayed first check, the monitor's online
 * report, the return to the foreground and "Try again" all lead to maybeContinue(). It keeps at
 * most one delayed hand-over to AppRouter waiting, with advancing_ as the gate and advanceWork_ as
 * the handle for cancelling it. refreshConnectionState() keeps the pill and the network row in
 * step with the monitor.
 */
#include "app/screens/offline_view_controller.h"

#include <vector>

#include "app/components/brand.h"
#include "app/components/card.h"
#include "app/components/chip_label.h"
#include "app/components/outline_button.h"
#include "app/components/primary_button.h"
#include "app/components/screen_parts.h"
#include "app/components/toast.h"
#include "app/services/app_info.h"
#include "app/services/app_router.h"
#include "app/services/network_monitor.h"
#include "base/url.h"
#include "base/weak.h"
#include "platform/platform.h"
#include "ui/image_view.h"
#include "ui/stack_view.h"

namespace veranto::app {

using ui::Font;
using ui::FontWeight;
using ui::Layout;

namespace {
// Set both by refreshConnectionState() while online and by maybeContinue() as it arms the
// hand-over; sharing one text keeps the pill's wording steady during the wait.
constexpr const char* kConnectedText = "Connected - opening the store";
constexpr const char* kOfflinePillText = "No internet connection";
// The carrier row shows this in every state; no carrier is looked up.
constexpr const char* kNotAvailable = "Not available";
}  // namespace

void OfflineViewController::viewDidLoad() {
  view()->setBackgroundColor(Brand::background);
  // The order matters: buildDetails() places its scroll area using heroView_ and actionsBar_,
  // which the first two builders set, and populateDeviceInfo() writes to labels that
  // buildDetails() creates.
  buildHero();
  buildActions();
  buildDetails();  // placed between the hero and the action bar
  populateDeviceInfo();
  // The pill is built with the offline text, so this corrects it if the monitor already knows
  // better.
  refreshConnectionState();
  // The callback holds a plain pointer to the screen, so the registration must not outlive it; the
  // base class owns that registration.
  observeApplicationDidBecomeActive([this] { appBecameActive(); });
  // The first check; nothing cancels it, and it does nothing once the screen is gone.
  platform::Platform::current().mainQueue->postDelayed(
      kFirstCheckDelay,
      base::weakly(this, [](OfflineViewController& self) { self.maybeContinue(); }));
}

void OfflineViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // The monitor is observed only from viewDidAppear() on, so a change between loading and showing
  // is picked up here.
  refreshConnectionState();
}

void OfflineViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  // Two appearances without a disappearance between them would otherwise overwrite observer_ and
  // leave the older registration with no id to remove it by.
  removeMonitorObserver();
  auto& monitor = NetworkMonitor::shared();
  // Called at once with the current state: an already-online device arms here.
  observer_ = monitor.addObserver(base::weakly(this, [](OfflineViewController& self, bool online) {
    // Offline reports refresh the texts too; only an online report may arm the hand-over.
    self.refreshConnectionState();
    if (online) self.maybeContinue();
  }));
  observedMonitor_ = monitor.weak_from_this();
}

void OfflineViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  // The observer goes first, so no monitor report can arm a new continuation after the pending one
  // is cancelled.
  removeMonitorObserver();
  advanceWork_.cancel();
  advanceWork_ = {};
}

OfflineViewController::~OfflineViewController() {
  removeMonitorObserver();
}

// Can be called at any time and more than once: without a registration it returns at once, and
// both members are cleared together so that a later call finds nothing to do. If the monitor is
// already gone, lock() yields null and only the local record is dropped.
void OfflineViewController::removeMonitorObserver() {
  if (!observer_) return;
  if (auto monitor = observedMonitor_.lock()) monitor->removeObserver(*observer_);
  observer_.reset();
  observedMonitor_.reset();
}

// MARK: - Building

void OfflineViewController::buildHero() {
  auto hero = addHero(*view());
  heroView_ = hero;

  auto icon = ui::ImageView::make(ui::Image::systemSymbol("wifi.slash", 27, FontWeight::medium));
  icon->setTintColor(base::Color::white());
  icon->setContentMode(ui::ContentMode::scaleAspectFit);
  auto iconHolder = makeHeroBadge(icon, 32);

  auto title = makeHeroTitle("You're offline");
  auto message = makeHeroMessage(
      "The veranto app needs an internet connection. Connect to Wi-Fi or mobile data and "
      "this screen will continue automatically.",
      kMessageColor);

  auto chipHolder = ui::View::make();
  chipHolder->setLayout(Layout().minHeight(30));
  pill_ = std::make_shared<ChipLabel>(kOfflinePillText);
  pill_->setTextColor(base::Color::white());
  pill_->setBackgroundColor(base::Color::white(0.2));
  pill_->setBorderWidth(1);
  pill_->setBorderColor(base::Color::white(0.3));
  pill_->setInsets({7, 14, 7, 14});
  pill_->setFont(Font::system(12, FontWeight::medium));
  chipHolder->addSubview(pill_);
  // Centred with at-least margins on both sides, the pill takes the width of its text but cannot
  // grow past the holder when refreshConnectionState() sets a longer one.
  pill_->setLayout(Layout()
                       .centerX()
                       .top()
                       .bottom()
                       .leading(0, ui::superview(), ui::Relation::atLeast)
                       .trailing(0, ui::superview(), ui::Relation::atLeast));

  auto stack = ui::StackView::make(ui::Axis::vertical);
  stack->addArrangedSubview(iconHolder);
  // Each custom spacing is the gap after the named view, so the hero reads badge, 14, title, 6,
  // message, 16, pill.
  stack->setCustomSpacing(14, *iconHolder);
  stack->addArrangedSubview(title);
  stack->setCustomSpacing(6, *title);
  stack->addArrangedSubview(message);
  stack->setCustomSpacing(16, *message);
  stack->addArrangedSubview(chipHolder);
  hero->addSubview(stack);
  stack->setLayout(Layout().edges(22, 24, 22, 24));
}

void OfflineViewController::buildActions() {
  auto bar = addActionBar(*view());
  actionsBar_ = bar;

  auto retry = std::make_shared<PrimaryButton>("Try again", 54, 15.5, 16);
  // The screen's view tree owns the button and the button owns this action; a strong reference
  // back to the screen would keep all of them alive for good.
  retry->addAction(
      ui::ControlEvent::touchUpInside,
      base::weakly(this, [](OfflineViewController& self, ui::Control&) { self.retryTapped(); }));
  auto settings = std::make_shared<OutlineButton>("Open network settings", 48);
  settings->addAction(
      ui::ControlEvent::touchUpInside,
      base::weakly(this, [](OfflineViewController& self, ui::Control&) { self.settingsTapped(); }));
  auto footer = makeMakerCredit();

  auto stack = ui::StackView::make(ui::Axis::vertical);
  stack->addArrangedSubview(retry);
  stack->setCustomSpacing(10, *retry);
  stack->addArrangedSubview(settings);
  stack->setCustomSpacing(6, *settings);
  stack->addArrangedSubview(footer);
  placeActions(*bar, stack);
}

void OfflineViewController::buildDetails() {
  // Needs heroView_ and actionsBar_ to be set, so buildHero() and buildActions() must have run.
  auto scroll = addMiddleScroll(*view(), heroView_, actionsBar_);
  auto stack = addScrollColumn(*scroll);

  auto header = ui::View::make();
  auto headerLabel = ui::Label::make();
  headerLabel->setFont(Font::system(11, FontWeight::medium));
  headerLabel->setTextColor(kSectionColor);
  // The section and the system's row name the device the app runs on: the phone's texts
  // on a phone, the computer's own system on a desktop.
  const auto& device = *platform::Platform::current().device;
  headerLabel->setAttributedText(
      {device.kind() == platform::DeviceKind::phone ? "THIS PHONE" : "THIS COMPUTER",
       {.font = Font::system(11, FontWeight::medium),
        .color = kSectionColor,
        .kern = 1.2,
        .lineSpacing = std::nullopt}});
  header->addSubview(headerLabel);
  headerLabel->setLayout(
      Layout().top().bottom().leading(4).trailing(0, ui::superview(), ui::Relation::atLeast));
  stack->addArrangedSubview(header);
  stack->setCustomSpacing(8, *header);

  // The value labels are members because populateDeviceInfo() and refreshConnectionState() rewrite
  // their texts later; the row titles stay fixed and are not kept.
  deviceValue_ = makeValueLabel();
  osValue_ = makeValueLabel();
  networkValue_ = makeValueLabel();
  networkValue_->setTextColor(Brand::dangerText);
  carrierValue_ = makeValueLabel();
  batteryValue_ = makeValueLabel();
  appValue_ = makeValueLabel();

  auto card = std::make_shared<Card>(base::Color::white(), 18, Brand::cardBorder, false);
  auto rows = ui::StackView::make(ui::Axis::vertical);
  // The order here is the order on screen. The second title is the system's own name, so that row
  // reads as name and version.
  const std::vector<std::pair<std::string, std::shared_ptr<ui::Label>>> entries = {
      {"Device", deviceValue_},   {device.systemName(), osValue_}, {"Network", networkValue_},
      {"Carrier", carrierValue_}, {"Battery", batteryValue_},      {"App", appValue_},
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // A separator goes before every row but the first, so six entries get five lines and none at
    // the card's top or bottom edge.
    if (i > 0) {
      auto separator = ui::View::make();
      separator->setBackgroundColor(Brand::rowSeparator);
      separator->setLayout(Layout().height(1));
      rows->addArrangedSubview(separator);
    }
    rows->addArrangedSubview(makeRow(entries[i].first, entries[i].second));
  }
  card->addSubview(rows);
  rows->setLayout(Layout().edges(6, 16, 6, 16));
  stack->addArrangedSubview(card);
  stack->setCustomSpacing(14, *card);

  stack->addArrangedSubview(makeNote());
}

// Makes a right-aligned value of at most two lines. Its low horizontal compression resistance lets
// a long value give way and wrap before the row's title is squeezed.
std::shared_ptr<ui::Label> OfflineViewController::makeValueLabel() {
  auto label = ui::Label::make();
  label->setFont(Font::system(13, FontWeight::medium));
  label->setTextColor(Brand::textHeading);
  label->setTextAlignment(ui::TextAlignment::right);
  label->setNumberOfLines(2);
  label->setContentCompressionResistancePriority(ui::kPriorityDefaultLow, ui::Axis::horizontal);
  return label;
}

std::shared_ptr<ui::View> OfflineViewController::makeRow(const std::string& title,
                                                         const std::shared_ptr<ui::Label>& value) {
  auto row = ui::View::make();
  auto titleLabel = ui::Label::make(title);
  titleLabel->setFont(Font::system(13));
  titleLabel->setTextColor(Brand::textSecondary);
  // The title hugs its text less tightly than the value does, so spare width goes to the title's
  // side and the value stays at its natural width against the right edge.
  titleLabel->setContentHuggingPriority(ui::kPriorityDefaultLow, ui::Axis::horizontal);
  value->setContentHuggingPriority(ui::kPriorityDefaultHigh, ui::Axis::horizontal);
  row->addSubview(titleLabel);
  row->addSubview(value);
  titleLabel->setLayout(Layout().top(11).bottom(11).leading());
  // The gap to the title is at least 12 points, and both labels are pinned top and bottom, so a
  // value that wraps to two lines makes the whole row taller.
  value->setLayout(Layout()
                       .top(11)
                       .bottom(11)
                       .leading(12, ui::after(titleLabel), ui::Relation::atLeast)
                       .trailing());
  return row;
}

std::shared_ptr<ui::View> OfflineViewController::makeNote() {
  auto note = ui::View::make();
  note->setBackgroundColor(Brand::noteBg);
  note->setCornerRadius(14);

  auto title = ui::Label::make("How to get back online");
  title->setFont(Font::system(13.5, FontWeight::medium));
  title->setTextColor(Brand::noteTitle);
  // Zero lines means no limit: the note's texts wrap and the note grows with them on narrow
  // screens.
  title->setNumberOfLines(0);

  auto body = ui::Label::make();
  body->setNumberOfLines(0);
  body->setAttributedText(
      {"\u2022 Turn on Wi-Fi and join a network, or switch on mobile data.\n"
       "\u2022 Turn off Airplane mode if it is on.\n"
       "\u2022 Move somewhere with a stronger signal.",
       {.font = Font::system(13),
        .color = Brand::noteText,
        .kern = std::nullopt,
        .lineSpacing = 4}});

  auto hint =
      ui::Label::make("The app keeps checking in the background - you do not need to restart it.");
  hint->setFont(Font::system(12));
  hint->setTextColor(Brand::noteHint);
  hint->setNumberOfLines(0);

  auto stack = ui::StackView::make(ui::Axis::vertical);
  stack->addArrangedSubview(title);
  stack->setCustomSpacing(8, *title);
  stack->addArrangedSubview(body);
  stack->setCustomSpacing(10, *body);
  stack->addArrangedSubview(hint);
  note->addSubview(stack);
  stack->setLayout(Layout().edges(16));
  return note;
}

// MARK: - State

void OfflineViewController::populateDeviceInfo() {
  deviceValue_->setText(AppInfo::deviceName());
  osValue_->setText(platform::Platform::current().device->systemVersion());
  networkValue_->setText(NetworkMonitor::shared().connectionLabel());
  carrierValue_->setText(kNotAvailable);
  batteryValue_->setText(AppInfo::battery());
  appValue_->setText("veranto " + AppInfo::version());
}

// Copies the monitor's present state into the pill and the network row. It changes texts only and
// never arms the hand-over, so it may be called as often as needed.
void OfflineViewController::refreshConnectionState() {
  // The pill stands for the whole view tree: once loading has finished, the labels used below
  // exist as well.
  if (!pill_) return;
  const auto& monitor = NetworkMonitor::shared();
  const std::string& label = monitor.connectionLabel();
  networkValue_->setText(label);
  // Three cases: online; no interface at all, recognised by the exact label "No connection"; and
  // an interface without internet. A label "Wi-Fi (no internet)" would give the pill "Wi-Fi (no
  // internet) - no internet access". If the monitor's wording for no connection changes, the
  // comparison must change with it, or the second case falls into the third.
  if (monitor.isOnline()) {
    pill_->setText(kConnectedText);
  } else if (label == "No connection") {
    pill_->setText(kOfflinePillText);
  } else {
    // An interface without internet: its label already says " (no internet)".
    pill_->setText(label + " - no internet access");
  }
  carrierValue_->setText(kNotAvailable);
}

// Arms the delayed hand-over if the monitor is online, otherwise only updates the texts. If an
// online report arms it as the screen appears, the first check, 0.35 s after loading, finds
// advancing_ set and leaves the running delay alone.
void OfflineViewController::maybeContinue() {
  if (advancing_) return;  // already armed
  if (!NetworkMonitor::shared().isOnline()) {
    refreshConnectionState();
    return;
  }
  // Set before the work is posted and left set while it waits. Without it each further online
  // report would restart the 0.6 s and could put off the hand-over again and again.
  advancing_ = true;
  if (pill_) pill_->setText(kConnectedText);
  // Matters after "Try again", which clears advancing_ while earlier work may still be waiting;
  // without the cancel both would fire and set the root twice.
  advanceWork_.cancel();
  advanceWork_ = platform::Platform::current().mainQueue->postDelayed(
      kContinueDelay, base::weakly(this, [](OfflineViewController& self) {
        // Replaced and still fading out (the disappearance that cancels this comes at the
        // end of the fade): the router has moved on without this screen.
        if (self.hasLeftWindow()) return;
        // The entry screen is asked for when the delay ends, not when it is armed, so the router
        // decides on the state of that moment.
        auto& router = AppRouter::shared();
        router.setRoot(router.entry(), true);
      }));
}

// The user may come back from the network settings with a connection, so this updates the texts
// and tries to continue without waiting for a monitor report.
void OfflineViewController::appBecameActive() {
  refreshConnectionState();
  populateDeviceInfo();
  maybeContinue();
}

// Online, it restarts the continuation; offline, it refreshes the texts and shows a toast, so the
// tap has a visible answer even when nothing changed.
void OfflineViewController::retryTapped() {
  if (NetworkMonitor::shared().isOnline() || NetworkMonitor::isOnlineNow()) {
    // Without this the gate in maybeContinue() would ignore the tap. The full delay starts over: a
    // tap 0.5 s into the wait moves the hand-over from 0.6 s to 1.1 s after the first arming.
    advancing_ = false;  // re-arms: a pending continuation is replaced
    maybeContinue();
    return;
  }
  refreshConnectionState();
  Toast::show(kRetryToast, *view());
}

void OfflineViewController::settingsTapped() {
  auto& system = *platform::Platform::current().system;
  // A settings address that does not parse makes the tap do nothing.
  if (auto url = base::Url::parse(system.openSettingsURLString())) system.openURL(*url);
}

}  // namespace veranto::app
