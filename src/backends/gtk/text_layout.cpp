#include "backends/gtk/text_layout.h"

#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <cmath>

namespace veranto::gtk {

namespace {
constexpr const char* kPreferredFamily = "Inter";

bool hasFamily(const char* name) {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoFontFamily** families = nullptr;
  int count = 0;
  pango_font_map_list_families(map, &families, &count);
  bool found = false;
  for (int i = 0; i < count && !found; ++i)
    found = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), name) == 0;
  g_free(families);
  return found;
}
}  // namespace

std::string systemFontFamily() {
  if (hasFamily(kPreferredFamily)) return kPreferredFamily;
  std::string family = "Sans";
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) return family;
  gchar* name = nullptr;
  g_object_get(settings, "gtk-font-name", &name, nullptr);
  if (name != nullptr) {
    PangoFontDescription* description = pango_font_description_from_string(name);
    if (const char* f = pango_font_description_get_family(description); f && *f) family = f;
    pango_font_description_free(description);
    g_free(name);
  }
  return family;
}

namespace {
PangoWeight pangoWeight(ui::FontWeight weight) {
  switch (weight) {
    case ui::FontWeight::regular:
      return PANGO_WEIGHT_NORMAL;
    case ui::FontWeight::medium:
      return PANGO_WEIGHT_MEDIUM;
    case ui::FontWeight::semibold:
      return PANGO_WEIGHT_SEMIBOLD;
  }
  return PANGO_WEIGHT_NORMAL;
}

PangoAlignment pangoAlignment(ui::TextAlignment alignment) {
  switch (alignment) {
    case ui::TextAlignment::center:
      return PANGO_ALIGN_CENTER;
    case ui::TextAlignment::right:
      return PANGO_ALIGN_RIGHT;
    case ui::TextAlignment::natural:
    case ui::TextAlignment::left:
      return PANGO_ALIGN_LEFT;
  }
  return PANGO_ALIGN_LEFT;
}

int pangoUnits(double points) {
  return static_cast<int>(std::lround(points * PANGO_SCALE));
}
}  // namespace

PangoFontDescription* fontDescription(const ui::Font& font) {
  static const std::string family = systemFontFamily();
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, family.c_str());
  // A point of the view layer is a pixel here.
  pango_font_description_set_absolute_size(description, font.size * PANGO_SCALE);
  pango_font_description_set_weight(description, pangoWeight(font.weight));
  return description;
}

PangoAlignment textAlignment(ui::TextAlignment alignment) {
  return pangoAlignment(alignment);
}

PangoLayout* makeTextLayout(PangoContext* context, const TextSpec& spec) {
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* font = fontDescription(spec.font);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);

  if (spec.kern != 0) {
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_letter_spacing_new(pangoUnits(spec.kern)));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
  }
  pango_layout_set_spacing(layout, pangoUnits(spec.lineSpacing));
  pango_layout_set_alignment(layout, pangoAlignment(spec.alignment));
  pango_layout_set_text(layout, spec.text.c_str(), -1);

  if (spec.maxWidth > 0) {
    // Pango lays a line out with the letter spacing after its last character and trims
    // that (half before the first, half after the last) only once the line is broken, so
    // a line it fits in maxWidth + kern is at most maxWidth wide as drawn and measured.
    // Without it, a letter-spaced text given its own measured width wraps or is cut.
    pango_layout_set_width(layout, pangoUnits(spec.maxWidth + spec.kern));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  if (spec.numberOfLines > 0) {
    // A negative height is a number of lines; the last one shown ends in an ellipsis when
    // text is cut (a word-wrapping label cut short is shown the same way).
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_height(layout, -spec.numberOfLines);
  }
  return layout;
}

void textLayoutSize(PangoLayout* layout, int maxLines, double* width, double* height) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  // Lines beyond the label's line count are not shown and do not count.
  const int lines = pango_layout_get_line_count(layout);
  double h = std::ceil(static_cast<double>(logical.height) / PANGO_SCALE);
  if (maxLines > 0 && lines > maxLines) {
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    int bottom = 0;
    for (int i = 0; i < maxLines; ++i) {
      int y0 = 0, y1 = 0;
      pango_layout_iter_get_line_yrange(iter, &y0, &y1);
      bottom = y1;
      if (!pango_layout_iter_next_line(iter)) break;
    }
    pango_layout_iter_free(iter);
    h = std::ceil(static_cast<double>(bottom) / PANGO_SCALE);
  }
  // The logical width, wherever it starts: letter spacing puts half a space before the
  // first character, which moves the extents' origin left of zero.
  *width = std::ceil(static_cast<double>(logical.width) / PANGO_SCALE);
  *height = h;
}

Rgba rgba(base::Color color, double alphaFactor) {
  return Rgba{static_cast<float>(color.red), static_cast<float>(color.green),
              static_cast<float>(color.blue), static_cast<float>(color.alpha * alphaFactor)};
}

}  // namespace veranto::gtk
