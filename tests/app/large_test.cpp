// A picture far larger than any surface the program may allocate is cut
// like any other: only the window it shows is decoded.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/graphics/JpegCodec.h"
#include "support/LibjpegFiles.h"
#include "tests/app/AppFixture.h"

namespace bellcut::test {
namespace {

// A 20000 x 30000 baseline JPEG (1.8 GB of pixels; refused outright before
// sizes followed the decode): the square is 600 x 600 and shows picture
// columns 9700 .. 10299 and rows 14700 .. 15299. The file is flat except
// for a detailed band of rows 14656 .. 15343 around the window, so it is
// made from two small encodings in a fraction of a second; the window,
// inside the band by more than a row of blocks, decodes as the band alone
// does, which libjpeg decodes here independently of the program.
TEST_F(AppTest, PictureLargerThanAnySurfaceIsCutFromItsWindow) {
  constexpr int kWidth = 20000, kHeight = 30000, kBandTop = 14656, kBandRows = 688;
  Dib band(kWidth, kBandRows, 24);
  for (int y = 0; y < kBandRows; ++y) {
    std::uint8_t* row = band.ScanLine(y);
    for (int x = 0; x < kWidth; ++x, row += 3) {
      row[0] = static_cast<std::uint8_t>(x * 7 + y);
      row[1] = static_cast<std::uint8_t>(y * 3 + (x >> 4));
      row[2] = static_cast<std::uint8_t>((x >> 6) ^ (y >> 2));
    }
  }
  const std::vector<std::uint8_t> file = TallJpeg(kWidth, kHeight, band, kBandTop, 85);
  ASSERT_EQ(ReadJpegHeader(file).Height, kHeight);
  WriteBytes(dir / "panorama.jpg", file);

  const Dib bandDecoded = DecodeWithLibjpeg(EncodeWithLibjpeg(band, 85, JpegLayout::RestartEveryRow));
  Dib window(600, 600, 24);
  for (int y = 0; y < 600; ++y)
    std::copy_n(bandDecoded.ScanLine(14700 - kBandTop + y) + 3 * 9700, 3 * 600, window.ScanLine(y));

  EXPECT_EQ(Run({(dir / "panorama.jpg").string()}), 0);
  EXPECT_TRUE(Shown(DialogKind::Error).empty());
  EXPECT_EQ(ReadBytes(OutputFor("panorama.jpg")), EncodeJpeg(Composed(window, 600, CompiledBell()), 80));
}

}  // namespace
}  // namespace bellcut::test
