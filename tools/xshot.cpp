// Saves an X display's screen as a PNG (screenshots of runs on Xvfb for the
// documentation).
//
// Usage: xshot DISPLAY OUTPUT.png
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/graphics/Png.h"

// Exits 2 on bad arguments, 1 when the display or screen can't be read or the PNG fails, and 0
// otherwise.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: xshot DISPLAY OUTPUT.png\n");
    return 2;
  }
  xcb_connection_t* conn = xcb_connect(argv[1], nullptr);
  if (xcb_connection_has_error(conn) != 0) {
    std::fprintf(stderr, "xshot: cannot open display %s\n", argv[1]);
    // An errored connection still has to be freed.
    xcb_disconnect(conn);
    return 1;
  }
  // Only the first screen's root window is captured.
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
  const int w = screen->width_in_pixels, h = screen->height_in_pixels;
  auto* reply = xcb_get_image_reply(
      conn, xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, screen->width_in_pixels,
                          screen->height_in_pixels, ~0u),
      nullptr);
  if (reply == nullptr || screen->root_depth != 24) {
    std::fprintf(stderr, "xshot: cannot read the screen of %s (24-bit screens only)\n", argv[1]);
    // xcb replies are malloc'd, so they are released with free, here and at the end.
    std::free(reply);
    xcb_disconnect(conn);
    return 1;
  }
  int status = 0;
  // The status is kept rather than returned, so the reply and connection are freed even after an
  // exception.
  try {
    bellcut::Dib shot(w, h, 32);
    const std::uint8_t* data = xcb_get_image_data(reply);
    // A 24-bit screen's pixels are 32-bit blue-green-red words, as ours.
    for (int y = 0; y < h; ++y)
      std::memcpy(shot.ScanLine(y), data + static_cast<std::size_t>(y) * w * 4, static_cast<std::size_t>(w) * 4);
    bellcut::WritePng(shot, argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "xshot: %s\n", e.what());
    status = 1;
  }
  std::free(reply);
  xcb_disconnect(conn);
  return status;
}
