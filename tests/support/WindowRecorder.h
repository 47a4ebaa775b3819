// Builders for the windows the window-system suites make: top-level and
// child windows whose procedure paints one colour and records every message
// it gets, with queries over that record.
#pragma once

#include <map>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/windowing/WinUser.h"

namespace bellcut::test {

struct Received {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class WindowRecorder {
 public:
  // A window proc that records every message and fills its paint area with colour.
  WNDPROC Recorder(COLORREF colour) {
    return [this, colour](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      log.push_back({h, m, w, l});
      if (m == WM_PAINT) {
        ++paints[h];
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        TRect client;
        GetClientRect(h, &client);
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, client, brush);
        DeleteObject(brush);
        EndPaint(h, &ps);
        return 0;
      }
      return DefWindowProc(h, m, w, l);
    };
  }

  HWND TopLevel(TRect r, COLORREF colour, DWORD style = WS_POPUP | WS_VISIBLE, DWORD exStyle = 0) {
    CreateParams p;
    p.Style = style;
    p.ExStyle = exStyle;
    Place(p, r);
    p.WndProc = Recorder(colour);
    return CreateWindowEx(p);
  }

  HWND Child(HWND parent, TRect r, COLORREF colour, UINT classStyle = 0) {
    CreateParams p;
    p.Style = WS_CHILD | WS_VISIBLE;
    p.ClassStyle = classStyle;
    p.Parent = parent;
    Place(p, r);
    p.WndProc = Recorder(colour);
    return CreateWindowEx(p);
  }

  [[nodiscard]] std::vector<UINT> MessagesOf(HWND h) const {
    std::vector<UINT> out;
    for (const auto& r : log)
      if (r.hwnd == h) out.push_back(r.message);
    return out;
  }
  [[nodiscard]] int Count(HWND h, UINT message) const {
    int n = 0;
    for (const auto& r : log) n += r.hwnd == h && r.message == message ? 1 : 0;
    return n;
  }

  std::vector<Received> log;
  std::map<HWND, int> paints;

 private:
  static void Place(CreateParams& p, TRect r) {
    p.X = r.Left;
    p.Y = r.Top;
    p.Width = r.Width();
    p.Height = r.Height();
  }
};

}  // namespace bellcut::test
