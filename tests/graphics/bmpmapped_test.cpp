// Loading large uncompressed BMP files through a copy-on-write mapping: the
// same pixels as a full decode, the file never written, and the copy path
// wherever the rows cannot be borrowed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/MappedFile.h"
#include "platform/base/Streams.h"
#include "platform/gdi/Dib.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/JPEGImage.h"

namespace bellcut {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Dib Pattern(int w, int h, int bits) {
  Dib dib(w, h, bits);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) dib.SetPixel(x, y, RGB((x * 7) & 255, (y * 3) & 255, (x ^ y) & 255));
  return dib;
}

bool SamePixels(const Dib& a, const Dib& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

// A bottom-up file turned into a top-down one (negative height, rows reversed).
Bytes TopDown(const Bytes& file, int rowBytes, int height) {
  Bytes out = file;
  const std::uint32_t offset = file[10] | (file[11] << 8) | (file[12] << 16) | (std::uint32_t{file[13]} << 24);
  const std::int32_t negative = -height;
  std::memcpy(out.data() + 22, &negative, 4);
  for (int r = 0; r < height; ++r)
    std::memcpy(out.data() + offset + static_cast<std::size_t>(r) * rowBytes,
                file.data() + offset + static_cast<std::size_t>(height - 1 - r) * rowBytes, static_cast<std::size_t>(rowBytes));
  return out;
}

class MappedBmp : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/bellcut-bmpmap-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path Write(const std::string& name, const Bytes& bytes) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return dir / name;
  }
  static Bytes Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path dir;
};

TEST_F(MappedBmp, BorrowedRowsShowTheSamePixels) {
  struct Case {
    int W, H, Bits;
    bool TopDownRows;
  };
  // 24-bit widths with and without row padding; 32-bit; top-down files.
  const Case cases[] = {{701, 600, 24, false}, {700, 600, 24, false}, {701, 600, 24, true}, {520, 520, 32, false},
                        {520, 520, 32, true},  {1300, 900, 8, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + "x" + std::to_string(c.Bits) + (c.TopDownRows ? " top-down" : ""));
    const Dib picture = Pattern(c.W, c.H, c.Bits);
    Bytes file = EncodeBmp(picture);
    if (c.TopDownRows) file = TopDown(file, static_cast<int>(Dib::RowBytes(c.W, c.Bits)), c.H);
    const fs::path path = Write("p.bmp", file);
    ASSERT_GE(file.size(), std::size_t{1} << 20) << "large enough to be mapped";

    TBitmap bitmap;
    bitmap.LoadFromFile(path.string());
    EXPECT_TRUE(SamePixels(bitmap.Surface(), DecodeBmp(file).Pixels));
    // Drawing into the bitmap changes the bitmap only, never the file.
    bitmap.Canvas().SetPixels(3, 4, clRed);
    if (c.Bits >= 24) {
      EXPECT_EQ(bitmap.Canvas().Pixels(3, 4), clRed);
    }
    EXPECT_EQ(Read(path), file);
  }
}

TEST_F(MappedBmp, RowsThatCannotBeBorrowedAreCopied) {
  const Dib picture = Pattern(701, 600, 24);
  Bytes file = EncodeBmp(picture);
  // The last row without its padding: complete as a picture, but not as
  // whole rows, so the rows are copied (a borrowed row copy would read past
  // the file's end).
  file.resize(file.size() - 1);
  const auto size = static_cast<std::uint32_t>(file.size());
  std::memcpy(file.data() + 2, &size, 4);   // the declared file size
  std::memset(file.data() + 34, 0, 4);      // no declared pixel data size
  MappedFile mapped = MapFileCopyOnWrite(Write("short.bmp", file).string());
  BmpImage image = DecodeBmpInPlace(mapped.Bytes, mapped.Holder);
  EXPECT_TRUE(SamePixels(image.Pixels, picture));
  mapped = {};
  const Dib copy = image.Pixels.Clone();  // nothing of the mapping is needed any more
  EXPECT_TRUE(SamePixels(copy, picture));

  // Cut inside the pixel data: refused, as by a full decode.
  file.resize(file.size() - 5000);
  const auto cut = static_cast<std::uint32_t>(file.size());
  std::memcpy(file.data() + 2, &cut, 4);
  mapped = MapFileCopyOnWrite(Write("cut.bmp", file).string());
  EXPECT_THROW((void)DecodeBmpInPlace(mapped.Bytes, mapped.Holder), EInvalidGraphic);
  TBitmap bitmap;
  EXPECT_THROW(bitmap.LoadFromFile((dir / "cut.bmp").string()), EInvalidGraphic);
  EXPECT_TRUE(bitmap.Empty());
}

