/*
 * Drives the consent screen in a simulated world. The fixture launches the app and waits until the
 * splash has given way to it; the tests then tick rows and tap buttons as a user and read back the
 * stored preferences, the opened URLs and the screen on show. Tests that need preferences, a
 * bundle or a network state in place before the screen exists build their own world instead of
 * using the fixture's. The last test checks the built view tree, its fonts, colours and frames.
 */
#include <memory>
#include <string>

#include "app/components/brand.h"
#include "app/components/card.h"
#include "app/components/check_row.h"
#include "app/components/primary_button.h"
#include "app/screens/consent_view_controller.h"
#include "app/services/app_router.h"
#include "screen_fixture.h"
#include "ui/button.h"
#include "ui/image_view.h"
#include "ui/scroll_view.h"

namespace veranto::app {
namespace {

// Rows are looked up by these texts, so a change of wording on the screen has to be made here too.
constexpr const char* kTermsRow = "I have read and accept the Terms of Service";
constexpr const char* kPrivacyRow = "I have read and accept the Privacy Policy";

class ConsentTest : public ScreenTest {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so the bodies can rely on the
  // consent screen being on show.
  void SetUp() override {
    launchPastSplash();
    ASSERT_EQ(user.screenName(), "ConsentViewController");
  }
  // Needs a PrimaryButton titled "Continue" on the current screen, as the cast result is
  // dereferenced at once. It is looked up anew on each call, so no reference outlives a change of
  // screen.
  PrimaryButton& continueButton() { return *dynamic_cast<PrimaryButton*>(user.find("Continue")); }
};

// The steps run on one screen and add up, so each expectation depends on the toggles before it.
TEST_F(ConsentTest, ContinueIsEnabledOnlyWhileBothRowsAreTicked) {
  struct Step {
    const char* toggle;  // nullptr: the first look
    bool enabled;
  };
  // Ticked rows after each step: none, terms, both, privacy, both. The fourth step unticks the
  // terms again, which shows that Continue goes back to disabled and does not stay enabled once
  // reached.
  const Step steps[] = {
      {nullptr, false},   {kTermsRow, false}, {kPrivacyRow, true},
      {kTermsRow, false}, {kTermsRow, true},
  };
  for (const auto& step : steps) {
    if (step.toggle) {
      ASSERT_EQ(user.toggle(step.toggle), sim::TapResult::tapped);
    }
    // The trace needs a text, so the step without a toggle gets a name of its own.
    SCOPED_TRACE(step.toggle ? step.toggle : "first look");
    EXPECT_EQ(continueButton().isEnabled(), step.enabled);
    EXPECT_EQ(continueButton().alpha(), step.enabled ? 1.0 : 0.5);
  }
}

// One ticked row is not enough: the tap is refused, the screen stays and nothing is stored.
TEST_F(ConsentTest, ADisabledContinueRecordsNothing) {
  user.toggle(kTermsRow);
  EXPECT_EQ(user.tap("Continue"), sim::TapResult::disabled);
  // Checks that the key is absent, which is stricter than reading false from it.
  EXPECT_FALSE(world.defaults().boolValue(Prefs::kConsentGiven).has_value());
  EXPECT_EQ(user.screenName(), "ConsentViewController");
}

TEST_F(ConsentTest, ContinueRecordsConsentAndGoesToPermissionsOrTheEntryScreen) {
  struct Case {
    bool permissionsDone;
    bool online;
    const char* next;
  };
  // With the permissions still to do, the next screen is the permissions one; once they are done,
  // the network decides between the store and the offline screen.
  for (const Case c :
       {Case{false, true, "PermissionsViewController"}, Case{true, true, "StoreViewController"},
        Case{true, false, "OfflineViewController"}}) {
    // The fixture's world has already launched, too late for the flag and the network state set
    // below, so each case starts a world of its own.
    sim::SimWorld fresh;
    sim::SimUser freshUser(fresh);
    // Written only when true, so that the key stays absent in the first case; the last check of
    // the loop compares its presence with permissionsDone.
    if (c.permissionsDone) fresh.defaults().setBool(Prefs::kPermissionsDone, true);
    fresh.setReachable(c.online);
    fresh.launch();
    fresh.advance(kSplash + kFade);
    freshUser.toggle(kTermsRow);
    freshUser.toggle(kPrivacyRow);
    ASSERT_EQ(freshUser.tap("Continue"), sim::TapResult::tapped);
    // No time is advanced after the tap, so the new root has to be in place when the tap returns,
    // not after the fade.
    EXPECT_EQ(freshUser.screenName(), c.next);
    EXPECT_EQ(fresh.defaults().boolValue(Prefs::kConsentGiven), true);
    // Read, never written here.
    EXPECT_EQ(fresh.defaults().boolValue(Prefs::kPermissionsDone).has_value(), c.permissionsDone);
  }
}

// Reading the documents is no consent: both links open, the screen stays and no flag is stored.
TEST_F(ConsentTest, TheLinksOpenTheDocumentsOnTheStoreHost) {
  EXPECT_EQ(user.tap("Read full Terms of Service \u2192"), sim::TapResult::tapped);
  EXPECT_EQ(user.tap("Read full Privacy Policy \u2192"), sim::TapResult::tapped);
  // Comparing whole vectors pins the order and the count too: one URL for each tap.
  EXPECT_EQ(world.system().openedURLs,
            (std::vector<std::string>{"https://shop.veranto.example/terms",
                                      "https://shop.veranto.example/privacy"}));
  EXPECT_EQ(user.screenName(), "ConsentViewController");
  EXPECT_FALSE(world.defaults().boolValue(Prefs::kConsentGiven).has_value());
}

// The app is not launched here. Loading the view and calling openTerms directly is enough to see
// which address is built from the bundle's host, port and scheme.
TEST(ConsentLinks, ADevelopmentStoreOnLoopbackKeepsItsPortAndScheme) {
  sim::SimWorld world;
  auto bundle = sim::SimWorld::defaultBundle();
  bundle.values["StoreHost"] = std::string("127.0.0.1");
  bundle.values["StorePort"] = std::int64_t{8080};
  bundle.values["StoreScheme"] = std::string("http");
  world.setBundle(bundle);
  auto consent = std::make_shared<ConsentViewController>(false);
  consent->loadViewIfNeeded();
  consent->openTerms();
  EXPECT_EQ(world.system().openedURLs, (std::vector<std::string>{"http://127.0.0.1:8080/terms"}));
}

// With consent stored and a screen not reached by going back, the view gets its background colour
// and no subviews, then the router moves on.
TEST(ConsentSkipping, ConsentGivenBuildsNothingAndHandsOverOnTheNextTurn) {
  sim::SimWorld world;
  world.defaults().setBool(Prefs::kConsentGiven, true);
  world.launch();
  auto consent = std::make_shared<ConsentViewController>(false);
  AppRouter::shared().setRoot(consent, true);
  EXPECT_TRUE(consent->view()->subviews().empty());
  EXPECT_EQ(consent->view()->backgroundColor(), Brand::backgroundWarm);
  // The screen is still the root here: the hand-over is queued and takes place when runUntilIdle
  // turns the loop. The permissions flag was not set, so the permissions screen follows.
  EXPECT_EQ(world.root(), consent);  // not within the load
  world.runUntilIdle();
  EXPECT_EQ(sim::typeName(*world.root()), "PermissionsViewController");
}

// The constructor's true marks a return from a later screen, which turns the skipping off although
// consent is stored.
TEST(ConsentSkipping, FromBackIsBuiltInFullAndRecordsConsentAgain) {
  sim::SimWorld world;
  sim::SimUser user(world);
  world.defaults().setBool(Prefs::kConsentGiven, true);
  world.launch();
  AppRouter::shared().setRoot(std::make_shared<ConsentViewController>(true), false);
  world.runUntilIdle();
  EXPECT_EQ(user.screenName(), "ConsentViewController");
  EXPECT_EQ(user.tap("Continue"), sim::TapResult::disabled);
  // Emptied after the screen was built, so the true read at the end can only come from this tap on
  // Continue and not from the flag set above.
  world.defaults().values.clear();
  user.toggle(kTermsRow);
  user.toggle(kPrivacyRow);
  ASSERT_EQ(user.tap("Continue"), sim::TapResult::tapped);
  EXPECT_EQ(world.defaults().boolValue(Prefs::kConsentGiven), true);
}

// Frames are in the superview's coordinates, on a simulated screen 390 wide and 844 high.
TEST_F(ConsentTest, TheViewTreeCarriesTheTextsFontsColoursAndGaps) {
  auto screen = shown<ConsentViewController>();
  EXPECT_EQ(screen->preferredStatusBarStyle(), ui::StatusBarStyle::darkContent);
  EXPECT_EQ(screen->view()->backgroundColor(), Brand::backgroundWarm);

  // Header: logo, title, welcome line, 24 below the safe area's top.
  auto& title = label("veranto");
  EXPECT_EQ(title.font(), ui::Font::system(28, ui::FontWeight::medium));
  EXPECT_EQ(title.textColor(), Brand::textPrimary);
  auto& welcome = label("Welcome! Please review and accept our terms to continue.");
  EXPECT_EQ(welcome.font(), ui::Font::system(15));
  EXPECT_EQ(welcome.textColor(), base::Color::fromHex(0x6B7280));
  EXPECT_EQ(welcome.numberOfLines(), 0);
  auto& header = stackOf(title);
  auto& logo = *header.arrangedSubviews().front();
  EXPECT_EQ(dynamic_cast<ui::ImageView&>(logo).image()->name, "HalvikLogo");
  EXPECT_EQ(logo.frame().size, (ui::Size{72, 72}));
  EXPECT_EQ(header.spacingAfter(logo), 16);
  EXPECT_EQ(header.spacingAfter(title), 8);
  // The height is taken from the frame itself, so only the position and width are pinned: x 24, y
  // 47 + 24 = 71, width 390 - 48 = 342.
  EXPECT_EQ(header.frame(), ui::Rect(24, 47 + 24, 390 - 48, header.frame().height()));

  auto& footer = label("Powered by Halvik Group");
  EXPECT_EQ(footer.font(), ui::Font::system(12));
  EXPECT_EQ(footer.textColor(), Brand::textMuted);
  // 844 less 34 for the bottom safe area and 16 of margin: the footer ends at 794.
  EXPECT_DOUBLE_EQ(footer.frame().maxY(), 844 - 34 - 16);

  // The body scrolls between them: 32 below the header, 16 above the footer.
  auto* scroll = user.find<ui::ScrollView>();
  ASSERT_NE(scroll, nullptr);
  EXPECT_TRUE(scroll->alwaysBounceVertical());
  EXPECT_FALSE(scroll->showsVerticalScrollIndicator());
  EXPECT_DOUBLE_EQ(scroll->frame().minY(), header.frame().maxY() + 32);
  EXPECT_DOUBLE_EQ(scroll->frame().maxY(), footer.frame().minY() - 16);

  // The cards: title, body with its attributes, the link.
  auto& cardTitle = label("Terms of Service");
  EXPECT_EQ(cardTitle.font(), ui::Font::system(18, ui::FontWeight::medium));
  auto& cardStack = stackOf(cardTitle);
  auto& body = dynamic_cast<ui::Label&>(*cardStack.arrangedSubviews()[1]);
  // rfind with position 0 is a prefix test, so the rest of the text may change freely.
  EXPECT_EQ(body.text().rfind("By using veranto, you agree to our Terms of Service.", 0), 0u);
  EXPECT_EQ(body.attributedText()->attributes.lineSpacing, 5);
  EXPECT_EQ(body.effectiveFont(), ui::Font::system(14));
  EXPECT_EQ(body.effectiveTextColor(), Brand::textBody);
  EXPECT_EQ(cardStack.spacingAfter(cardTitle), 12);
  EXPECT_EQ(cardStack.spacingAfter(body), 16);
  auto& link = dynamic_cast<ui::Button&>(*user.find("Read full Terms of Service \u2192"));
  EXPECT_EQ(link.titleColor(), Brand::indigo);
  EXPECT_EQ(link.titleFont(), ui::Font::system(14, ui::FontWeight::medium));
  EXPECT_EQ(link.contentHorizontalAlignment(), ui::ContentHorizontalAlignment::leading);
  auto* card = dynamic_cast<Card*>(cardStack.superview());
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->cornerRadius(), 16);
  EXPECT_EQ(card->borderWidth(), 0);
  EXPECT_GT(card->shadowOpacity(), 0);
  EXPECT_TRUE(user.find("Privacy Policy"));

  // The content: 40 in from the sides, 16 apart except 24 after the privacy card.
  auto& content = stackOf(*card);
  // Fatal on a wrong count, since the lines below index into the stack.
  ASSERT_EQ(content.arrangedSubviews().size(), 4u);
  EXPECT_DOUBLE_EQ(content.frame().x(), 40);
  EXPECT_DOUBLE_EQ(content.frame().width(), 390 - 80);
  EXPECT_EQ(content.spacingAfter(*content.arrangedSubviews()[0]), 16);
  EXPECT_EQ(content.spacingAfter(*content.arrangedSubviews()[1]), 24);
  EXPECT_EQ(content.spacingAfter(*content.arrangedSubviews()[2]), 16);
  // The content is 390 - 80 = 310 wide; with 16 on both sides the button gets 310 - 32 = 278.
  EXPECT_EQ(continueButton().frame(), ui::Rect(16, 0, 310 - 32, 56));
}

}  // namespace
}  // namespace veranto::app
