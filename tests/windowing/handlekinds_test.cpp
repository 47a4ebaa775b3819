// The window system's own handle kinds: windows and timers are counted, so
// the shared leak check sees a window or a timer left behind, and a timer
// goes with its window.
#include <gtest/gtest.h>

#include "platform/windowing/HandleKinds.h"
#include "tests/support/LiveHandles.h"
#include "windowing/WindowingFixture.h"

namespace bellcut::test {
namespace {

using HandleKindsTest = WindowingTest;

TEST_F(HandleKindsTest, WindowsAndTimersAreCountedAndNamed) {
  const auto start = LiveHandles::Now();
  HWND h = TopLevel(TRect{0, 0, 50, 50}, RGB(255, 0, 0));
  ASSERT_NE(SetTimer(h, 1, 100), 0u);
  const UINT_PTR thread = SetTimer(nullptr, 0, 100);
  ASSERT_NE(thread, 0u);
  EXPECT_EQ(start.ChangesSince(), "window: 0 -> 1 (1 leaked), timer: 0 -> 2 (2 leaked)");
  SetTimer(h, 1, 50);  // re-arming is no new timer
  EXPECT_EQ(LiveHandleCount(kTimerHandleKind), start.Of(kTimerHandleKind) + 2);
  DestroyWindow(h);  // its timer goes with it
  EXPECT_EQ(start.ChangesSince(), "timer: 0 -> 1 (1 leaked)");
  EXPECT_TRUE(KillTimer(nullptr, thread));
  EXPECT_FALSE(KillTimer(nullptr, thread));
  EXPECT_EQ(start.ChangesSince(), "");
}

TEST_F(HandleKindsTest, ResettingTheDesktopReleasesItsTimers) {
  HWND h = TopLevel(TRect{0, 0, 50, 50}, RGB(0, 0, 255));
  SetTimer(h, 7, 100);
  SetTimer(nullptr, 0, 100);
  ResetDesktop(DesktopOptions{800, 600, false});
  EXPECT_EQ(LiveHandleCount(kTimerHandleKind), 0u);
  EXPECT_EQ(LiveHandleCount(kWindowHandleKind), 0u);
}

}  // namespace
}  // namespace bellcut::test
