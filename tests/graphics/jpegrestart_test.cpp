// Windows decoded from an entry at a restart marker equal the full decode,
// and marker faults leave the file to the ordinary decode.
#include "platform/graphics/JpegRestart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/graphics/JpegCodec.h"
#include "tests/graphics/jpeg_test_tools.h"

namespace bellcut {
namespace {

namespace fs = std::filesystem;
using test::SamePixels;

// Photo-like detail with an odd size, so the last MCU row and column are partial.
Dib Picture(int w, int h) {
  Dib dib(w, h, 24);
  std::mt19937 generator(11);  // fixed generator state
  std::uniform_int_distribution<int> noise(-20, 20);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = dib.ScanLine(y) + 3 * x;
      p[0] = static_cast<std::uint8_t>(std::clamp((x * 3 + y) % 256 + noise(generator), 0, 255));
      p[1] = static_cast<std::uint8_t>(std::clamp(y * 255 / h + noise(generator), 0, 255));
      p[2] = static_cast<std::uint8_t>(((x / 9 + y / 7) % 2) * 180 + 40 + noise(generator));
    }
  return dib;
}

class RestartEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::CommandExists("cjpeg")) GTEST_SKIP() << "cjpeg not installed";
    dir_ = fs::temp_directory_path() / ("bellcut-restart-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    test::WritePpm(Picture(203, 1200), dir_ / "picture.ppm");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // cjpeg's output for the test picture with the given options.
  std::vector<std::uint8_t> Encode(const std::string& options) {
    auto bytes = test::RunCapture("cjpeg -quality 85 " + options + " " + test::Quoted(dir_ / "picture.ppm"));
    EXPECT_TRUE(bytes.has_value()) << options;
    return bytes.value_or(std::vector<std::uint8_t>{});
  }

  fs::path dir_;
};

// Offsets of the restart markers in a file (after its scan header).
std::vector<std::size_t> RestartMarkers(const std::vector<std::uint8_t>& data) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i + 1 < data.size(); ++i)
    if (data[i] == 0xFF && data[i + 1] >= 0xD0 && data[i + 1] <= 0xD7) at.push_back(i);
  return at;
}

// The outcome of a decode: its pixels, or the code of the error it raised.
struct Outcome {
  std::optional<Dib> Pixels;
  int Error = -1;
};
Outcome Decode(const std::vector<std::uint8_t>& data, const TRect& window) {
  Outcome out;
  try {
    out.Pixels = DecodeJpegRect(data, window);
  } catch (const EJPEG& e) {
    out.Error = e.Code();
  }
  return out;
}

TEST_F(RestartEntryTest, WindowsEqualTheFullDecodeForEveryIntervalAndSampling) {
  struct Case {
    const char* options;
    int mcuHeight;
  };
  const Case cases[] = {
      {"-sample 2x2 -restart 1B", 16},  // 4:2:0, an interval per MCU
      {"-sample 2x2 -restart 1", 16},   // 4:2:0, an interval per MCU row
      {"-sample 2x2 -restart 3", 16},   // 4:2:0, three rows per interval
      {"-sample 2x2 -restart 5B", 16},  // 4:2:0, intervals that start inside rows
      {"-sample 1x1 -restart 1B", 8},   // 4:4:4
      {"-sample 1x1 -restart 1", 8},
      {"-sample 1x1 -restart 3", 8},
      {"-grayscale -restart 2", 8},     // one component
  };
  const std::vector<TRect> windows = {
      Bounds(0, 0, 203, 40),    // top: no entry
      Bounds(10, 1, 60, 20),    // second row: no entry
      Bounds(50, 17, 100, 30),  // just below the first MCU row
      Bounds(0, 100, 203, 90),  // middle, whole width
      Bounds(77, 151, 41, 64),  // middle, a column strip
      Bounds(120, 650, 83, 67), // middle, lower
      Bounds(120, 1133, 83, 67), // bottom, reaching the last row and column
      Bounds(5, 1199, 1, 1),    // the last row alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const auto data = Encode(c.options);
    ASSERT_FALSE(data.empty());
    const Dib full = DecodeJpeg(data);
    int entered = 0;
    for (const TRect& r : windows) {
      SCOPED_TRACE(testing::Message() << "window " << r.Left << "," << r.Top << " " << r.Width() << "x"
                                      << r.Height());
      EXPECT_TRUE(SamePixels(test::CropOf(full, r), DecodeJpegRect(data, r)));
      // The entry lies above the row before the window, on an MCU row.
      if (const auto entry = FindRestartEntry(data, r.Top - 1)) {
        EXPECT_GT(entry->FirstRow, 0);
        EXPECT_LT(entry->FirstRow, r.Top);
        EXPECT_EQ(entry->FirstRow % c.mcuHeight, 0);
        ++entered;
      }
    }
    EXPECT_GE(entered, 2) << "the windows far enough down are entered at a restart marker";
  }
}

TEST_F(RestartEntryTest, FilesWithoutUsableMarkersAreDecodedAsBefore) {
  // No restart markers; progressive (several scans).
  for (const char* options : {"-sample 2x2", "-progressive -restart 1"}) {
    SCOPED_TRACE(options);
    const auto data = Encode(options);
    EXPECT_FALSE(FindRestartEntry(data, 200).has_value());
    const Dib full = DecodeJpeg(data);
    EXPECT_TRUE(SamePixels(test::CropOf(full, Bounds(30, 200, 90, 50)), DecodeJpegRect(data, Bounds(30, 200, 90, 50))));
  }
}

TEST_F(RestartEntryTest, MarkerFaultsGiveTheOrdinaryOutcome) {
  const auto good = Encode("-sample 2x2 -restart 1");  // 75 MCU rows, a marker after each but the last
  const std::vector<std::size_t> markers = RestartMarkers(good);
  ASSERT_EQ(markers.size(), 74u);
  const TRect window = Bounds(20, 200, 100, 60);  // MCU rows 12 to 16; the entry is at row 8

  struct Case {
    const char* what;
    std::vector<std::uint8_t> data;
    bool entered;
  };
  std::vector<Case> cases;
  auto renumbered = [&](std::size_t index, std::uint8_t code) {
    auto d = good;
    d[markers[index] + 1] = code;
    return d;
  };
  cases.push_back({"a marker out of order above the entry", renumbered(3, 0xD6), false});
  cases.push_back({"a marker out of order inside the window", renumbered(13, 0xD0), true});
  cases.push_back({"a marker inside the window numbered from the window's interval", renumbered(13, 0xD1), true});
  {
    auto d = good;  // a marker above the entry turned into a stuffed data byte: one missing
    d[markers[5] + 1] = 0x00;
    cases.push_back({"a marker missing above the entry", d, false});
  }
  cases.push_back({"a file cut short inside the window",
                   std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(markers[14])),
                   true});
  cases.push_back({"a file cut short above the entry",
                   std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(markers[6])),
                   false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FindRestartEntry(c.data, window.Top - 1).has_value(), c.entered);
    // Decoding from the top never enters at a marker: it is the ordinary outcome.
    const Outcome ordinary = Decode(c.data, Bounds(window.Left, 0, window.Width(), window.Bottom));
    const Outcome windowed = Decode(c.data, window);
    ASSERT_NE(ordinary.Error, -1) << "each fault is one the ordinary decode reports";
    EXPECT_EQ(windowed.Error, ordinary.Error);
  }
}

}  // namespace
}  // namespace bellcut
