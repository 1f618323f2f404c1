/*
 * Builds the consent screen when its view loads and moves the app on through the router. A change
 * in either row leads through checkboxChanged to refreshContinueButton, which reads both rows
 * again; continueTapped checks them once more, stores the consent and replaces the root with what
 * nextScreen picks. When the building is skipped because consent is already stored, the header,
 * footer, rows and button stay null, so code that uses them has to allow for that.
 */
#include "app/screens/consent_view_controller.h"

#include "app/components/brand.h"
#include "app/components/card.h"
#include "app/components/check_row.h"
#include "app/components/primary_button.h"
#include "app/screens/permissions_view_controller.h"
#include "app/services/app_router.h"
#include "app/services/prefs.h"
#include "app/services/store_config.h"
#include "base/weak.h"
#include "platform/platform.h"
#include "ui/button.h"
#include "ui/image_view.h"

namespace veranto::app {

using ui::Font;
using ui::FontWeight;
using ui::Layout;

namespace {

constexpr const char* kTermsBody =
    "By using veranto, you agree to our Terms of Service. This includes: (1) You are 18+ "
    "years old. (2) You will provide accurate information. (3) You will not misuse the "
    "platform. (4) We may update terms with notice. Full terms available via the link below.";
constexpr const char* kPrivacyBody =
    "We respect your privacy. We collect: account info, order history, device data, location "
    "(with consent). We use data to: process orders, improve service, send notifications (with "
    "consent). We never sell your data. Full policy available via the link below.";

}  // namespace

// The scroll view, its column and both URLs are settled here, once; the other views stay null
// until viewDidLoad builds them.
ConsentViewController::ConsentViewController(bool fromBack)
    : fromBack_(fromBack),
      scrollView_(ui::ScrollView::make()),
      content_(ui::StackView::make()),
      termsURL_(StoreConfig::storeURL("/terms")),
      privacyURL_(StoreConfig::storeURL("/privacy")) {}

void ConsentViewController::viewDidLoad() {
  view()->setBackgroundColor(Brand::backgroundWarm);
  // After a back swipe consent is normally stored already; without the fromBack_ test the screen
  // would send the user straight forward again.
  if (Prefs::boolValue(Prefs::kConsentGiven) && !fromBack_) {
    // Not needed: hand over once loading is over, with nothing built.
    platform::Platform::current().mainQueue->post(
        base::weakly(this, [](ConsentViewController& self) {
          // Replaced before its turn came: the router has moved on without it.
          if (self.hasLeftWindow()) return;
          // Evaluated inside the callback, so the stored permissions flag is read at the hand-over
          // and not at load.
          AppRouter::shared().setRoot(nextScreen(), true);
        }));
    return;
  }
  buildHeader();
  buildFooter();
  buildScroll();
  // Last, because it needs the rows and the button: it brings the button in line with the rows
  // before the first tap.
  refreshContinueButton();
}

void ConsentViewController::buildHeader() {
  auto logo = ui::ImageView::make(ui::Image::named("HalvikLogo"));
  logo->setAccessibilityRole(ui::AccessibilityRole::image);
  logo->setAccessibilityLabel("Halvik Group");
  logo->setContentMode(ui::ContentMode::scaleAspectFit);
  logo->setLayout(Layout().size(72, 72));

  auto title = ui::Label::make("veranto");
  title->setFont(Font::system(28, FontWeight::medium));
  title->setTextColor(Brand::textPrimary);
  title->setTextAlignment(ui::TextAlignment::center);

  auto welcome = ui::Label::make("Welcome! Please review and accept our terms to continue.");
  welcome->setFont(Font::system(15));
  welcome->setTextColor(kWelcomeColor);
  welcome->setTextAlignment(ui::TextAlignment::center);
  welcome->setNumberOfLines(0);

  auto header = ui::StackView::make(ui::Axis::vertical);
  header->setAlignment(ui::StackAlignment::center);
  header->addArrangedSubview(logo);
  header->setCustomSpacing(16, *logo);
  header->addArrangedSubview(title);
  header->setCustomSpacing(8, *title);
  header->addArrangedSubview(welcome);
  view()->addSubview(header);
  header->setLayout(Layout().top(24, ui::safeArea()).leading(24).trailing(24));
  headerView_ = header;
}

void ConsentViewController::buildFooter() {
  auto footer = ui::Label::make("Powered by Halvik Group");
  footer->setFont(Font::system(12));
  footer->setTextColor(Brand::textMuted);
  footer->setTextAlignment(ui::TextAlignment::center);
  view()->addSubview(footer);
  footer->setLayout(Layout().leading(24).trailing(24).bottom(16, ui::safeArea()));
  footerView_ = footer;
}

void ConsentViewController::buildScroll() {
  scrollView_->setAlwaysBounceVertical(true);
  scrollView_->setShowsVerticalScrollIndicator(false);
  view()->addSubview(scrollView_);
  // Reads headerView_ and footerView_, so buildHeader and buildFooter must have run. The scroll
  // view takes the height left between them.
  scrollView_->setLayout(Layout()
                             .top(32, ui::below(headerView_))
                             .leading()
                             .trailing()
                             .bottom(16, ui::above(footerView_)));

  content_->setAxis(ui::Axis::vertical);
  content_->setSpacing(16);
  scrollView_->contentView()->addSubview(content_);
  // The cards sit 40 points in from the sides; the rows and the button, in holders that add 16,
  // sit 56 in.
  content_->setLayout(Layout().edges(8, 40, 24, 40));

  auto terms = makeCard("Terms of Service", kTermsBody, "Read full Terms of Service \u2192",
                        &ConsentViewController::openTerms);
  content_->addArrangedSubview(terms);
  content_->setCustomSpacing(16, *terms);

  auto privacy = makeCard("Privacy Policy", kPrivacyBody, "Read full Privacy Policy \u2192",
                          &ConsentViewController::openPrivacy);
  content_->addArrangedSubview(privacy);
  // Overrides the column's general 16 for this one gap, setting the cards apart from the rows.
  content_->setCustomSpacing(24, *privacy);

  termsRow_ = std::make_shared<CheckRow>("I have read and accept the Terms of Service");
  privacyRow_ = std::make_shared<CheckRow>("I have read and accept the Privacy Policy");
  auto rows = ui::StackView::make(ui::Axis::vertical);
  rows->setSpacing(12);
  // Both rows share one handler that ignores which of them changed. It goes through base::weakly
  // because a captured shared pointer to the screen would form a cycle: the screen holds the row,
  // and the row its action.
  for (const auto& row : {termsRow_, privacyRow_}) {
    row->addAction(ui::ControlEvent::valueChanged,
                   base::weakly(this, [](ConsentViewController& self, ui::Control&) {
                     self.checkboxChanged();
                   }));
    rows->addArrangedSubview(row);
  }
  // The column places its direct children itself, so a plain holder carries the extra side margin.
  auto rowsHolder = ui::View::make();
  rowsHolder->addSubview(rows);
  rows->setLayout(Layout().top().bottom().leading(16).trailing(16));
  content_->addArrangedSubview(rowsHolder);
  content_->setCustomSpacing(16, *rowsHolder);

  continueButton_ = std::make_shared<PrimaryButton>("Continue", 56, 16, 16);
  continueButton_->addAction(
      ui::ControlEvent::touchUpInside,
      base::weakly(this, [](ConsentViewController& self, ui::Control&) { self.continueTapped(); }));
  auto buttonHolder = ui::View::make();
  buttonHolder->addSubview(continueButton_);
  continueButton_->setLayout(Layout().top().bottom().leading(16).trailing(16));
  content_->addArrangedSubview(buttonHolder);
}

// Both cards come from here and differ only in their texts and in `action`, a pointer to member
// called on the screen when the link is tapped. The callback captures it by value, since the tap
// comes after this call has returned.
std::shared_ptr<ui::View> ConsentViewController::makeCard(const std::string& title,
                                                          const std::string& body,
                                                          const std::string& linkTitle,
                                                          Action action) {
  auto card = std::make_shared<Card>(base::Color::white(), 16, std::nullopt, true);

  auto titleLabel = ui::Label::make(title);
  titleLabel->setFont(Font::system(18, FontWeight::medium));
  titleLabel->setTextColor(Brand::textPrimary);

  auto bodyLabel = ui::Label::make();
  bodyLabel->setNumberOfLines(0);
  bodyLabel->setAttributedText({body,
                                {.font = Font::system(14),
                                 .color = Brand::textBody,
                                 .kern = std::nullopt,
                                 .lineSpacing = 5}});

  auto link = ui::Button::make(ui::ButtonType::system);
  link->setTitle(linkTitle);
  link->setTitleColor(Brand::indigo);
  link->setTitleFont(Font::system(14, FontWeight::medium));
  link->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::leading);
  link->addAction(ui::ControlEvent::touchUpInside,
                  base::weakly(this, [action](ConsentViewController& self, ui::Control&) {
                    (self.*action)();
                  }));

