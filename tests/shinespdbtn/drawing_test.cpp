// What a shine button draws: its frame pixel by pixel, the gradient ramp,
// the placement of glyph and caption, the caption copies, the disabled
// glyph's edge mask and transparent painting.
#include <climits>
#include <functional>

#include "ShineFixture.h"
#include "platform/graphics/Text.h"

namespace bellcut::test {
namespace {

class DrawingTest : public ShineTest {
 protected:
  // The button drawn by its three steps into a white bitmap of its size.
  static std::unique_ptr<TBitmap> Render(const TShineSpeedButton& b) {
    auto bmp = std::make_unique<TBitmap>(b.Width(), b.Height());
    b.BackDraw(bmp->Canvas());
    b.ImageDraw(bmp->Canvas());
    b.FrameDraw(bmp->Canvas());
    return bmp;
  }
  static COLORREF Px(TBitmap& b, int x, int y) { return ColorToRGB(b.Canvas().Pixels(x, y)); }
  static bool Contains(TBitmap& b, COLORREF c) {
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (Px(b, x, y) == c) return true;
    return false;
  }
};

// The 25 x 25 default button on screen, every pixel.
TEST_F(DrawingTest, DefaultButtonFramePixelByPixel) {
  Make({20, 20, 45, 45});
  Show();
  const auto expected = [](int x, int y) -> TColor {
    if ((y == 0 && x <= 23) || (x == 0 && y <= 23)) return clBtnHighlight;
    if ((y == 24 && x >= 1) || (x == 24 && y >= 1)) return clWindowFrame;
    if ((y == 23 && x >= 1) || (x == 23 && y >= 1)) return clBtnShadow;
    return clBtnFace;  // the face, and the corners (24, 0) and (0, 24)
  };
  int bad = 0;
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 25; ++x)
      if (At(20 + x, 20 + y) != ColorToRGB(expected(x, y)) && ++bad <= 5) ADD_FAILURE() << "pixel " << x << "," << y;
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(At(19, 19), ColorToRGB(clWhite));  // nothing outside the button
  EXPECT_EQ(At(45, 45), ColorToRGB(clWhite));
}

// Characteristic pixels of every frame type in an up and a down state, with
// colour sets whose every colour is distinct.
TEST_F(DrawingTest, FrameTypesDrawTheirSegmentsPerStateGroup) {
  auto* b = Make({0, 0, 10, 8});
  const TColor face = clWhite, pface = clSilver;
  const TColor hi = clRed, sh = clGreen, dk = clBlue, phi = clYellow, psh = clFuchsia, pdk = clAqua;
  b->Colors().SetColor(face);
  b->Colors().SetHighlight(hi);
  b->Colors().SetShadow(sh);
  b->Colors().SetDarkShadow(dk);
  b->PressedColors().SetColor(pface);
  b->PressedColors().SetHighlight(phi);
  b->PressedColors().SetShadow(psh);
  b->PressedColors().SetDarkShadow(pdk);
  const struct {
    TFrameType type;
    TShineDrawState state;
    int x, y;
    TColor colour;
  } cases[] = {
      {ftFlatFrame, dsUp, 0, 0, hi},         {ftFlatFrame, dsUp, 9, 7, sh},
      {ftFlatFrame, dsUp, 9, 0, face},       {ftFlatFrame, dsUp, 0, 7, face},
      {ftFlatFrame, dsActiveDown, 0, 0, psh}, {ftFlatFrame, dsActiveDown, 9, 7, phi},
      {ftFlatFrame, dsDown, 5, 0, psh},      {ftFlatFrame, dsDown, 9, 4, phi},
      {ftNormalFrame, dsActiveUp, 8, 6, sh}, {ftNormalFrame, dsActiveUp, 9, 7, dk},
      {ftNormalFrame, dsActiveUp, 1, 1, face}, {ftNormalFrame, dsDown, 0, 0, pdk},
      {ftNormalFrame, dsDown, 1, 1, psh},    {ftNormalFrame, dsDown, 9, 7, phi},
      {ftNormalFrame, dsDown, 8, 6, pface},
      // The enclosed frame's outline is the up set's dark shadow in every state.
      {ftEnclosedFrame, dsUp, 0, 0, dk},     {ftEnclosedFrame, dsUp, 9, 7, dk},
      {ftEnclosedFrame, dsUp, 1, 1, hi},     {ftEnclosedFrame, dsUp, 8, 6, sh},
      {ftEnclosedFrame, dsUp, 8, 1, face},   {ftEnclosedFrame, dsUp, 1, 6, face},
      {ftEnclosedFrame, dsDown, 0, 0, dk},   {ftEnclosedFrame, dsDown, 9, 3, dk},
      {ftEnclosedFrame, dsDown, 1, 1, psh},  {ftEnclosedFrame, dsDown, 8, 6, phi},
  };
  for (const auto& c : cases) {
    b->SetFrameType(c.type);
    b->ForceState(c.state);
    auto bmp = Render(*b);
    EXPECT_EQ(Px(*bmp, c.x, c.y), ColorToRGB(c.colour))
        << "frame " << static_cast<int>(c.type) << " state " << static_cast<int>(c.state) << " at " << c.x << ","
        << c.y;
  }
}

TEST_F(DrawingTest, FrameSwitchesPerStateLeaveTheFaceBare) {
  auto* b = Make({0, 0, 10, 8});
  b->SetFrameType(ftEnclosedFrame);
  const struct {
    std::function<void(TShineSpeedButton&)> off;
    TShineDrawState state;
    bool enabled;
  } cases[] = {
      {[](auto& s) { s.SetUpFrame(false); }, dsUp, true},
      {[](auto& s) { s.SetUpFrame(false); }, dsDisabled, false},
      {[](auto& s) { s.SetDownFrame(false); }, dsDown, true},
      {[](auto& s) { s.SetActiveFrame(false); }, dsActiveUp, true},
      {[](auto& s) { s.SetActiveFrame(false); }, dsActiveDown, true},
  };
  for (const auto& c : cases) {
    b->SetUpFrame(true);
    b->SetDownFrame(true);
    b->SetActiveFrame(true);
    c.off(*b);
    b->SetEnabled(c.enabled);
    b->ForceState(c.state);
    auto bmp = Render(*b);
    const COLORREF face = Px(*bmp, 4, 4);
    for (const auto& [x, y] : {std::pair{0, 0}, {9, 7}, {1, 1}, {8, 6}})
      EXPECT_EQ(Px(*bmp, x, y), face) << static_cast<int>(c.state) << " at " << x << "," << y;
  }
}

// A horizontal ramp from black to white over 256 columns gives column x the
// grey x; a falling channel truncates toward zero; narrower buttons show
// entry floor(x * 256 / W).
TEST_F(DrawingTest, GradientRampTruncatesAndSamplesEachColumn) {
  auto* b = Make({0, 0, 256, 4});
  b->SetUpFrame(false);
  b->Colors().SetColor(clBlack);
  b->Colors().SetGradColor(clWhite);
  b->Colors().SetGradation(true);
  auto grey = Render(*b);
  for (int x = 0; x < 256; ++x) {
    ASSERT_EQ(Px(*grey, x, 0), RGB(x, x, x)) << x;
    ASSERT_EQ(Px(*grey, x, 3), RGB(x, x, x)) << x;
  }
  b->Colors().SetColor(static_cast<TColor>(RGB(10, 0, 0)));
  b->Colors().SetGradColor(clBlack);
  auto falling = Render(*b);
  EXPECT_EQ(Px(*falling, 128, 1), RGB(5, 0, 0));  // 10 - 1280 / 255 truncated; a floor would give 4
  EXPECT_EQ(Px(*falling, 0, 1), RGB(10, 0, 0));
  EXPECT_EQ(Px(*falling, 255, 1), RGB(0, 0, 0));

  // Vertical, 25 rows: row y shows entry floor(y * 256 / 25).
  b->SetBounds(0, 0, 3, 25);
  b->Colors().SetColor(clBlack);
  b->Colors().SetGradColor(clWhite);
  b->Colors().SetGradVertical(true);
  auto vertical = Render(*b);
  for (int y = 0; y < 25; ++y) {
    const int e = y * 256 / 25;
    EXPECT_EQ(Px(*vertical, 2, y), RGB(e, e, e)) << y;
  }
  // Equal ends: a uniform face, also from the pressed set in a down state.
  b->PressedColors().SetColor(clTeal);
  b->PressedColors().SetGradColor(clTeal);
  b->PressedColors().SetGradation(true);
  b->ForceState(dsDown);
  b->SetDownFrame(false);
  auto uniform = Render(*b);
  for (int y = 0; y < 25; ++y) EXPECT_EQ(Px(*uniform, 1, y), ColorToRGB(clTeal));
}

class LayoutTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    button_ = Make({0, 0, 75, 25});
    auto glyph = MakeGlyph(16, 16, clRed);
    SetPixelAt(*glyph, 0, 15, 0x00808000);  // the key colour, so the rest is drawn
    button_->SetGlyph(glyph.get());
    // A caption the default font measures 20 x 13.
    button_->SetCaption(kCaption);
  }
  void Layout(TPoint& glyph, TRect& text) {
    TBitmap scratch(1, 1);
    scratch.Canvas().Font().Assign(&button_->Font());
    button_->CalcDrawPosition(scratch.Canvas(), glyph, text);
  }
  static constexpr const char* kCaption = "Yes";
  TCountedShine* button_ = nullptr;
};

