// Windows: geometry and frames, z-order, destruction, handle counts, regions.
#include <algorithm>
#include <climits>
#include <stdexcept>

#include "platform/base/Exceptions.h"
#include "platform/gdi/RegionApi.h"
#include "windowing/WindowingFixture.h"

namespace bellcut::test {
namespace {

using WindowsTest = WindowingTest;

// With a tool-window frame of 3 pixels on each side and a 20-pixel caption band on top, a 600 x
// 600 client grows to 606 x 623 (600 + 3 + 3 wide, 600 + 20 + 3 high).
TEST_F(WindowsTest, ToolWindowFrameAroundClientArea) {
  TRect r{0, 0, 600, 600};
  const DWORD style = WS_CAPTION | WS_SYSMENU;
  ASSERT_TRUE(AdjustWindowRectEx(&r, style, FALSE, WS_EX_TOOLWINDOW));
  EXPECT_EQ(r, (TRect{-3, -20, 603, 603}));
  EXPECT_EQ(r.Width(), 606);
  EXPECT_EQ(r.Height(), 623);

  // The window is created at the adjusted size, so its client area should come out at exactly 600
  // x 600.
  HWND h = TopLevel(Bounds(100, 50, 606, 623), RGB(255, 255, 255), style | WS_VISIBLE, WS_EX_TOOLWINDOW);
  TRect client, window;
  ASSERT_TRUE(GetClientRect(h, &client));
  ASSERT_TRUE(GetWindowRect(h, &window));
  EXPECT_EQ(client, (TRect{0, 0, 600, 600}));
  // The window rectangle is the position plus the adjusted size: 100 + 606 = 706 and 50 + 623 =
  // 673.
  EXPECT_EQ(window, (TRect{100, 50, 706, 673}));
  // Finds the first WM_SIZE that the fixture's log recorded for this window.
  auto size = std::find_if(log.begin(), log.end(), [&](const Received& r) { return r.hwnd == h && r.message == WM_SIZE; });
  ASSERT_NE(size, log.end());  // a new window learns its client size
  // MAKELPARAM puts the client width in the low word and the height in the high word.
  EXPECT_EQ(size->lParam, MAKELPARAM(600, 600));
  TPoint p{0, 0};
  ClientToScreen(h, &p);
  // The client origin on screen is the window origin moved past the frame: 100 + 3 and 50 + 20.
  EXPECT_EQ(p, (TPoint{103, 70}));
  // Converting back must land on the same client point, so the two conversions are exact inverses.
  ScreenToClient(h, &p);
  EXPECT_EQ(p, (TPoint{0, 0}));
}

// Each case gives the frame one style combination adds around a 10 x 10 client; WS_POPUP alone
// adds nothing.
TEST_F(WindowsTest, FrameInsetsByStyle) {
  struct Case {
    DWORD style, ex;
    TRect expected;  // around the client rectangle (0, 0, 10, 10)
  } cases[] = {
      {WS_POPUP, 0, {0, 0, 10, 10}},
      {WS_POPUP | WS_BORDER, 0, {-1, -1, 11, 11}},
      {WS_CAPTION, 0, {-3, -22, 13, 13}},
      {WS_CAPTION, WS_EX_TOOLWINDOW, {-3, -20, 13, 13}},
      {WS_POPUP | WS_DLGFRAME, 0, {-3, -3, 13, 13}},
  };
  for (const Case& c : cases) {
    TRect r{0, 0, 10, 10};
    // The return value is not checked; only the adjusted rectangle is compared.
    AdjustWindowRectEx(&r, c.style, FALSE, c.ex);
    // On a failure, the style and extended style are printed in hex so the failing case can be
    // told apart.
    EXPECT_EQ(r, c.expected) << std::hex << c.style << " " << c.ex;
  }
}

TEST_F(WindowsTest, ChildCoordinatesFollowParentsClientOrigin) {
  // Same tool-window caption frame as above: 3 pixels on the left and 20 on top.
  HWND top = TopLevel(Bounds(10, 20, 206, 223), 0, WS_CAPTION | WS_VISIBLE, WS_EX_TOOLWINDOW);
  HWND child = Child(top, Bounds(5, 6, 50, 40), 0);
  HWND grandchild = Child(child, Bounds(1, 2, 10, 10), 0);
  TRect r;
  GetWindowRect(grandchild, &r);
  // The grandchild's screen x is 10 + 3 + 5 + 1 = 19 and its y is 20 + 20 + 6 + 2 = 48; the child
  // adds only its own offset and no frame.
  EXPECT_EQ(r, Bounds(10 + 3 + 5 + 1, 20 + 20 + 6 + 2, 10, 10));
  EXPECT_EQ(GetParent(grandchild), child);
  EXPECT_TRUE(IsChild(top, grandchild));
  EXPECT_EQ(GetTopLevelWindow(grandchild), top);
  // With the child moved to the parent's client origin, the grandchild's left becomes 10 + 3 + 0 +
  // 1 = 14.
  MoveWindow(child, 0, 0, 50, 40, TRUE);
  GetWindowRect(grandchild, &r);
  EXPECT_EQ(r.Left, 10 + 3 + 1);
}

TEST_F(WindowsTest, ZOrderAmongSiblings) {
  HWND parent = TopLevel(Bounds(0, 0, 100, 100), 0);
  HWND a = Child(parent, Bounds(0, 0, 10, 10), 0);
  HWND b = Child(parent, Bounds(0, 0, 10, 10), 0);
  HWND c = Child(parent, Bounds(0, 0, 10, 10), 0);
  // Walks the siblings from GW_CHILD along GW_HWNDNEXT, so the first entry is the topmost child.
  auto order = [&] {  // top first
    std::vector<HWND> out;
    for (HWND h = GetWindow(parent, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) out.push_back(h);
    return out;
  };
  EXPECT_EQ(order(), (std::vector<HWND>{c, b, a}));  // new children on top
  // SWP_NOMOVE | SWP_NOSIZE leaves only the z-order to change.
  SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), (std::vector<HWND>{b, a, c}));
  SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), (std::vector<HWND>{c, b, a}));
  // Passing a sibling as the insert-after window puts c directly beneath it in the order.
  SetWindowPos(c, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // directly below a
  EXPECT_EQ(order(), (std::vector<HWND>{b, a, c}));
  // SWP_NOZORDER moves the window but must leave the sibling order untouched.
  SetWindowPos(a, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(order(), (std::vector<HWND>{b, a, c}));
}

TEST_F(WindowsTest, StayOnTopWindowsStayAboveOthers) {
  HWND onTop = TopLevel(Bounds(0, 0, 10, 10), 0, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST);
  HWND normal = TopLevel(Bounds(0, 0, 10, 10), 0);
  EXPECT_EQ(GetTopWindow(nullptr), onTop);
  // BringWindowToTop may not lift a normal window above a stay-on-top one.
  BringWindowToTop(normal);
  EXPECT_EQ(GetTopWindow(nullptr), onTop);
  // HWND_TOPMOST makes normal stay on top as well and sets WS_EX_TOPMOST; it then sits above
  // onTop.
  SetWindowPos(normal, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetTopWindow(nullptr), normal);
  EXPECT_NE(GetWindowLongPtr(normal, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  SetWindowPos(onTop, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // onTop has been demoted, so the new normal window lands below normal but above onTop, giving
  // the order normal, third, onTop.
  HWND third = TopLevel(Bounds(0, 0, 10, 10), 0);
  EXPECT_EQ(GetTopWindow(nullptr), normal);
  EXPECT_EQ(GetWindow(normal, GW_HWNDNEXT), third);
  EXPECT_EQ(GetWindow(third, GW_HWNDNEXT), onTop);
}

// WM_DESTROY goes down the tree from the parent first, and WM_NCDESTROY comes back up from the
// deepest child.
TEST_F(WindowsTest, DestroyTellsParentFirstAndReleasesChildrenFirst) {
  HWND top = TopLevel(Bounds(0, 0, 100, 100), 0);
  HWND child = Child(top, Bounds(0, 0, 10, 10), 0);
  HWND grandchild = Child(child, Bounds(0, 0, 5, 5), 0);
  // Clearing the log leaves only the messages sent during destruction.
  log.clear();
  ASSERT_TRUE(DestroyWindow(top));
  std::vector<std::pair<HWND, UINT>> seen;
  for (const auto& r : log)
    if (r.message == WM_DESTROY || r.message == WM_NCDESTROY) seen.emplace_back(r.hwnd, r.message);
  const std::vector<std::pair<HWND, UINT>> expected{
      {top, WM_DESTROY},           {child, WM_DESTROY},     {grandchild, WM_DESTROY},
      {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY},   {top, WM_NCDESTROY}};
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(grandchild));
  EXPECT_EQ(LiveHandleCount(kWindowHandleKind), 0u);
  // A handle that has already been destroyed is refused by later calls instead of being acted on.
  EXPECT_FALSE(DestroyWindow(top));
  EXPECT_FALSE(ShowWindow(top, SW_SHOW));
}

TEST_F(WindowsTest, HandleCountsReturnToZeroOnEveryPath) {
  // Plain create/destroy, a window refused by WM_CREATE, a window that
  // destroys itself from inside its own procedure, and a timer, a posted
  // message, a DC and a region left behind on a destroyed window.
  HWND a = TopLevel(Bounds(0, 0, 10, 10), 0);
  // The fixture starts with no windows, so this window is the only live one.
  EXPECT_EQ(LiveHandleCount(kWindowHandleKind), 1u);
  DestroyWindow(a);

  CreateParams refused;
  refused.WndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    // Returning -1 from WM_CREATE refuses the window, and CreateWindowEx then returns null.
    return m == WM_CREATE ? -1 : DefWindowProc(h, m, w, l);
  };
  EXPECT_EQ(CreateWindowEx(refused), nullptr);

  CreateParams selfDestroying;
  selfDestroying.WndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER) {
      DestroyWindow(h);
      return 7;  // the procedure still runs to its end safely
    }
    return DefWindowProc(h, m, w, l);
  };
  HWND s = CreateWindowEx(selfDestroying);
  // SendMessage still returns the procedure's value, even though the window is gone by then.
  EXPECT_EQ(SendMessage(s, WM_USER, 0, 0), 7);
  EXPECT_FALSE(IsWindow(s));

  HWND b = TopLevel(Bounds(0, 0, 10, 10), 0);
  // A timer, a posted message, a DC and a region are all tied to b before it is destroyed.
  SetTimer(b, 1, 10);
  PostMessage(b, WM_USER, 0, 0);
  HDC dc = GetDC(b);
  SetWindowRgn(b, CreateRectRgn(0, 0, 5, 5), TRUE);
  DestroyWindow(b);
  MSG m;
  // The posted WM_USER must have been removed from the queue together with its window.
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE));
  // The clock moves 100 ms, well past the 10 ms timer interval, so no WM_TIMER shows that the
  // timer was killed.
  desktop::AdvanceClock(100);
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
  EXPECT_EQ(ReleaseDC(b, dc), 1);  // a DC outliving its window is still released
  EXPECT_EQ(LiveHandleCount(kWindowHandleKind), 0u);
  // The region handed over by SetWindowRgn is freed together with the window.
  EXPECT_EQ(LiveHandleCount(HandleKind::Region), 0u);
}

