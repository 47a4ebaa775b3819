// TCanvas: binding, locking, brush and pen drawing, copying between canvases.
#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Handles.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "tests/support/HandleGuard.h"

namespace bellcut {
namespace {

class CanvasTest : public test::GuardedTest {};

// While the canvas is held, TryLock refuses but Lock nests. One TryLock plus one Lock gives a
// count of 2, and both Unlocks are needed before TryLock succeeds again.
TEST_F(CanvasTest, LockCountsAndTryLockFailsWhileHeld) {
  TCanvas canvas;
  EXPECT_TRUE(canvas.TryLock());
  EXPECT_FALSE(canvas.TryLock());
  canvas.Lock();
  EXPECT_EQ(canvas.LockCount(), 2);
  canvas.Unlock();
  canvas.Unlock();
  EXPECT_TRUE(canvas.TryLock());
  canvas.Unlock();
}

TEST_F(CanvasTest, UnboundCanvasDrawsNothingAndReportsNothing) {
  TCanvas canvas;
  EXPECT_EQ(canvas.Handle(), nullptr);
  // With no handle, drawing calls have no effect; reads then report CLR_INVALID for a pixel and an
  // empty clip rectangle.
  canvas.FillRect(TRect{0, 0, 5, 5});
  canvas.LineTo(4, 4);
  EXPECT_EQ(canvas.Pixels(0, 0), static_cast<TColor>(CLR_INVALID));
  EXPECT_TRUE(canvas.ClipRect().IsEmpty());
}

TEST_F(CanvasTest, BoundToASurfaceDrawsInLogicalCoordinates) {
  Dib surface(6, 6, 24);
  HDC dc = CreateSurfaceDC(&surface);
  SetViewportOrgEx(dc, 1, 2, nullptr);
  {
    TCanvas canvas;
    canvas.SetHandle(dc);
    // The viewport origin (1,2) shifts logical coordinates, so the 6x6 surface spans logical -1..5
    // by -2..4. The fill of logical (0,0)-(2,1) lands on device pixels (1,2) and (2,2) only, with
    // the right and bottom edges excluded.
    EXPECT_EQ(canvas.ClipRect(), (TRect{-1, -2, 5, 4}));
    canvas.Brush().SetColor(clRed);
    canvas.FillRect(TRect{0, 0, 2, 1});
    EXPECT_EQ(surface.GetPixel(1, 2), RGB(255, 0, 0));
    EXPECT_EQ(surface.GetPixel(2, 2), RGB(255, 0, 0));
    EXPECT_EQ(surface.GetPixel(3, 2), 0u);
    EXPECT_EQ(surface.GetPixel(1, 3), 0u);
    canvas.SetHandle(nullptr);
  }
  // Unbinding left no handle of the canvas selected.
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  // The test created the DC, so it deletes it once the canvas has let go of it.
  DeleteDC(dc);
}

TEST_F(CanvasTest, BlackBrushOverClipRectBlackensAllAndRectangleDrawsBorder) {
  TBitmap bitmap(5, 4);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().SetColor(clBlack);
  canvas.FillRect(canvas.ClipRect());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) ASSERT_EQ(canvas.Pixels(x, y), clBlack);
  canvas.Brush().SetStyle(bsClear);
  canvas.Pen().SetColor(clLime);
  // With a clear brush, Rectangle paints only its outline, which runs along the last column and
  // row inside the box (4 and 3 here) and leaves the interior black.
  canvas.Rectangle(0, 0, 5, 4);
  EXPECT_EQ(canvas.Pixels(4, 3), clLime);
  EXPECT_EQ(canvas.Pixels(2, 0), clLime);
  EXPECT_EQ(canvas.Pixels(2, 2), clBlack);
  // A colour chosen for a clear brush makes it solid again.
  canvas.Brush().SetColor(clRed);
  EXPECT_EQ(canvas.Brush().Style(), bsSolid);
}

TEST_F(CanvasTest, MoveToLineToTracksPenPosition) {
  TBitmap bitmap(6, 6);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Pen().SetColor(clBlue);
  canvas.MoveTo(0, 1);
  canvas.LineTo(4, 1);
  // The second segment starts on (4,1), which the first left out as its end point, so only the
  // final end point stays the bitmap's white.
  canvas.LineTo(4, 4);
  EXPECT_EQ(canvas.PenPos(), (TPoint{4, 4}));
  EXPECT_EQ(canvas.Pixels(3, 1), clBlue);
  EXPECT_EQ(canvas.Pixels(4, 1), clBlue);  // start of the second segment
  EXPECT_EQ(canvas.Pixels(4, 3), clBlue);
  EXPECT_EQ(canvas.Pixels(4, 4), clWhite);  // end excluded
}

TEST_F(CanvasTest, CopyRectCopiesOneToOneAndScales) {
  TBitmap source(4, 2), target(8, 4);
  source.Canvas().SetPixels(0, 0, clRed);
  source.Canvas().SetPixels(3, 1, clBlue);
  // A 4x2 source into a 4x2 target rectangle copies unscaled, moving source (0,0) to (1,1) and
  // (3,1) to (4,2).
  target.Canvas().CopyRect(TRect{1, 1, 5, 3}, source.Canvas(), TRect{0, 0, 4, 2});
  EXPECT_EQ(target.Canvas().Pixels(1, 1), clRed);
  EXPECT_EQ(target.Canvas().Pixels(4, 2), clBlue);
  EXPECT_EQ(target.Canvas().Pixels(0, 0), clWhite);
  // Stretched to 8x4, each source pixel becomes a 2x2 block. Target (2,1) maps back to white
  // source (1,0), and target (6,2) maps to blue source (3,1).
  target.Canvas().CopyRect(TRect{0, 0, 8, 4}, source.Canvas(), TRect{0, 0, 4, 2});
  EXPECT_EQ(target.Canvas().Pixels(1, 1), clRed);
  EXPECT_EQ(target.Canvas().Pixels(2, 1), clWhite);
  EXPECT_EQ(target.Canvas().Pixels(7, 3), clBlue);
  EXPECT_EQ(target.Canvas().Pixels(6, 2), clBlue);
  target.Canvas().SetCopyMode(NOTSRCCOPY);
  target.Canvas().CopyRect(TRect{0, 0, 1, 1}, source.Canvas(), TRect{0, 0, 1, 1});
  // NOTSRCCOPY inverts the copied red (255,0,0) to (0,255,255), aqua.
  EXPECT_EQ(target.Canvas().Pixels(0, 0), clAqua);
}

TEST_F(CanvasTest, MaskBlitThroughCanvasHandles) {
  // The disabled-glyph drawing: a monochrome mask, brush colour where the mask is white.
  TBitmap mask(3, 1);
  mask.Canvas().SetPixels(1, 0, clBlack);
  mask.SetMonochrome(true);
  TBitmap face(3, 1);
  face.Canvas().Brush().SetColor(clGray);
  face.Canvas().FillRect(TRect{0, 0, 3, 1});
  face.Canvas().Brush().SetColor(clMaroon);
  HDC dc = face.Canvas().Handle();
  face.Canvas().FillRect(TRect{0, 0, 0, 0});  // selects the current brush
  // A blit from a monochrome DC to a colour one maps 0 bits to the text colour and 1 bits to the
  // background colour, here black and white.
  SetTextColor(dc, 0);
  SetBkColor(dc, 0xFFFFFF);
  BitBlt(dc, 0, 0, 3, 1, mask.Canvas().Handle(), 0, 0, 0x00E20746);
  EXPECT_EQ(face.Canvas().Pixels(0, 0), clMaroon);
  EXPECT_EQ(face.Canvas().Pixels(1, 0), clGray);
  EXPECT_EQ(face.Canvas().Pixels(2, 0), clMaroon);
}

// GDI calls made on the DC directly see the canvas's own brush, pen and
// font, with the text colour and background mode they imply.
TEST_F(CanvasTest, PreparedHandleSelectsTheCurrentObjects) {
  TBitmap bitmap(4, 4);
  TCanvas& c = bitmap.Canvas();
  c.Brush().SetColor(clMaroon);
  c.Brush().SetStyle(bsClear);
  c.Pen().SetColor(clTeal);
  c.Font().SetColor(clNavy);
  HDC dc = c.PreparedHandle();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), static_cast<HGDIOBJ>(c.Brush().Handle()));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), static_cast<HGDIOBJ>(c.Pen().Handle()));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), static_cast<HGDIOBJ>(c.Font().Handle()));
  EXPECT_EQ(GetTextColor(dc), ColorToRGB(clNavy));
  // A clear brush gives a transparent background mode, and the text colour comes from the font
  // colour through ColorToRGB.
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
  // A solid brush with a pattern raster operation: no canvas drawing call needed first.
  c.Brush().SetStyle(bsSolid);
  // The handle is asked for again after the style change, so the DC reflects the now solid brush.
  dc = c.PreparedHandle();
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  PatBlt(dc, 0, 0, 4, 4, PATCOPY);
  EXPECT_EQ(c.Pixels(3, 3), clMaroon);
  TCanvas unbound;
  EXPECT_EQ(unbound.PreparedHandle(), nullptr);
}

TEST_F(CanvasTest, ChangeEventsBracketDrawing) {
  TBitmap bitmap(2, 2);
  std::string log;
  bitmap.Canvas().OnChanging = [&](TObject*) { log += '<'; };
  bitmap.Canvas().OnChange = [&](TObject*) { log += '>'; };
  bitmap.Canvas().FillRect(TRect{0, 0, 1, 1});
  bitmap.Canvas().Draw(0, 0, static_cast<const TGraphic*>(nullptr));  // nothing to draw
  TBitmap empty;
  // Neither a null graphic nor an empty bitmap draws anything, so only the FillRect raises the
  // pair of events.
  bitmap.Canvas().Draw(0, 0, empty);
  EXPECT_EQ(log, "<>");
}

}  // namespace
}  // namespace bellcut
