// The JPEG loader and its lazy window decode: the file is loaded as a
// TJPEGImage and drawn onto a small bitmap at an input-chosen position under
// an input-chosen clip, at natural size and stretched. Then the cross-check:
// the window decoded on its own must equal the same window of a full
// decode, and a window the full decode reads cleanly must not fail alone
// (the window read as a mapped file's drawing reads it, piece by piece).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/JPEGImage.h"
#include "platform/graphics/JpegCodec.h"

using namespace bellcut;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  JpegHeader header;
  try {
    header = ReadJpegHeader(file);
  } catch (const Exception&) {
    return 0;
  }
  if (static_cast<long long>(header.Width) * header.Height > fuzz::kMaxFuzzPixels) return 0;
  fuzz::TailReader tail(file);
  const fuzz::HandleBalance balance;
  {
    TJPEGImage jpeg;
    try {
      TMemoryStream stream(std::vector<std::uint8_t>(data, data + size));
      jpeg.LoadFromStream(stream);
      TBitmap target;
      target.SetPixelFormat(pf24bit);
      target.SetSize(tail.Range(1, 64), tail.Range(1, 64));
      TCanvas& canvas = target.Canvas();
      const TRect clip = tail.Rect(-8, 72);
      IntersectClipRect(canvas.Handle(), clip.Left, clip.Top, clip.Right, clip.Bottom);
      canvas.Draw(tail.Range(-header.Width, 64), tail.Range(-header.Height, 64), &jpeg);
      canvas.StretchDraw(tail.Rect(-200, 200), &jpeg);
    } catch (const Exception&) {
    }
  }
  balance.Check();

  // The cross-check of the lazy decode against a full one.
  const int x = tail.Range(0, header.Width), y = tail.Range(0, header.Height);
  const TRect window{x, y, x + tail.Range(1, 64), y + tail.Range(1, 64)};
  bool windowOk = false, fullOk = false;
  std::string windowError;
  Dib part, full;
  try {
    // Through the source that hands libjpeg the data a piece at a time, as
    // a drawing of a mapped file reads it; the full decode reads from
    // memory in one go.
    part = DecodeJpegRect(file, window, false, [](std::size_t) {});
    windowOk = true;
  } catch (const Exception& e) {
    windowError = e.Message();
  }
  try {
    full = DecodeJpeg(file);
    fullOk = true;
  } catch (const Exception&) {
  }
  if (!fullOk) return 0;  // damage anywhere: the window may still be clean
  if (!windowOk) {
    std::fprintf(stderr, "window (%d, %d)-(%d, %d) of %d x %d: %s\n", window.Left, window.Top, window.Right,
                 window.Bottom, header.Width, header.Height, windowError.c_str());
    fuzz::Fail("a window failed where the full decode succeeded");
  }
  // A window that misses the picture (x or y at its edge) is empty both
  // ways: 0 x 0, not a column or row of no width.
  int clippedW = std::max(0, std::min(window.Right, header.Width) - x);
  int clippedH = std::max(0, std::min(window.Bottom, header.Height) - y);
  if (clippedW == 0 || clippedH == 0) clippedW = clippedH = 0;
  if (part.Width() != clippedW || part.Height() != clippedH)
    fuzz::Fail("the window's size is not the clipped window");
  for (int r = 0; r < part.Height(); ++r)
    for (int c = 0; c < part.Width(); ++c)
      if (part.GetPixel(c, r) != full.GetPixel(x + c, y + r)) fuzz::Fail("a window pixel differs from the full decode");
  return 0;
}
