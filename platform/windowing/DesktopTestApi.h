// The test API of the desktop: inject pointer and keyboard input, pump the
// message loop, let virtual time pass, read the composed screen back, count
// beeps, intercept the shell. Tests and benchmarks drive the window system
// through it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/gdi/Dib.h"
#include "platform/windowing/WinTypes.h"

namespace bellcut {
namespace desktop {

enum class MouseButton : std::uint8_t { Left, Right, Middle };

// Input is queued like a device's: the cursor moves at once (GetCursorPos),
// but targets, capture, key state and double clicks are settled when the
// loop retrieves the input, as the platform does.
void MoveMouse(int x, int y);
void PressMouse(MouseButton button);
void ReleaseMouse(MouseButton button);
void Click(int x, int y, MouseButton button = MouseButton::Left);  // move, press, release
void PressKey(int vkey);
void ReleaseKey(int vkey);
// WM_CHAR per byte of text, to the focused window.
void TypeText(std::string_view text);

// Dispatches every message that is ready now, without letting time pass;
// returns how many were dispatched. Stops early after WM_QUIT (returned in
// *quit when given). A loop that never settles (a million messages in a
// row) raises EInvalidOperation instead of hanging the caller.
int Pump(bool* quit = nullptr);
// Runs the loop for ms of clock time: dispatches what is ready, then waits
// for the next timer while it is due within the period. Stops early on WM_QUIT.
int RunFor(std::uint64_t ms, bool* quit = nullptr);
// Lets ms of virtual time pass without dispatching anything.
void AdvanceClock(std::uint64_t ms);

// The screen as composed now (32 bits per pixel), and one window as the
// screen shows it (its window rectangle; pixels outside its window region
// show what lies below).
[[nodiscard]] Dib ComposeScreen();
[[nodiscard]] Dib CaptureWindow(HWND hwnd);
[[nodiscard]] COLORREF ScreenPixel(int x, int y);
void SaveScreenshot(const std::string& path);
void SaveWindowScreenshot(HWND hwnd, const std::string& path);

// Beeps sounded since the desktop was reset.
[[nodiscard]] int BeepCount();
// Replaces the start of a program by ShellExecute: the hook gets the program
// and the one argument. An empty hook restores the real start.
void SetShellExecuteHook(std::function<void(const std::string& program, const std::string& argument)> hook);

}  // namespace desktop
}  // namespace bellcut
