// The desktop on an X display (through XCB). Every shown top-level window
// becomes an X window at exactly its place (off the screen too), shaped by
// its window region and showing the window system's own composed pixels,
// copied where they changed (through MIT-SHM where the server offers it).
// Windows a taskbar would not list (tool windows such as the flying picture,
// shaped or caption-less ones) are override-redirect, so no window manager
// frames, moves or keeps them on the screen; listed windows (dialogs, main
// windows) are managed, asking for no decoration (our own frame is drawn),
// and their window manager's close request arrives as WM_CLOSE. Pointer and keys (through xkbcommon, any
// layout) become the window system's input; time is the real clock; the
// loop sleeps in poll() on the connection until input or the next timer.
// A broken connection is reported as a lost display.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/windowing/ScreenBackend.h"

namespace bellcut {

class X11Screen final : public ScreenBackend {
 public:
  // Connects to display (null: $DISPLAY); null with *why set when there is
  // no usable display (unreachable, or no 24-bit true-colour screen).
  [[nodiscard]] static std::unique_ptr<X11Screen> Connect(const char* display, std::string* why);
  ~X11Screen() override;

  [[nodiscard]] int Width() const override;
  [[nodiscard]] int Height() const override;
  [[nodiscard]] Clock& GetClock() override;
  [[nodiscard]] bool ShowsPixels() const override { return true; }
  [[nodiscard]] ScreenStatus Present(const ScreenScene& scene) override;
  [[nodiscard]] bool HasOutsideInput() const override { return true; }
  [[nodiscard]] ScreenStatus Wait(std::optional<std::uint64_t> deadline) override;
  void Beep() override;

  // The X window showing hwnd (0 when it is not shown), for tests and tools.
  [[nodiscard]] std::uint32_t XWindowOf(HWND hwnd) const;
  // Whether pixels travel through shared memory.
  [[nodiscard]] bool SharedMemory() const;
  // Pixels sent to the server because they changed, since the connection
  // opened (exposures not counted).
  [[nodiscard]] std::uint64_t PixelsSent() const;

  struct Impl;

 private:
  explicit X11Screen(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace bellcut
