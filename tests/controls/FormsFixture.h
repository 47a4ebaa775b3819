// A fresh headless desktop and application per test, dialogs answered by a
// script, and the shared check that no handle of any kind outlives the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/windowing/Desktop.h"
#include "platform/windowing/WinUser.h"
#include "tests/support/FormsGuard.h"
#include "tests/support/HandleGuard.h"

namespace bellcut::test {

class FormsTest : public GuardedTest {
 protected:
  void SetUp() override {
    ResetDesktop(DesktopOptions{1024, 768, false});
    Application.Reset();
    responder = std::make_shared<ScriptedDialogResponder>();
    previous_ = SetDialogResponder(responder);
    GuardedTest::SetUp();
  }

  void TearDown() override {
    ReleaseApplication();
    GuardedTest::TearDown();
    SetDialogResponder(previous_);
    ResetDesktop(DesktopOptions{1024, 768, false});
  }

  // Client area origin of a form on the screen.
  static TPoint ClientOnScreen(TWinControl& c) {
    TPoint p{0, 0};
    ClientToScreen(c.Handle(), &p);
    return p;
  }

  std::shared_ptr<ScriptedDialogResponder> responder;

 private:
  std::shared_ptr<DialogResponder> previous_;
};

}  // namespace bellcut::test
