/*
 * Exercises the offline screen against a virtual clock. The network reaches it by two routes that
 * the tests set separately: path reports delivered to the monitor, and a synchronous reachability
 * test. An online report arms a continuation that asks the router for the next screen 0.6 s later,
 * and most timing tests check what starts, restarts or cancels that wait. The others read the
 * pill, the details rows and the layout. The fixture stores both onboarding flags first, so that
 * the router's choice depends on the network alone.
 */
#include <memory>
#include <string>

#include "app/components/brand.h"
#include "app/components/card.h"
#include "app/components/chip_label.h"
#include "app/screens/offline_view_controller.h"
#include "app/services/app_info.h"
#include "app/services/app_router.h"
#include "app/services/network_monitor.h"
#include "screen_fixture.h"
#include "ui/image_view.h"
#include "ui/scroll_view.h"

namespace veranto::app {
namespace {

// Shown by the pill as soon as the monitor reports a usable path, before the 0.6 s have passed.
constexpr const char* kConnected = "Connected - opening the store";
constexpr const char* kToast =
    "Still no internet connection. Turn on Wi-Fi or mobile data and try again.";

// The offline screen as the router shows it to a returning user without a connection.
class OfflineTest : public ScreenTest {
 protected:
  // Only the flags are set here; launching is left to the tests, as some start online or need
  // device values in place first.
  void SetUp() override {
    setFlag(Prefs::kConsentGiven);
    setFlag(Prefs::kPermissionsDone);
  }
  // Launches the world itself, so call it once and set whatever the screen reads while loading,
  // such as the machine name, before it.
  void show() {
    world.launch();
    world.deliverPathAndRun(noPath());
    world.advance(kSplash + kFade + 0.1);  // appeared, and past the first check
    ASSERT_EQ(user.screenName(), "OfflineViewController") << user.dump();
  }
  std::string pill() { return user.find<ChipLabel>()->text(); }
  // The value shown in the details row with this title.
  std::string value(const std::string& title) {
    // A row holds its title at index 0 and its value at index 1, so the title's superview leads to
    // the value. A view without text gives "(none)", which keeps it apart from a value that is
    // merely blank.
    auto& row = *label(title).superview();
    return sim::textOf(*row.subviews().at(1)).value_or("(none)");
  }
};

// Two triggers meet here: the registration when the screen appears at kFade, and the first check
// 0.35 s after loading. The check must not restart a wait that is already running, or the change
// would come at 0.35 + 0.6 = 0.95 instead of kFade + 0.6.
TEST_F(OfflineTest, AlreadyOnlineWhenShownHandsOverOnceSixTenthsAfterArming) {
  world.launch();
  goOnline();
  AppRouter::shared().setRoot(std::make_shared<OfflineViewController>(), true);  // at 0
  world.advance(kFade);  // appears: the registration's first call arms
  EXPECT_EQ(pill(), kConnected);
  world.advance(0.6 - 0.001);  // the 0.35 s check came and went
  EXPECT_EQ(user.screenName(), "OfflineViewController");
  world.advance(0.001);
  EXPECT_EQ(user.screenName(), "StoreViewController");
  world.advance(10);
  // The 10 s also run past the 2.5 s of the splash that was replaced at the start, so a splash
  // that still routed would raise this count.
  EXPECT_EQ(changesTo("StoreViewController"), 1);
  EXPECT_DOUBLE_EQ(lastChangeTime(), kFade + 0.6);
}

// The wait is 0.35 s for the check and 0.6 s for the continuation: no change at 0.949, one at
// 0.95. The splash is still the root then and would not route before 2.5 s, so the change has to
// come from this screen.
TEST_F(OfflineTest, TheFirstCheckRunsAThirdOfASecondAfterLoading) {
  world.launch();
  goOnline();
  auto screen = std::make_shared<OfflineViewController>();
  screen->loadViewIfNeeded();  // loaded but never shown: only the first check can arm
  world.advance(0.35 + 0.6 - 0.001);
  EXPECT_EQ(changesTo("StoreViewController"), 0);
  world.advance(0.001);
  EXPECT_EQ(changesTo("StoreViewController"), 1);
}

TEST_F(OfflineTest, TwoOnlineReportsInARowArmOnce) {
  show();
  world.deliverPathAndRun(wifiPath());
  const double armed = world.now();
  world.advance(0.2);
  world.deliverPathAndRun(wifiPath());
  world.advance(0.4);
  EXPECT_EQ(user.screenName(), "StoreViewController");
  EXPECT_DOUBLE_EQ(lastChangeTime(), armed + 0.6);
  world.advance(10);
  EXPECT_EQ(changesTo("StoreViewController"), 1);
}

// Unlike a repeated report, a tap does restart the wait. Armed at 0 and tapped at 0.3, the screen
// is still there at 0.6 and hands over at 0.9.
TEST_F(OfflineTest, TryAgainWhileAContinuationIsPendingStartsItAnew) {
  show();
  world.deliverPathAndRun(wifiPath());
  world.advance(0.3);
  const double tapped = world.now();
  ASSERT_EQ(user.tap("Try again"), sim::TapResult::tapped);
  world.advance(0.3);
  EXPECT_EQ(user.screenName(), "OfflineViewController");  // the first work item is gone
  world.advance(0.3);
  EXPECT_EQ(user.screenName(), "StoreViewController");
  EXPECT_DOUBLE_EQ(lastChangeTime(), tapped + 0.6);
  world.advance(10);
  // A first continuation that was merely overtaken, not cancelled, would show up here as a second
  // change.
  EXPECT_EQ(changesTo("StoreViewController"), 1);
  EXPECT_FALSE(user.find(kToast));
}

// The two routes disagree. One of them seeing a network is enough to hold back the toast, but the
// continuation waits for the monitor.
TEST_F(OfflineTest, TryAgainReachableOnlyByTheSynchronousTestShowsNoToastAndWaits) {
  show();
  world.setReachable(true);  // the monitor still says offline
  ASSERT_EQ(user.tap("Try again"), sim::TapResult::tapped);
  // By this time the toast would have faded in, as the next test shows, so its absence means
  // something.
  world.advance(0.2);
  EXPECT_EQ(user.find(kToast), nullptr);
  world.advance(10);
  EXPECT_EQ(user.screenName(), "OfflineViewController");
  EXPECT_EQ(pill(), "No internet connection");
}

TEST_F(OfflineTest, TryAgainOfflineByBothChecksExplainsInAToast) {
  show();
  ASSERT_EQ(user.tap("Try again"), sim::TapResult::tapped);
  world.advance(0.2);  // faded in
  EXPECT_TRUE(user.isShown(kToast)) << user.dump();
  // 0.2 + 3.3 = 3.5 s after the tap the toast is gone again, and nothing else has changed.
  world.advance(3.3);
  EXPECT_EQ(user.find(kToast), nullptr);
  EXPECT_EQ(user.screenName(), "OfflineViewController");
}

// The cases run in order on one screen, so each text has to replace the one before it.
TEST_F(OfflineTest, ThePillAndTheNetworkRowFollowTheMonitor) {
  show();
  struct Case {
    platform::NetworkPath path;
    const char* pill;
    const char* network;
  };
  using platform::InterfaceType;
  // A path is a usable flag and its interfaces. An interface without internet is named with "(no
  // internet)"; without any interface the texts fall back to the plain offline ones.
  const Case cases[] = {
      {noPath(), "No internet connection", "No connection"},
      {{false, {InterfaceType::cellular}},
       "Mobile data (no internet) - no internet access",
       "Mobile data (no internet)"},
      {{false, {InterfaceType::wifi}},
       "Wi-Fi (no internet) - no internet access",
       "Wi-Fi (no internet)"},
      {{true, {InterfaceType::cellular}}, kConnected, "Mobile data"},
      {{false, {}}, "No internet connection", "No connection"},  // armed, but the texts follow
  };
  for (const auto& c : cases) {
    world.deliverPathAndRun(c.path);
    SCOPED_TRACE(c.pill);
    EXPECT_EQ(pill(), c.pill);
    EXPECT_EQ(value("Network"), c.network);
    EXPECT_EQ(value("Carrier"), "Not available");
  }
  // The armed continuation still runs; the router then decides again.
  world.advance(0.6);
  // The first change came from show(). The fifth case armed the continuation and the sixth went
  // offline without cancelling it, so the router is asked again and, still offline, puts up a
  // second offline screen.
  EXPECT_EQ(changesTo("OfflineViewController"), 2);
}

// Leaving the screen has to stop both things that could still call it: the timed continuation and
// the monitor's registration.
TEST_F(OfflineTest, DisappearingCancelsThePendingContinuationAndTheRegistration) {
  show();
  world.deliverPathAndRun(wifiPath());  // armed
  world.advance(0.3);
  // Keeps the screen alive, so that the cancelling is shown to come from the disappearance and not
  // from destruction.
  auto offline = world.root();  // held here past its disappearance
  world.window()->setRootViewController(std::make_shared<ui::ViewController>());
  world.advance(5);
  EXPECT_EQ(changesTo("StoreViewController"), 0);
  // The monitor no longer calls it: the pill keeps the last text it showed.
  EXPECT_EQ(NetworkMonitor::shared().observerCount(), 0u);
  // A screen still registered would change its pill to the offline text on this report.
  world.deliverPathAndRun(noPath());
  EXPECT_EQ(sim::findByType<ChipLabel>(*offline->view())->text(), kConnected);
  // With the test's reference dropped nothing else may own the screen, neither the cancelled
  // continuation nor the monitor.
  std::weak_ptr<ui::ViewController> weak = offline;
  offline.reset();
  EXPECT_TRUE(weak.expired());
}

// Covers the other way out: the screen is destroyed without being told that it disappears, so its
// destruction has to end the registration.
TEST_F(OfflineTest, AScreenWhoseWindowGoesFirstLeavesNoRegistrationBehind) {
  world.launch();
  auto window = std::make_shared<ui::Window>(world.makeWindowScene());
  auto offline = std::make_shared<OfflineViewController>();
  window->setRootViewController(offline);
  window->makeKeyAndVisible();  // appears: registered with the monitor
  // Fatal, because a screen that did not appear would not have registered, and the zero at the end
  // would prove nothing.
  ASSERT_EQ(offline->appearance(), ui::ViewController::Appearance::appeared);
  EXPECT_EQ(NetworkMonitor::shared().observerCount(), 1u);
  // The window holds a reference to its root, so both it and the test's own pointer have to go
  // before the screen is destroyed.
  window.reset();  // no disappearance comes
  offline.reset();
  EXPECT_EQ(NetworkMonitor::shared().observerCount(), 0u);
}

TEST_F(OfflineTest, OpenNetworkSettingsOpensTheAppsSettingsPageWhenItHasAnAddress) {
  show();
  ASSERT_EQ(user.tap("Open network settings"), sim::TapResult::tapped);
  EXPECT_EQ(world.system().openedURLs, (std::vector<std::string>{"app-settings:"}));
  world.system().settingsURL = "";  // no address to open
  ASSERT_EQ(user.tap("Open network settings"), sim::TapResult::tapped);
  // Still the one URL from the first tap: the second tap is accepted but opens nothing.
  EXPECT_EQ(world.system().openedURLs.size(), 1u);
  EXPECT_EQ(user.screenName(), "OfflineViewController");
}

// The rows are filled while the screen loads and again when the app becomes active; a change of
// the device in between is not what updates them here.
TEST_F(OfflineTest, TheDetailsShowThePhoneAndAreReadAgainOnReturningToTheForeground) {
  world.device().setMachine("iPhone15,2");
  show();
  // Compared with what AppInfo answers for the machine set above, so this test does not repeat its
  // table of names.
  EXPECT_EQ(value("Device"), AppInfo::deviceName());
  EXPECT_EQ(value("iOS"), "17.4");
  EXPECT_EQ(value("Network"), "No connection");
  EXPECT_EQ(value("Carrier"), "Not available");
  EXPECT_EQ(value("Battery"), "Not available");
  EXPECT_EQ(value("App"), "veranto 2.0");

  world.device().level = 0.5f;
  world.device().state = platform::BatteryState::charging;
  world.device().version = "";
  // The new device values are in place before the post, and no time is advanced after it: the rows
  // are refreshed while the notification is handled. The level 0.5 reads as 50%.
  world.notificationCenter().post(platform::kApplicationDidBecomeActive);
  EXPECT_EQ(value("Battery"), "50% (charging)");
  EXPECT_EQ(value("iOS"), "");
  EXPECT_EQ(user.screenName(), "OfflineViewController");
}

TEST_F(OfflineTest, TheDetailsNameTheDevicesOwnSystemAndKind) {
  // A desktop's device port: its system's name titles the version row, and the section
  // says computer. The phone's texts are checked with the rest of the tree below.
  world.device().name = "Debian GNU/Linux";
  // The device has to be described before show(), as both the row title and the section header are
  // made from it.
  world.device().version = "12";
  world.device().deviceKind = platform::DeviceKind::computer;
  show();
  EXPECT_EQ(value("Debian GNU/Linux"), "12");
  EXPECT_NE(user.find("THIS COMPUTER"), nullptr);
  EXPECT_EQ(user.find("THIS PHONE"), nullptr);
  EXPECT_EQ(user.find("iOS"), nullptr);
}

// Uses the phone defaults and no connection, which fixes the texts expected below. Frames are
// relative to each view's superview.
TEST_F(OfflineTest, TheViewTreeCarriesTheTextsFontsColoursAndGaps) {
  show();
  auto screen = shown<OfflineViewController>();
  EXPECT_EQ(screen->preferredStatusBarStyle(), ui::StatusBarStyle::darkContent);
  EXPECT_EQ(screen->view()->backgroundColor(), Brand::background);

  // Hero.
  auto& title = label("You're offline");
  EXPECT_EQ(title.font(), ui::Font::system(23, ui::FontWeight::medium));
  EXPECT_EQ(title.textColor(), base::Color::white());
  auto& hero = stackOf(title);
  const auto& items = hero.arrangedSubviews();
  // Fatal on a wrong count: the four items are indexed below as icon, title, message and pill.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(hero.spacingAfter(*items[0]), 14);
  EXPECT_EQ(hero.spacingAfter(*items[1]), 6);
  EXPECT_EQ(hero.spacingAfter(*items[2]), 16);
  EXPECT_EQ(hero.frame().x(), 24);
  EXPECT_EQ(hero.frame().y(), 22);
  auto* icon = user.find<ui::ImageView>();
  EXPECT_EQ(*icon->image(), ui::Image::systemSymbol("wifi.slash", 27, ui::FontWeight::medium));
  EXPECT_EQ(icon->frame().size, (ui::Size{32, 32}));
  EXPECT_EQ(icon->superview()->cornerRadius(), 31);
  auto& message = dynamic_cast<ui::Label&>(*items[2]);
  EXPECT_EQ(message.text().rfind("The veranto app needs an internet connection.", 0), 0u);
  // The effective values are read where the style comes from the text's attributes, which take the
  // place of the label's own font and colour.
  EXPECT_EQ(message.effectiveFont(), ui::Font::system(13.5));
  EXPECT_EQ(message.effectiveTextColor(), base::Color::fromHex(0xE0E7FF));
  EXPECT_EQ(message.effectiveLineSpacing(), 4);
  auto* chip = user.find<ChipLabel>();
  EXPECT_EQ(chip->font(), ui::Font::system(12, ui::FontWeight::medium));
  EXPECT_EQ(chip->insets(), (ui::EdgeInsets{7, 14, 7, 14}));
  EXPECT_EQ(chip->textColor(), base::Color::white());
  EXPECT_EQ(chip->backgroundColor(), base::Color::white(0.2));
  EXPECT_EQ(chip->borderColor(), base::Color::white(0.3));
  // The pill sits in a container that is the stack's fourth item, and is centred when its middle
  // is at half the container's width.
  EXPECT_DOUBLE_EQ(chip->frame().midX(), items[3]->frame().width() / 2);
  EXPECT_GE(items[3]->frame().height(), 30);

  // Action bar.
  auto& retry = *user.find("Try again");
  auto& actions = stackOf(retry);
  EXPECT_EQ(actions.spacingAfter(retry), 10);
  EXPECT_EQ(actions.spacingAfter(*user.find("Open network settings")), 6);
  EXPECT_EQ(retry.frame().height(), 54);
  EXPECT_EQ(user.find("Open network settings")->frame().height(), 48);
  EXPECT_EQ(label("Powered by Halvik Group").textColor(), Brand::footerText);
  // The bar's background reaches the screen's bottom edge at 844, through the safe area.
  EXPECT_DOUBLE_EQ(actions.superview()->frame().maxY(), 844);

  // Details: the section header, the card of six rows with five separators, the note.
  auto& section = label("THIS PHONE");
  EXPECT_EQ(section.attributedText()->attributes.kern, 1.2);
  EXPECT_EQ(section.effectiveFont(), ui::Font::system(11, ui::FontWeight::medium));
  EXPECT_EQ(section.effectiveTextColor(), base::Color::fromHex(0x94A3B8));
  EXPECT_EQ(section.frame().x(), 4);
  auto& details = stackOf(*section.superview());
  EXPECT_EQ(details.spacingAfter(*section.superview()), 8);
  auto* card = dynamic_cast<Card*>(details.arrangedSubviews().at(1).get());
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(details.spacingAfter(*card), 14);
  EXPECT_EQ(card->cornerRadius(), 18);
  EXPECT_EQ(card->borderColor(), Brand::cardBorder);
  EXPECT_EQ(card->shadowOpacity(), 0);
  auto& rows = dynamic_cast<ui::StackView&>(*card->subviews().at(0));
  std::vector<std::string> titles;
  int separators = 0;
  // Separators are told from rows by their background colour, as both lie in the same stack. Six
  // titles and five separators, with none before the first row or after the last, leave the
  // separators between the rows.
  for (const auto& row : rows.arrangedSubviews()) {
    if (row->backgroundColor() == Brand::rowSeparator) {
      ++separators;
      EXPECT_EQ(row->frame().height(), 1);
      EXPECT_TRUE(titles.size() > 0) << "a separator before the first row";
      continue;
    }
    titles.push_back(sim::textOf(*row->subviews().at(0)).value_or(""));
  }
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Device", "iOS", "Network", "Carrier", "Battery", "App"}));
  EXPECT_EQ(separators, 5);
  EXPECT_NE(rows.arrangedSubviews().back()->backgroundColor(), Brand::rowSeparator);
  // Finds the value as value() does, but as a label, to read its style. The danger colour belongs
  // to the offline state that show() set up.
  auto& network = dynamic_cast<ui::Label&>(*label("Network").superview()->subviews().at(1));
  EXPECT_EQ(network.textColor(), Brand::dangerText);
  auto& device = dynamic_cast<ui::Label&>(*label("Device").superview()->subviews().at(1));
  EXPECT_EQ(device.font(), ui::Font::system(13, ui::FontWeight::medium));
  EXPECT_EQ(device.textColor(), Brand::textHeading);
  EXPECT_EQ(device.textAlignment(), ui::TextAlignment::right);
  EXPECT_EQ(device.numberOfLines(), 2);
  // The value ends flush with the right edge of the rows.
  EXPECT_DOUBLE_EQ(device.frame().maxX(), rows.frame().width());
  EXPECT_EQ(label("Device").textColor(), Brand::textSecondary);

  EXPECT_EQ(label("How to get back online").textColor(), Brand::noteTitle);
  // The three bullets are a single label, so it is found only by the whole text with its line
  // breaks.
  auto& bullets = label(
      "\u2022 Turn on Wi-Fi and join a network, or switch on mobile data.\n"
      "\u2022 Turn off Airplane mode if it is on.\n"
      "\u2022 Move somewhere with a stronger signal.");
  EXPECT_EQ(bullets.effectiveTextColor(), Brand::noteText);
  EXPECT_EQ(label("The app keeps checking in the background - you do not need to restart it.")
                .textColor(),
            Brand::noteHint);
  auto* scroll = user.find<ui::ScrollView>();
  EXPECT_TRUE(scroll->alwaysBounceVertical());
  EXPECT_FALSE(scroll->showsVerticalScrollIndicator());
  // The scrolling part ends where the action bar begins, so the bar covers none of it.
  EXPECT_DOUBLE_EQ(scroll->frame().maxY(), actions.superview()->frame().minY());
}

}  // namespace
}  // namespace veranto::app
