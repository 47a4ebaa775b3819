// Draws the program's icon from the bell picture: the bell in bronze on a
// transparent ground, SIDE x SIDE pixels, each pixel's opacity the share of
// the bell's black pixels it covers (box filter), so small sizes keep a
// smooth outline.
//
// Usage: bellicon bell.bmp SIDE OUTPUT.png
#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/graphics/BmpCodec.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bellicon bell.bmp SIDE OUTPUT.png\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const int side = std::stoi(argv[2]);
  try {
    const bellcut::Dib bell = bellcut::DecodeBmp(file).Pixels;
    const int w = bell.Width(), h = bell.Height();
    std::vector<png_byte> rgba(static_cast<std::size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const int x0 = x * w / side, x1 = (x + 1) * w / side, y0 = y * h / side, y1 = (y + 1) * h / side;
        int black = 0, all = 0;
        for (int sy = y0; sy < y1; ++sy)
          for (int sx = x0; sx < x1; ++sx, ++all) black += bell.GetPixel(sx, sy) == 0 ? 1 : 0;
        png_byte* p = &rgba[(static_cast<std::size_t>(y) * side + x) * 4];
        p[0] = 176, p[1] = 124, p[2] = 40;  // bronze
        p[3] = static_cast<png_byte>(all == 0 ? 0 : (255 * black + all / 2) / all);
      }
    std::FILE* out = std::fopen(argv[3], "wb");
    if (out == nullptr) {
      std::perror(argv[3]);
      return 1;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
      std::fclose(out);
      std::fprintf(stderr, "bellicon: cannot write %s\n", argv[3]);
      return 1;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(side), static_cast<png_uint_32>(side), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < side; ++y) png_write_row(png, &rgba[static_cast<std::size_t>(y) * side * 4]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bellicon: %s\n", e.what());
    return 1;
  }
}
