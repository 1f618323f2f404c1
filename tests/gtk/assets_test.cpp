// The app's artwork pre-rendered at build time: each PNG holds exactly the pixels the SVG
// loader gives at its size, so what the app draws from it looks the same.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backends/gtk/desktop_platform.h"
#include "backends/gtk/images.h"

using namespace veranto;

namespace {

// Copies the texture into tightly packed rows of four bytes a pixel, so two results are equal only
// when their byte counts and all their pixels match.
std::vector<guchar> pixels(GdkTexture* texture) {
  const int width = gdk_texture_get_width(texture);
  // Widening before multiplying keeps the size out of int arithmetic: 72x72 gives 72 * 72 * 4 =
  // 20736 bytes, with a stride of 288.
  std::vector<guchar> bytes(static_cast<size_t>(width) * gdk_texture_get_height(texture) * 4);
  gdk_texture_download(texture, bytes.data(), static_cast<gsize>(width) * 4);
  return bytes;
}

// The reference rendering, straight from the SVG at the wanted size. A failed load gives an empty
// vector, which equals no drawn texture's bytes, so the comparison fails.
std::vector<guchar> svgPixels(const std::string& svg, int width, int height) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file_at_scale(svg.c_str(), width, height, TRUE, nullptr);
  if (pixbuf == nullptr) return {};
  GdkTexture* texture = gdk_texture_new_for_pixbuf(pixbuf);
  g_object_unref(pixbuf);
  auto bytes = pixels(texture);
  g_object_unref(texture);
  return bytes;
}

TEST(Assets, EachArtworkIsPrerenderedWithTheSvgLoadersPixelsAtItsOwnSizeAndTwice) {
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(gtk::dataDirectory() + "/assets")) {
    if (entry.path().extension() != ".svg") continue;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    int width = 0, height = 0;
    ASSERT_NE(gdk_pixbuf_get_file_info(entry.path().c_str(), &width, &height), nullptr);
    for (int scale : {1, 2}) {
      const int w = width * scale, h = height * scale;
      const std::string png = gtk::prerenderedAssetPath(name, w, h);
      // Checked before the pixels: assetTexture also renders sizes that have no PNG, so a missing
      // one would still pass the comparison below.
      ASSERT_FALSE(png.empty()) << w << "x" << h;
      GdkTexture* drawn = gtk::assetTexture(name, w, h);  // the cache keeps it
      ASSERT_NE(drawn, nullptr);
      ASSERT_EQ(gdk_texture_get_width(drawn), w);
      ASSERT_EQ(gdk_texture_get_height(drawn), h);
      EXPECT_TRUE(pixels(drawn) == svgPixels(entry.path().string(), w, h)) << w << "x" << h;
      ++checked;
    }
  }
  // Each SVG counts twice, once per scale, so 4 takes two artworks; a folder without SVGs fails
  // here instead of passing unchecked.
  EXPECT_GE(checked, 4) << "the splash's and the onboarding's logos";
}

TEST(Assets, OtherSizesAreRenderedFromTheSvg) {
  EXPECT_TRUE(gtk::prerenderedAssetPath("HalvikLogo", 72, 72).empty());
  GdkTexture* texture = gtk::assetTexture("HalvikLogo", 72, 72);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(gdk_texture_get_width(texture), 72);
  EXPECT_TRUE(pixels(texture) == svgPixels(gtk::assetPath("HalvikLogo"), 72, 72));
  // An unknown name gives an empty path and a null texture.
  EXPECT_TRUE(gtk::prerenderedAssetPath("NoSuchArtwork", 160, 160).empty());
  EXPECT_EQ(gtk::assetTexture("NoSuchArtwork", 160, 160), nullptr);
}

}  // namespace
