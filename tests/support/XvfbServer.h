// A private X server for tests: Xvfb on a free display (it picks the number
// itself and reports it through -displayfd), stopped when the object goes.
// A machine without Xvfb gets an empty Display() and a reason, so suites can
// skip with a message. Also a test client connection with XTEST input,
// root-window read-back and the shapes of windows.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/Dib.h"
#include "platform/gdi/Region.h"

namespace bellcut::test {

class XvfbServer {
 public:
  XvfbServer(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) {
      why_ = "no pipe for Xvfb";
      return;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(fds[1]);
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
      }
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
      close(fds[0]);
      why_ = "cannot fork for Xvfb";
      return;
    }
    // The display number arrives as a line once the server is ready.
    std::string number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) continue;
      char c = 0;
      if (read(fds[0], &c, 1) != 1) break;
      if (c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (number.empty()) {
      why_ = "Xvfb did not start (is the xvfb package installed?)";
      Stop();
      return;
    }
    display_ = ":" + number;
  }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  ~XvfbServer() { Stop(); }

  [[nodiscard]] const std::string& Display() const { return display_; }
  [[nodiscard]] const std::string& Why() const { return why_; }

  // Ends the server at once, as a crash would.
  void Kill() {
    if (pid_ > 0) kill(pid_, SIGKILL);
    Reap();
  }

 private:
  void Stop() {
    if (pid_ > 0) kill(pid_, SIGTERM);
    Reap();
  }
  void Reap() {
    if (pid_ <= 0) return;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  std::string display_;
  std::string why_;
};

// A second client of the test server: what a person sees and does.
class XClient {
 public:
  explicit XClient(const std::string& display) {
    conn_ = xcb_connect(display.c_str(), nullptr);
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
  }
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;
  ~XClient() { xcb_disconnect(conn_); }

  [[nodiscard]] bool Ok() const { return xcb_connection_has_error(conn_) == 0; }
  [[nodiscard]] xcb_connection_t* Conn() const { return conn_; }
  [[nodiscard]] xcb_window_t Root() const { return screen_->root; }

  // The atom of name (XCB_ATOM_NONE when the server gives none).
  [[nodiscard]] xcb_atom_t Atom(const char* name) {
    auto* r = xcb_intern_atom_reply(
        conn_, xcb_intern_atom(conn_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r != nullptr ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
  }

  // What a window manager sends when a person closes the window.
  void RequestClose(xcb_window_t w) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = Atom("WM_PROTOCOLS");
    ev.data.data32[0] = Atom("WM_DELETE_WINDOW");
    xcb_send_event(conn_, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
    Sync();
  }

  // The root window's background, shown wherever no window is.
  void SetRootColour(COLORREF c) {
    const std::uint32_t pixel = (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
                                (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
    xcb_change_window_attributes(conn_, screen_->root, XCB_CW_BACK_PIXEL, &pixel);
    xcb_clear_area(conn_, 0, screen_->root, 0, 0, 0, 0);
    Sync();
  }

  // The screen's pixels over r, as the server shows them.
  [[nodiscard]] Dib Read(const TRect& r) {
    Dib out(r.Width(), r.Height(), 32);
    auto* reply = xcb_get_image_reply(conn_,
                                      xcb_get_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root,
                                                    static_cast<std::int16_t>(r.Left), static_cast<std::int16_t>(r.Top),
                                                    static_cast<std::uint16_t>(r.Width()),
                                                    static_cast<std::uint16_t>(r.Height()), ~0u),
                                      nullptr);
    if (reply == nullptr) return out;
    const std::uint8_t* data = xcb_get_image_data(reply);
    for (int y = 0; y < r.Height(); ++y)
      for (int x = 0; x < r.Width(); ++x) {
        const std::uint8_t* p = data + (static_cast<std::size_t>(y) * r.Width() + x) * 4;
        out.SetPixel(x, y, RGB(p[2], p[1], p[0]));
      }
    std::free(reply);
    return out;
  }

  // Where the X window is on the screen (its position relative to the root).
  [[nodiscard]] TRect Geometry(xcb_window_t w) {
    TRect r{};
    auto* g = xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, w), nullptr);
    if (g == nullptr) return r;
    r = {g->x, g->y, g->x + g->width, g->y + g->height};
    std::free(g);
    return r;
  }

  // The window's bounding shape in its own coordinates, as the server holds
  // it (an unshaped window's is its whole rectangle).
  [[nodiscard]] Region Shape(xcb_window_t w) {
    std::vector<TRect> rects;
    auto* reply = xcb_shape_get_rectangles_reply(conn_, xcb_shape_get_rectangles(conn_, w, XCB_SHAPE_SK_BOUNDING),
                                                 nullptr);
    if (reply == nullptr) return Region();
    const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply);
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
      rects.push_back({r[i].x, r[i].y, r[i].x + r[i].width, r[i].y + r[i].height});
    std::free(reply);
    return Region::FromRects(rects);
  }

  // Input as a device gives it (XTEST).
  void MoveTo(int x, int y) { Fake(XCB_MOTION_NOTIFY, 0, x, y); }
  void Button(bool down, int button = 1) { Fake(down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button, 0, 0); }
  void ClickAt(int x, int y) {
    MoveTo(x, y);
    Button(true);
    Button(false);
  }
  void Key(std::uint8_t keycode) {
    Fake(XCB_KEY_PRESS, keycode, 0, 0);
    Fake(XCB_KEY_RELEASE, keycode, 0, 0);
  }

  void Sync() { std::free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr)); }

 private:
  void Fake(std::uint8_t type, std::uint8_t detail, int x, int y) {
    xcb_test_fake_input(conn_, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? screen_->root : XCB_NONE,
                        static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
    Sync();
  }

  xcb_connection_t* conn_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
};

}  // namespace bellcut::test