TEST_F(WindowsTest, FailingHandlersLeaveNoHalfWindows) {
  CreateParams throwsOnCreate;
  throwsOnCreate.WndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_CREATE) throw std::runtime_error("create");
    return DefWindowProc(h, m, w, l);
  };
  // The exception from WM_CREATE passes through CreateWindowEx, and no partly built window is left
  // behind.
  EXPECT_THROW((void)CreateWindowEx(throwsOnCreate), std::runtime_error);
  EXPECT_EQ(LiveHandleCount(kWindowHandleKind), 0u);

  // A child whose WM_DESTROY handler throws: the whole tree still goes,
  // then the failure reaches the caller.
  HWND top = TopLevel(Bounds(0, 0, 10, 10), 0);
  CreateParams throwsOnDestroy;
  throwsOnDestroy.Style = WS_CHILD;
  throwsOnDestroy.Parent = top;
  throwsOnDestroy.WndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_DESTROY) throw std::runtime_error("destroy");
    return DefWindowProc(h, m, w, l);
  };
  HWND child = CreateWindowEx(throwsOnDestroy);
  ASSERT_NE(child, nullptr);
  // DestroyWindow finishes tearing down the whole tree before the child's exception reaches the
  // caller.
  EXPECT_THROW(DestroyWindow(top), std::runtime_error);
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(top));
  // The top window still receives its one WM_NCDESTROY despite the failure beneath it.
  EXPECT_EQ(Count(top, WM_NCDESTROY), 1);
  EXPECT_EQ(LiveHandleCount(kWindowHandleKind), 0u);
}

