// Shine buttons on the headless desktop: a borderless top-level host at a
// known screen position (so client and screen coordinates differ by a fixed
// offset), helpers to read pixels back and to tell a scheduled paint from
// none, and a check that no handle of any kind and no timer outlives a test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Handles.h"
#include "platform/graphics/Bitmap.h"
#include "platform/windowing/Desktop.h"
#include "platform/windowing/WinUser.h"
#include "shinespdbtn/ShineSpeedButton.h"
#include "tests/support/Controls.h"
#include "tests/support/HandleGuard.h"

namespace bellcut::test {

// The borderless white top-level host the control suites share.
using TShineHost = THost;

// Counts its paints, to tell "repaint now" from "invalidate".
class TCountedShine : public TShineSpeedButton {
 public:
  using TShineSpeedButton::TShineSpeedButton;
  int Paints = 0;
  using TShineSpeedButton::GroupUpdateStatus;
  using TShineSpeedButton::UpdateTracking;
  // Puts the button into a draw state directly (the glyph and drawing tests).
  void ForceState(TShineDrawState s) { FState = s; }

 protected:
  void Paint() override {
    ++Paints;
    TShineSpeedButton::Paint();
  }
};

// A 32-bit glyph of w x h pixels filled with one colour (a TColor).
inline std::unique_ptr<TBitmap> MakeGlyph(int w, int h, TColor fill) {
  auto b = std::make_unique<TBitmap>();
  Dib pixels(w, h, 32);
  pixels.Fill(ColorToRGB(fill));
  b->SetSurface(std::move(pixels));
  return b;
}

// Pixel values of 32-bit rows: blue in the low byte, fourth byte ignored.
inline std::uint32_t PixelAt(const TBitmap& b, int x, int y) {
  const std::uint8_t* p = b.ScanLine(y) + x * 4;
  return p[0] | (p[1] << 8) | (p[2] << 16);
}
inline void SetPixelAt(TBitmap& b, int x, int y, std::uint32_t v) {
  std::uint8_t* p = b.ScanLine(y) + x * 4;
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
}
// The bit of a one-bit row (most significant bit first).
inline bool MaskBit(const TBitmap& b, int x, int y) { return ((b.ScanLine(y)[x / 8] >> (7 - x % 8)) & 1) != 0; }

class ShineTest : public GuardedTest {
 protected:
  static constexpr int kHostLeft = 10;
  static constexpr int kHostTop = 20;

  void SetUp() override {
    ResetDesktop(DesktopOptions{800, 600, false});
    GuardedTest::SetUp();
    host_ = std::make_unique<TShineHost>(nullptr);
    host_->SetBounds(kHostLeft, kHostTop, 400, 300);
  }
  void TearDown() override {
    host_.reset();
    FreeDeviceContexts();
    desktop::Pump();
    GuardedTest::TearDown();
    EXPECT_FALSE(NextTimerDue().has_value()) << "a timer outlived its button";
  }

  template <class T = TCountedShine>
  T* Make(TRect bounds, TWinControl* parent = nullptr) {
    T* c = TComponent::MakeOwned<T>(host_.get());
    c->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    c->SetParent(parent != nullptr ? parent : host_.get());
    return c;
  }
  void Show() {
    host_->Show();
    desktop::Pump();
  }
  // Whether the host has a paint scheduled; Settle paints it.
  bool PaintPending() {
    TRect r{};
    return GetUpdateRect(host_->Handle(), &r, FALSE) && !r.IsEmpty();
  }
  void Settle() { desktop::Pump(); }
  // A pixel of the host's client area as the screen shows it.
  static COLORREF At(int x, int y) { return desktop::ScreenPixel(kHostLeft + x, kHostTop + y); }
  // The pointer over a client point of the host, with the idle step that
  // sends enter and leave.
  static void Hover(int x, int y) {
    desktop::MoveMouse(kHostLeft + x, kHostTop + y);
    desktop::Pump();
    DoMouseIdle();
    desktop::Pump();
  }

  std::unique_ptr<TShineHost> host_;
};

}  // namespace bellcut::test
