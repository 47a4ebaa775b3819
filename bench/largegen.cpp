// Writes photo-like pictures of any size a row at a time, for measuring what
// the program needs for pictures larger than memory (the benchmarks' photo
// generator, streamed).
//
// Usage: largegen ppm WIDTH HEIGHT          a binary PPM on standard output
//                                           (for cjpeg: baseline, -progressive)
//        largegen bmp WIDTH HEIGHT OUTPUT   a bottom-up 24-bit BMP file
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>
#include <string>
#include <vector>

#include "bench/BenchPictures.h"

namespace {

void Put32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

int Usage() {
  std::fputs("usage: largegen ppm WIDTH HEIGHT | largegen bmp WIDTH HEIGHT OUTPUT\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string kind = argv[1];
  const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
  if (width <= 0 || height <= 0 || (kind == "bmp" && argc != 5) || (kind != "bmp" && kind != "ppm")) return Usage();
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  std::vector<std::uint8_t> row(stride, 0), rgb(static_cast<std::size_t>(width) * 3);
  std::uint32_t state = bellcut::bench::kPhotoState;

  if (kind == "ppm") {
    std::printf("P6\n%d %d\n255\n", width, height);
    for (int y = 0; y < height; ++y) {
      bellcut::bench::PhotoRow(y, width, height, state, row.data());
      for (int x = 0; x < width; ++x) {
        rgb[3 * x] = row[3 * x + 2];
        rgb[3 * x + 1] = row[3 * x + 1];
        rgb[3 * x + 2] = row[3 * x];
      }
      if (std::fwrite(rgb.data(), 1, rgb.size(), stdout) != rgb.size()) return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
  }

  // Rows are stored bottom-up: the file is written from its end backwards
  // in picture order, so the generator runs top to bottom.
  std::FILE* out = std::fopen(argv[4], "wb");
  if (out == nullptr) return 1;
  std::uint8_t header[54] = {'B', 'M'};
  const std::uint64_t pixels = static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(height);
  Put32(header + 2, pixels + 54 > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(pixels + 54));
  Put32(header + 10, 54);
  Put32(header + 14, 40);
  Put32(header + 18, static_cast<std::uint32_t>(width));
  Put32(header + 22, static_cast<std::uint32_t>(height));
  header[26] = 1;
  header[28] = 24;
  bool ok = std::fwrite(header, 1, sizeof header, out) == sizeof header;
  for (int y = 0; ok && y < height; ++y) {
    bellcut::bench::PhotoRow(y, width, height, state, row.data());
    ok = fseeko(out, static_cast<off_t>(54 + static_cast<std::uint64_t>(height - 1 - y) * stride), SEEK_SET) == 0 &&
         std::fwrite(row.data(), 1, stride, out) == stride;
  }
  return std::fclose(out) == 0 && ok ? 0 : 1;
}