TEST_F(LayoutTest, CaptionUsedByTheExamplesMeasuresTwentyByThirteen) {
  TBitmap scratch(1, 1);
  scratch.Canvas().Font().Assign(&button_->Font());
  TRect r{0, 0, 75, 0};
  DrawTextA(scratch.Canvas().PreparedHandle(), kCaption, 3, &r, DT_CALCRECT);
  EXPECT_EQ(r.Width(), 20);
  EXPECT_EQ(r.Height(), 13);
}

TEST_F(LayoutTest, GlyphAndCaptionPlacementFollowsMarginAndLayout) {
  const struct {
    TButtonLayout layout;
    int margin;
    TPoint glyph;
    TRect text;
  } cases[] = {
      {blGlyphLeft, -1, {17, 4}, {37, 5, 57, 18}},
      {blGlyphLeft, 2, {2, 4}, {22, 5, 42, 18}},
      {blGlyphRight, -1, {41, 4}, {17, 5, 37, 18}},
      {blGlyphRight, 2, {57, 4}, {33, 5, 53, 18}},
      {blGlyphTop, -1, {29, -4}, {27, 16, 47, 29}},   // block 20 x 33 on 25 rows: my = -4
      {blGlyphTop, 2, {29, 2}, {27, 22, 47, 35}},
      {blGlyphBottom, -1, {29, 13}, {27, -4, 47, 9}},
      {blGlyphBottom, 2, {29, 7}, {27, -10, 47, 3}},
  };
  for (const auto& c : cases) {
    button_->SetLayout(c.layout);
    button_->SetMargin(c.margin);
    TPoint g{};
    TRect t{};
    Layout(g, t);
    EXPECT_EQ(g, c.glyph) << static_cast<int>(c.layout) << " margin " << c.margin;
    EXPECT_EQ(t, c.text) << static_cast<int>(c.layout) << " margin " << c.margin;
  }
}

