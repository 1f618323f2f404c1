// veranto-asset-render: renders one of the app's SVG assets to a PNG, through gdk-pixbuf's
// SVG loader at the given size, which is how the app itself decodes its assets
// (backends/gtk/images.h): the PNG holds the very pixels the app would get from the SVG at
// that size. Fails unless the picture comes out at exactly that size (its aspect ratio is
// kept, so the size must have the artwork's own).
//
//   veranto-asset-render IN.svg OUT.png WIDTH HEIGHT
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// Run during the build: the loader modules' allocations live until exit by design, and the
// dynamic TLS of libraries opened at run time trips ASan's tracking on this glibc.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0:intercept_tls_get_addr=0";
}
#endif

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: veranto-asset-render IN.svg OUT.png WIDTH HEIGHT\n", stderr);
    return 2;
  }
  const int width = std::atoi(argv[3]);
  const int height = std::atoi(argv[4]);
  if (width <= 0 || height <= 0) {
    std::fputs("veranto-asset-render: WIDTH and HEIGHT must be positive\n", stderr);
    return 2;
  }
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file_at_scale(argv[1], width, height, TRUE, &error);
  if (pixbuf == nullptr) {
    std::fprintf(stderr, "veranto-asset-render: %s: %s\n", argv[1], error->message);
    g_error_free(error);
    return 1;
  }
  int status = 0;
  if (gdk_pixbuf_get_width(pixbuf) != width || gdk_pixbuf_get_height(pixbuf) != height) {
    std::fprintf(stderr, "veranto-asset-render: %s comes out at %dx%d, not %dx%d\n", argv[1],
                 gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf), width, height);
    status = 1;
  } else if (!gdk_pixbuf_save(pixbuf, argv[2], "png", &error, nullptr)) {
    std::fprintf(stderr, "veranto-asset-render: %s: %s\n", argv[2], error->message);
    g_error_free(error);
    status = 1;
  }
  g_object_unref(pixbuf);
  return status;
}
