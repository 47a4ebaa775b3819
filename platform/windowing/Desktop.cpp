// The desktop: its options, its replacement, the system metrics, and the
// test API that drives the loop and reads the composed screen.
#include <charconv>
#include <cstdlib>
#include <iostream>

#include "platform/base/Exceptions.h"
#include "platform/graphics/Png.h"
#include "platform/windowing/WindowSystem.h"

namespace bellcut {

using windowing::WS;
using windowing::Window;
using windowing::WindowSystem;

// Splits at the first 'x' or 'X'. Each side must be one to five decimal digits, so a sign, a blank
// or a second separator fails the digit test: "1024x768" gives 1024 and 768, while "1920X1080x2"
// fails on "1080x2".
std::optional<TPoint> ParseScreenSize(std::string_view text) {
  const auto sep = text.find_first_of("xX");
  if (sep == std::string_view::npos) return std::nullopt;
  auto side = [](std::string_view digits) -> std::optional<int> {
    // Five digits at most (99999) always fit an int, and every character has been checked to be a
    // digit, so the result of from_chars needs no check. The range test below then rejects "0" and
    // values such as "20000".
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    for (const char c : digits)
      if (c < '0' || c > '9') return std::nullopt;
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (value < 1 || value > kMaxScreenSide) return std::nullopt;
    return value;
  };
  const auto w = side(text.substr(0, sep));
  const auto h = side(text.substr(sep + 1));
  if (!w || !h) return std::nullopt;
  return TPoint{*w, *h};
}

// The variable is read on each call. When it is unset, the defaults come back and nothing is
// written to diagnostics.
DesktopOptions DesktopOptionsFromEnvironment(std::ostream& diagnostics) {
  DesktopOptions options;
  const char* value = std::getenv("BELLCUT_SCREEN");
  if (value == nullptr) return options;
  if (const auto size = ParseScreenSize(value)) {
    options.Width = size->X;
    options.Height = size->Y;
  } else {
    // Width and Height still hold the defaults here, because a failed parse leaves options
    // untouched.
    diagnostics << "BELLCUT_SCREEN=\"" << value << "\" is not a screen size such as 1920x1080 (each side 1 to "
                << kMaxScreenSide << "); using " << options.Width << "x" << options.Height << "\n";
  }
  return options;
}

void ResetDesktop(const DesktopOptions& options) {
  // Applies the same limits ParseScreenSize enforces to options built in code. The throw comes
  // before Replace, so the current desktop stays as it was.
  if (options.Width < 1 || options.Height < 1 || options.Width > kMaxScreenSide || options.Height > kMaxScreenSide)
    throw EInvalidOperation("Screen size " + std::to_string(options.Width) + "x" + std::to_string(options.Height) +
                            " is out of range");
  WindowSystem::Replace(std::make_unique<HeadlessScreen>(options.Width, options.Height, options.RealClock));
}

void ResetDesktop() { WindowSystem::Replace(ScreenBackendFromEnvironment(std::cerr)); }

void ResetDesktop(std::unique_ptr<ScreenBackend> backend) {
  // A null back-end is refused before Replace, so the running desktop is kept.
  if (!backend) throw EInvalidOperation("A desktop needs a screen back-end");
  WindowSystem::Replace(std::move(backend));
}

ScreenBackend& DesktopBackend() { return WS().Backend(); }

std::uint64_t DesktopTime() { return WS().Now(); }

// The screen size is read from the current back-end, so it follows every ResetDesktop. The other
// values are fixed numbers or the window system's layout constants. An unknown index gives 0, as
// SM_SWAPBUTTON does, since buttons are never swapped.
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return WS().Backend().Width();
    case SM_CYSCREEN: return WS().Backend().Height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 16;
    case SM_CYCAPTION: return windowing::kCaption;
    case SM_CYSMCAPTION: return windowing::kToolCaption;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return windowing::kFrame;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSIZE:
    // Caption buttons are two pixels shorter than their caption.
    case SM_CYSIZE: return windowing::kCaption - 2;
    case SM_CXSMSIZE:
    case SM_CYSMSIZE: return windowing::kToolCaption - 2;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return windowing::kDoubleClickWidth;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_SWAPBUTTON: return 0;
    default: return 0;
  }
}

namespace desktop {
namespace {

// A loop that never settles (a handler that posts a message for each one it
// handles) would make a test hang; it fails instead.
constexpr int kMaxDispatches = 1'000'000;

}  // namespace

// *quit is cleared first, so it reports only this call. WM_QUIT is taken off the queue but is
// neither dispatched nor counted.
int Pump(bool* quit) {
  if (quit != nullptr) *quit = false;
  int count = 0;
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      if (quit != nullptr) *quit = true;
      break;
    }
    DispatchMessage(&msg);
    // The check follows the dispatch, so the millionth message is still handled before the throw.
    if (++count >= kMaxDispatches)
      throw EInvalidOperation("The message loop does not settle: " + std::to_string(count) + " messages in a row");
  }
  return count;
}

// The end is fixed once from the clock at entry. Example with ms = 100 and one timer due 30 ms in:
// it waits to +30 and pumps, then finds no timer due before the end, waits to +100, pumps once
// more and stops.
int RunFor(std::uint64_t ms, bool* quit) {
  bool stopped = false;
  const std::uint64_t end = WS().Now() + ms;
  int count = Pump(&stopped);
  while (!stopped) {
    const std::optional<std::uint64_t> next = NextTimerDue();
    if (!next || *next > end) {
      WS().WaitScreen(end);
      count += Pump(&stopped);
      break;
    }
    WS().WaitScreen(*next);
    count += Pump(&stopped);
  }
  // True only when a WM_QUIT ended one of the pumps.
  if (quit != nullptr) *quit = stopped;
  return count;
}

void AdvanceClock(std::uint64_t ms) { WS().WaitScreen(WS().Now() + ms); }

// Covers the whole back-end size, so it follows a reset to another size.
Dib ComposeScreen() { return WS().Compose({0, 0, WS().Backend().Width(), WS().Backend().Height()}); }

// The window rectangle is in screen coordinates. A handle that GetWindowRect rejects raises
// instead of producing an empty picture.
Dib CaptureWindow(HWND hwnd) {
  TRect r;
  if (!GetWindowRect(hwnd, &r)) throw EInvalidOperation("CaptureWindow: not a window");
  return WS().Compose(r);
}

// Composes a 1 x 1 rectangle, so each call composes once for its single pixel.
COLORREF ScreenPixel(int x, int y) { return WS().Compose({x, y, x + 1, y + 1}).GetPixel(0, 0); }

void SaveScreenshot(const std::string& path) { WritePng(ComposeScreen(), path); }

void SaveWindowScreenshot(HWND hwnd, const std::string& path) { WritePng(CaptureWindow(hwnd), path); }

int BeepCount() { return WS().Beeps; }

// The hook is stored on the window system that is current now.
void SetShellExecuteHook(std::function<void(const std::string&, const std::string&)> hook) {
  WS().ShellHook = std::move(hook);
}

}  // namespace desktop
}  // namespace bellcut
