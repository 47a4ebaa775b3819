// JPEG in and out through libjpeg (libjpeg-turbo's build of the libjpeg API).
// This file and JpegCodec.cpp are the only code that talks to libjpeg.
//
// Errors: every failure libjpeg reports ends the call with EJPEG carrying
// libjpeg's message code ("JPEG エラー #%d"); libjpeg's objects are destroyed
// first, so nothing leaks and libjpeg never ends the process.
//
// Warnings are sorted by what they mean for the pixels (the list is in
// JpegCodec.cpp): those that leave every pixel as the encoder meant it (an
// unknown JFIF revision, stray bytes between the header segments) are
// accepted silently; those that mean pixels were made up or lost (corrupt
// entropy data, a premature end, restart markers out of order, ...) end the
// call like an error, with the warning's message code. A marker that libjpeg
// has met where coded data belongs, in the data a call has decoded, is such
// damage too, even where libjpeg would warn only later or never. Only the
// data a call decodes is checked: a windowed decode of an undamaged part of
// a file that is damaged further down succeeds, with the pixels of the
// undamaged file.
//
// Size limits follow what a decode really holds. A sequential (single-scan)
// file is decoded a band of rows at a time, so its buffers grow with the
// picture's width and never with its height: any size libjpeg accepts
// (65500 pixels per side) is decoded, and only the surface a call returns
// is checked against Dib::CheckFits (the window for DecodeJpegRect, the whole
// picture for DecodeJpeg), before libjpeg allocates anything. A progressive
// or other multi-scan file can only be decoded through coefficient buffers
// for the whole picture; CheckJpegDecodeFits refuses one whose buffers would
// exceed kMaxCoefficientBytes, from its header alone (EOutOfResources with the
// reason in the text). libjpeg's own allocations stay capped at
// kMaxDecoderMemory as a last line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/Dib.h"
#include "platform/gdi/Types.h"

namespace bellcut {

// Told how far a decode has read into its data (see DecodeJpeg).
using JpegReadProgress = std::function<void(std::size_t)>;

// The colour model of the coded data, as the file declares it.
enum class JpegColorModel : std::uint8_t { Unknown, Grayscale, YCbCr, RGB, CMYK, YCCK };

struct JpegHeader {
  int Width = 0;
  int Height = 0;
  int Components = 0;
  JpegColorModel ColorModel = JpegColorModel::Unknown;
  bool Progressive = false;
  bool Arithmetic = false;
  // More than one scan (progressive, or components in separate scans):
  // decoding needs coefficient buffers for the whole picture.
  bool MultiScan = false;
  // The bytes of those buffers as libjpeg allocates them; 0 for one scan.
  std::uint64_t CoefficientBytes = 0;
  // The least compressed data the declared picture can take: every 8 x 8
  // block costs at least two Huffman codes in a sequential file and one in a
  // progressive file's first scan. 0 for arithmetic coding, which can code a
  // flat picture in next to nothing.
  std::uint64_t MinimumBytes = 0;
};

// The budget for the whole-picture coefficient buffers of a multi-scan file:
// the same 512 MiB a whole picture's pixels may take (a 4:2:0 colour picture
// needs 3 bytes of coefficients per pixel, as many as its 24-bit pixels).
inline constexpr std::uint64_t kMaxCoefficientBytes = std::uint64_t{1} << 29;
// Memory libjpeg may allocate in all while decoding: the coefficient budget
// and room for its row buffers.
inline constexpr std::uint64_t kMaxDecoderMemory = std::uint64_t{1} << 30;

// The frame's size and colour model, read from the markers before the first
// scan; no pixel is decoded. Raises EJPEG for data that is not a decodable
// JPEG picture (bad markers, 12-bit or lossless frames, tables only).
[[nodiscard]] JpegHeader ReadJpegHeader(std::span<const std::uint8_t> data);

// Raises EOutOfResources when decoding the file would need whole-picture
// coefficient buffers beyond kMaxCoefficientBytes; the text names the size,
// the memory needed and why.
void CheckJpegDecodeFits(const JpegHeader& header);

// The whole picture as a 24-bit surface (B, G, R, rows top-first), decoded
// with libjpeg's default settings (integer IDCT, fancy upsampling). The
// whole picture must pass Dib::CheckFits (EOutOfResources otherwise).
// Grayscale files give grey pixels. CMYK and YCCK files are converted to RGB
// per pixel as R = C'·K' / 255 (and the same for G with M', B with Y'),
// rounded to nearest, where C', M', Y', K' are the amounts of light left by
// each ink (255 = no ink). Files carrying Adobe's APP14 marker store exactly
// these inverted values, as Adobe's programs write them; files without it
// store ink amounts, so C' = 255 - C and so on.
// With grayscale set, the picture is decoded to luminance only and every
// pixel is grey.
//
// passed, when given, is told now and then how far into data libjpeg has
// read (at each megabyte it moves on to): it never reads below that offset
// again, so a caller decoding a large mapped file can give those pages back.
[[nodiscard]] Dib DecodeJpeg(std::span<const std::uint8_t> data, bool grayscale = false,
                             const JpegReadProgress& passed = {});

// Only the part of the picture inside window (picture coordinates, clipped to
// the picture), with the same pixels a full decode has there. Rows above the
// window are skipped, columns outside it are cropped where that cannot change
// the window's pixels, and decoding stops after the window's last row. An empty
// intersection gives an empty 24-bit surface (the header is still checked).
// Memory: the window's surface and libjpeg's row buffers, which grow with
// the picture's width only (plus, for a multi-scan file, its coefficient
// buffers within kMaxCoefficientBytes).
// passed: as for DecodeJpeg.
[[nodiscard]] Dib DecodeJpegRect(std::span<const std::uint8_t> data, const TRect& window,
                                 bool grayscale = false, const JpegReadProgress& passed = {});

// Encodes pixels (24-bit; other bit counts are converted first) as a
// baseline JFIF file: libjpeg's defaults, 3 components from RGB rows,
// floating-point DCT, quality tables scaled for quality (1..100; clamped) and
// limited to baseline values, 2x2 chroma subsampling, rows from the top.
// Raises EJPEG when libjpeg refuses the picture (empty, wider or taller than
// JPEG allows).
[[nodiscard]] std::vector<std::uint8_t> EncodeJpeg(const Dib& pixels, int quality);

// libjpeg's message format for a message code (as EJPEG::Code carries), e.g.
// "Maximum supported image dimension is %u pixels"; empty for unknown codes.
[[nodiscard]] std::string JpegMessageText(int code);

}  // namespace bellcut