TEST_F(WindowsTest, SurfaceTooLargeFailsCleanly) {
  // 16384 x 16384 at 32 bits is beyond what one surface may take.
  HWND h = TopLevel(Bounds(0, 0, 50, 50), RGB(0, 0, 255));
  // The failed resize must throw before anything changes, so the rectangle and the painted colour
  // stay as they were.
  EXPECT_THROW(SetWindowPos(h, nullptr, 0, 0, 16384, 16384, SWP_NOZORDER), EOutOfResources);
  TRect r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r, (TRect{0, 0, 50, 50}));
  // Pump lets any pending painting run before the screen pixel is read.
  desktop::Pump();
  EXPECT_EQ(desktop::ScreenPixel(10, 10), RGB(0, 0, 255));
  EXPECT_THROW((void)TopLevel(Bounds(0, 0, 16384, 16384), 0), EOutOfResources);
  // The refused creation leaves only h alive.
  EXPECT_EQ(LiveHandleCount(kWindowHandleKind), 1u);
}

TEST_F(WindowsTest, WindowRegionOwnershipAndCopies) {
  HWND h = TopLevel(Bounds(0, 0, 50, 50), 0);
  HRGN out = CreateRectRgn(0, 0, 0, 0);
  // out is a caller-owned region that receives a copy; ERROR means the window has no region.
  EXPECT_EQ(GetWindowRgn(h, out), ERROR);  // no region yet
  const std::size_t before = LiveHandleCount(HandleKind::Region);
  HRGN given = CreateRectRgn(0, 0, 10, 10);
  HRGN part = CreateRectRgn(20, 0, 30, 10);
  // The union of two 10 x 10 squares with a gap from x = 20 down to x = 10 is not a rectangle, so
  // the result is a complex region.
  CombineRgn(given, given, part, RGN_OR);
  DeleteObject(part);
  ASSERT_TRUE(SetWindowRgn(h, given, TRUE));
  // Two regions were created and part was deleted, so the count can match before only if given no
  // longer counts as a caller handle.
  EXPECT_EQ(LiveHandleCount(HandleKind::Region), before);  // the window took it over
  // The window owns given now, so the caller can no longer delete it.
  EXPECT_FALSE(DeleteObject(given));
  EXPECT_EQ(GetWindowRgn(h, out), COMPLEXREGION);
  // x = 25 lies in the second square; x = 15 lies in the gap.
  EXPECT_TRUE(PtInRegion(out, 25, 5));
  EXPECT_FALSE(PtInRegion(out, 15, 5));
  // The copy is the caller's: changing it leaves the window's region alone.
  OffsetRgn(out, 100, 100);
  HRGN again = CreateRectRgn(0, 0, 0, 0);
  GetWindowRgn(h, again);
  EXPECT_TRUE(PtInRegion(again, 25, 5));
  // A null region removes the window's region, so GetWindowRgn reports ERROR again.
  ASSERT_TRUE(SetWindowRgn(h, nullptr, TRUE));
  EXPECT_EQ(GetWindowRgn(h, again), ERROR);
  // A handle that no region was created for is refused rather than taken over.
  EXPECT_FALSE(SetWindowRgn(h, reinterpret_cast<HRGN>(std::intptr_t{0x7770}), TRUE));
  DeleteObject(out);
  DeleteObject(again);
}

