// JPEG files made and read with libjpeg directly, independently of our
// codec: progressive files (which our encoder does not write), plain
// decodes to compare against, and very large pictures made in a fraction of
// the time a full encode takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>
// libjpeg's TRUE and FALSE macros would clash with the window system's.
#undef TRUE
#undef FALSE

#include "platform/gdi/Dib.h"

namespace bellcut::test {

enum class JpegLayout : std::uint8_t { Baseline, Progressive, RestartEveryRow };

// pixels (24-bit) as a JFIF file with libjpeg's defaults at quality (4:2:0).
// RestartEveryRow puts a restart marker after every row of 16 x 16 blocks.
inline std::vector<std::uint8_t> EncodeWithLibjpeg(const Dib& pixels, int quality, JpegLayout layout) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(pixels.Width());
  c.image_height = static_cast<JDIMENSION>(pixels.Height());
  c.input_components = 3;
  c.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, 1);
  if (layout == JpegLayout::Progressive) jpeg_simple_progression(&c);
  if (layout == JpegLayout::RestartEveryRow) c.restart_in_rows = 1;
  jpeg_start_compress(&c, 1);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels.ScanLine(static_cast<int>(c.next_scanline)));
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<std::uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&c);
  std::free(buffer);
  return out;
}

// The whole picture, decoded with libjpeg's defaults into a 24-bit surface.
inline Dib DecodeWithLibjpeg(const std::vector<std::uint8_t>& data) {
  jpeg_decompress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&c, 1);
  c.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&c);
  Dib out(static_cast<int>(c.output_width), static_cast<int>(c.output_height), 24);
  while (c.output_scanline < c.output_height) {
    JSAMPROW row = out.ScanLine(static_cast<int>(c.output_scanline));
    jpeg_read_scanlines(&c, &row, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  return out;
}

// The offset of the first marker with this code (after SOI), or npos.
inline std::size_t FindMarker(const std::vector<std::uint8_t>& file, std::uint8_t code) {
  std::size_t pos = 2;
  while (pos + 4 <= file.size() && file[pos] == 0xFF) {
    if (file[pos + 1] == code) return pos;
    pos += 2 + (std::size_t{file[pos + 2]} << 8 | file[pos + 3]);
  }
  return std::string::npos;
}

// Sets the frame's declared size (any SOF marker) without touching the data.
inline void SetDeclaredSize(std::vector<std::uint8_t>& file, int width, int height) {
  std::size_t sof = std::string::npos;
  for (std::uint8_t code : {0xC0, 0xC1, 0xC2})
    if (sof == std::string::npos) sof = FindMarker(file, code);
  if (sof == std::string::npos) throw std::runtime_error("no frame header");
  file[sof + 5] = static_cast<std::uint8_t>(height >> 8);
  file[sof + 6] = static_cast<std::uint8_t>(height);
  file[sof + 7] = static_cast<std::uint8_t>(width >> 8);
  file[sof + 8] = static_cast<std::uint8_t>(width);
}

// A file of RestartEveryRow layout split into its headers (SOI to the end
// of the SOS segment) and the entropy-coded data of each row of blocks.
struct JpegRows {
  std::vector<std::uint8_t> Headers;
  std::vector<std::vector<std::uint8_t>> Rows;
};

inline JpegRows SplitRows(const std::vector<std::uint8_t>& file) {
  const std::size_t sos = FindMarker(file, 0xDA);
  if (sos == std::string::npos) throw std::runtime_error("no scan");
  const std::size_t data = sos + 2 + (std::size_t{file[sos + 2]} << 8 | file[sos + 3]);
  JpegRows out{{file.begin(), file.begin() + static_cast<std::ptrdiff_t>(data)}, {{}}};
  for (std::size_t i = data; i < file.size(); ++i) {
    if (file[i] == 0xFF && i + 1 < file.size() && file[i + 1] >= 0xD0 && file[i + 1] <= 0xD9) {
      if (file[i + 1] == 0xD9) return out;
      out.Rows.emplace_back();
      ++i;
      continue;
    }
    out.Rows.back().push_back(file[i]);
  }
  throw std::runtime_error("no end of picture");
}

// A baseline JPEG of width x height (both multiples of 16) in one flat
// colour, except rows detailTop .. detailTop + detail.Height() (a multiple of
// 16 each), which show detail (width pixels wide). With a restart after every
// row of blocks each row's data stands alone, so the file is put together
// from two small encodings: that of one flat row and that of the detail.
// Decoded, rows more than 16 away from the detail's edges equal the detail's
// own decode (nearer ones share chroma upsampling with the flat rows).
inline std::vector<std::uint8_t> TallJpeg(int width, int height, const Dib& detail, int detailTop, int quality) {
  Dib flat(width, 16, 24);
  flat.Fill(RGB(90, 140, 200));
  const JpegRows flatRows = SplitRows(EncodeWithLibjpeg(flat, quality, JpegLayout::RestartEveryRow));
  const JpegRows detailRows = SplitRows(EncodeWithLibjpeg(detail, quality, JpegLayout::RestartEveryRow));
  std::vector<std::uint8_t> out = flatRows.Headers;
  SetDeclaredSize(out, width, height);
  const int first = detailTop / 16;
  for (int r = 0; r < height / 16; ++r) {
    if (r > 0) out.insert(out.end(), {0xFF, static_cast<std::uint8_t>(0xD0 + (r - 1) % 8)});
    const bool inDetail = r >= first && r - first < static_cast<int>(detailRows.Rows.size());
    const std::vector<std::uint8_t>& row = inDetail ? detailRows.Rows[static_cast<std::size_t>(r - first)]
                                                    : flatRows.Rows[0];
    out.insert(out.end(), row.begin(), row.end());
  }
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

}  // namespace bellcut::test
