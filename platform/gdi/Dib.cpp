/*
 * Holds rows of 1-, 4-, 8-, 24- or 32-bit pixels, either in a block it allocates with rows padded
 * to four-byte multiples, or in memory lent through Borrow with its own stride and holder. The
 * constructor zeroes pixels, while Uninitialized zeroes only row padding and passes its block to
 * Borrow. GetRaw and SetRaw move palette indices or packed blue-green-red values. GetPixel and
 * SetPixel translate those to and from COLORREF, and Converted and Fill build on them. Shared 16-
 * and 256-colour palettes serve as defaults for indexed conversion.
 */
#include "platform/gdi/Dib.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <limits>
#include <string>

#include "platform/base/Exceptions.h"
#include "platform/base/NeverDestroyed.h"

namespace bellcut {
namespace {

bool ValidBitCount(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32; }

// Pixel storage. Faulting in fresh 4 KiB pages costs about as much as
// decoding into them (measured: ~95 ms for a 48-megapixel picture), so large
// blocks are aligned to 2 MiB and offered to the kernel for huge pages, which
// cuts that cost several times where they are available.
std::shared_ptr<std::uint8_t> AllocatePixels(std::size_t bytes, bool zeroed) {
  constexpr std::size_t kHuge = std::size_t{1} << 21;
  // Only blocks of 4 MiB or more take this path. The size is rounded up to a multiple of 2 MiB, as
  // aligned_alloc requires, so 5,000,000 bytes become 6,291,456.
  if (bytes >= 2 * kHuge) {
    const std::size_t rounded = (bytes + kHuge - 1) & ~(kHuge - 1);
    void* p = std::aligned_alloc(kHuge, rounded);
    if (p == nullptr) throw std::bad_alloc();
    (void)::madvise(p, rounded, MADV_HUGEPAGE);  // only a hint: failure is harmless
    // Only the requested bytes are zeroed; the rounding slack is left as it is.
    if (zeroed) std::memset(p, 0, bytes);
    return {static_cast<std::uint8_t*>(p), [](std::uint8_t* q) { std::free(q); }};
  }
  // A zero-byte request still allocates one byte; the () form value-initialises, giving zeros.
  std::uint8_t* p = zeroed ? new std::uint8_t[std::max<std::size_t>(bytes, 1)]()
                           : new std::uint8_t[std::max<std::size_t>(bytes, 1)];
  return {p, std::default_delete<std::uint8_t[]>()};
}

}  // namespace

// Rounds each row up to a 32-bit boundary in 64-bit arithmetic: width 3 at 24 bits is 72 bits,
// padded to 96, so 12 bytes.
std::size_t Dib::RowBytes(int width, int bitCount) {
  const std::uint64_t bitsPerRow = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitCount);
  return static_cast<std::size_t>(((bitsPerRow + 31) / 32) * 4);
}

bool Dib::Fits(std::int64_t width, std::int64_t height, int bitCount) {
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) return false;
  if (!ValidBitCount(bitCount)) return false;
  const std::uint64_t bytes = static_cast<std::uint64_t>(RowBytes(static_cast<int>(width), bitCount)) *
                              static_cast<std::uint64_t>(height);
  return bytes <= kMaxBytes;
}

void Dib::CheckFits(std::int64_t width, std::int64_t height, int bitCount) {
  // Fits is asked again only to choose the exception: an unsupported depth raises
  // EInvalidGraphicOperation, and any size failure raises EOutOfResources.
  if (Fits(width, height, bitCount)) return;
  if (!ValidBitCount(bitCount))
    throw EInvalidGraphicOperation("Unsupported pixel format: " + std::to_string(bitCount) + " bits per pixel");
  throw EOutOfResources("Picture too large: " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels at " + std::to_string(bitCount) + " bits exceeds the limit of " +
                        std::to_string(kMaxSide) + " pixels per side and " +
                        std::to_string(kMaxBytes >> 20) + " MiB");
}

Dib::Dib(int width, int height, int bitCount) {
  CheckFits(width, height, bitCount);
  width_ = width;
  height_ = height;
  bitCount_ = bitCount;
  const std::size_t row = RowBytes(width, bitCount);
  const std::size_t bytes = row * static_cast<std::size_t>(height);
  // A zero-byte picture gets no block and a null first row, yet keeps its format and palette.
  if (bytes > 0) {
    std::shared_ptr<std::uint8_t> block = AllocatePixels(bytes, true);
    first_ = block.get();
    holder_ = std::move(block);
  }
  stride_ = static_cast<std::ptrdiff_t>(row);
  // Indexed depths get a palette of 2^bitCount zeroed entries, for example 16 for 4 bits.
  if (bitCount <= 8) palette_.assign(std::size_t{1} << bitCount, RgbQuad{});
}