TEST_F(LayoutTest, EmptyGlyphAddsNoSpacingAndOversizeBlocksHalveTowardZero) {
  button_->SetGlyph(nullptr);
  for (TButtonLayout l : {blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom}) {
    button_->SetLayout(l);
    TPoint g{};
    TRect t{};
    Layout(g, t);
    EXPECT_EQ(t, (TRect{27, 6, 47, 19})) << static_cast<int>(l);  // centred on its own
  }
  // A 30-pixel glyph on 25 columns: CW - BW = -5, so the block starts at -2.
  auto wide = MakeGlyph(30, 4, clRed);
  button_->SetGlyph(wide.get());
  button_->SetCaption("");
  button_->SetBounds(0, 0, 25, 25);
  button_->SetLayout(blGlyphLeft);
  TPoint g{};
  TRect t{};
  Layout(g, t);
  EXPECT_EQ(g, (TPoint{-2, 10}));
}

// Any Margin and Spacing is accepted; extreme ones place the block far off
// the button and painting still works.
TEST_F(LayoutTest, ExtremeMarginAndSpacingArePaintedWithoutHarm) {
  Show();
  button_->ForceState(dsDown);
  for (const int v : {INT_MAX, INT_MIN, -1000000, 1000000}) {
    for (TButtonLayout l : {blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom}) {
      button_->SetLayout(l);
      button_->SetMargin(v);
      button_->SetSpacing(v);
      TPoint g{};
      TRect t{};
      Layout(g, t);
      EXPECT_TRUE(g.X < -75 || g.X > 75 || g.Y < -25 || g.Y > 25) << v << " layout " << static_cast<int>(l);
      button_->Repaint();
      // The block lies far off the button: only the pressed face shows.
      EXPECT_EQ(At(37, 12), ColorToRGB(clBtnHighlight)) << v << " layout " << static_cast<int>(l);
    }
  }
}

