// Shaped controls on the headless desktop: the host, picture child and
// bitmap helpers of tests/support/Controls.h, the region checks of
// tests/support/RegionChecks.h, and a fixture giving each test a host and
// the shared check that no handle of any kind leaks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "clearctrl/ClearCtrl.h"
#include "platform/controls/Controls.h"
#include "platform/windowing/Desktop.h"
#include "platform/windowing/WinUser.h"
#include "tests/support/Controls.h"
#include "tests/support/FormsGuard.h"
#include "tests/support/HandleGuard.h"
#include "tests/support/RegionChecks.h"

namespace bellcut::test {

class ClearTest : public GuardedTest {
 protected:
  void SetUp() override {
    ResetDesktop(DesktopOptions{800, 600, false});
    GuardedTest::SetUp();
    windows_ = LiveHandleCount(kWindowHandleKind);
    regions_ = LiveHandleCount(HandleKind::Region);
    host_ = std::make_unique<THost>(nullptr);
    host_->SetBounds(10, 20, 400, 300);
  }
  void TearDown() override {
    host_.reset();
    FreeDeviceContexts();
    desktop::Pump();
    GuardedTest::TearDown();
  }

  // A child of parent at bounds; shaped controls get AutoSize False first
  // unless asked, since a parent's font reaching them would size them.
  template <class T>
  T* Make(TWinControl& parent, TRect bounds, bool autoSize = false) {
    T* c = TComponent::MakeOwned<T>(host_.get());
    if constexpr (std::is_base_of_v<TClearControl, T>) c->SetAutoSize(autoSize);
    c->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    c->SetParent(&parent);
    return c;
  }
  void Show() {
    host_->Show();
    desktop::Pump();
  }

  std::unique_ptr<THost> host_;
  // Counts at the start, for tests asserting a count while they run.
  std::size_t windows_ = 0;
  std::size_t regions_ = 0;
};

}  // namespace bellcut::test