Dib Dib::Uninitialized(int width, int height, int bitCount) {
  CheckFits(width, height, bitCount);
  const std::size_t row = RowBytes(width, bitCount);
  const std::size_t bytes = row * static_cast<std::size_t>(height);
  if (bytes == 0) return Dib(width, height, bitCount);
  std::shared_ptr<std::uint8_t> block = AllocatePixels(bytes, false);
  std::uint8_t* first = block.get();
  // used counts the bytes that hold pixels: width 5 at 4 bits is 20 bits, so 3 bytes of a 4-byte
  // row, which leaves 1 padding byte per row to zero.
  const std::size_t used = (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 7) / 8;
  if (row > used)
    for (int y = 0; y < height; ++y) std::memset(first + row * static_cast<std::size_t>(y) + used, 0, row - used);
  return Borrow(width, height, bitCount, first, static_cast<std::ptrdiff_t>(row), std::move(block));
}

// Uses the caller's pointer and stride as given and checks only depth and side length, not byte
// size; the holder keeps the lent memory alive.
Dib Dib::Borrow(int width, int height, int bitCount, std::uint8_t* first, std::ptrdiff_t stride,
                std::shared_ptr<void> holder) {
  if (!ValidBitCount(bitCount))
    throw EInvalidGraphicOperation("Unsupported pixel format: " + std::to_string(bitCount) + " bits per pixel");
  if (width < 0 || height < 0 || width > kMaxBorrowedSide || height > kMaxBorrowedSide)
    throw EOutOfResources("Picture too large: " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels exceeds the limit of " + std::to_string(kMaxBorrowedSide) + " pixels per side");
  Dib d;
  d.width_ = width;
  d.height_ = height;
  d.bitCount_ = bitCount;
  d.first_ = first;
  d.stride_ = stride;
  d.holder_ = std::move(holder);
  if (bitCount <= 8) d.palette_.assign(std::size_t{1} << bitCount, RgbQuad{});
  return d;
}

Dib Dib::Clone() const {
  // A bit count of 0, which no constructor here produces, clones to a default Dib.
  if (bitCount_ == 0) return Dib();
  // Every row is copied whole below: no need to zero the block first.
  Dib d = Uninitialized(width_, height_, bitCount_);
  const std::size_t row = RowBytes(width_, bitCount_);
  // Copies only RowBytes per row, so a borrowed source with a wider stride still yields compact
  // rows.
  for (int y = 0; y < height_; ++y) std::memcpy(d.ScanLine(y), ScanLine(y), row);
  d.palette_ = palette_;
  return d;
}

std::uint32_t Dib::GetRaw(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const std::uint8_t* row = ScanLine(y);
  switch (bitCount_) {
    // The leftmost pixel is the byte's high bit: x = 10 reads bit 5 of byte 1.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    case 8: return row[x];
    case 24: {
      const std::uint8_t* p = row + 3 * x;
      // The first stored byte lands in the low eight bits.
      return p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
    }
    case 32: {
      std::uint32_t v;
      std::memcpy(&v, row + 4 * x, 4);
      return v;
    }
    default: return 0;
  }
}

void Dib::SetRaw(int x, int y, std::uint32_t value) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* row = ScanLine(y);
  switch (bitCount_) {
    case 1: {
      const std::uint8_t mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
      row[x >> 3] = static_cast<std::uint8_t>((value & 1) ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask));
      break;
    }
    case 4: {
      std::uint8_t& b = row[x >> 1];
      b = (x & 1) ? static_cast<std::uint8_t>((b & 0xF0) | (value & 0x0F))
                  : static_cast<std::uint8_t>((b & 0x0F) | ((value & 0x0F) << 4));
      break;
    }
    case 8: row[x] = static_cast<std::uint8_t>(value); break;
    case 24: {
      std::uint8_t* p = row + 3 * x;
      p[0] = static_cast<std::uint8_t>(value);
      p[1] = static_cast<std::uint8_t>(value >> 8);
      p[2] = static_cast<std::uint8_t>(value >> 16);
      break;
    }
    case 32: std::memcpy(row + 4 * x, &value, 4); break;
    default: break;
  }
}

COLORREF Dib::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const std::uint32_t raw = GetRaw(x, y);
  // Indexed pixels look up the palette; an index past its end reads as 0.
  if (bitCount_ <= 8) return raw < palette_.size() ? palette_[raw].ToColorRef() : 0;
  // 24/32 bits store blue, green, red: swap into COLORREF order.
  return RGB(static_cast<int>((raw >> 16) & 0xFF), static_cast<int>((raw >> 8) & 0xFF), static_cast<int>(raw & 0xFF));
}

void Dib::SetPixel(int x, int y, COLORREF color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  if (bitCount_ <= 8) {
    SetRaw(x, y, static_cast<std::uint32_t>(NearestIndex(color)));
    return;
  }
  const std::uint32_t bgr = static_cast<std::uint32_t>(GetBValue(color)) |
                            (static_cast<std::uint32_t>(GetGValue(color)) << 8) |
                            (static_cast<std::uint32_t>(GetRValue(color)) << 16);
  if (bitCount_ == 32) {
    // Keep the fourth byte: drawing never touches it.
    const std::uint32_t old = GetRaw(x, y);
    SetRaw(x, y, (old & 0xFF000000u) | bgr);
  } else {
    SetRaw(x, y, bgr);
  }
}