TEST_F(LayoutTest, DownStatesShiftGlyphAndCaptionOnePixel) {
  button_->Font().SetColor(clBlack);
  button_->PressedColors().SetColor(clBtnFace);  // the same face, so only the shift differs
  button_->SetDownFrame(false);
  button_->SetUpFrame(false);
  button_->ForceState(dsUp);
  auto up = Render(*button_);
  button_->ForceState(dsDown);
  auto down = Render(*button_);
  EXPECT_EQ(Px(*up, 17, 4), ColorToRGB(clRed));
  EXPECT_NE(Px(*down, 17, 4), ColorToRGB(clRed));
  EXPECT_EQ(Px(*down, 18, 5), ColorToRGB(clRed));
  EXPECT_EQ(Px(*down, 33, 20), ColorToRGB(clRed));
  // The caption moved with it: every pixel of its rectangle, one further.
  bool inked = false;
  for (int y = 5; y < 18; ++y)
    for (int x = 37; x < 57; ++x) {
      ASSERT_EQ(Px(*down, x + 1, y + 1), Px(*up, x, y)) << x << "," << y;
      inked = inked || Px(*up, x, y) == ColorToRGB(clBlack);
    }
  EXPECT_TRUE(inked);
}

// The caption's copies, each seen on its own: the main text is drawn last
// in the face colour, so it hides what lies under it and adds nothing
// else; every copy must be the plain caption's ink moved by its offset
// wherever no later copy reaches.
TEST_F(LayoutTest, CaptionCopiesLieOnePixelOffInTheirOwnColours) {
  button_->SetGlyph(nullptr);
  button_->SetUpFrame(false);
  // Large upright letters, so that many pixels are fully inked.
  button_->SetCaption("HIH");
  button_->SetBounds(0, 0, 75, 40);
  button_->Font().SetHeight(-26);
  button_->Font().SetStyle(TFontStyles{fsBold});
  const int W = 75, H = 40;
  const COLORREF face = ColorToRGB(clBtnFace);
  const COLORREF red = ColorToRGB(clRed);
  button_->Font().SetColor(clRed);
  auto ink = Render(*button_);
  const auto inked = [&](int x, int y) { return Px(*ink, x, y) != face; };
  // bmp shows the ink moved by (dx, dy) wherever no later copy (drawn at
  // the offsets in later) has ink; true only when enough was compared.
  const auto copyAt = [&](TBitmap& bmp, int dx, int dy, std::vector<TPoint> later) {
    int compared = 0;
    for (int y = 2; y < H - 2; ++y)
      for (int x = 2; x < W - 2; ++x) {
        const int tx = x + dx, ty = y + dy;
        bool covered = false;
        for (const TPoint c : later) covered = covered || inked(tx - c.X, ty - c.Y);
        if (covered) continue;
        ++compared;
        if (Px(bmp, tx, ty) != Px(*ink, x, y)) return ::testing::AssertionFailure() << "at " << tx << "," << ty;
      }
    return compared > 100 ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "nothing compared";
  };
  const TPoint main{0, 0};

  button_->Font().SetColor(clBtnFace);
  auto once = Render(*button_);  // once: the main text alone, leaving no trace
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(Px(*once, x, y), face) << x << "," << y;

  button_->SetFontShadow(clRed);  // twice: a shadow copy one pixel down and right
  EXPECT_TRUE(copyAt(*Render(*button_), 1, 1, {main}));
  button_->SetFontShadow(clNone);
  button_->SetFontHighlight(clRed);  // twice: a highlight copy one pixel up and left
  EXPECT_TRUE(copyAt(*Render(*button_), -1, -1, {main}));

  // Three times: shadow (blue), then highlight (red) over it, then the main text.
  button_->SetFontShadow(clBlue);
  // Where the ink is solid, each copy shows its pure colour unless a later
  // copy has ink there.
  auto both = Render(*button_);
  int shadows = 0, highlights = 0;
  for (int y = 2; y < H - 2; ++y)
    for (int x = 2; x < W - 2; ++x) {
      if (Px(*ink, x, y) != red) continue;
      if (!inked(x - 1, y - 1)) {
        ++highlights;
        EXPECT_EQ(Px(*both, x - 1, y - 1), red) << x - 1 << "," << y - 1;
      }
      if (!inked(x + 1, y + 1) && !inked(x + 2, y + 2)) {
        ++shadows;
        EXPECT_EQ(Px(*both, x + 1, y + 1), ColorToRGB(clBlue)) << x + 1 << "," << y + 1;
      }
    }
  EXPECT_GT(highlights, 10);
  EXPECT_GT(shadows, 10);

  // Disabled: the highlight colour at (+1, +1), then the shadow colour at
  // the rectangle itself; neither the font's colour nor the copies are used.
  button_->Font().SetColor(clBlue);
  button_->SetEnabled(false);
  button_->ForceState(dsDisabled);
  button_->SetDisabledHighlight(clRed);
  button_->SetDisabledShadow(clBtnFace);
  EXPECT_TRUE(copyAt(*Render(*button_), 1, 1, {main}));
  button_->SetDisabledHighlight(clBtnFace);
  button_->SetDisabledShadow(clRed);
  EXPECT_TRUE(copyAt(*Render(*button_), 0, 0, {}));
}

