// The glyph images of the draw states, pixel by pixel on small glyphs whose
// bottom-left pixel names the key colour.
#include <set>
#include <utility>

#include "ShineFixture.h"

namespace bellcut::test {
namespace {

using Points = std::set<std::pair<int, int>>;

constexpr std::uint32_t kKey = 0x00808000;  // clOlive as a pixel value; any colour would do
constexpr std::uint32_t kShine = 0x00FFFF00;  // clYellow as a pixel value

class StateGlyphTest : public ShineTest {
 protected:
  void SetUp() override {
    ShineTest::SetUp();
    button_ = Make({0, 0, 25, 25});
  }
  // A w x h glyph of Fill with the key colour at the bottom-left pixel and
  // at every point of keyed.
  void SetGlyph(int w, int h, std::uint32_t fill, const Points& keyed = {}) {
    auto g = MakeGlyph(w, h, clBlack);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) SetPixelAt(*g, x, y, keyed.contains({x, y}) ? kKey : fill);
    SetPixelAt(*g, 0, h - 1, kKey);
    button_->SetGlyph(g.get());
  }
  // A glyph all key colour except the points in opaque (which get Fill).
  void SetSparseGlyph(int w, int h, std::uint32_t fill, const Points& opaque) {
    auto g = MakeGlyph(w, h, clBlack);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) SetPixelAt(*g, x, y, opaque.contains({x, y}) ? fill : kKey);
    button_->SetGlyph(g.get());
  }
  std::unique_ptr<TBitmap> Image(TShineDrawState s) {
    button_->ForceState(s);
    return button_->CreateStateGlyph();
  }
  // The points of an image that have colour v.
  static Points Having(const TBitmap& b, std::uint32_t v) {
    Points out;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (PixelAt(b, x, y) == v) out.insert({x, y});
    return out;
  }
  TCountedShine* button_ = nullptr;
};

// The per-pixel mixes of one opaque colour, with the key pixel left alone.
TEST_F(StateGlyphTest, MixesEveryOpaquePixelAndLeavesTheKeyAlone) {
  button_->Colors().SetColor(static_cast<TColor>(RGB(100, 50, 0)));  // face F = (100, 50, 0)
  const struct {
    TShineDrawState state;
    TActiveImageType active;
    TDisabledImageType disabled;
    std::uint32_t in;
    std::uint32_t out;
  } cases[] = {
      {dsActiveUp, aiNormal, diDefault, 0x123456, 0x123456},
      {dsActiveUp, aiXorLight, diDefault, 0x0000FF, 0xFFFFFF},    // blue becomes white
      {dsActiveDown, aiHalfLight, diDefault, 0x000000, 0x7F7F00},  // (127, 127, 0)
      {dsActiveUp, aiQuaterLight, diDefault, 0x000000, 0xBFBF00},  // (191, 191, 0)
      {dsActiveUp, aiAddLight, diDefault, 0x64C832, 0xFFFF32},     // (100, 200, 50) -> (255, 255, 50)
      {dsDisabled, aiNormal, diGrayscale, 0x0A141F, 0x141414},     // (10, 20, 31) -> (20, 20, 20)
      {dsDisabled, aiNormal, diAlphaHalfTrans, 0x0000C9, 0x321964},  // (0, 0, 201) -> (50, 25, 100)
      {dsDisabled, aiNormal, diAlphaQuaterTrans, 0x0000C9, 0x4B2532},  // (75, 37, 50)
      {dsUp, aiXorLight, diGrayscale, 0x0A141F, 0x0A141F},        // up and down show the glyph itself
      {dsDown, aiAddLight, diGrayscale, 0x0A141F, 0x0A141F},
  };
  for (const auto& c : cases) {
    button_->SetActiveImage(c.active);
    button_->SetDisabledImage(c.disabled);
    SetGlyph(2, 2, c.in);
    auto image = Image(c.state);
    ASSERT_NE(image, nullptr);
    const Points all{{0, 0}, {1, 0}, {1, 1}};
    EXPECT_EQ(Having(*image, c.out), all) << std::hex << c.in << " -> " << c.out;
    EXPECT_EQ(PixelAt(*image, 0, 1), kKey);
    EXPECT_TRUE(image->Transparent());
    EXPECT_EQ(image->HandleType(), bmDDB);
  }
}

