#pragma once

#include <pango/pango.h>

#include <string>

#include "base/color.h"
#include "ui/text.h"

namespace veranto::gtk {

// One text as the view layer describes it, for measuring and for drawing: both go
// through makeTextLayout(), so a label is drawn in exactly the size it was measured at.
struct TextSpec {
  std::string text;
  ui::Font font;
  double kern = 0;         // extra space after each character, in points
  double lineSpacing = 0;  // extra space between lines, in points
  int numberOfLines = 1;   // 0: as many as needed
  double maxWidth = 0;     // 0: unbounded (no wrapping)
  ui::TextAlignment alignment = ui::TextAlignment::natural;
  ui::LineBreakMode lineBreakMode = ui::LineBreakMode::wordWrap;
};

// The family the view layer's system font is drawn in: Inter, the desktop's stand-in for
// the phone's system font (with real medium and semibold faces), or where it is missing
// GTK's font setting, e.g. "Cantarell" or "Sans".
std::string systemFontFamily();

// The system font at the size in points as pixels, with the weight (free when done).
PangoFontDescription* fontDescription(const ui::Font& font);
PangoAlignment textAlignment(ui::TextAlignment alignment);

// A layout of `spec` on `context` (a widget's Pango context): the system font at the
// size in points as pixels, the weight, letter spacing for kerning, the line spacing
// between lines, wrapping at maxWidth, and a tail ellipsis when the text is cut.
PangoLayout* makeTextLayout(PangoContext* context, const TextSpec& spec);

// The layout's size in points (logical extents, rounded up to whole pixels), counting at
// most `maxLines` lines (0: all).
void textLayoutSize(PangoLayout* layout, int maxLines, double* width, double* height);

// A GdkRGBA of a colour.
struct Rgba {
  float red, green, blue, alpha;
};
Rgba rgba(base::Color color, double alphaFactor = 1.0);

}  // namespace veranto::gtk
