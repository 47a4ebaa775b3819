// ExecuteDialog: shows the dialog window modally, asks the responder, and
// runs the message loop until a button, a key, the responder or the end of
// the application settles the answer.
#include <algorithm>
#include <memory>
#include <optional>

#include "platform/controls/DialogWindow.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/windowing/Desktop.h"
#include "platform/windowing/WinUser.h"

namespace bellcut {
namespace {

using dialog_detail::DialogState;

// Disables the other top-level windows while the dialog is up, and brings
// back what it found.
class TaskWindowsDisabled {
 public:
  TaskWindowsDisabled() {
    for (HWND h = GetTopWindow(nullptr); h != nullptr; h = GetWindow(h, GW_HWNDNEXT))
      if (IsWindowVisible(h) && IsWindowEnabled(h)) disabled_.push_back(h);
    for (HWND h : disabled_) EnableWindow(h, FALSE);
  }
  ~TaskWindowsDisabled() {
    for (HWND h : disabled_)
      if (IsWindow(h)) EnableWindow(h, TRUE);
  }
  TaskWindowsDisabled(const TaskWindowsDisabled&) = delete;
  TaskWindowsDisabled& operator=(const TaskWindowsDisabled&) = delete;

 private:
  std::vector<HWND> disabled_;
};

class WindowGuard {
 public:
  WindowGuard() = default;
  ~WindowGuard() {
    if (hwnd != nullptr && IsWindow(hwnd)) DestroyWindow(hwnd);
  }
  WindowGuard(const WindowGuard&) = delete;
  WindowGuard& operator=(const WindowGuard&) = delete;
  HWND hwnd = nullptr;
};

// Runs the loop until the dialog has its result: the window's own (a button,
// a key), the responder's once its time has come, or the cancel answer when
// the application ends or nothing could ever answer.
void RunModalLoop(DialogState& s, const DialogAnswer& answer) {
  const std::uint64_t deadline = DesktopTime() + answer.AfterMs;
  while (s.Result == mrNone) {
    if (Application.Terminated()) {
      s.Result = s.Request.CancelResult;
      break;
    }
    // What is due by the deadline is delivered before the answer.
    if (Application.ProcessMessage()) continue;
    if (answer.Result != mrNone && DesktopTime() >= deadline) {
      s.Result = answer.Result;
      break;
    }
    if (answer.Result != mrNone) {
      // Wait for the next tick or the answer, whichever is due first: every
      // timer still ticks when due, and a long wait takes one step per tick.
      const std::optional<std::uint64_t> tick = NextTimerDue();
      DesktopWait(tick ? std::min(deadline, *tick) : deadline);
    } else if (IsIdleForever() || !WaitMessage()) {
      s.Result = s.Request.CancelResult;  // nobody can ever answer
    }
  }
}

}  // namespace

int ExecuteDialog(DialogRequest Request) {
  if (Request.CancelResult == mrNone) Request.CancelResult = Request.DefaultResult;
  auto state = std::make_shared<DialogState>();
  state->Request = std::move(Request);
  DialogState& s = *state;
  s.Pressed.assign(s.Request.Buttons.size(), false);
  s.Inside.assign(s.Request.Buttons.size(), false);
  const TPoint client = dialog_detail::Layout(s);

  const HWND previousFocus = GetFocus();
  TaskWindowsDisabled disabled;
  WindowGuard window;
  window.hwnd = dialog_detail::CreateDialogWindow(state, client);
  s.Window = window.hwnd;
  s.Request.Window = window.hwnd;
  ShowWindow(window.hwnd, SW_SHOW);
  SetFocus(window.hwnd);
  UpdateWindow(window.hwnd);

  DialogResponder& responder = dialog_detail::CurrentDialogResponder();
  RunModalLoop(s, responder.Respond(s.Request));
  responder.Finished(s.Request, s.Result);
  if (GetCapture() != nullptr && (GetCapture() == window.hwnd || IsChild(window.hwnd, GetCapture())))
    ReleaseCapture();
  DestroyWindow(window.hwnd);
  window.hwnd = nullptr;
  if (previousFocus != nullptr && IsWindow(previousFocus)) SetFocus(previousFocus);
  return s.Result;
}

}  // namespace bellcut