TEST_F(WindowsTest, PlacementSendsSizeAndMoveAndVisibilityFollowsAncestors) {
  HWND top = TopLevel(Bounds(0, 0, 100, 100), 0, WS_POPUP);
  HWND child = Child(top, Bounds(0, 0, 10, 10), 0);
  EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
  ShowWindow(top, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(child));
  log.clear();
  // WM_SIZE carries the new client size, and WM_MOVE carries the new position.
  SetWindowPos(child, nullptr, 5, 6, 20, 30, SWP_NOZORDER);
  auto sizeMsg = std::find_if(log.begin(), log.end(), [](const Received& r) { return r.message == WM_SIZE; });
  auto moveMsg = std::find_if(log.begin(), log.end(), [](const Received& r) { return r.message == WM_MOVE; });
  ASSERT_NE(sizeMsg, log.end());
  ASSERT_NE(moveMsg, log.end());
  EXPECT_EQ(sizeMsg->lParam, MAKELPARAM(20, 30));
  EXPECT_EQ(moveMsg->lParam, MAKELPARAM(5, 6));
  log.clear();
  SetWindowPos(child, nullptr, 5, 6, 20, 30, SWP_NOZORDER);  // no change: no WM_SIZE
  EXPECT_EQ(Count(child, WM_SIZE), 0);
  // Sizes are kept within range.
  SetWindowPos(child, nullptr, 0, 0, -5, 1 << 30, SWP_NOZORDER);
  TRect r;
  GetClientRect(child, &r);
  // A negative width is clamped to 0, and a height of 1 << 30 is clamped to 16384.
  EXPECT_EQ(r, (TRect{0, 0, 0, 16384}));
  // EnableWindow returns FALSE because the window was not disabled before the call.
  EXPECT_TRUE(EnableWindow(child, FALSE) == FALSE);
  EXPECT_FALSE(IsWindowEnabled(child));
  // Disabling sends exactly one WM_ENABLE.
  EXPECT_EQ(Count(child, WM_ENABLE), 1);
}

}  // namespace
}  // namespace bellcut::test

