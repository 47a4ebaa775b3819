// The window system's handle, message and flag vocabulary, with the
// platform's own names and numbers so that message-handling code reads as it
// does on the platform.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Types.h"

namespace bellcut {

using LRESULT = std::intptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using UINT = unsigned;
using DWORD = std::uint32_t;
using BOOL = int;
using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using SHORT = std::int16_t;
using WORD = std::uint16_t;

// BOOL is an int, so callers test results against FALSE rather than TRUE: GetMessage, for one,
// returns -1 when nothing can ever arrive, which is nonzero but not TRUE.
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// HWND__ is only declared, never defined, so a handle cannot be dereferenced and will not convert
// to or from other pointer types. The window system finds the window behind a handle through its
// handle table.
struct HWND__;
using HWND = HWND__*;

using WNDPROC = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// Special places in the z-order (SetWindowPos).
inline const HWND HWND_TOP = nullptr;
// These are small integers cast to pointers, used only for comparison. HWND_TOPMOST and
// HWND_THREAD_ONLY share the value -1, so which one is meant depends on the call: SetWindowPos
// reads -1 as a z-order place, PeekMessage and GetMessage as a filter.
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(std::intptr_t{1});
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(std::intptr_t{-1});
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(std::intptr_t{-2});
// PeekMessage/GetMessage filter that selects thread messages only.
inline const HWND HWND_THREAD_ONLY = reinterpret_cast<HWND>(std::intptr_t{-1});

// A null hwnd marks a thread message, the kind PostMessage posts when given no window.
struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  TPoint pt{};
};

// PAINTSTRUCT is filled by BeginPaint and handed back to EndPaint. hdc is the paint DC, whose clip
// is the update region within the visible client area.
struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;
  TRect rcPaint{};
};

// WINDOWPOS carries SetWindowPos's arguments: hwndInsertAfter may be a window or one of the HWND_*
// places above, and flags combines SWP_* bits.
struct WINDOWPOS {
  HWND hwnd = nullptr;
  HWND hwndInsertAfter = nullptr;
  int x = 0, y = 0, cx = 0, cy = 0;
  UINT flags = 0;
};

// CREATESTRUCT is only declared here; WinUser.h defines it, next to the CreateParams it is built
// from.
struct CREATESTRUCT;

// --- messages ----------------------------------------------------------------
enum : UINT {
  // Message numbers keep the platform's values. Duplicates such as WM_KEYFIRST and WM_KEYDOWN are
  // deliberate, so that FIRST..LAST pairs can serve as range filters for PeekMessage and
  // GetMessage. Private messages start at WM_USER or WM_APP.
  WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003, WM_SIZE = 0x0005,
  WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008, WM_ENABLE = 0x000A,
  WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D, WM_GETTEXTLENGTH = 0x000E, WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010, WM_QUIT = 0x0012, WM_ERASEBKGND = 0x0014, WM_SHOWWINDOW = 0x0018,
  WM_WINDOWPOSCHANGING = 0x0046, WM_WINDOWPOSCHANGED = 0x0047,
  WM_NCCREATE = 0x0081, WM_NCDESTROY = 0x0082, WM_NCCALCSIZE = 0x0083, WM_NCHITTEST = 0x0084,
  WM_NCPAINT = 0x0085,
  WM_NCMOUSEMOVE = 0x00A0, WM_NCLBUTTONDOWN = 0x00A1, WM_NCLBUTTONUP = 0x00A2, WM_NCLBUTTONDBLCLK = 0x00A3,
  WM_NCRBUTTONDOWN = 0x00A4, WM_NCRBUTTONUP = 0x00A5, WM_NCRBUTTONDBLCLK = 0x00A6,
  WM_NCMBUTTONDOWN = 0x00A7, WM_NCMBUTTONUP = 0x00A8, WM_NCMBUTTONDBLCLK = 0x00A9,
  WM_KEYFIRST = 0x0100, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102,
  WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106, WM_KEYLAST = 0x0108,
  WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113,
  WM_MOUSEFIRST = 0x0200, WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202,
  WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205, WM_RBUTTONDBLCLK = 0x0206,
  WM_MBUTTONDOWN = 0x0207, WM_MBUTTONUP = 0x0208, WM_MBUTTONDBLCLK = 0x0209, WM_MOUSELAST = 0x0209,
  WM_CAPTURECHANGED = 0x0215,
  WM_USER = 0x0400, WM_APP = 0x8000,
};

// WM_SYSCOMMAND codes.
enum : UINT { SC_MOVE = 0xF010, SC_CLOSE = 0xF060 };

// WM_NCHITTEST results.
enum : int {
  // A window that answers HTTRANSPARENT lets the pointer through to the window below it at that
  // point.
  HTERROR = -2, HTTRANSPARENT = -1, HTNOWHERE = 0, HTCLIENT = 1, HTCAPTION = 2, HTBORDER = 18, HTCLOSE = 20,
};

// Mouse-message key flags (wParam).
enum : WPARAM { MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08, MK_MBUTTON = 0x10 };