RgbQuad PaletteEntry(std::uint32_t i) { return RgbQuad::From(RGB(i * 37, 255 - i, i * 5)); }

// A BMP file of size w x h with rows of bits (compression 0, or another
// code), with a palette of colours entries; every pixel byte is a hole of
// the file (zero) until written, so files far beyond the memory limits take
// no room on disk. Returns where the pixel rows begin.
std::uint64_t WriteSparseBmp(const fs::path& path, int w, int h, int bits, std::uint32_t colours,
                             std::uint32_t compression = 0) {
  Bytes header(54 + 4 * std::size_t{colours}, 0);
  auto put = [&](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) header[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  header[0] = 'B';
  header[1] = 'M';
  put(10, static_cast<std::uint32_t>(header.size()), 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(w), 4);
  put(22, static_cast<std::uint32_t>(h), 4);
  put(26, 1, 2);
  put(28, static_cast<std::uint32_t>(bits), 2);
  put(30, compression, 4);
  put(46, bits <= 8 && colours == (1u << bits) ? 0 : colours, 4);
  for (std::uint32_t i = 0; i < colours; ++i) {
    const RgbQuad q = PaletteEntry(i);
    put(54 + 4 * i, q.Blue | (q.Green << 8) | (q.Red << 16), 3);
  }
  const std::uint64_t rows = Dib::RowBytes(w, bits) * static_cast<std::uint64_t>(h);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(header.data()),
                                              static_cast<std::streamsize>(header.size()));
  fs::resize_file(path, header.size() + rows);
  return header.size();
}

// Pictures whose pixels would exceed any decoded surface (over 512 MiB, or
// more than 65535 pixels on a side) are drawn from the rows where they lie
// in the file: only the drawn rows are read. Depths that would need a
// surface of their own keep its limit.
TEST_F(MappedBmp, PicturesBeyondTheSurfaceLimitAreDrawnFromTheFile) {
  struct Case {
    int W, H, Bits;
    std::uint32_t Colours;
  };
  const Case borrowed[] = {{20000, 9000, 24, 0}, {16000, 9000, 32, 0}, {70000, 8000, 8, 256},
                           {100000, 11000, 4, 16}, {96000, 48000, 1, 2}};
  const TRect window{40000 % 9992, 4000, 40000 % 9992 + 64, 4040};  // x on a whole byte at every depth
  for (const Case& c : borrowed) {
    SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + "x" + std::to_string(c.Bits));
    ASSERT_FALSE(Dib::Fits(c.W, c.H, c.Bits));
    const fs::path path = dir / "big.bmp";
    const std::uint64_t pixelsAt = WriteSparseBmp(path, c.W, c.H, c.Bits, c.Colours);
    // The window's pixels, written into the file's rows (bottom-up).
    Dib shown(window.Width(), window.Height(), c.Bits);
    if (c.Bits <= 8) {
      for (std::uint32_t i = 0; i < c.Colours; ++i) shown.Palette()[i] = PaletteEntry(i);
    }
    for (int y = 0; y < shown.Height(); ++y)
      for (int x = 0; x < shown.Width(); ++x)
        shown.SetRaw(x, y, c.Bits <= 8 ? static_cast<std::uint32_t>(x * 3 + y) % c.Colours
                                       : static_cast<std::uint32_t>(x * 40503u + y * 9973u));
    {
      std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
      const std::uint64_t stride = Dib::RowBytes(c.W, c.Bits);
      for (int y = 0; y < shown.Height(); ++y) {
        f.seekp(static_cast<std::streamoff>(pixelsAt + stride * static_cast<std::uint64_t>(c.H - 1 - (window.Top + y)) +
                                            static_cast<std::uint64_t>(window.Left) * c.Bits / 8));
        f.write(reinterpret_cast<const char*>(shown.ScanLine(y)), static_cast<std::streamsize>(window.Width() * c.Bits / 8));
      }
    }
    TBitmap bitmap;
    bitmap.LoadFromFile(path.string());
    EXPECT_EQ(bitmap.Width(), c.W);
    EXPECT_EQ(bitmap.Height(), c.H);
    TBitmap target(window.Width(), window.Height());
    target.Canvas().Draw(-window.Left, -window.Top, bitmap);
    EXPECT_TRUE(SamePixels(target.Surface(), shown));
  }

  // Compressed, palette-expanding, short-palette and masked pictures are
  // decoded into a surface of their own, held to its limit.
  const std::pair<Case, std::uint32_t> decoded[] = {{{70000, 8000, 8, 200}, 0},   // short palette
                                                    {{100000, 11000, 2, 4}, 0},   // 2 bits widen to 4
                                                    {{20000, 14000, 16, 0}, 0},   // 16 bits widen to 24
                                                    {{70000, 8000, 8, 256}, 1}};  // RLE8
  for (const auto& [c, compression] : decoded) {
    SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + "x" + std::to_string(c.Bits) + " compression " +
                 std::to_string(compression));
    WriteSparseBmp(dir / "big.bmp", c.W, c.H, c.Bits, c.Colours, compression);
    TBitmap bitmap;
    try {
      bitmap.LoadFromFile((dir / "big.bmp").string());
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(e.Message().find("Picture too large"), std::string::npos) << e.Message();
    }
    EXPECT_TRUE(bitmap.Empty());
  }
}

