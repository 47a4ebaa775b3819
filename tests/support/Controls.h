// Controls the control suites and benchmarks build scenes from: a
// borderless top-level host (so client and window coordinates agree), a
// windowless picture child that paints its bitmap as an image control does,
// a windowed child painting one colour, a builder placing children, and
// helpers to fill and read 24-bit bitmaps.
#pragma once

#include <cstdint>

#include "platform/base/Exceptions.h"
#include "platform/controls/Controls.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/Bitmap.h"
#include "platform/windowing/WinUser.h"

namespace bellcut::test {

class THost : public TCustomControl {
 public:
  explicit THost(TComponent* owner) : TCustomControl(owner) {
    SetVisible(false);
    SetColor(clWhite);
  }

 protected:
  void CreateParams(TCreateParams& p) override {
    TCustomControl::CreateParams(p);
    p.Style = WS_POPUP | WS_CLIPCHILDREN;
  }
};

// A windowless child showing a bitmap at its top-left corner, skipping its
// fuchsia pixels; an empty bitmap paints nothing.
class TPictureChild : public TGraphicControl {
 public:
  explicit TPictureChild(TComponent* owner) : TGraphicControl(owner) {
    Bitmap.SetTransparentColor(clFuchsia);
    Bitmap.SetTransparent(true);
  }
  TBitmap Bitmap;
  bool Fail = false;  // painting raises, as a broken picture would

 protected:
  void Paint() override {
    if (Fail) throw EInvalidGraphic("Broken picture");
    Canvas().Draw(0, 0, Bitmap);
  }
};

// A windowed child painting one colour.
class TSolidChild : public TCustomControl {
 public:
  explicit TSolidChild(TComponent* owner) : TCustomControl(owner) {}

 protected:
  void Paint() override {
    Canvas().Brush().SetColor(clRed);
    Canvas().FillRect(ClientRect());
  }
};

// A control of type T owned by owner, placed at bounds inside parent.
template <class T, class... Args>
T* MakeChild(TComponent* owner, TWinControl& parent, TRect bounds, Args&&... args) {
  T* c = TComponent::MakeOwned<T>(owner, std::forward<Args>(args)...);
  c->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  c->SetParent(&parent);
  return c;
}

inline COLORREF PixelOf(const TBitmap& image, int x, int y) {
  const std::uint8_t* p = image.ScanLine(y) + x * 3;
  return RGB(p[2], p[1], p[0]);
}

// A 24-bit bitmap filled with one colour.
inline void FillBitmap(TBitmap& bitmap, int w, int h, TColor colour) {
  Dib pixels(w, h, 24);
  pixels.Fill(ColorToRGB(colour));
  bitmap.SetSurface(std::move(pixels));
}

inline void SetBitmapPixel(TBitmap& bitmap, int x, int y, TColor colour) {
  std::uint8_t* p = bitmap.ScanLine(y) + x * 3;
  const COLORREF c = ColorToRGB(colour);
  p[0] = static_cast<std::uint8_t>(GetBValue(c));
  p[1] = static_cast<std::uint8_t>(GetGValue(c));
  p[2] = static_cast<std::uint8_t>(GetRValue(c));
}

}  // namespace bellcut::test