// The one-pixel mesh follows the glyph's own grid; the key pixel (0, H-1)
// stays even where x + y is odd.
TEST_F(StateGlyphTest, MeshTreatsOddPixelsOfTheShape) {
  const std::uint32_t fill = 0x204060;
  const struct {
    int w, h;
    Points odd;
  } cases[] = {
      {4, 3, {{1, 0}, {3, 0}, {0, 1}, {2, 1}, {1, 2}, {3, 2}}},
      {3, 2, {{1, 0}, {2, 1}}},
  };
  for (const auto& c : cases) {
    SetGlyph(c.w, c.h, fill);
    button_->SetActiveImage(aiMaskLight);
    EXPECT_EQ(Having(*Image(dsActiveUp), kShine), c.odd) << c.w << "x" << c.h;
    button_->SetDisabledImage(diMaskTrans);
    Points keyed = c.odd;
    keyed.insert({0, c.h - 1});
    EXPECT_EQ(Having(*Image(dsDisabled), kKey), keyed) << c.w << "x" << c.h;
  }
}

TEST_F(StateGlyphTest, OutlinesRingTheShapeOnceOrTwiceAndStopAtTheEdge) {
  const auto ring = [](int x, int y, bool twice) {
    Points p{{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    if (twice) p.insert({{x - 2, y}, {x + 2, y}, {x, y - 2}, {x, y + 2}, {x - 1, y - 1}, {x + 1, y - 1},
                         {x - 1, y + 1}, {x + 1, y + 1}});
    return p;
  };
  SetSparseGlyph(16, 16, 0x0000FF, {{7, 7}});
  button_->SetActiveImage(aiFrameLight);
  EXPECT_EQ(Having(*Image(dsActiveUp), kShine), ring(7, 7, false));
  button_->SetActiveImage(aiFrameLight2);
  const Points twelve = ring(7, 7, true);
  EXPECT_EQ(twelve.size(), 12u);
  EXPECT_EQ(Having(*Image(dsActiveUp), kShine), twelve);

  // In column 0 there is no column -1: the ring is cut off there.
  SetSparseGlyph(16, 16, 0x0000FF, {{0, 5}});
  button_->SetActiveImage(aiFrameLight);
  EXPECT_EQ(Having(*Image(dsActiveUp), kShine), (Points{{1, 5}, {0, 4}, {0, 6}}));
  button_->SetActiveImage(aiFrameLight2);
  EXPECT_EQ(Having(*Image(dsActiveUp), kShine), (Points{{1, 5}, {0, 4}, {0, 6}, {2, 5}, {1, 4}, {1, 6}, {0, 3}, {0, 7}}));
}

// The state image skips the colour of its own bottom-left pixel: an
// outline reaching that corner makes the shine colour the skipped one.
TEST_F(StateGlyphTest, TransparentColourIsTheImagesOwnBottomLeftPixel) {
  SetSparseGlyph(4, 4, 0x0000FF, {{1, 3}});
  for (TActiveImageType t : {aiFrameLight, aiFrameLight2}) {
    button_->SetActiveImage(t);
    auto image = Image(dsActiveUp);
    EXPECT_EQ(PixelAt(*image, 0, 3), kShine);
    EXPECT_EQ(image->TransparentColor(), clYellow);
  }
  button_->SetActiveImage(aiXorLight);
  EXPECT_EQ(Image(dsActiveUp)->TransparentColor(), static_cast<TColor>(RGB(0x80, 0x80, 0x00)));
}

TEST_F(StateGlyphTest, EdgeMaskMarksColourChangesAcrossEachTwoByTwoBlock) {
  button_->SetDisabledImage(diDefault);
  // One colour everywhere: nothing to mark.
  SetGlyph(6, 5, kKey);
  auto flat = Image(dsDisabled);
  ASSERT_TRUE(flat->Monochrome());
  EXPECT_EQ(flat->TransparentColor(), clBlack);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_FALSE(MaskBit(*flat, x, y)) << x << "," << y;

  // A vertical boundary between columns 4 and 5: column 4, rows 0 to H-2.
  auto g = MakeGlyph(8, 5, clRed);
  for (int y = 0; y < 5; ++y)
    for (int x = 5; x < 8; ++x) SetPixelAt(*g, x, y, 0x00FF00);
  button_->SetGlyph(g.get());
  auto mask = Image(dsDisabled);
  ASSERT_TRUE(mask->Monochrome());
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(MaskBit(*mask, x, y), x == 4 && y <= 3) << x << "," << y;
}

// A glyph of nothing but the key colour: only the edge mask changes it.
TEST_F(StateGlyphTest, AllKeyGlyphIsLeftAsItIs) {
  SetGlyph(3, 3, kKey);
  for (TActiveImageType t : {aiNormal, aiXorLight, aiHalfLight, aiQuaterLight, aiAddLight, aiFrameLight, aiFrameLight2,
                             aiMaskLight}) {
    button_->SetActiveImage(t);
    EXPECT_EQ(Having(*Image(dsActiveDown), kKey).size(), 9u) << static_cast<int>(t);
  }
  for (TDisabledImageType t : {diGrayscale, diAlphaHalfTrans, diAlphaQuaterTrans, diMaskTrans}) {
    button_->SetDisabledImage(t);
    EXPECT_EQ(Having(*Image(dsDisabled), kKey).size(), 9u) << static_cast<int>(t);
  }
}

TEST_F(StateGlyphTest, GlyphIsKeptInThirtyTwoBitsAndCanBeEmptied) {
  EXPECT_EQ(Image(dsActiveUp), nullptr);  // an empty glyph has no image
  // A 24-bit glyph arrives as 32 bits with the same colours.
  auto g = MakeGlyph(3, 2, clRed);
  g->SetPixelFormat(pf24bit);
  button_->SetGlyph(g.get());
  EXPECT_EQ(button_->Glyph().PixelFormat(), pf32bit);
  EXPECT_EQ(PixelAt(button_->Glyph(), 1, 1), 0xFF0000u);
  // So does one drawn into later, or converted by hand.
  button_->Glyph().Canvas().SetPixels(2, 0, clBlue);
  button_->Glyph().SetPixelFormat(pf24bit);
  EXPECT_EQ(button_->Glyph().PixelFormat(), pf32bit);
  EXPECT_EQ(PixelAt(button_->Glyph(), 2, 0), 0x0000FFu);
  // The button keeps its own glyph object.
  EXPECT_NE(&button_->Glyph(), g.get());

  button_->SetGlyph(nullptr);
  EXPECT_TRUE(button_->Glyph().Empty());
  EXPECT_EQ(button_->Glyph().Width(), 0);
  EXPECT_EQ(button_->Glyph().Height(), 0);
  EXPECT_EQ(Image(dsDisabled), nullptr);
  // A 0 x 0 bitmap is just as empty.
  TBitmap none;
  button_->SetGlyph(&none);
  EXPECT_EQ(Image(dsUp), nullptr);
}

// Nothing is cached: a change shows in the next image.
TEST_F(StateGlyphTest, EveryImageIsComputedAnew) {
  SetGlyph(2, 2, 0x000000);
  button_->SetActiveImage(aiAddLight);
  EXPECT_EQ(PixelAt(*Image(dsActiveUp), 1, 0), kShine);
  button_->SetShineColor(clRed);
  EXPECT_EQ(PixelAt(*Image(dsActiveUp), 1, 0), 0xFF0000u);
}

}  // namespace
}  // namespace bellcut::test