  auto stack = ui::StackView::make(ui::Axis::vertical);
  stack->addArrangedSubview(titleLabel);
  stack->setCustomSpacing(12, *titleLabel);
  stack->addArrangedSubview(bodyLabel);
  stack->setCustomSpacing(16, *bodyLabel);
  stack->addArrangedSubview(link);
  card->addSubview(stack);
  // Pinned on all four sides, the stack sizes the card: 200 points of content make it 240 high.
  stack->setLayout(Layout().edges(20));
  return card;
}

// Derives the state afresh from both rows instead of counting ticks: one tick of two gives false,
// and unticking a row disables the button again. Before the button exists the call does nothing.
void ConsentViewController::refreshContinueButton() {
  if (!continueButton_) return;
  const bool accepted =
      termsRow_ && termsRow_->isChecked() && privacyRow_ && privacyRow_->isChecked();
  continueButton_->setEnabled(accepted);  // alpha 1.0, or 0.5 while disabled
}

void ConsentViewController::checkboxChanged() {
  refreshContinueButton();
}

void ConsentViewController::continueTapped() {
  // The method is public, so it does not rely on the button being disabled; a missing row counts
  // as not accepted.
  if (!termsRow_ || !termsRow_->isChecked() || !privacyRow_ || !privacyRow_->isChecked()) return;
  // Stored before the root is replaced: from then on a screen made with fromBack false takes the
  // short way through viewDidLoad.
  Prefs::setBool(Prefs::kConsentGiven, true);
  AppRouter::shared().setRoot(nextScreen(), true);
}

std::shared_ptr<ui::ViewController> ConsentViewController::nextScreen() {
  if (Prefs::boolValue(Prefs::kPermissionsDone)) return AppRouter::shared().entry();
  return std::make_shared<PermissionsViewController>();
}

void ConsentViewController::openTerms() {
  // Dereferencing an empty optional is undefined behaviour, hence the test first.
  if (termsURL_) platform::Platform::current().system->openURL(*termsURL_);
}

void ConsentViewController::openPrivacy() {
  if (privacyURL_) platform::Platform::current().system->openURL(*privacyURL_);
}

}  // namespace veranto::app
