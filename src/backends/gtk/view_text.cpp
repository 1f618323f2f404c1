#include "backends/gtk/view_text.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "backends/gtk/text_layout.h"
#include "backends/gtk/view_widget_state.h"

namespace veranto::gtk {
namespace {

guint16 channel(double value) {
  return static_cast<guint16>(std::lround(std::clamp(value, 0.0, 1.0) * 65535.0));
}

TextSpec specOf(const ui::Label& label) {
  TextSpec spec;
  spec.text = label.text();
  spec.font = label.effectiveFont();
  spec.kern = label.effectiveKern();
  spec.lineSpacing = label.effectiveLineSpacing();
  spec.numberOfLines = label.numberOfLines();
  spec.alignment = label.textAlignment();
  spec.lineBreakMode = label.lineBreakMode();
  return spec;
}

float xalign(ui::TextAlignment alignment) {
  switch (alignment) {
    case ui::TextAlignment::center:
      return 0.5f;
    case ui::TextAlignment::right:
      return 1.0f;
    case ui::TextAlignment::natural:
    case ui::TextAlignment::left:
      return 0.0f;
  }
  return 0.0f;
}

GtkJustification justification(ui::TextAlignment alignment) {
  switch (alignment) {
    case ui::TextAlignment::center:
      return GTK_JUSTIFY_CENTER;
    case ui::TextAlignment::right:
      return GTK_JUSTIFY_RIGHT;
    case ui::TextAlignment::natural:
    case ui::TextAlignment::left:
      return GTK_JUSTIFY_LEFT;
  }
  return GTK_JUSTIFY_LEFT;
}

// The GtkLabel's attributes: the font, letter spacing, colour and, for a line spacing, a
// line height of the font's own plus the spacing (`naturalLine` in Pango units).
PangoAttrList* attributesOf(const TextSpec& spec, base::Color color, int naturalLine) {
  PangoAttrList* attributes = pango_attr_list_new();
  PangoFontDescription* font = fontDescription(spec.font);
  pango_attr_list_insert(attributes, pango_attr_font_desc_new(font));
  pango_font_description_free(font);
  if (spec.kern != 0) {
    pango_attr_list_insert(attributes, pango_attr_letter_spacing_new(
                                           static_cast<int>(std::lround(spec.kern * PANGO_SCALE))));
  }
  if (spec.lineSpacing > 0 && naturalLine > 0) {
    pango_attr_list_insert(
        attributes,
        pango_attr_line_height_new_absolute(
            naturalLine + static_cast<int>(std::lround(spec.lineSpacing * PANGO_SCALE))));
  }
  pango_attr_list_insert(
      attributes,
      pango_attr_foreground_new(channel(color.red), channel(color.green), channel(color.blue)));
  pango_attr_list_insert(attributes, pango_attr_foreground_alpha_new(channel(color.alpha)));
  return attributes;
}

}  // namespace

// The GtkLabel wraps (where the label has more than one line) at the width it is given;
// how wide that is, placeText decides from the text's own width measured here.
void setUpText(GtkWidget* widget, ViewWidgetState& state, const ui::Label& label) {
  if (state.text == nullptr) return;
  TextSpec spec = specOf(label);
  PangoLayout* layout = makeTextLayout(gtk_widget_get_pango_context(widget), spec);
  double w = 0, h = 0;
  textLayoutSize(layout, 0, &w, &h);
  PangoRectangle line{};
  if (PangoLayoutLine* first = pango_layout_get_line_readonly(layout, 0)) {
    pango_layout_line_get_extents(first, nullptr, &line);
  }
  state.textWidth = w;
  state.textLines = pango_layout_get_line_count(layout);
  g_object_unref(layout);

  GtkLabel* text = GTK_LABEL(state.text);
  gtk_label_set_text(text, spec.text.c_str());
  PangoAttrList* attributes = attributesOf(spec, label.effectiveTextColor(), line.height);
  gtk_label_set_attributes(text, attributes);
  pango_attr_list_unref(attributes);
  gtk_label_set_justify(text, justification(spec.alignment));
  gtk_label_set_xalign(text, xalign(spec.alignment));
  gtk_label_set_wrap(text, spec.numberOfLines != 1);
  gtk_label_set_wrap_mode(text, PANGO_WRAP_WORD_CHAR);
  gtk_label_set_lines(text, spec.numberOfLines > 0 ? spec.numberOfLines : -1);
  gtk_label_set_ellipsize(text,
                          spec.numberOfLines > 0 ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
  // Pango puts half of a line height's extra space above each line, a line spacing goes
  // between lines only: the label sits that half higher.
  state.textLift = spec.lineSpacing > 0 ? spec.lineSpacing / 2 : 0;
}

void addTextChild(GtkWidget* widget, ViewWidgetState& state) {
  state.text = gtk_label_new(nullptr);
  gtk_widget_set_can_target(state.text, FALSE);
  gtk_label_set_single_line_mode(GTK_LABEL(state.text), FALSE);
  gtk_widget_set_parent(state.text, widget);
}

void placeText(GtkWidget*, ViewWidgetState& state, const ui::Label& label, int width, int height) {
  if (state.text == nullptr) return;
  const ui::EdgeInsets insets = label.textInsets();
  const double inner = std::max(0.0, width - insets.left - insets.right);
  // A text that fits on its own lines gets at least its own width, so the rounding of a
  // width measured for exactly this text never wraps or cuts it (the alignment places it);
  // a longer one wraps at the width. Both get letter spacing more: Pango lays a line out
  // with the spacing after its last character (text_layout.cpp), and a label that fits
  // gets two, as a GtkLabel ellipsizes a letter-spaced line given only one ("Powered …").
  const int lines = label.numberOfLines();
  const bool fits = state.textWidth <= inner + 1 && (lines == 0 || state.textLines <= lines);
  const double kern = label.effectiveKern();
  const double textWidth =
      fits ? std::max(inner, state.textWidth) + 2 * kern : inner + (lines == 1 ? 0 : kern);
  const double textHeight = std::max(0.0, height - insets.top - insets.bottom) + 2 * state.textLift;
  int minimum = 0, natural = 0;
  gtk_widget_measure(state.text, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, &natural, nullptr,
                     nullptr);
  gtk_widget_measure(state.text, GTK_ORIENTATION_VERTICAL, static_cast<int>(textWidth), &minimum,
                     &natural, nullptr, nullptr);
  graphene_point_t at = GRAPHENE_POINT_INIT(static_cast<float>(insets.left),
                                            static_cast<float>(insets.top - state.textLift));
  gtk_widget_allocate(state.text, static_cast<int>(std::lround(textWidth)),
                      static_cast<int>(std::lround(textHeight)), -1,
                      gsk_transform_translate(nullptr, &at));
}

}  // namespace veranto::gtk
