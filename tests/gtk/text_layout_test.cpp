// Text measured by the toolkit and text drawn by the view widgets go through one Pango
// layout: given the width it measured, a text keeps its lines and is never cut, with or
// without letter spacing.
#include <gtest/gtest.h>

#include "backends/gtk/gtk_toolkit.h"
#include "backends/gtk/text_layout.h"
#include "gtk_test_support.h"

using namespace veranto;

namespace {

class TextLayoutTest : public gtktest::GtkTest {};

struct Case {
  const char* text;
  double size;
  double kern;
  int lines;        // the label's line count (0: as many as needed)
  double maxWidth;  // 0: unbounded
};

TEST_F(TextLayoutTest, ATextLaidOutAtItsMeasuredWidthKeepsItsLinesUncut) {
  const Case cases[] = {
      {"THIS PHONE", 11, 1.2, 1, 0},  // the offline screen's section header
      {"THIS PHONE", 11, 0, 1, 0},
      {"Powered by", 12, 1.2, 1, 0},
      {"Not available", 13, 2.5, 1, 0},
      {"THIS PHONE", 11, 1.2, 1, 300},
      {"Turn on Wi-Fi and join a network, or switch on mobile data.", 13, 1.2, 0, 160},
      {"Turn on Wi-Fi and join a network, or switch on mobile data.", 13, 0.3, 2, 220},  // cut
      {"Turn on Wi-Fi and join a network, or switch on mobile data.", 13, 0, 0, 160},
  };
  GtkWidget* widget = GTK_WIDGET(g_object_ref_sink(gtk_label_new(nullptr)));
  PangoContext* context = gtk_widget_get_pango_context(widget);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" kern " << c.kern << " lines " << c.lines
                                    << " within " << c.maxWidth);
    ui::TextMeasureRequest request;
    request.text = c.text;
    request.font = ui::Font::system(c.size, ui::FontWeight::medium);
    request.kern = c.kern;
    request.numberOfLines = c.lines;
    request.maxWidth = c.maxWidth;
    const ui::Size measured = gtk::GtkToolkit::current()->measureText(request);

    gtk::TextSpec spec;
    spec.text = c.text;
    spec.font = request.font;
    spec.kern = c.kern;
    spec.numberOfLines = c.lines;
    spec.maxWidth = c.maxWidth;
    PangoLayout* asMeasured = gtk::makeTextLayout(context, spec);
    // What a label does when it draws a text that does not fit unbounded: the width it
    // was given, which is the width it measured.
    spec.maxWidth = measured.width;
    PangoLayout* atWidth = gtk::makeTextLayout(context, spec);
    double width = 0, height = 0;
    gtk::textLayoutSize(atWidth, c.lines, &width, &height);

    EXPECT_EQ(pango_layout_is_ellipsized(atWidth), pango_layout_is_ellipsized(asMeasured));
    EXPECT_EQ(pango_layout_get_line_count(atWidth), pango_layout_get_line_count(asMeasured));
    EXPECT_LE(width, measured.width);
    EXPECT_EQ(height, measured.height);
    g_object_unref(atWidth);
    g_object_unref(asMeasured);
  }
  g_object_unref(widget);
}

// A text given exactly the room it takes on one line is measured on one line, as it is
// drawn: with letter spacing it once wrapped when measured within its own width.
TEST_F(TextLayoutTest, ATextWithinItsOwnWidthIsMeasuredOnOneLine) {
  for (double kern : {0.0, 0.3, 1.2, 2.5}) {
    for (const char* text : {"Go to Connectivitydiagnostics", "THIS PHONE", "Powered by"}) {
      SCOPED_TRACE(testing::Message() << '"' << text << "\" kern " << kern);
      ui::TextMeasureRequest request;
      request.text = text;
      request.font = ui::Font::system(13, ui::FontWeight::medium);
      request.kern = kern;
      request.numberOfLines = 0;
      const ui::Size unbounded = gtk::GtkToolkit::current()->measureText(request);
      request.maxWidth = unbounded.width;
      const ui::Size within = gtk::GtkToolkit::current()->measureText(request);
      EXPECT_EQ(within.width, unbounded.width);
      EXPECT_EQ(within.height, unbounded.height);
    }
  }
}

}  // namespace
