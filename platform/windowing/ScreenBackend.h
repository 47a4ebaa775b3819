// Where the desktop is shown. The window system composes the screen from the
// top-level windows' surfaces itself; a back-end supplies the screen's size
// and clock, shows the top-level windows with their shapes and composed
// pixels, waits for outside input and beeps. The headless back-end (below) is
// the default and the test rig; X11Screen shows the desktop on an X display.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/Dib.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Types.h"
#include "platform/windowing/Clock.h"
#include "platform/windowing/WinTypes.h"

namespace bellcut {

// A shown top-level window as a back-end sees it.
struct ScreenWindow {
  HWND Handle = nullptr;
  TRect Rect;                     // screen coordinates
  const Region* Shape = nullptr;  // window coordinates; null: the whole rectangle
  bool Topmost = false;
  // A window a taskbar lists and a window manager may close: it shows its
  // caption bar (captioned, no window region) and is no tool window. Others
  // (shaped, caption-less, tool windows such as a flying picture) are
  // placed by us alone.
  bool Listed = false;
  std::string_view Title;         // active code page
};

// What the desktop shows now: the shown top-level windows, bottom first, and
// the composed screen's pixels over any area (screen coordinates).
struct ScreenScene {
  std::vector<ScreenWindow> Windows;
  std::function<Dib(const TRect&)> Compose;
};

// A back-end's answer to showing and waiting. Lost: the display is gone for
// good (its connection broke); Detail says why, for the person reading it.
struct ScreenStatus {
  bool Lost = false;
  std::string Detail;
  [[nodiscard]] static ScreenStatus Ok() { return {}; }
  [[nodiscard]] static ScreenStatus Gone(std::string detail) { return {true, std::move(detail)}; }
};

class ScreenBackend {
 public:
  ScreenBackend() = default;
  ScreenBackend(const ScreenBackend&) = delete;
  ScreenBackend& operator=(const ScreenBackend&) = delete;
  virtual ~ScreenBackend() = default;

  [[nodiscard]] virtual int Width() const = 0;
  [[nodiscard]] virtual int Height() const = 0;
  [[nodiscard]] virtual Clock& GetClock() = 0;
  // Whether the back-end shows the screen's pixels anywhere. The window
  // system composes and presents the screen only for one that does.
  [[nodiscard]] virtual bool ShowsPixels() const = 0;
  // Shows the scene: windows placed, shaped and stacked as listed, their
  // pixels brought up to date where they changed. Called when the loop is
  // about to wait.
  [[nodiscard]] virtual ScreenStatus Present(const ScreenScene& scene) = 0;
  // Does the back-end ever deliver input of its own while the loop waits?
  [[nodiscard]] virtual bool HasOutsideInput() const = 0;
  // Waits until deadline (or, with outside input, until input arrives first),
  // then hands what arrived to the window system's input queue.
  // Without a deadline only a back-end with outside input may wait.
  [[nodiscard]] virtual ScreenStatus Wait(std::optional<std::uint64_t> deadline) = 0;
  // Rings the bell; a failure shows at the next Present or Wait.
  virtual void Beep() = 0;
};

// The in-memory screen: no display, a virtual clock (or a real one when asked
// for), input only through the test API, beeps written as BEL to a terminal.
class HeadlessScreen final : public ScreenBackend {
 public:
  HeadlessScreen(int width, int height, bool realClock);

  [[nodiscard]] int Width() const override { return width_; }
  [[nodiscard]] int Height() const override { return height_; }
  [[nodiscard]] Clock& GetClock() override { return *clock_; }
  [[nodiscard]] bool ShowsPixels() const override { return false; }
  [[nodiscard]] ScreenStatus Present(const ScreenScene&) override { return ScreenStatus::Ok(); }
  [[nodiscard]] bool HasOutsideInput() const override { return false; }
  [[nodiscard]] ScreenStatus Wait(std::optional<std::uint64_t> deadline) override;
  void Beep() override;
  [[nodiscard]] int BeepCount() const { return beeps_; }

 private:
  int width_;
  int height_;
  std::unique_ptr<Clock> clock_;
  int beeps_ = 0;
};

}  // namespace bellcut
