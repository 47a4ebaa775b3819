#include "platform/graphics/JPEGImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <unistd.h>

#include "platform/base/Exceptions.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "support/LibjpegFiles.h"
#include "support/TestData.h"
#include "tests/graphics/jpeg_test_tools.h"
#include "tests/support/HandleGuard.h"

namespace bellcut {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

fs::path Good(const char* name) { return test::TestDataDir() / "jpeg" / "good" / name; }

// The image's compressed data as bytes to compare.
std::vector<std::uint8_t> DataOf(const TJPEGImage& image) { return {image.Data().begin(), image.Data().end()}; }

// A fresh folder per test, removed afterwards.
class TempDir {
 public:
  TempDir() : path_(fs::temp_directory_path() / ("bellcut_jpegimage_" + std::to_string(::getpid()) + "_" +
                                                 std::to_string(counter_++))) {
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  [[nodiscard]] const fs::path& Path() const { return path_; }
  [[nodiscard]] std::vector<fs::path> Files() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(path_)) out.push_back(e.path());
    return out;
  }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

Dib Gradient(int w, int h) {
  Dib dib(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) dib.SetPixel(x, y, RGB(x * 255 / w, y * 255 / h, (x ^ y) & 0xFF));
  return dib;
}

std::unique_ptr<TBitmap> BitmapOf(Dib pixels) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetSurface(std::move(pixels));
  return bitmap;
}

// What the canvas of a white width x height bitmap shows after draw(canvas),
// with the canvas clipped to clip when given.
template <class DrawFn>
Dib Painted(int width, int height, const TRect* clip, DrawFn draw) {
  TBitmap target(width, height);
  TCanvas& canvas = target.Canvas();
  if (clip != nullptr) IntersectClipRect(canvas.Handle(), clip->Left, clip->Top, clip->Right, clip->Bottom);
  draw(canvas);
  return target.Surface().Converted(24);
}

// ---------------------------------------------------------------------------
// Loading and saving

class TJPEGImageTest : public test::GuardedTest {};

TEST_F(TJPEGImageTest, LoadKeepsTheDataAndReadsOnlyTheHeader) {
  BELLCUT_REQUIRE_TESTDATA("jpeg/good");
  TJPEGImage image;
  EXPECT_TRUE(image.Empty());
  int changes = 0;
  image.OnChange = [&](TObject*) { ++changes; };
  image.LoadFromFile(Good("testorig.jpg").string());
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(image.Empty());
  EXPECT_EQ(image.Width(), 227);
  EXPECT_EQ(image.Height(), 149);
  EXPECT_EQ(DataOf(image), ReadBytes(Good("testorig.jpg")));
  EXPECT_EQ(image.CompressionQuality(), 90);

  // Loaded data is saved as it was loaded, whatever the quality says.
  image.SetCompressionQuality(20);
  TMemoryStream out;
  image.SaveToStream(out);
  EXPECT_EQ(out.Data(), ReadBytes(Good("testorig.jpg")));
}