// A file cut short between the load and the drawing. Its lost rows used to
// kill the process with SIGBUS when they were read; now they read as zeros
// and whatever read them raises the loader's error. Bottom-up rows: cutting
// the file in half loses the top half of the picture.
TEST_F(MappedBmp, BmpTruncatedBetweenLoadAndDrawGivesTheLoadersErrorNotASignal) {
  const Dib picture = Pattern(701, 600, 24);
  const Bytes file = EncodeBmp(picture);
  for (const std::size_t keep : {std::size_t{0}, file.size() / 2}) {
    SCOPED_TRACE(keep);
    const fs::path path = Write("p.bmp", file);
    TBitmap bitmap;
    bitmap.LoadFromFile(path.string());
    TBitmap target;
    target.SetSize(701, 600);
    target.Canvas().Draw(0, 0, &bitmap);  // intact: no error
    fs::resize_file(path, keep);

    TBitmap other;
    other.SetSize(701, 600);
    try {
      other.Canvas().Draw(0, 0, &bitmap);
      ADD_FAILURE() << "drawn without an error";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message().rfind("Bitmap image is not valid: ", 0), 0u) << e.Message();
    }
    TBitmap copy;
    EXPECT_THROW(copy.Assign(&bitmap), EInvalidGraphic);
    EXPECT_TRUE(copy.Empty());
    TJPEGImage jpeg;
    EXPECT_THROW(jpeg.Assign(&bitmap), EInvalidGraphic);
    TMemoryStream saved;
    EXPECT_THROW(bitmap.SaveToStream(saved), EInvalidGraphic);
    EXPECT_EQ(saved.Size(), 0);
  }
}

TEST_F(MappedBmp, FilesThatCannotBeMapped) {
  EXPECT_THROW((void)MapFileCopyOnWrite((dir / "missing.bmp").string()), EFOpenError);
  EXPECT_THROW((void)MapFileCopyOnWrite(dir.string()), EFOpenError);
  EXPECT_TRUE(MapFileCopyOnWrite(Write("empty.bmp", {}).string()).Bytes.empty());
  TBitmap bitmap;
  EXPECT_THROW(bitmap.LoadFromFile((dir / "empty.bmp").string()), EInvalidGraphic);
  EXPECT_THROW(bitmap.LoadFromFile(dir.string()), EFOpenError);
}

}  // namespace
}  // namespace bellcut
