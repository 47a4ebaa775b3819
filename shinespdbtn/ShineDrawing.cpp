// Layout and painting: face (plain or gradient), glyph and caption, frame.
// Everything is drawn from the properties and the draw state on every paint.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/graphics/Text.h"
#include "shinespdbtn/ShineSpeedButton.h"

namespace bellcut {
namespace {

// Layout sums are made in 64 bits (Margin and Spacing accept any value) and
// the results kept within this range: far outside every surface, and with
// room for the one-pixel offsets of the down states and the caption copies.
constexpr std::int64_t kLayoutLimit = std::int64_t{1} << 28;

int Bounded(std::int64_t v) { return static_cast<int>(std::clamp(v, -kLayoutLimit, kLayoutLimit)); }

// Division by 2 truncated toward zero, also for negative values.
std::int64_t Half(std::int64_t v) { return v / 2; }

}  // namespace

const TShineBtnColors& TShineSpeedButton::StateColors() const {
  return IsDownState(FState) ? *FPressedColors : *FColors;
}

void TShineSpeedButton::Paint() {
  if (!Enabled()) {
    FState = dsDisabled;
    FDragging = false;
  }
  if (FTransparent) {
    TCanvas& c = Canvas();
    BackDraw(c);
    ImageDraw(c);
    FrameDraw(c);
    return;
  }
  // Composed off-screen and copied in one operation, so a repaint never
  // shows a half-drawn button.
  TBitmap buffer(Width(), Height());
  TCanvas& c = buffer.Canvas();
  BackDraw(c);
  ImageDraw(c);
  FrameDraw(c);
  Canvas().Draw(0, 0, buffer);
}

void TShineSpeedButton::BackDraw(TCanvas& Canvas) const {
  if (FTransparent) return;
  const TShineBtnColors& colors = StateColors();
  const int W = Width();
  const int H = Height();
  if (!colors.Gradation()) {
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(colors.Color());
    Canvas.FillRect(TRect{0, 0, W, H});
    return;
  }
  if (W <= 0 || H <= 0) return;
  const std::uint32_t from = ColorToPixel(colors.Color());
  const std::uint32_t to = ColorToPixel(colors.GradColor());
  std::array<std::uint32_t, 256> ramp{};
  for (int i = 0; i < 256; ++i) {
    // Truncation toward zero: a falling channel ends one higher than a floor would.
    const auto channel = [i](std::uint32_t a, std::uint32_t b, int shift) {
      const int c0 = static_cast<int>((a >> shift) & 0xFF);
      const int c1 = static_cast<int>((b >> shift) & 0xFF);
      return static_cast<std::uint32_t>(c0 + (c1 - c0) * i / 255) << shift;
    };
    ramp[static_cast<std::size_t>(i)] = channel(from, to, 16) | channel(from, to, 8) | channel(from, to, 0);
  }
  // Column x (row y for a vertical ramp) shows entry floor(x * 256 / W).
  // The ramp is sampled at that rate into a strip as long as the button, and
  // the strip is stretched across the other side only, so the sampling is
  // exactly that rule whatever the platform's scaling rounds to.
  const bool vertical = colors.GradVertical();
  const int length = vertical ? H : W;
  TBitmap strip;
  strip.SetPixelFormat(pf32bit);
  if (vertical) strip.SetSize(1, length);
  else strip.SetSize(length, 1);
  for (int i = 0; i < length; ++i) {
    const auto entry = static_cast<std::size_t>(std::int64_t{i} * 256 / length);
    std::uint8_t* p = vertical ? strip.ScanLine(i) : strip.ScanLine(0) + static_cast<std::size_t>(i) * 4;
    const std::uint32_t v = ramp[entry];
    std::memcpy(p, &v, 4);
  }
  Canvas.StretchDraw(TRect{0, 0, W, H}, strip);
}

void TShineSpeedButton::CalcDrawPosition(TCanvas& Canvas, TPoint& GlyphPos, TRect& TextRect) const {
  const bool E = FGlyph->Empty();
  const std::int64_t gw = E ? 0 : FGlyph->Width();
  const std::int64_t gh = E ? 0 : FGlyph->Height();
  const bool C = !Caption().empty();
  std::int64_t tw = 0;
  std::int64_t th = 0;
  if (C) {
    TRect measured{0, 0, ClientWidth(), 0};
    HDC dc = Canvas.PreparedHandle();
    if (dc != nullptr) {
      DrawTextA(dc, Caption().data(), static_cast<int>(Caption().size()), &measured, DT_CALCRECT);
      tw = measured.Width();
      th = measured.Height();
    }
  }
  std::int64_t BW = 0, BH = 0, gx = 0, gy = 0, tx = 0, ty = 0;
  const std::int64_t spacing = (!E && C) ? FSpacing : 0;
  switch (FLayout) {
    case blGlyphLeft:
      gx = BW; BW += gw; BH = std::max(BH, gh);
      BW += spacing;
      tx = BW; if (C) { BW += tw; BH = std::max(BH, th); }
      if (!E) gy = Half(BH - gh);
      if (C) ty = Half(BH - th);
      break;
    case blGlyphRight:
      tx = BW; if (C) { BW += tw; BH = std::max(BH, th); }
      BW += spacing;
      gx = BW; if (!E) { BW += gw; BH = std::max(BH, gh); }
      if (!E) gy = Half(BH - gh);
      if (C) ty = Half(BH - th);
      break;
    case blGlyphTop:
      gy = BH; if (!E) { BH += gh; BW = std::max(BW, gw); }
      BH += spacing;
      ty = BH; if (C) { BH += th; BW = std::max(BW, tw); }
      if (!E) gx = Half(BW - gw);
      if (C) tx = Half(BW - tw);
      break;
    case blGlyphBottom:
      ty = BH; if (C) { BH += th; BW = std::max(BW, tw); }
      BH += spacing;
      gy = BH; BH += gh; BW = std::max(BW, gw);
      if (!E) gx = Half(BW - gw);
      if (C) tx = Half(BW - tw);
      break;
  }
  const std::int64_t CW = ClientWidth();
  const std::int64_t CH = ClientHeight();
  std::int64_t mx = Half(CW - BW);
  std::int64_t my = Half(CH - BH);
  if (FMargin >= 0) {
    switch (FLayout) {
      case blGlyphLeft: mx = FMargin; break;
      case blGlyphRight: mx = CW - BW - FMargin; break;
      case blGlyphTop: my = FMargin; break;
      case blGlyphBottom: my = CH - BH - FMargin; break;
    }
  }
  GlyphPos = TPoint{Bounded(mx + gx), Bounded(my + gy)};
  TextRect = TRect{Bounded(mx + tx), Bounded(my + ty), Bounded(mx + tx + tw), Bounded(my + ty + th)};
}

void TShineSpeedButton::ImageDraw(TCanvas& Canvas) const {
  Canvas.Font().Assign(IsActiveState(FState) ? FActiveFont.get() : FFont.get());
  std::unique_ptr<TBitmap> image = CreateStateGlyph();
  TPoint glyphPos{};
  TRect textRect{};
  CalcDrawPosition(Canvas, glyphPos, textRect);
  const bool down = IsDownState(FState);

  if (image) {
    if (down) glyphPos = TPoint{glyphPos.X + 1, glyphPos.Y + 1};
    if (FState == dsDisabled && FDisabledImage == diDefault) {
      // The edge mask's set bits painted in the brush colour: the
      // highlight one pixel down and right, the shadow over it.
      HDC src = image->Canvas().Handle();
      const auto stamp = [&](TColor colour, int x, int y) {
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.Brush().SetColor(colour);
        HDC dc = Canvas.PreparedHandle();
        if (dc == nullptr) return;
        SetTextColor(dc, 0);
        SetBkColor(dc, 0xFFFFFF);
        BitBlt(dc, x, y, image->Width(), image->Height(), src, 0, 0, ROP_PSDPxax);
      };
      stamp(FDisabledHighlight, glyphPos.X + 1, glyphPos.Y + 1);
      stamp(FDisabledShadow, glyphPos.X, glyphPos.Y);
    } else {
      Canvas.Brush().SetStyle(bsClear);
      Canvas.Draw(glyphPos.X, glyphPos.Y, *image);
    }
    image.reset();
  }

  if (Caption().empty()) return;
  TRect r = textRect;
  Canvas.Brush().SetStyle(bsClear);
  const auto draw = [&] {
    HDC dc = Canvas.PreparedHandle();
    if (dc != nullptr) DrawTextA(dc, Caption().data(), static_cast<int>(Caption().size()), &r, DT_CENTER | DT_VCENTER);
  };
  if (down) OffsetRect(r, 1, 1);
  if (FState == dsDisabled) {
    Canvas.Font().SetColor(FDisabledHighlight);
    OffsetRect(r, 1, 1);
    draw();
    Canvas.Font().SetColor(FDisabledShadow);
    OffsetRect(r, -1, -1);
    draw();
    return;
  }
  const TColor main = Canvas.Font().Color();
  if (FFontShadow != clNone) {
    Canvas.Font().SetColor(FFontShadow);
    OffsetRect(r, 1, 1);
    draw();
    OffsetRect(r, -1, -1);
  }
  if (FFontHighlight != clNone) {
    Canvas.Font().SetColor(FFontHighlight);
    OffsetRect(r, -1, -1);
    draw();
    OffsetRect(r, 1, 1);
  }
  Canvas.Font().SetColor(main);
  draw();
}

void TShineSpeedButton::FrameDraw(TCanvas& Canvas) const {
  TPen& pen = Canvas.Pen();
  pen.SetStyle(psSolid);
  pen.SetWidth(1);
  pen.SetMode(pmCopy);
  bool frame = FUpFrame;
  if (IsActiveState(FState)) frame = FActiveFrame;
  else if (FState == dsDown) frame = FDownFrame;
  if (!frame) return;

  const int W = Width();
  const int H = Height();
  const bool down = IsDownState(FState);
  const TShineBtnColors& colors = StateColors();
  const auto line = [&](TColor colour, int x0, int y0, int x1, int y1) {
    pen.SetColor(colour);
    Canvas.MoveTo(x0, y0);
    Canvas.LineTo(x1, y1);
  };
  // Two segments from one corner: along the row, then along the column.
  const auto corner = [&](TColor colour, int x, int y, int toX, int toY) {
    line(colour, x, y, toX, y);
    line(colour, x, y, x, toY);
  };
  switch (FFrameType) {
    case ftFlatFrame:
      if (down) {
        corner(colors.Shadow(), 0, 0, W - 1, H - 1);
        corner(colors.Highlight(), W - 1, H - 1, 0, 0);
      } else {
        corner(colors.Highlight(), 0, 0, W - 1, H - 1);
        corner(colors.Shadow(), W - 1, H - 1, 0, 0);
      }
      break;
    case ftNormalFrame:
      if (down) {
        corner(colors.Shadow(), 1, 1, W - 1, H - 1);
        corner(colors.DarkShadow(), 0, 0, W - 1, H - 1);
        corner(colors.Highlight(), W - 1, H - 1, 0, 0);
      } else {
        corner(colors.Shadow(), W - 2, H - 2, 0, 0);
        corner(colors.DarkShadow(), W - 1, H - 1, 0, 0);
        corner(colors.Highlight(), 0, 0, W - 1, H - 1);
      }
      break;
    case ftEnclosedFrame:
      if (down) {
        corner(colors.Shadow(), 1, 1, W - 2, H - 2);
        corner(colors.Highlight(), W - 2, H - 2, 1, 1);
      } else {
        corner(colors.Highlight(), 1, 1, W - 2, H - 2);
        corner(colors.Shadow(), W - 2, H - 2, 1, 1);
      }
      // The outline is always the up set's dark shadow.
      pen.SetColor(FColors->DarkShadow());
      Canvas.Brush().SetStyle(bsClear);
      Canvas.Rectangle(0, 0, W, H);
      break;
  }
}

}  // namespace bellcut