// Searches by squared RGB distance. Ties keep the earlier index, an exact match stops early, and
// an empty palette gives 0. With only black and white, RGB(200, 200, 200) is 120000 from black and
// 9075 from white, so index 1 wins.
int Dib::NearestIndex(COLORREF color) const {
  int best = 0;
  long bestDist = std::numeric_limits<long>::max();
  for (std::size_t i = 0; i < palette_.size(); ++i) {
    const long dr = palette_[i].Red - GetRValue(color);
    const long dg = palette_[i].Green - GetGValue(color);
    const long db = palette_[i].Blue - GetBValue(color);
    const long d = dr * dr + dg * dg + db * db;
    if (d < bestDist) {
      bestDist = d;
      best = static_cast<int>(i);
      if (d == 0) break;
    }
  }
  return best;
}

Dib Dib::Converted(int bitCount, const std::vector<RgbQuad>* palette) const {
  Dib out(width_, height_, bitCount);
  if (bitCount <= 8) {
    if (palette != nullptr) {
      out.palette_ = *palette;
    } else if (bitCount == 1) {
      out.palette_ = {RgbQuad{0, 0, 0, 0}, RgbQuad{255, 255, 255, 0}};
    } else if (bitCount == 4) {
      out.palette_ = StandardPalette16();
    } else {
      out.palette_ = StandardPalette256();
    }
    // The palette is the caller's, or else black and white for 1 bit, or the standard 16 or 256.
    // It is then resized to exactly 2^bitCount, either truncated or padded with default entries.
    out.palette_.resize(std::size_t{1} << bitCount);
  }
  if ((bitCount == 24 || bitCount == 32) && (bitCount_ == 24 || bitCount_ == 32)) {
    // True colour to true colour moves the three colour bytes of each pixel
    // row by row; a fourth byte of the new surface stays zero, as SetPixel
    // would leave it.
    const std::size_t from = static_cast<std::size_t>(bitCount_) / 8;
    const std::size_t to = static_cast<std::size_t>(bitCount) / 8;
    const std::size_t n = static_cast<std::size_t>(width_);
    for (int y = 0; y < height_; ++y) {
      const std::uint8_t* s = ScanLine(y);
      std::uint8_t* d = out.ScanLine(y);
      if (from == 3 && to == 3) {
        // Only 24 to 24 copies whole rows. Sources and targets with 32 bits go through the loop,
        // so a source's fourth byte is not carried over.
        std::memcpy(d, s, n * 3);
        continue;
      }
      for (std::size_t x = 0; x < n; ++x, s += from, d += to) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      }
    }
    return out;
  }
  // Other pairs go through COLORREF, so indexed targets are quantised to their palette by
  // NearestIndex.
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) out.SetPixel(x, y, GetPixel(x, y));
  return out;
}

// Sets row 0 pixel by pixel, then copies it, padding included, to every other row; at 32 bits the
// rows below therefore take row 0's fourth bytes. Nothing happens when Empty() reports true.
void Dib::Fill(COLORREF color) {
  if (Empty()) return;
  for (int x = 0; x < width_; ++x) SetPixel(x, 0, color);
  const std::size_t row = RowBytes(width_, bitCount_);
  for (int y = 1; y < height_; ++y) std::memcpy(ScanLine(y), ScanLine(0), row);
}

// The palettes are never destroyed: pictures are still made while forms are
// destroyed at exit (NeverDestroyed.h).
const std::vector<RgbQuad>& StandardPalette16() {
  static NeverDestroyed<const std::vector<RgbQuad>> palette{[] {
    const COLORREF colours[16] = {RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
                                  RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(128, 128, 128),
                                  RGB(192, 192, 192), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
                                  RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
    std::vector<RgbQuad> p;
    for (COLORREF c : colours) p.push_back(RgbQuad::From(c));
    return p;
  }()};
  return *palette;
}

const std::vector<RgbQuad>& StandardPalette256() {
  static NeverDestroyed<const std::vector<RgbQuad>> palette{[] {
    // The 16 standard colours plus a 6 × 6 × 6 cube in steps of 51 (0 to 255) make 232 entries.
    // Greys from 8 in steps of 10 fill the rest, 24 of them, ending at 238.
    std::vector<RgbQuad> p = StandardPalette16();
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) p.push_back(RgbQuad::From(RGB(r * 51, g * 51, b * 51)));
    for (int i = 0; p.size() < 256; ++i) {
      const int v = 8 + i * 10;
      p.push_back(RgbQuad::From(RGB(v, v, v)));
    }
    return p;
  }()};
  return *palette;
}

}  // namespace bellcut
