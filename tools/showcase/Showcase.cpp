/*
 * Builds the pieces the screenshot scenes are made from. The star and disc pictures are painted
 * pixel by pixel into a 24-bit Dib filled with the key colour, and that surface is then moved into
 * the picture's bitmap. The diamond glyph is drawn on a bitmap canvas instead. The two face
 * helpers only set colour and font properties on a button. Settle pumps the desktop around the
 * pointer's idle step.
 */
#include "tools/showcase/Showcase.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/Dib.h"
#include "platform/windowing/Desktop.h"
#include "platform/windowing/WinUser.h"

namespace bellcut::showcase {
namespace {

// Whether (x, y) lies inside a five-pointed star centred at (cx, cy): the
// crossing count of a ray against its ten edges.
bool InStar(double x, double y, double cx, double cy, double outer, double inner) {
  // Vertices alternate outer and inner radii every 36 degrees, starting at -90 degrees, so vertex
  // 0 is the top tip (cx, cy - outer).
  constexpr double kPi = 3.14159265358979323846;
  double px[10], py[10];
  for (int i = 0; i < 10; ++i) {
    const double a = -kPi / 2 + i * kPi / 5;
    const double r = i % 2 == 0 ? outer : inner;
    px[i] = cx + r * std::cos(a);
    py[i] = cy + r * std::sin(a);
  }
  bool in = false;
  // j trails i, starting at 9, so the ten edges close the outline. An edge is only tested when it
  // straddles y, so py[j] never equals py[i] in the division.
  for (int i = 0, j = 9; i < 10; j = i++)
    if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i]) in = !in;
  return in;
}

// Rounds, then clamps to 0..255, because a lit channel can exceed 255 (220 * 1.25 = 275 becomes
// 255).
int Channel(double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); }

}  // namespace

THostWindow::THostWindow(TComponent* owner, TColor colour) : TCustomControl(owner) {
  SetVisible(false);
  SetColor(colour);
}

void THostWindow::CreateParams(TCreateParams& p) {
  TCustomControl::CreateParams(p);
  // Replaces the whole style rather than adding to it, so no caption or border is drawn.
  p.Style = WS_POPUP | WS_CLIPCHILDREN;
}

void StarPicture(TPicture& picture, int side) {
  Dib pixels(side, side, 24);
  pixels.Fill(kKeyColour);
  // Pixel centres run 0..side-1, so for side 32 the centre is 15.5. The star's centre sits 5% of
  // side lower.
  const double c = (side - 1) / 2.0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      if (InStar(x, y, c, c + side * 0.05, side * 0.5, side * 0.21)) {
        // Integer shading: for side 32, row 31 gives 40 * 31 / 32 = 38, so the colour is RGB(212,
        // 162, 40).
        const int shade = 40 * y / side;
        pixels.SetPixel(x, y, RGB(250 - shade, 200 - shade, 40));
      }
  picture.Bitmap().SetSurface(std::move(pixels));
}

void DiscPicture(TPicture& picture, int side, COLORREF colour) {
  Dib pixels(side, side, 24);
  pixels.Fill(kKeyColour);
  const double c = (side - 1) / 2.0;
  const double r = side / 2.0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const double dx = x - c, dy = y - c;
      if (dx * dx + dy * dy > r * r) continue;
      // Brighter towards the top left, darker towards the bottom right.
      const double light = 1.0 + 0.35 * (-(dx + dy) / (2 * r));
      pixels.SetPixel(x, y, RGB(Channel(GetRValue(colour) * light), Channel(GetGValue(colour) * light),
                                Channel(GetBValue(colour) * light)));
    }
  picture.Bitmap().SetSurface(std::move(pixels));
}

std::unique_ptr<TBitmap> DiamondGlyph() {
  auto g = std::make_unique<TBitmap>();
  g->SetPixelFormat(pf32bit);
  g->SetSize(16, 16);
  TCanvas& c = g->Canvas();
  c.Brush().SetColor(clOlive);
  c.FillRect(TRect{0, 0, 16, 16});
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // This is the taxicab distance from the centre between pixels 7 and 8. Corners such as (0,
      // 15) get 14 and stay olive, which keeps the key pixel.
      const int d = (x > 7 ? x - 8 : 7 - x) + (y > 7 ? y - 8 : 7 - y);
      if (d < 7) c.SetPixels(x, y, d < 3 ? clWhite : clBlue);
    }
  return g;
}

void Settle() {
  desktop::Pump();
  DoMouseIdle();
  desktop::Pump();
}

void GradientFace(TShineSpeedButton& button) {
  button.Colors().SetColor(static_cast<TColor>(RGB(250, 250, 255)));
  button.Colors().SetGradColor(static_cast<TColor>(RGB(90, 120, 200)));
  button.Colors().SetGradation(true);
  button.Font().SetColor(clWhite);
  button.SetFontShadow(clNavy);
}

void VerticalGradientFace(TShineSpeedButton& button) {
  button.Colors().SetColor(clWhite);
  button.Colors().SetGradColor(static_cast<TColor>(RGB(200, 170, 90)));
  button.Colors().SetGradVertical(true);
  button.Colors().SetGradation(true);
  button.SetFontHighlight(clWhite);
  button.SetFontShadow(clGray);
}

}  // namespace bellcut::showcase
