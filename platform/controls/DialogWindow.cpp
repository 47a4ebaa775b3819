// The dialog window: its layout, painting and the window procedures of the
// dialog and its buttons.
#include "platform/controls/DialogWindow.h"

#include <algorithm>
#include <cctype>

#include "platform/base/Exceptions.h"
#include "platform/controls/StdCtrls.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/graphics/Text.h"
#include "platform/windowing/WinUser.h"

namespace bellcut::dialog_detail {
namespace {

// Pixel sizes in client coordinates; kMaxTextWidth is the widest the text may be before Layout
// wraps it.
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 8;
constexpr int kMaxTextWidth = 420;

// Returns the lowercased character after the first single '&', stepping over "&&" pairs, or 0 when
// there is none or the '&' is last. For "&&Save &As", the pair at the start is skipped and the '&'
// before "As" gives 'a'.
char AccelOf(const std::string& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i + 1])));
  }
  return 0;
}

// Only mtCustom goes without an emblem.
bool HasIcon(TMsgDlgType type) { return type != mtCustom; }

// A simple emblem per kind: a coloured disc-like square with its sign.
void DrawIcon(HDC dc, TMsgDlgType type, int x, int y) {
  COLORREF fill = RGB(0, 90, 200);
  const char* sign = "i";
  switch (type) {
    case mtWarning: fill = RGB(240, 190, 0); sign = "!"; break;
    case mtError: fill = RGB(210, 30, 30); sign = "x"; break;
    case mtConfirmation: sign = "?"; break;
    case mtInformation: break;
    case mtCustom: return;
  }
  const ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(fill));
  // The sign's box is the 32-pixel icon cell inset by 2 on each side, so 28 by 28; the brush guard
  // frees the brush on return.
  const TRect box{x + 2, y + 2, x + kIconSize - 2, y + kIconSize - 2};
  FillRect(dc, box, brush.get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  TRect r = box;
  DrawTextA(dc, sign, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void PaintDialog(DialogState& s, HWND hwnd) {
  PAINTSTRUCT ps;
  // Text layout may throw: the paint DC and the brush go back on every path.
  const ScopedDC paint(BeginPaint(hwnd, &ps), [hwnd, &ps](HDC) { EndPaint(hwnd, &ps); });
  const HDC dc = paint.get();
  TRect client;
  GetClientRect(hwnd, &client);
  {
    // The inner scope frees the background brush before the text is drawn.
    const ScopedGdiObject<HBRUSH> face(CreateSolidBrush(ColorToRGB(clBtnFace)));
    FillRect(dc, client, face.get());
  }
  // This matches the icon test in Layout, so the icon fills the space Layout left to the left of
  // TextRect.
  if (HasIcon(s.Request.Type) && s.Request.Kind != DialogKind::Message)
    DrawIcon(dc, s.Request.Type, kMargin, kMargin);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(clWindowText));
  // DrawTextA is handed a copy, so TextRect from Layout stays as it was for later paints.
  TRect r = s.TextRect;
  DrawTextA(dc, s.Request.Text.c_str(), static_cast<int>(s.Request.Text.size()), &r, DT_WORDBREAK | DT_NOPREFIX);
}

LRESULT DialogProc(DialogState& s, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      PaintDialog(s, hwnd);
      return 0;
    case WM_CLOSE:
      // The window is not destroyed here: setting Result ends the modal loop, and the caller
      // destroys the window.
      s.Result = s.Request.CancelResult;
      return 0;
    case WM_KEYDOWN:
      // Enter answers only when there is a default result; Escape always gives the cancel result.
      if (wParam == VK_RETURN && s.Request.DefaultResult != mrNone) s.Result = s.Request.DefaultResult;
      if (wParam == VK_ESCAPE) s.Result = s.Request.CancelResult;
      return 0;
    case WM_CHAR: {
      // Only the low byte is used, lowercased. The first button whose accelerator matches wins,
      // and the c != 0 test keeps NUL from matching buttons that have no accelerator.
      const char c = static_cast<char>(std::tolower(static_cast<int>(wParam & 0xFF)));
      for (const DialogButton& b : s.Request.Buttons)
        if (c != 0 && AccelOf(b.Caption) == c) {
          s.Result = b.Result;
          break;
        }
      return 0;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// i indexes Buttons, Pressed and Inside together; the caller sizes all three alike.
LRESULT ButtonProc(DialogState& s, std::size_t i, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TRect client;
  GetClientRect(hwnd, &client);
  // Kept as a lambda so the point is read from lParam only for mouse messages.
  const auto inside = [&] { return client.Contains(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); };
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const ScopedDC dc(BeginPaint(hwnd, &ps), [hwnd, &ps](HDC) { EndPaint(hwnd, &ps); });
      const DialogButton& b = s.Request.Buttons[i];
      // The face looks pushed only while the press is held with the pointer over it; the default
      // button is marked.
      DrawButtonFace(dc.get(), client, b.Caption, nullptr, s.Pressed[i] && s.Inside[i],
                     b.Result == s.Request.DefaultResult, true);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Capture keeps move and release messages coming here even when the pointer leaves the
      // button.
      SetCapture(hwnd);
      s.Pressed[i] = true;
      s.Inside[i] = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_MOUSEMOVE:
      // A repaint happens only when the pointer crosses the button's edge during a press.
      if (s.Pressed[i] && s.Inside[i] != inside()) {
        s.Inside[i] = inside();
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONUP:
      if (s.Pressed[i]) {
        s.Pressed[i] = false;
        ReleaseCapture();
        InvalidateRect(hwnd, nullptr, FALSE);
        // Releasing outside the button ends the press without giving an answer.
        if (inside()) s.Result = s.Request.Buttons[i].Result;
      }
      return 0;
    case WM_CAPTURECHANGED:
      // A press cut short by losing capture gives no later answer.
      s.Pressed[i] = false;
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

// Measures the text wrapped at kMaxTextWidth and returns the client size. For 300×16 text with an
// icon, TextRect is 56,20 to 356,36, contentBottom is 44, two buttons need 158, so the width is
// max(368, 182, 160) = 368 and the height is 60 + 25 + 12 = 97.
TPoint Layout(DialogState& s) {
  const bool icon = HasIcon(s.Request.Type) && s.Request.Kind != DialogKind::Message;
  const int textLeft = kMargin + (icon ? kIconSize + kMargin : 0);
  TRect measure{0, 0, kMaxTextWidth, 0};
  if (!s.Request.Text.empty()) {
    // A memory DC is enough, since DT_CALCRECT only measures; empty text keeps a zero rectangle.
    const ScopedDC dc(CreateCompatibleDC(nullptr));
    DrawTextA(dc.get(), s.Request.Text.c_str(), static_cast<int>(s.Request.Text.size()), &measure,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  } else {
    measure = TRect{0, 0, 0, 0};
  }
  int textTop = kMargin;
  if (icon && measure.Height() < kIconSize) textTop += (kIconSize - measure.Height()) / 2;
  s.TextRect = Bounds(textLeft, textTop, measure.Width(), measure.Height());
  const int contentBottom = std::max(s.TextRect.Bottom, icon ? kMargin + kIconSize : 0);
  const int n = static_cast<int>(s.Request.Buttons.size());
  const int buttonsWidth = n * kButtonWidth + std::max(0, n - 1) * kButtonGap;
  const int width = std::max({s.TextRect.Right + kMargin, buttonsWidth + 2 * kMargin, 160});
  const int buttonsTop = contentBottom + kMargin + 4;
  return {width, buttonsTop + kButtonHeight + kMargin};
}

HWND CreateDialogWindow(const std::shared_ptr<DialogState>& state, TPoint client) {
  DialogState& s = *state;
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;
  TRect outer{0, 0, client.X, client.Y};
  // This grows the client rectangle to the outer size that frame and caption need.
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  const int w = outer.Width();
  const int h = outer.Height();
  CreateParams p;
  p.Style = style;
  p.ExStyle = exStyle;
  p.Caption = s.Request.Caption;
  // The window is centred on the screen.
  p.X = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
  p.Y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  p.Width = w;
  p.Height = h;
  p.Background = ColorToRGB(clBtnFace);
  // Each procedure holds the shared state, so the state outlives any message sent to the window.
  p.WndProc = [state](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DialogProc(*state, hwnd, msg, wParam, lParam);
  };
  const HWND window = CreateWindowEx(p);
  // No buttons exist yet when this throws.
  if (window == nullptr) throw EOutOfResources("Error creating window");

  const int n = static_cast<int>(s.Request.Buttons.size());
  const int buttonsWidth = n * kButtonWidth + std::max(0, n - 1) * kButtonGap;
  // Buttons are centred; in the example above, (368 - 158) / 2 = 105.
  int x = (client.X - buttonsWidth) / 2;
  for (std::size_t i = 0; i < s.Request.Buttons.size(); ++i) {
    CreateParams b;
    b.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    b.Parent = window;
    b.Caption = s.Request.Buttons[i].Caption;
    b.X = x;
    // This is the bottom row, kMargin above the client's lower edge, matching Layout's height.
    b.Y = client.Y - kMargin - kButtonHeight;
    b.Width = kButtonWidth;
    b.Height = kButtonHeight;
    b.WndProc = [state, i](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
      return ButtonProc(*state, i, hwnd, msg, wParam, lParam);
    };
    // The handle is stored on the request's button so a responder can reach it.
    s.Request.Buttons[i].Window = CreateWindowEx(b);
    x += kButtonWidth + kButtonGap;
  }
  return window;
}

}  // namespace bellcut::dialog_detail