// A file whose entropy data is damaged but whose markers are sound loads
// (nothing is decoded then) and fails when its pixels are needed; a damaged
// header, broken markers or a file that ends early fail at once, with
// libjpeg's own code, and leave the image as it was.
TEST_F(TJPEGImageTest, DamageShowsWhenItIsRead) {
  BELLCUT_REQUIRE_TESTDATA("jpeg/corrupt");
  const fs::path corrupt = test::TestDataDir() / "jpeg" / "corrupt";
  TJPEGImage image;
  image.LoadFromFile((corrupt / "afl_warn_corrupt_jpeg_data_bad_arithmetic_code.jpg").string());
  EXPECT_GT(image.Width(), 0);
  EXPECT_THROW(image.DIBNeeded(), EJPEG);
  EXPECT_THROW((void)Painted(40, 40, nullptr, [&](TCanvas& c) { c.Draw(0, 0, image); }), EJPEG);

  image.LoadFromFile(Good("testorig.jpg").string());
  const std::pair<const char*, int> atLoad[] = {
      {"afl_warn_premature_end_of_jpeg_file.jpg", 120},        // JWRN_JPEG_EOF
      {"afl_warn_corrupt_jpeg_data_bad_huffman_code.jpg", 118},  // libjpeg's code, not the walk's
      {"afl_fatal_bogus_dac_value_0xnn.jpg", 29},
  };
  for (const auto& [name, code] : atLoad) {
    SCOPED_TRACE(name);
    try {
      image.LoadFromFile((corrupt / name).string());
      ADD_FAILURE() << "loaded";
    } catch (const EJPEG& e) {
      EXPECT_EQ(e.Code(), code);
    }
    EXPECT_EQ(image.Width(), 227);
  }
  for (const char* name : {"afl_fatal_bogus_marker_length.jpg", "afl_fatal_maximum_supported_image_dimension_is_n_pixels.jpg"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(image.LoadFromFile((corrupt / name).string()), EJPEG);
    EXPECT_EQ(image.Width(), 227);
    EXPECT_EQ(DataOf(image), ReadBytes(Good("testorig.jpg")));
  }
  TMemoryStream notJpeg(std::vector<std::uint8_t>{'B', 'M', 1, 2, 3});
  EXPECT_THROW(image.LoadFromStream(notJpeg), EJPEG);
  EXPECT_EQ(image.Width(), 227);
}

// A single-scan picture loads whatever its size: a drawing decodes only the
// rows it shows, and only what needs the whole picture (its surface, a
// stretch of all of it) meets the surface limit. What cannot be decoded in
// budget fails at load and leaves the image as it was: a progressive file
// whose coefficient buffers would be too large, and a declaration with far
// too little data behind it (libjpeg's verdict, reached without holding the
// picture).
TEST_F(TJPEGImageTest, SizeLimitsFollowWhatTheDrawingNeeds) {
  // 8192 x 23040 (over 512 MiB of pixels) in 3 MB: flat, with a detailed
  // band at rows 20000 .. 20095.
  Dib detail = Gradient(8192, 96);
  const std::vector<std::uint8_t> tall = test::TallJpeg(8192, 23040, detail, 20000 - 20000 % 16, 85);
  TJPEGImage image;
  TMemoryStream in(tall);
  image.LoadFromStream(in);
  EXPECT_EQ(image.Width(), 8192);
  EXPECT_EQ(image.Height(), 23040);
  const Dib expected = test::DecodeWithLibjpeg(test::EncodeWithLibjpeg(detail, 85, test::JpegLayout::RestartEveryRow));
  const int top = 20000 - 20000 % 16;
  // The window lies 16 rows inside the band, where the band decodes as alone.
  const TRect window{5000, top + 20, 5300, top + 76};
  const Dib drawn = Painted(window.Width(), window.Height(), nullptr,
                            [&](TCanvas& c) { c.Draw(-window.Left, -window.Top, image); });
  EXPECT_TRUE(test::SamePixels(test::CropOf(expected, window.Offset(0, -top)), drawn));
  EXPECT_THROW(image.DIBNeeded(), EOutOfResources);
  EXPECT_THROW((void)Painted(40, 40, nullptr, [&](TCanvas& c) { c.StretchDraw(TRect{0, 0, 40, 40}, image); }),
               EOutOfResources);

  Dib small = Gradient(32, 32);
  std::vector<std::uint8_t> bomb = test::EncodeWithLibjpeg(small, 75, test::JpegLayout::Baseline);
  std::vector<std::uint8_t> progressive = test::EncodeWithLibjpeg(small, 75, test::JpegLayout::Progressive);
  test::SetDeclaredSize(bomb, 60000, 60000);
  test::SetDeclaredSize(progressive, 20000, 20000);
  TMemoryStream bombIn(bomb);
  EXPECT_THROW(image.LoadFromStream(bombIn), EJPEG);
  TMemoryStream progressiveIn(progressive);
  try {
    image.LoadFromStream(progressiveIn);
    ADD_FAILURE() << "loaded";
  } catch (const EOutOfResources& e) {
    EXPECT_EQ(e.Message().rfind("Progressive JPEG too large: 20000 x 20000 pixels need 1145 MiB", 0), 0u) << e.Message();
  }
  EXPECT_EQ(image.Height(), 23040);
}

TEST_F(TJPEGImageTest, AssignedBitmapIsCompressedWithTheQualityInEffectWhenSaved) {
  const Dib pixels = Gradient(61, 35);
  const auto bitmap = BitmapOf(pixels.Clone());
  struct Case {
    const char* what;
    std::vector<int> qualities;  // set one after another, the last one in effect
    int expected;
  };
  const Case cases[] = {{"default", {}, 90}, {"80", {80}, 80}, {"changed after a save", {80, 50}, 50},
                        {"clamped high", {250}, 100}, {"clamped low", {0}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TJPEGImage jpeg;
    jpeg.Assign(bitmap.get());
    EXPECT_EQ(jpeg.Width(), 61);
    EXPECT_EQ(jpeg.Height(), 35);
    for (int q : c.qualities) {
      jpeg.SetCompressionQuality(q);
      TMemoryStream ignored;
      jpeg.SaveToStream(ignored);  // an earlier compression must not stick
    }
    TMemoryStream out;
    jpeg.SaveToStream(out);
    EXPECT_EQ(out.Data(), EncodeJpeg(pixels, c.expected));
  }
}

TEST_F(TJPEGImageTest, AssignCopiesJpegImagesAndRefusesOtherObjects) {
  BELLCUT_REQUIRE_TESTDATA("jpeg/good");
  TJPEGImage loaded;
  loaded.LoadFromFile(Good("testorig.jpg").string());
  loaded.SetCompressionQuality(70);
  TJPEGImage copy;
  copy.Assign(&loaded);
  EXPECT_EQ(copy.Width(), 227);
  EXPECT_EQ(copy.CompressionQuality(), 70);
  EXPECT_EQ(DataOf(copy), DataOf(loaded));

  // A copy of assigned pixels is independent of the original.
  const auto bitmap = BitmapOf(Gradient(9, 7));
  TJPEGImage fromBitmap;
  fromBitmap.Assign(bitmap.get());
  copy.Assign(&fromBitmap);
  fromBitmap.Assign(nullptr);
  EXPECT_TRUE(fromBitmap.Empty());
  EXPECT_EQ(copy.Width(), 9);
  EXPECT_TRUE(test::SamePixels(bitmap->Surface().Converted(24), copy.Surface().Converted(24)));

  TCanvas notAGraphic;
  EXPECT_THROW(copy.Assign(&notAGraphic), EConvertError);
  EXPECT_EQ(copy.Width(), 9);
  EXPECT_THROW(copy.SetWidth(5), EInvalidGraphicOperation);
  EXPECT_THROW(copy.SetHeight(5), EInvalidGraphicOperation);
  EXPECT_EQ(copy.Width(), 9);
}

TEST_F(TJPEGImageTest, BitmapTakesTheDecodedPicture) {
  BELLCUT_REQUIRE_TESTDATA("jpeg/good");
  TJPEGImage jpeg;
  jpeg.LoadFromFile(Good("testorig_rot90_441_q25_scan_script.jpg").string());
  TBitmap bitmap;
  bitmap.Assign(&jpeg);
  EXPECT_TRUE(test::SamePixels(DecodeJpeg(ReadBytes(Good("testorig_rot90_441_q25_scan_script.jpg"))),
                               bitmap.Surface().Converted(24)));
}

TEST_F(TJPEGImageTest, GrayscaleDecodesLuminanceOnly) {
  BELLCUT_REQUIRE_TESTDATA("jpeg/good");
  TJPEGImage jpeg;
  jpeg.LoadFromFile(Good("testorig.jpg").string());
  const Dib colour = jpeg.Surface().Clone();
  jpeg.SetGrayscale(true);
  EXPECT_TRUE(test::SamePixels(DecodeJpeg(jpeg.Data(), true), jpeg.Surface()));
  EXPECT_FALSE(test::SamePixels(colour, jpeg.Surface()));
}

TEST_F(TJPEGImageTest, SaveToFileWritesTheFileOrLeavesEverythingAsItWas) {
  TempDir dir;
  const fs::path target = dir.Path() / "out.jpg";
  const std::vector<std::uint8_t> old = {'o', 'l', 'd'};

  // Success replaces an existing file with the complete data.
  WriteBytes(target, old);
  const auto good = BitmapOf(Gradient(40, 30));
  TJPEGImage jpeg;
  jpeg.Assign(good.get());
  jpeg.SetCompressionQuality(80);
  jpeg.SaveToFile(target.string());
  EXPECT_EQ(ReadBytes(target), EncodeJpeg(good->Surface(), 80));

  // An encoder error (wider than JPEG allows) leaves the old file, and no
  // file where there was none.
  WriteBytes(target, old);
  const auto tooWide = BitmapOf(Dib(65501, 1, 24));
  jpeg.Assign(tooWide.get());
  EXPECT_THROW(jpeg.SaveToFile(target.string()), EJPEG);
  EXPECT_EQ(ReadBytes(target), old);
  EXPECT_THROW(jpeg.SaveToFile((dir.Path() / "new.jpg").string()), EJPEG);
  EXPECT_EQ(dir.Files(), std::vector<fs::path>{target});

  // An empty image has nothing to encode.
  TJPEGImage empty;
  EXPECT_THROW(empty.SaveToFile((dir.Path() / "empty.jpg").string()), EJPEG);
  EXPECT_EQ(dir.Files(), std::vector<fs::path>{target});

  // A folder that does not exist: the platform's creation error.
  jpeg.Assign(good.get());
  const std::string missing = (dir.Path() / "no such folder" / "x.jpg").string();
  try {
    jpeg.SaveToFile(missing);
    ADD_FAILURE() << "saved";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), FileCreateError(missing).Message());
  }
}

