// A fresh headless desktop per test, windows that paint one colour and
// record the messages they get (tests/support/WindowRecorder.h), and the
// shared check that no handle of any kind leaks.
#pragma once

#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/windowing/Desktop.h"
#include "platform/windowing/WinUser.h"
#include "tests/support/HandleGuard.h"
#include "tests/support/WindowRecorder.h"

namespace bellcut::test {

class WindowingTest : public GuardedTest, public WindowRecorder {
 protected:
  void SetUp() override {
    ResetDesktop(DesktopOptions{800, 600, false});
    ASSERT_EQ(LiveHandleCount(kWindowHandleKind), 0u);
    GuardedTest::SetUp();
  }
  // The desktop goes first: windows a test leaves open are closed with it,
  // and what they hold must go with them.
  void TearDown() override {
    ResetDesktop(DesktopOptions{800, 600, false});
    EXPECT_EQ(LiveHandleCount(kWindowHandleKind), 0u);
    GuardedTest::TearDown();
  }
};

}  // namespace bellcut::test