namespace bellcut::test {
namespace {

// Positions at the ends of the int range: the window's rectangle, its
// region, painting, hit testing and screen reads must all stay defined.
TEST_F(WindowsTest, ExtremePositionsStayDefined) {
  // The positions cover both ends of the int range; ~x is the opposite end, for example ~INT_MIN
  // is INT_MAX.
  const int positions[] = {INT_MIN, INT_MIN + 1, -(1 << 30), 1 << 30, INT_MAX - 1, INT_MAX};
  for (int x : positions) {
    const HWND top = TopLevel(Bounds(0, 0, 50, 40), RGB(0, 200, 0));
    const HWND child = Child(top, Bounds(5, 5, 20, 20), RGB(200, 0, 0));
    ASSERT_NE(child, nullptr);
    // The top window gets x and ~x, so one coordinate sits at each extreme.
    SetWindowPos(top, nullptr, x, ~x, 60, 50, SWP_NOZORDER);
    SetWindowPos(child, nullptr, ~x, x, 30, 30, SWP_NOZORDER);
    // Giving INT_MAX as both position and size makes a plain left + width overflow.
    MoveWindow(child, x, x, INT_MAX, INT_MAX, TRUE);
    SetWindowRgn(child, CreateRectRgn(0, 0, 10, 10), TRUE);
    InvalidateRect(child, nullptr, TRUE);
    UpdateWindow(top);
    UpdateWindow(child);
    TRect r;
    ASSERT_TRUE(GetWindowRect(top, &r));
    // The right edge must never wrap around to below the left edge.
    EXPECT_LE(r.Left, r.Right);
    ASSERT_TRUE(GetWindowRect(child, &r));
    EXPECT_LE(r.Left, r.Right);
    // The conversion round trip only has to stay defined; its result is not checked.
    TPoint p{x, x};
    ClientToScreen(child, &p);
    ScreenToClient(child, &p);
    // Hit testing and injected clicks at every corner of the int plane must run without faults.
    for (const TPoint corner : {TPoint{INT_MIN, INT_MIN}, TPoint{INT_MAX, INT_MIN}, TPoint{INT_MIN, INT_MAX},
                                TPoint{INT_MAX, INT_MAX}}) {
      (void)WindowFromPoint(corner);
      (void)ChildWindowFromPoint(top, corner);
      desktop::MoveMouse(corner.X, corner.Y);
      desktop::PressMouse(desktop::MouseButton::Left);
      desktop::ReleaseMouse(desktop::MouseButton::Left);
      desktop::Pump();
    }
    // Paints through a DC on a child that is far off screen and has a window region.
    HDC dc = GetDC(child);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(dc, TRect{0, 0, 10, 10}, brush);
    DeleteObject(brush);
    ReleaseDC(child, dc);
    // Destroying top also destroys child, so every iteration starts from an empty desktop.
    DestroyWindow(top);
  }
  // Creation takes the same care as placement.
  CreateParams p;
  p.Style = WS_POPUP | WS_VISIBLE;
  p.X = INT_MAX;
  p.Y = INT_MIN;
  p.Width = 10;
  p.Height = 10;
  // Creation at INT_MAX, INT_MIN must keep the requested 10 x 10 size, not clip it to nothing.
  const HWND far = CreateWindowEx(p);
  ASSERT_NE(far, nullptr);
  TRect r;
  ASSERT_TRUE(GetWindowRect(far, &r));
  EXPECT_EQ(r.Width(), 10);
  EXPECT_EQ(r.Height(), 10);
  DestroyWindow(far);
}

// A handle kept from an earlier desktop never names a window of a later one,
// so an object that outlived its desktop cannot destroy or redirect someone
// else's window with it.
TEST_F(WindowsTest, HandlesFromAnEarlierDesktopStayInvalid) {
  std::vector<HWND> old;
  for (int i = 0; i < 3; ++i) old.push_back(TopLevel(Bounds(0, 0, 10, 10), RGB(0, 0, 0)));
  // The new desktop creates as many windows as the old one did; none of the old handles may match
  // them.
  ResetDesktop(DesktopOptions{800, 600, false});
  std::vector<HWND> fresh;
  for (int i = 0; i < 3; ++i) fresh.push_back(TopLevel(Bounds(0, 0, 10, 10), RGB(0, 0, 0)));
  for (HWND h : old) {
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(h));
  }
  for (HWND h : fresh) EXPECT_TRUE(IsWindow(h));
}

}  // namespace
}  // namespace bellcut::test