// ---------------------------------------------------------------------------
// Drawing

TEST_F(TJPEGImageTest, DrawAtNaturalSizeShowsTheDecodedPixelsInsideTheClip) {
  BELLCUT_REQUIRE_TESTDATA("jpeg/good");
  for (const char* name : {"testorig.jpg", "testorig_transverse_422_q95_prog_ari.jpg"}) {
    SCOPED_TRACE(name);
    TJPEGImage jpeg;
    jpeg.LoadFromFile(Good(name).string());
    const Dib full = DecodeJpeg(jpeg.Data());
    const int w = full.Width(), h = full.Height();
    struct Case {
      TPoint at;
      std::optional<TRect> clip;
    };
    const Case cases[] = {{{10, 5}, std::nullopt}, {{-30, -20}, std::nullopt}, {{-101, 7}, Rect(3, 30, 50, 61)},
                          {{0, 0}, Rect(w - 1, h - 1, w, h)}};
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "at " << c.at.X << "," << c.at.Y);
      const Dib shown = Painted(300, 250, c.clip ? &*c.clip : nullptr, [&](TCanvas& canvas) {
        canvas.Draw(c.at.X, c.at.Y, jpeg);
      });
      const TRect onPicture = Bounds(c.at.X, c.at.Y, w, h);
      for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 300; ++x) {
          const bool drawn = onPicture.Contains(x, y) && (!c.clip || c.clip->Contains(x, y));
          const COLORREF expected = drawn ? full.GetPixel(x - c.at.X, y - c.at.Y) : RGB(255, 255, 255);
          ASSERT_EQ(shown.GetPixel(x, y), expected) << "pixel " << x << "," << y;
        }
    }
  }
}

