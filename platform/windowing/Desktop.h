// The desktop the window system runs on: its screen back-end and size. The
// test API that drives it is in DesktopTestApi.h, included at the end so
// that code using it through this header keeps compiling; the program itself
// uses only what is declared here.
//
// The screen is 1920 x 1080 unless BELLCUT_SCREEN=WxH in the environment says
// otherwise (each side 1 to 16384); an invalid value is reported and ignored.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gdi/Dib.h"
#include "platform/windowing/ScreenBackend.h"
#include "platform/windowing/WinTypes.h"

namespace bellcut {

struct DesktopOptions {
  int Width = 1920;
  int Height = 1080;
  bool RealClock = false;  // headless normally runs on the virtual clock
};

constexpr int kMaxScreenSide = 16384;

// "1024x768" (an 'X' also separates) into a size; nullopt for anything else:
// signs, blanks, zero, a side above kMaxScreenSide, trailing text.
[[nodiscard]] std::optional<TPoint> ParseScreenSize(std::string_view text);
// The default options with BELLCUT_SCREEN applied; an invalid value is
// reported on diagnostics (one line naming the variable and the value) and
// the default size is kept.
[[nodiscard]] DesktopOptions DesktopOptionsFromEnvironment(std::ostream& diagnostics);

// The back-end the environment asks for: BELLCUT_BACKEND=x11 or headless;
// unset, X11 when DISPLAY is set. A display that cannot be used is reported on
// diagnostics (one line) and the headless desktop (BELLCUT_SCREEN) is used.
[[nodiscard]] std::unique_ptr<ScreenBackend> ScreenBackendFromEnvironment(std::ostream& diagnostics);

// Replaces the desktop: every window is destroyed without messages, the
// queue, timers, capture, focus and input state are cleared, and a new
// headless screen with the given options takes over. The first use of the
// window system starts a desktop from the environment.
void ResetDesktop(const DesktopOptions& options);
void ResetDesktop();  // ScreenBackendFromEnvironment(std::cerr)
// Runs the desktop on another back-end (a real display).
void ResetDesktop(std::unique_ptr<ScreenBackend> backend);
[[nodiscard]] ScreenBackend& DesktopBackend();
[[nodiscard]] std::uint64_t DesktopTime();  // the clock's milliseconds
// Waits through the desktop's back-end until deadline (or until input from
// outside arrives first).
void DesktopWait(std::optional<std::uint64_t> deadline);
// The exit status of a process whose display was lost: the window system
// reports it on standard error and ends the process with this status.
constexpr int kDisplayLostExitCode = 2;

}  // namespace bellcut

#include "platform/windowing/DesktopTestApi.h"  // IWYU pragma: export