// Virtual keys the window system tracks itself.
enum : int {
  VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_CANCEL = 0x03, VK_MBUTTON = 0x04, VK_BACK = 0x08, VK_TAB = 0x09,
  VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14,
  VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24,
  VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D,
  VK_DELETE = 0x2E, VK_LWIN = 0x5B, VK_APPS = 0x5D, VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B,
  VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91,
};

// --- window styles -----------------------------------------------------------
enum : DWORD {
  // WS_CAPTION is WS_BORDER | WS_DLGFRAME (0x00800000 | 0x00400000), so a caption test must check
  // both bits, as in (Style & WS_CAPTION) == WS_CAPTION. WS_BORDER alone gives only a 1-pixel
  // border.
  WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000,
  WS_DISABLED = 0x08000000, WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000,
  WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000, WS_DLGFRAME = 0x00400000, WS_SYSMENU = 0x00080000,
  WS_THICKFRAME = 0x00040000, WS_TABSTOP = 0x00010000,
};
// WS_EX_TOPMOST puts a top-level window in the upper z-order band. WS_EX_TOOLWINDOW gives it the
// 17-pixel caption instead of the 19-pixel one and keeps it off the taskbar list.
enum : DWORD { WS_EX_DLGMODALFRAME = 0x00000001, WS_EX_TOPMOST = 0x00000008, WS_EX_TOOLWINDOW = 0x00000080 };
// Class styles.
enum : UINT { CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002, CS_DBLCLKS = 0x0008 };

// ShowWindow commands.
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_SHOWNA = 8 };

// SetWindowPos flags.
enum : UINT {
  // These flags are single bits and combine with |; the NO* flags leave the matching argument of
  // SetWindowPos unused.
  SWP_NOSIZE = 0x0001, SWP_NOMOVE = 0x0002, SWP_NOZORDER = 0x0004, SWP_NOREDRAW = 0x0008,
  SWP_NOACTIVATE = 0x0010, SWP_FRAMECHANGED = 0x0020, SWP_SHOWWINDOW = 0x0040, SWP_HIDEWINDOW = 0x0080,
};

// PeekMessage flags.
enum : UINT { PM_NOREMOVE = 0x0000, PM_REMOVE = 0x0001 };

// RedrawWindow flags.
enum : UINT {
  RDW_INVALIDATE = 0x0001, RDW_INTERNALPAINT = 0x0002, RDW_ERASE = 0x0004, RDW_VALIDATE = 0x0008,
  RDW_NOINTERNALPAINT = 0x0010, RDW_NOERASE = 0x0020, RDW_NOCHILDREN = 0x0040, RDW_ALLCHILDREN = 0x0080,
  RDW_UPDATENOW = 0x0100, RDW_ERASENOW = 0x0200, RDW_FRAME = 0x0400, RDW_NOFRAME = 0x0800,
};

// ChildWindowFromPointEx flags.
enum : UINT { CWP_ALL = 0, CWP_SKIPINVISIBLE = 1, CWP_SKIPDISABLED = 2, CWP_SKIPTRANSPARENT = 4 };

// GetWindowLongPtr indexes.
enum : int { GWLP_ID = -12, GWL_STYLE = -16, GWL_EXSTYLE = -20, GWLP_USERDATA = -21 };

// GetSystemMetrics indexes.
enum : int {
  // SM_CXDLGFRAME and SM_CXFIXEDFRAME share the value 7, as the Y pair shares 8; they are two
  // names for the same metric.
  SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4, SM_CXBORDER = 5,
  SM_CYBORDER = 6, SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8, SM_CXFIXEDFRAME = 7, SM_CYFIXEDFRAME = 8,
  SM_CXICON = 11, SM_CYICON = 12, SM_SWAPBUTTON = 23, SM_CXSIZE = 30, SM_CYSIZE = 31,
  SM_CXDOUBLECLK = 36, SM_CYDOUBLECLK = 37, SM_CMOUSEBUTTONS = 43, SM_CYSMCAPTION = 51,
  SM_CXSMSIZE = 52, SM_CYSMSIZE = 53,
};

// MessageBeep types.
enum : UINT { MB_OK = 0x00000000, MB_ICONHAND = 0x00000010, MB_ICONQUESTION = 0x00000020,
              MB_ICONEXCLAMATION = 0x00000030, MB_ICONASTERISK = 0x00000040 };

// --- packing helpers ---------------------------------------------------------
[[nodiscard]] constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
[[nodiscard]] constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
// Each half is cut to 16 bits and the result zero-extended from 32 bits. For example,
// MAKELPARAM(-1, 2) gives 0x0002FFFF, a positive LPARAM, and GET_X_LPARAM and GET_Y_LPARAM read it
// back as -1 and 2.
[[nodiscard]] constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>(static_cast<std::uint32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
// Signed coordinates of a mouse message: client positions left of or above
// the window (under capture) come out negative.
[[nodiscard]] constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lp))); }
// The cast through SHORT gives bit 15 its sign again, so 0xFFFF reads as -1 rather than 65535.
[[nodiscard]] constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lp))); }

}  // namespace bellcut