// Scaled drawing must show what the GDI's own stretch of the full decode shows.
TEST_F(TJPEGImageTest, StretchDrawSamplesLikeTheGdi) {
  BELLCUT_REQUIRE_TESTDATA("jpeg/good");
  TJPEGImage jpeg;
  jpeg.LoadFromFile(Good("testorig.jpg").string());
  const Dib full = DecodeJpeg(jpeg.Data());
  const TRect clip = Rect(20, 15, 170, 140);
  for (const TRect rect : {Rect(-40, -10, 414, 290), Rect(5, 9, 118, 83), Rect(0, 0, 227, 60), Rect(33, 12, 34, 13)}) {
    SCOPED_TRACE(testing::Message() << "rect " << rect.Left << "," << rect.Top << "," << rect.Right << ","
                                    << rect.Bottom);
    for (const TRect* c : {static_cast<const TRect*>(nullptr), &clip}) {
      const Dib expected = Painted(200, 160, c, [&](TCanvas& canvas) {
        StretchDIBits(canvas.Handle(), rect.Left, rect.Top, rect.Width(), rect.Height(), 0, 0, 227, 149, full,
                      SRCCOPY);
      });
      const Dib shown = Painted(200, 160, c, [&](TCanvas& canvas) { canvas.StretchDraw(rect, jpeg); });
      EXPECT_TRUE(test::SamePixels(expected, shown));
    }
  }
}