// The disabled edge mask: highlight one pixel down and right, shadow over it.
TEST_F(DrawingTest, DisabledGlyphPaintsItsEdgeMaskInTwoColours) {
  auto* b = Make({20, 20, 45, 45});
  auto glyph = MakeGlyph(8, 8, clRed);
  for (int y = 0; y < 8; ++y)
    for (int x = 5; x < 8; ++x) SetPixelAt(*glyph, x, y, 0x00FF00);
  b->SetGlyph(glyph.get());
  b->SetDisabledHighlight(clYellow);
  b->SetDisabledShadow(clNavy);
  b->SetEnabled(false);
  Show();
  // Centred 8 x 8 glyph on 25 x 25: at (8, 8); mask column 4, rows 0 to 6.
  const int gx = 20 + 8, gy = 20 + 8;
  for (int y = 0; y < 7; ++y) EXPECT_EQ(At(gx + 4, gy + y), ColorToRGB(clNavy)) << y;
  for (int y = 1; y < 8; ++y) EXPECT_EQ(At(gx + 5, gy + y), ColorToRGB(clYellow)) << y;
  EXPECT_EQ(At(gx + 5, gy), ColorToRGB(clBtnFace));
  EXPECT_EQ(At(gx + 2, gy + 2), ColorToRGB(clBtnFace));  // clear bits leave the face
  EXPECT_EQ(b->State(), dsDisabled);
}

TEST_F(DrawingTest, TransparentButtonLeavesTheParentsSurface) {
  auto* b = Make({20, 20, 45, 45});
  auto glyph = MakeGlyph(5, 5, clRed);
  SetPixelAt(*glyph, 0, 4, 0x00FF00);  // the key colour at the corner
  b->SetGlyph(glyph.get());
  b->SetTransparent(true);
  Show();
  EXPECT_EQ(At(22 + 20, 22 + 20), ColorToRGB(clWhite));  // the host's own white between frame and glyph
  EXPECT_EQ(At(20 + 10, 20 + 10), ColorToRGB(clRed));     // the glyph at (10, 10)
  EXPECT_EQ(At(20 + 10, 20 + 14), ColorToRGB(clWhite));   // its key pixel skipped
  EXPECT_EQ(At(20, 20), ColorToRGB(clBtnHighlight));       // the frame
  b->SetTransparent(false);
  Settle();
  EXPECT_EQ(At(22 + 20, 22 + 20), ColorToRGB(clBtnFace));
}

}  // namespace
}  // namespace bellcut::test
