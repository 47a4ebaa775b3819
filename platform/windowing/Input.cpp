// Pointer and keyboard input. Injected events wait in an input queue, as a
// device's do; each is turned into a message only when the loop retrieves it,
// so the target, the capture, the key state and double clicks are those of
// that moment (a press handled before a move has set the capture the move
// then obeys).
#include <algorithm>
#include <cstdlib>

#include "platform/windowing/WindowSystem.h"

namespace bellcut {
namespace windowing {
namespace {

// A null filter takes any window. HWND_THREAD_ONLY takes none, because every message that reaches
// this test has a window.
bool HwndMatches(HWND filter, HWND hwnd) {
  if (filter == nullptr) return true;
  if (filter == HWND_THREAD_ONLY) return false;
  return hwnd == filter;
}

// Index 0 is left, 1 is right and any other index is middle.
int VkOfButton(int button) { return button == 0 ? VK_LBUTTON : button == 1 ? VK_RBUTTON : VK_MBUTTON; }

// The high bit means held. The low bit flips only when the key goes from up to down: 0 then press
// gives 0x81, a second press stays 0x81, release gives 0x01, and the next press gives 0x80.
void SetKey(std::uint8_t* state, int vk, bool down) {
  std::uint8_t& s = state[vk & 0xFF];
  if (down && (s & 0x80) == 0) s ^= 1;  // each press toggles
  s = static_cast<std::uint8_t>(down ? (s | 0x80) : (s & ~0x80));
}

// Reads the state it is given, which is the event-time copy, so a button just pressed is included.
WPARAM MouseKeys(const std::uint8_t* state) {
  WPARAM keys = 0;
  if ((state[VK_LBUTTON] & 0x80) != 0) keys |= MK_LBUTTON;
  if ((state[VK_RBUTTON] & 0x80) != 0) keys |= MK_RBUTTON;
  if ((state[VK_MBUTTON] & 0x80) != 0) keys |= MK_MBUTTON;
  if ((state[VK_SHIFT] & 0x80) != 0) keys |= MK_SHIFT;
  if ((state[VK_CONTROL] & 0x80) != 0) keys |= MK_CONTROL;
  return keys;
}

// TopOf takes a non-const pointer, and the window is only read here.
TPoint TopOrigin(const Window* w) {
  const Window* top = WindowSystem::TopOf(const_cast<Window*>(w));
  return {top->Rect.Left, top->Rect.Top};
}

}  // namespace

namespace {

bool PassedOver(const std::vector<HWND>& passOver, const Window* w) {
  return std::find(passOver.begin(), passOver.end(), w->Handle) != passOver.end();
}

}  // namespace

// The root's children are scanned from last to first, so later windows count as on top. The point
// is clamped and tested against each visible top-level window's shape in its own coordinates.
Window* WindowSystem::HitTopLevel(TPoint screen, const std::vector<HWND>& passOver) const {
  screen = ClampPoint(screen);
  for (auto it = root_.Children.rbegin(); it != root_.Children.rend(); ++it) {
    const Window* top = *it;
    if ((top->Style & WS_VISIBLE) == 0 || PassedOver(passOver, top)) continue;
    if (ShapeInTop(top).Contains(screen.X - top->Rect.Left, screen.Y - top->Rect.Top)) return *it;
  }
  return nullptr;
}

// Descends while the point lies in the current window's client area and some visible child,
// enabled when skipDisabled is set, contains it. A point over a window's frame or caption
// therefore stops at that window and never reaches its children.
Window* WindowSystem::DeepestAt(Window* w, TPoint screen, bool skipDisabled, const std::vector<HWND>& passOver) const {
  const TPoint p = ClampPoint(screen) - TopOrigin(w);
  for (;;) {
    const TPoint o = WindowOriginInTop(w);
    if (!ClientRectInWindow(w).Offset(o.X, o.Y).Contains(p.X, p.Y)) return w;
    Window* next = nullptr;
    for (auto it = w->Children.rbegin(); it != w->Children.rend(); ++it) {
      Window* c = *it;
      if ((c->Style & WS_VISIBLE) == 0 || (skipDisabled && (c->Style & WS_DISABLED) != 0)) continue;
      if (PassedOver(passOver, c)) continue;
      if (ShapeInTop(c).Contains(p.X, p.Y)) {
        next = c;
        break;
      }
    }
    if (next == nullptr) return w;
    w = next;
  }
}

namespace {

// The window a pointer event at pos goes to, and its hit-test code: the
// capture window, else the deepest enabled window there. A window answering
// HTTRANSPARENT hands the pointer to whatever lies below it there: a sibling
// under it, its parent, or the next top-level window. Each window is asked
// at most once.
Window* PointerTarget(WindowSystem& ws, TPoint pos, int* hit) {
  *hit = HTCLIENT;
  // The capture window takes every pointer event without a hit test or an enabled check, so it
  // always gets client-area messages, even for points outside it.
  if (Window* captured = ws.Find(ws.CaptureHwnd)) return captured;
  std::vector<HWND> transparent;
  for (;;) {
    Window* top = ws.HitTopLevel(pos, transparent);
    Window* target = top != nullptr ? ws.DeepestAt(top, pos, true, transparent) : nullptr;
    // Disabled windows get no pointer input.
    if (target == nullptr || !WindowSystem::Enabled(target)) return nullptr;
    const HWND h = target->Handle;
    *hit = static_cast<int>(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(pos.X, pos.Y)));
    // Looked up again because the WM_NCHITTEST handler may have destroyed the window; target is
    // then null and the event is dropped.
    target = ws.Find(h);
    if (*hit == HTTRANSPARENT) {
      transparent.push_back(h);
      continue;
    }
    // HTNOWHERE and HTERROR drop the event instead of trying the windows below.
    if (*hit == HTNOWHERE || *hit == HTERROR) return nullptr;
    return target;
  }
}

// The message of a pointer event (none when no window takes it), with the
// key state as of the event; true in *isDouble for a press that completes a
// double click.
void PointerMessage(WindowSystem& ws, const InputEvent& ev, std::uint8_t* keys, MSG& m, bool* isDouble) {
  const bool isDown = ev.Kind == InputKind::ButtonDown;
  // The event-time copy changes before the message is built, so wParam shows a pressed button as
  // down and a released one as up.
  if (ev.Kind != InputKind::Move) SetKey(keys, VkOfButton(ev.Button), isDown);
  int hit = HTCLIENT;
  Window* target = PointerTarget(ws, ev.Pos, &hit);
  if (target == nullptr) return;
  m.hwnd = target->Handle;
  // Relies on the message layout of the platform: move + 3 * button + 1 is down and + 2 is up.
  // Left gives +1 and +2, right gives +4 and +5, middle gives +7 and +8. The same offsets apply
  // after WM_NCMOUSEMOVE.
  const UINT offset = ev.Kind == InputKind::Move ? 0u : static_cast<UINT>(3 * ev.Button + (isDown ? 1 : 2));
  if (hit == HTCLIENT) {
    // Client messages carry client coordinates and the key flags. Non-client messages carry screen
    // coordinates and the hit code.
    const TPoint c = ev.Pos - WindowSystem::ClientOriginOnScreen(target);
    m.message = WM_MOUSEMOVE + offset;
    m.wParam = MouseKeys(keys);
    m.lParam = MAKELPARAM(c.X, c.Y);
  } else {
    m.message = WM_NCMOUSEMOVE + offset;
    m.wParam = static_cast<WPARAM>(hit);
    m.lParam = MAKELPARAM(ev.Pos.X, ev.Pos.Y);
  }
  const LastClick& last = ws.Last;
  // A double click needs a CS_DBLCLKS class, the same button and window as the last recorded
  // press, no more than kDoubleClickTime between them, and at most kDoubleClickWidth / 2 pixels of
  // travel on each axis.
  if (isDown && (target->ClassStyle & CS_DBLCLKS) != 0 && last.Valid && last.Button == ev.Button &&
      last.Hwnd == target->Handle && ev.Time - last.Time <= kDoubleClickTime &&
      std::abs(ev.Pos.X - last.Pos.X) <= kDoubleClickWidth / 2 &&
      std::abs(ev.Pos.Y - last.Pos.Y) <= kDoubleClickWidth / 2) {
    *isDouble = true;
    // The double-click code is two above the down code in both the client and the non-client
    // range.
    m.message += 2;  // ...BUTTONDOWN -> ...BUTTONDBLCLK
  }
}

// The message of a key or character event, to the focused window.
void KeyMessage(WindowSystem& ws, const InputEvent& ev, std::uint8_t* keys, MSG& m) {
  const bool down = ev.Kind == InputKind::KeyDown;
  // Character events leave the key state alone.
  if (ev.Kind != InputKind::Char) SetKey(keys, ev.Key, down);
  Window* target = ws.Find(ws.FocusHwnd);
  if (target == nullptr) return;
  m.hwnd = target->Handle;
  // Also true when the event is Alt itself. The release clears Alt's bit before this test, and
  // this keeps Alt's own key-up a WM_SYSKEYUP.
  const bool alt = (keys[VK_MENU] & 0x80) != 0 || ev.Key == VK_MENU;
  if (ev.Kind == InputKind::Char) {
    m.message = WM_CHAR;
    m.lParam = 1;
  } else {
    m.message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    // A repeat count of 1. A key-up also sets bits 30 and 31 (previously down, now released).
    m.lParam = down ? 1 : static_cast<LPARAM>(0xC0000001u);
  }
  m.wParam = static_cast<WPARAM>(ev.Key);
}

}  // namespace

// Only the head of the input queue is ever translated, against a copy of KeyState. When its
// message fails the filter, nothing is consumed and false comes back, so later input never
// overtakes it. A peek without remove leaves the event to be translated again, perhaps to another
// target.
bool WindowSystem::TakeInput(MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
  while (!Input.empty()) {
    const InputEvent ev = Input.front();
    MSG m{nullptr, 0, 0, 0, static_cast<DWORD>(ev.Time), ev.Pos};
    std::uint8_t keys[256];
    std::copy(std::begin(KeyState), std::end(KeyState), keys);
    bool clickIsDouble = false;
    const bool isDown = ev.Kind == InputKind::ButtonDown;
    if (ev.Kind == InputKind::Move || ev.Kind == InputKind::ButtonDown || ev.Kind == InputKind::ButtonUp)
      PointerMessage(*this, ev, keys, m, &clickIsDouble);
    else
      KeyMessage(*this, ev, keys, m);

    // An event no window takes is always consumed, and its key change still applies.
    const bool dropped = m.hwnd == nullptr;
    if (!dropped && !(HwndMatches(filter, m.hwnd) && InFilter(m.message, min, max))) return false;
    if (dropped || remove) {
      Input.pop_front();
      std::copy(std::begin(keys), std::end(keys), std::begin(KeyState));
      if (isDown) {
        // Clearing after a double click makes a third press start a new pair. A press that no
        // window took also breaks the pair.
        if (clickIsDouble || dropped) {
          Last = {};
        } else {
          Last = LastClick{true, ev.Button, m.hwnd, ev.Time, ev.Pos};
        }
      }
    }
    if (dropped) continue;
    *msg = m;
    return true;
  }
  return false;
}

// Keeps the pointer's offset from the window's start: with a grab at x 100 and a start left of 50,
// the pointer at 130 puts the left edge at 80.
void WindowSystem::MoveLoop(Window* w, TPoint grab) {
  const HWND hwnd = w->Handle;
  const TRect start = w->Rect;
  const auto moveTo = [&](TPoint pointer) {
    // Saturating: the window system clamps the position anyway.
    const auto offset = [](int from, int by) {
      // Summing in long long keeps an extreme pointer from overflowing int.
      return static_cast<int>(std::clamp<long long>(static_cast<long long>(from) + by, -kMaxWindowCoord,
                                                    kMaxWindowCoord));
    };
    const TPoint p = ClampPoint(pointer);
    SetWindowPos(hwnd, nullptr, offset(start.Left, p.X - grab.X), offset(start.Top, p.Y - grab.Y), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  // Pointer input then comes here wherever the pointer is, because PointerTarget gives the capture
  // window first.
  SetCapture(hwnd);
  for (;;) {
    // Checked on every turn because a dispatched message may destroy the window or move the
    // capture.
    if (Find(hwnd) == nullptr || GetCapture() != hwnd) break;  // destroyed, or the capture taken away
    MSG m;
    if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      // A desktop without input of its own has had all its input queued
      // already: when that is used up, the move ends where it got to.
      if (!Backend().HasOutsideInput() || !WaitMessage()) break;
      continue;
    }
    if (m.message == WM_QUIT) {
      // The peek consumed WM_QUIT, so it is posted again.
      PostQuitMessage(static_cast<int>(m.wParam));  // for the loop that waits for it
      break;
    }
    if (m.message == WM_MOUSEMOVE) {
      moveTo(m.pt);
    } else if (m.message == WM_LBUTTONUP) {
      moveTo(m.pt);
      break;
    } else if (m.message == WM_KEYDOWN && m.wParam == static_cast<WPARAM>(VK_ESCAPE)) {
      // Escape puts the window back where the move began.
      SetWindowPos(hwnd, nullptr, start.Left, start.Top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    } else if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
               (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)) {
      // Other pointer and keyboard input belongs to the move and goes nowhere.
    } else {
      DispatchMessage(&m);
    }
  }
  // A capture that another window has taken meanwhile is left alone.
  if (GetCapture() == hwnd) ReleaseCapture();
}

}  // namespace windowing

using windowing::WS;
using windowing::Window;
using windowing::WindowSystem;

// An unknown handle is refused: null comes back and the capture is unchanged. The old holder hears
// WM_CAPTURECHANGED after the switch, with the new holder in lParam, and hears nothing when the
// same window captures again.
HWND SetCapture(HWND hwnd) {
  auto& ws = WS();
  if (hwnd != nullptr && ws.Find(hwnd) == nullptr) return nullptr;
  const HWND old = ws.CaptureHwnd;
  ws.CaptureHwnd = hwnd;
  if (old != nullptr && old != hwnd) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  auto& ws = WS();
  const HWND old = ws.CaptureHwnd;
  ws.CaptureHwnd = nullptr;
  if (old != nullptr) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

// A handle left by a destroyed window reads as no capture.
HWND GetCapture() { return WS().Find(WS().CaptureHwnd) != nullptr ? WS().CaptureHwnd : nullptr; }

// An unknown or disabled window is refused without messages. WM_SETFOCUS goes out only if the
// WM_KILLFOCUS handler did not move the focus elsewhere.
HWND SetFocus(HWND hwnd) {
  auto& ws = WS();
  if (hwnd != nullptr) {
    Window* w = ws.Find(hwnd);
    if (w == nullptr || !WindowSystem::Enabled(w)) return nullptr;
  }
  const HWND old = ws.Find(ws.FocusHwnd) != nullptr ? ws.FocusHwnd : nullptr;
  if (old == hwnd) return old;
  ws.FocusHwnd = hwnd;
  if (old != nullptr) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd != nullptr && ws.FocusHwnd == hwnd) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() { return WS().Find(WS().FocusHwnd) != nullptr ? WS().FocusHwnd : nullptr; }

// Reads the state as of the input the loop has retrieved, not as injected: 0x8000 when down, 1 for
// the toggle.
SHORT GetKeyState(int vkey) {
  const std::uint8_t s = WS().KeyState[vkey & 0xFF];
  return static_cast<SHORT>(((s & 0x80) != 0 ? 0x8000 : 0) | (s & 1));
}

// Reads the state as injected, before the loop sees it, and has no toggle bit.
SHORT GetAsyncKeyState(int vkey) {
  const std::uint8_t s = WS().AsyncState[vkey & 0xFF];
  return static_cast<SHORT>((s & 0x80) != 0 ? 0x8000 : 0);
}

BOOL GetCursorPos(TPoint* point) {
  if (point == nullptr) return FALSE;
  *point = WS().Cursor;
  return TRUE;
}

// Queues a move event as well, so a WM_MOUSEMOVE follows on the next retrieval.
BOOL SetCursorPos(int x, int y) {
  desktop::MoveMouse(x, y);
  return TRUE;
}

// Neither asks WM_NCHITTEST nor passes over transparent windows. Disabled children are skipped,
// but a disabled top-level window can be returned.
HWND WindowFromPoint(TPoint point) {
  Window* top = WS().HitTopLevel(point);
  return top != nullptr ? WS().DeepestAt(top, point, true)->Handle : nullptr;
}

// The point is in the parent's client coordinates, clamped first. Outside the client area the
// result is null; over no child it is the parent itself. The topmost matching child wins.
HWND ChildWindowFromPointEx(HWND parent, TPoint point, UINT flags) {
  Window* p = WS().Find(parent);
  if (p == nullptr) return nullptr;
  const TRect c = WindowSystem::ClientRectInWindow(p);
  point = windowing::ClampPoint(point);
  // The client rectangle is rebuilt at 0,0 because the point is relative to the client origin.
  if (!TRect{0, 0, c.Width(), c.Height()}.Contains(point.X, point.Y)) return nullptr;
  const TPoint inTop = point + WindowSystem::ClientOriginInTop(p);
  for (auto it = p->Children.rbegin(); it != p->Children.rend(); ++it) {
    const Window* child = *it;
    if ((flags & CWP_SKIPINVISIBLE) != 0 && (child->Style & WS_VISIBLE) == 0) continue;
    if ((flags & CWP_SKIPDISABLED) != 0 && (child->Style & WS_DISABLED) != 0) continue;
    if (WindowSystem::ShapeInTop(child).Contains(inTop.X, inTop.Y)) return child->Handle;
  }
  return parent;
}

// With no skip flags, hidden and disabled children are found too.
HWND ChildWindowFromPoint(HWND parent, TPoint point) { return ChildWindowFromPointEx(parent, point, CWP_ALL); }

UINT GetDoubleClickTime() { return windowing::kDoubleClickTime; }

namespace desktop {
namespace {

// Stamps the current cursor and clock, so button and key events carry the position of the last
// MoveMouse.
void Queue(windowing::InputKind kind, int button, int key) {
  auto& ws = WS();
  ws.Input.push_back(windowing::InputEvent{kind, button, ws.Cursor, key, ws.Now()});
}

int ButtonIndex(MouseButton b) { return b == MouseButton::Left ? 0 : b == MouseButton::Right ? 1 : 2; }

}  // namespace

void MoveMouse(int x, int y) {
  // Takes effect at once and clamped, so GetCursorPos sees it before the loop runs.
  WS().Cursor = windowing::ClampPoint({x, y});
  Queue(windowing::InputKind::Move, 0, 0);
}

void PressMouse(MouseButton button) {
  // Only the asynchronous state changes now; KeyState follows when TakeInput removes the event.
  windowing::SetKey(WS().AsyncState, windowing::VkOfButton(ButtonIndex(button)), true);
  Queue(windowing::InputKind::ButtonDown, ButtonIndex(button), 0);
}

void ReleaseMouse(MouseButton button) {
  windowing::SetKey(WS().AsyncState, windowing::VkOfButton(ButtonIndex(button)), false);
  Queue(windowing::InputKind::ButtonUp, ButtonIndex(button), 0);
}

// All three events share one time stamp, so two Clicks at the same point with no clock advance
// between them form a double click in a CS_DBLCLKS window.
void Click(int x, int y, MouseButton button) {
  MoveMouse(x, y);
  PressMouse(button);
  ReleaseMouse(button);
}

void PressKey(int vkey) {
  windowing::SetKey(WS().AsyncState, vkey, true);
  // Keys outside 0 to 255 wrap into that range, as SetKey's index does.
  Queue(windowing::InputKind::KeyDown, 0, vkey & 0xFF);
}

void ReleaseKey(int vkey) {
  windowing::SetKey(WS().AsyncState, vkey, false);
  Queue(windowing::InputKind::KeyUp, 0, vkey & 0xFF);
}

void TypeText(std::string_view text) {
  // The unsigned char cast gives bytes above 127 as 128 to 255 rather than negative values. Each
  // byte is its own WM_CHAR, so a multibyte UTF-8 character arrives as several.
  for (const char ch : text) Queue(windowing::InputKind::Char, 0, static_cast<unsigned char>(ch));
}

}  // namespace desktop
}  // namespace bellcut