// A photo-sized file is mapped rather than read. It draws, copies and saves
// as the same bytes do from memory. Cut short by another program between
// the load and the drawing, its lost pages used to be read by the decoder;
// now each image sharing it raises the error of a file that ends early
// instead of being killed by SIGBUS, and a save writes nothing.
TEST_F(TJPEGImageTest, MappedFileDrawsAsItsBytesAndOneCutShortRaisesTheLoadersError) {
  Dib noise(1024, 768, 24);  // noise hardly compresses: over a megabyte at quality 100
  std::uint32_t state = 12345;
  for (int y = 0; y < noise.Height(); ++y) {
    std::uint8_t* row = noise.ScanLine(y);
    for (int i = 0; i < noise.Width() * 3; ++i) {
      state = state * 1103515245u + 12345u;
      row[i] = static_cast<std::uint8_t>(state >> 24);
    }
  }
  const std::vector<std::uint8_t> bytes = EncodeJpeg(noise, 100);
  ASSERT_GE(bytes.size(), std::size_t{1} << 20);
  TempDir dir;
  const fs::path path = dir.Path() / "photo.jpg";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  const TRect window = Rect(300, 500, 700, 760);  // near the bottom: read again only when drawn
  const auto draw = [&](const TJPEGImage& image) {
    return Painted(window.Width(), window.Height(), nullptr,
                   [&](TCanvas& canvas) { canvas.Draw(-window.Left, -window.Top, image); });
  };

  TJPEGImage jpeg;
  jpeg.LoadFromFile(path.string());
  EXPECT_EQ(DataOf(jpeg), bytes);
  EXPECT_TRUE(test::SamePixels(test::CropOf(DecodeJpeg(bytes), window), draw(jpeg)));
  TJPEGImage copy;
  copy.Assign(&jpeg);
  TMemoryStream saved;
  copy.SaveToStream(saved);
  EXPECT_EQ(saved.Data(), bytes);

  fs::resize_file(path, bytes.size() / 2);
  for (const TJPEGImage* image : {&jpeg, &copy}) {
    try {
      (void)draw(*image);
      ADD_FAILURE() << "drawn without an error";
    } catch (const EJPEG& e) {
      EXPECT_EQ(e.Code(), 120);  // JWRN_JPEG_EOF
    }
    TMemoryStream out;
    EXPECT_THROW(image->SaveToStream(out), EJPEG);
    EXPECT_EQ(out.Size(), 0);
  }
}

// The data below the visible rows is never read: a file whose entropy data
// stops early in its lower half (an end marker where the data breaks off, so
// its structure is sound and it loads) draws its top rows without error, and
// fails only when the damaged rows are needed.
TEST_F(TJPEGImageTest, DrawReadsOnlyTheRowsItShows) {
  BELLCUT_REQUIRE_TESTDATA("jpeg/good");
  auto bytes = ReadBytes(Good("testorig.jpg"));
  const Dib full = DecodeJpeg(bytes);
  bytes.resize(bytes.size() * 2 / 3);
  bytes.push_back(0xFF);
  bytes.push_back(0xD9);
  TMemoryStream stream(bytes);
  TJPEGImage jpeg;
  jpeg.LoadFromStream(stream);
  const TRect top = Rect(0, 0, 100, 24);
  const Dib shown = Painted(100, 100, &top, [&](TCanvas& canvas) { canvas.Draw(-50, 0, jpeg); });
  EXPECT_TRUE(test::SamePixels(test::CropOf(full, Rect(50, 0, 150, 24)), test::CropOf(shown, top)));
  EXPECT_THROW((void)Painted(100, 200, nullptr, [&](TCanvas& canvas) { canvas.Draw(-50, 0, jpeg); }), EJPEG);
}

