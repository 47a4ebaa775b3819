// The BMP reader and what draws its pictures: the file is loaded as a
// TBitmap (and decoded as it lies, as a mapped file is), then drawn onto a
// bitmap of an input-chosen depth and size, at input-chosen positions, under
// an input-chosen clip, at natural size and stretched (flipped included).
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/Canvas.h"

using namespace bellcut;

namespace {

// The declared size, read as the decoder will (core or info header).
bool TooLarge(const std::uint8_t* d, std::size_t n) {
  if (n < 26) return false;
  auto u16 = [&](std::size_t i) { return static_cast<long long>(d[i] | d[i + 1] << 8); };
  auto i32 = [&](std::size_t i) {
    return static_cast<long long>(static_cast<std::int32_t>(d[i] | d[i + 1] << 8 | d[i + 2] << 16 |
                                                            static_cast<std::uint32_t>(d[i + 3]) << 24));
  };
  const long long header = i32(14);
  long long w = 0, h = 0;
  if (header == 12) {
    w = u16(18), h = u16(20);
  } else if (n >= 26) {
    w = i32(18), h = i32(22);
  }
  if (w < 0) w = -w;
  if (h < 0) h = -h;
  return w * h > fuzz::kMaxFuzzPixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (TooLarge(data, size)) return 0;
  const fuzz::HandleBalance balance;
  {
    std::vector<std::uint8_t> copy(data, data + size);
    try {
      // The in-place decode borrows rows where they lie, as for a mapped file.
      auto holder = std::make_shared<std::vector<std::uint8_t>>(copy);
      const BmpImage inPlace = DecodeBmpInPlace(*holder, holder);
      const BmpImage read = DecodeBmp(copy);
      if (inPlace.Pixels.Width() != read.Pixels.Width() || inPlace.Pixels.Height() != read.Pixels.Height())
        fuzz::Fail("in-place and copying decodes differ in size");
      for (int y = 0; y < read.Pixels.Height(); ++y)
        for (int x = 0; x < read.Pixels.Width(); ++x)
          if (inPlace.Pixels.GetPixel(x, y) != read.Pixels.GetPixel(x, y))
            fuzz::Fail("in-place and copying decodes differ in a pixel");
    } catch (const Exception&) {
    }

    TBitmap picture;
    try {
      TMemoryStream stream(std::move(copy));
      picture.LoadFromStream(stream);
    } catch (const Exception&) {
      return 0;
    }
    fuzz::TailReader tail({data, size});
    static const TPixelFormat formats[] = {pf1bit, pf4bit, pf8bit, pf24bit, pf32bit};
    try {
      TBitmap target;
      target.SetPixelFormat(formats[tail.Range(0, 4)]);
      target.SetSize(tail.Range(1, 96), tail.Range(1, 96));
      TCanvas& canvas = target.Canvas();
      const TRect clip = tail.Rect(-16, 112);
      IntersectClipRect(canvas.Handle(), clip.Left, clip.Top, clip.Right, clip.Bottom);
      canvas.Draw(tail.Range(-600, 100), tail.Range(-600, 100), &picture);
      canvas.StretchDraw(tail.Rect(-300, 300), &picture);
      TBitmap copyOf;
      copyOf.Assign(&picture);
      copyOf.SetPixelFormat(formats[tail.Range(0, 4)]);
      canvas.Draw(tail.Range(-100, 100), tail.Range(-100, 100), &copyOf);
    } catch (const Exception&) {
      // Refusals (a surface too large for a stretch) are errors, not faults.
    }
  }
  balance.Check();
  return 0;
}