// A drawing announced ahead (PrepareDraw) is decoded on another thread
// meanwhile. What it shows, and the error it raises, are those of the same
// drawing unannounced; an announcement the drawing does not match, or one
// overtaken by a change of the picture, gives way to what the drawing needs
// then (taking the announced pixels after SetGrayscale would show colour).
TEST_F(TJPEGImageTest, AnnouncedDrawingShowsWhatTheDrawingItselfShows) {
  const std::vector<std::uint8_t> sound = EncodeJpeg(Gradient(227, 149), 90);
  // Broken off two thirds in, with an end marker: it loads, its top rows
  // draw and its bottom rows raise libjpeg's error.
  std::vector<std::uint8_t> broken(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(sound.size() * 2 / 3));
  broken.insert(broken.end(), {0xFF, 0xD9});
  const std::vector<std::uint8_t> other = EncodeJpeg(Gradient(227, 149), 20);  // same size, other pixels

  enum class Between { Nothing, Grayscale, OtherPicture };
  struct Case {
    const char* name;
    const std::vector<std::uint8_t>* data;
    TPoint announced;  // where the announced drawing puts the picture
    TPoint drawn;      // where the drawing does
    Between between;
    bool raises;
  };
  const Case cases[] = {
      {"as announced", &sound, {-30, -20}, {-30, -20}, Between::Nothing, false},
      {"elsewhere", &sound, {0, 0}, {-60, -5}, Between::Nothing, false},
      {"grey since", &sound, {-30, -20}, {-30, -20}, Between::Grayscale, false},
      {"replaced since", &sound, {-30, -20}, {-30, -20}, Between::OtherPicture, false},
      {"damage below the part", &broken, {-10, 0}, {-10, 0}, Between::Nothing, false},
      {"damage in the part", &broken, {-10, -100}, {-10, -100}, Between::Nothing, true},
  };
  constexpr int kW = 120, kH = 49;
  const auto show = [](const TJPEGImage& image, TPoint at) {
    return Painted(kW, kH, nullptr, [&](TCanvas& canvas) { canvas.Draw(at.X, at.Y, image); });
  };
  // What a drawing shows, or the code of the error it raises.
  const auto outcome = [&](const TJPEGImage& image, TPoint at) -> std::pair<std::optional<Dib>, int> {
    try {
      return {show(image, at), 0};
    } catch (const EJPEG& e) {
      return {std::nullopt, e.Code()};
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TJPEGImage announced, plain;
    for (TJPEGImage* image : {&announced, &plain}) {
      TMemoryStream in(*c.data);
      image->LoadFromStream(in);
    }
    announced.PrepareDraw(Bounds(c.announced.X, c.announced.Y, 227, 149), Rect(0, 0, kW, kH));
    for (TJPEGImage* image : {&announced, &plain}) {
      if (c.between == Between::Grayscale) image->SetGrayscale(true);
      if (c.between == Between::OtherPicture) {
        TMemoryStream in(other);
        image->LoadFromStream(in);
      }
    }
    const auto [expected, expectedError] = outcome(plain, c.drawn);
    const auto [shown, error] = outcome(announced, c.drawn);
    EXPECT_EQ(expectedError != 0, c.raises);
    EXPECT_EQ(error, expectedError);
    ASSERT_EQ(shown.has_value(), expected.has_value());
    if (expected) {
      EXPECT_TRUE(test::SamePixels(*expected, *shown));
    }
  }
  // An image that goes while its announced decode runs waits for it first.
  {
    TJPEGImage gone;
    TMemoryStream in(sound);
    gone.LoadFromStream(in);
    gone.PrepareDraw(Bounds(0, 0, 227, 149), Rect(0, 0, kW, kH));
  }
}

}  // namespace
}  // namespace bellcut
