// Block transfers: BitBlt, StretchBlt, StretchDIBits, TransparentBlt, PatBlt
// and the brush fills. One row pipeline serves them all: for every clip
// rectangle, each destination row gathers its source pixels (through the
// nearest-neighbour column map), reads the destination when the operation
// uses it, combines, and writes the row back. Run plans a transfer first (the
// part of the destination that has source pixels under it, the clip's
// rectangles, a snapshot when a surface is copied onto itself, the strategy)
// and then draws every row through its strategy's kernel: plain copies move
// bytes between surfaces of one layout or write source colours straight into
// true-colour rows, everything else takes the general combine.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiTables.h"
#include "platform/gdi/Raster.h"

namespace bellcut {
namespace {

using raster::FromPix;
using raster::QuadToPix;
using raster::ReadRow;
using raster::RowWriter;
using raster::ToPix;

constexpr std::uint8_t RopIndex(std::uint32_t rop) { return static_cast<std::uint8_t>(rop >> 16); }
constexpr bool UsesPattern(std::uint8_t i) { return ((i >> 4) & 0x0F) != (i & 0x0F); }
constexpr bool UsesSource(std::uint8_t i) { return ((i >> 2) & 0x33) != (i & 0x33); }
constexpr bool UsesDestination(std::uint8_t i) { return ((i >> 1) & 0x55) != (i & 0x55); }

std::uint32_t Rop3(std::uint8_t index, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  // Bit (P << 2 | S << 1 | D) of the index is the result for those input bits;
  // evaluating the eight minterms covers all 24 channel bits at once.
  std::uint32_t r = 0;
  for (unsigned m = 0; m < 8; ++m) {
    if (!((index >> m) & 1)) continue;
    r |= ((m & 4) ? p : ~p) & ((m & 2) ? s : ~s) & ((m & 1) ? d : ~d);
  }
  return r & 0xFFFFFF;
}

void CombineRow(std::uint8_t index, std::uint32_t p, const std::uint32_t* s, std::uint32_t* d, std::size_t n) {
  switch (index) {
    case 0xCC: std::memcpy(d, s, n * sizeof(std::uint32_t)); break;
    case 0xF0: std::fill(d, d + n, p); break;
    case 0x00: std::fill(d, d + n, 0u); break;
    case 0xFF: std::fill(d, d + n, 0xFFFFFFu); break;
    case 0x88: for (std::size_t i = 0; i < n; ++i) d[i] &= s[i]; break;
    case 0xEE: for (std::size_t i = 0; i < n; ++i) d[i] |= s[i]; break;
    case 0x66: for (std::size_t i = 0; i < n; ++i) d[i] ^= s[i]; break;
    case 0x33: for (std::size_t i = 0; i < n; ++i) d[i] = ~s[i] & 0xFFFFFF; break;
    case 0x55: for (std::size_t i = 0; i < n; ++i) d[i] = ~d[i] & 0xFFFFFF; break;
    case 0x5A: for (std::size_t i = 0; i < n; ++i) d[i] ^= p; break;
    case 0xE2: for (std::size_t i = 0; i < n; ++i) d[i] = (s[i] & p) | (~s[i] & d[i]); break;
    default:
      for (std::size_t i = 0; i < n; ++i) d[i] = Rop3(index, p, s != nullptr ? s[i] : 0, d[i]);
      break;
  }
}

// How source pixels become colours of the destination.
enum class SourceRule {
  Plain,           // colours as stored (palette for indexed sources)
  MonoByDcColors,  // a 1-bit source from a DC: clear bits -> text colour, set bits -> background colour
  ToMonoByDcBk,    // a colour source onto monochrome: the source DC's background colour -> white, else black
  ToMonoNearest,   // a colour picture onto monochrome: the nearer of black and white
};

struct Source {
  const Dib* Pixels = nullptr;  // null when the operation takes no source
  TRect Rect;                   // surface coordinates of the source rectangle (may exceed the surface)
  SourceRule Rule = SourceRule::Plain;
  std::uint32_t Zero = 0;       // MonoByDcColors: what clear bits become (pix)
  std::uint32_t One = 0xFFFFFF; // MonoByDcColors: what set bits become (pix)
  std::uint32_t Bk = 0;         // ToMonoByDcBk: the source DC's background colour (pix)
};

void ReadSourceRow(const Source& src, int y, int x, std::span<std::uint32_t> out) {
  const Dib& dib = *src.Pixels;
  switch (src.Rule) {
    case SourceRule::MonoByDcColors:
      ReadRow(dib, y, x, out);
      for (auto& v : out) v = v != 0 ? src.One : src.Zero;
      return;
    case SourceRule::ToMonoByDcBk:
      ReadRow(dib, y, x, out);
      for (auto& v : out) v = v == src.Bk ? 0xFFFFFFu : 0u;
      return;
    case SourceRule::ToMonoNearest:
    case SourceRule::Plain:
      if (dib.BitCount() == 1) {
        // A picture's 1-bit pixels are palette indexes like any other.
        const auto& palette = dib.Palette();
        const std::uint32_t c0 = palette.size() > 0 ? QuadToPix(palette[0]) : 0;
        const std::uint32_t c1 = palette.size() > 1 ? QuadToPix(palette[1]) : 0xFFFFFF;
        ReadRow(dib, y, x, out);
        for (auto& v : out) v = v != 0 ? c1 : c0;
      } else {
        ReadRow(dib, y, x, out);
      }
      return;
  }
}

// A copy of part of a surface, so that a transfer within one surface reads
// the pixels as they were before it started.
Dib CopyPart(const Dib& dib, const TRect& part) {
  Dib out(part.Width(), part.Height(), dib.BitCount());
  out.Palette() = dib.Palette();
  for (int y = 0; y < part.Height(); ++y)
    for (int x = 0; x < part.Width(); ++x) out.SetRaw(x, y, dib.GetRaw(part.Left + x, part.Top + y));
  return out;
}

// Nearest source offset for destination offset d of a span of dn pixels
// taken from sn source pixels: the source pixel under the centre of d.
inline int MapOffset(long long d, long long dn, long long sn) { return static_cast<int>((2 * d + 1) * sn / (2 * dn)); }

// One destination row of a plain copy onto a true-colour surface, straight
// from the source row through the column map (indexed sources through the
// palette table). A 32-bit destination keeps its fourth bytes; a 24-bit one
// takes a 32-bit store per pixel whose fourth byte the next pixel
// overwrites, the last pixel going bytewise.
template <int SrcBits, int DstBits>
void CopyDirect(const std::uint8_t* row, const int* columns, std::size_t n, const std::uint32_t* colors,
                std::uint8_t* out) {
  const auto colorAt = [&](std::size_t i) -> std::uint32_t {
    const unsigned c = static_cast<unsigned>(columns[i]);
    if constexpr (SrcBits == 0) {  // colours already looked up, one 32-bit word per column
      std::uint32_t v;
      std::memcpy(&v, row + static_cast<std::size_t>(c) * 4, 4);
      return v;
    } else if constexpr (SrcBits == 8) {
      return colors[row[c]];
    } else if constexpr (SrcBits == 4) {
      const std::uint8_t b = row[c >> 1];
      return colors[(c & 1u) ? (b & 0x0Fu) : (b >> 4)];
    } else {
      const std::uint8_t* q = row + static_cast<std::size_t>(c) * (SrcBits / 8);
      return q[0] | (static_cast<std::uint32_t>(q[1]) << 8) | (static_cast<std::uint32_t>(q[2]) << 16);
    }
  };
  if constexpr (DstBits == 32) {
    for (std::size_t i = 0; i < n; ++i, out += 4) {
      std::uint32_t word;
      std::memcpy(&word, out, 4);
      word = (word & 0xFF000000u) | colorAt(i);
      std::memcpy(out, &word, 4);
    }
  } else {
    std::size_t i = 0;
    for (; i + 1 < n; ++i, out += 3) {
      const std::uint32_t v = colorAt(i);
      std::memcpy(out, &v, 4);
    }
    const std::uint32_t v = colorAt(i);
    out[0] = static_cast<std::uint8_t>(v);
    out[1] = static_cast<std::uint8_t>(v >> 8);
    out[2] = static_cast<std::uint8_t>(v >> 16);
  }
}

// CopyDirect for a source read one column after another (no horizontal
// scaling), from column first: no column map, and an indexed source byte
// read once for its two 4-bit pixels. Stores as CopyDirect does.
//
// A 4-bit source goes a byte at a time: pairs holds, for every byte, its two
// pixels as they lie side by side in the destination (the first in the low
// bytes), stored with one 8-byte write.
template <int SrcBits, int DstBits>
void CopyRun(const std::uint8_t* row, int first, std::size_t n, const std::uint32_t* colors,
             const std::uint64_t* pairs, std::uint8_t* out) {
  if (n == 0) return;
  const std::uint8_t* const last = out + (n - 1) * (DstBits / 8);
  const auto put = [&](std::uint32_t v) {
    if constexpr (DstBits == 32) {
      std::uint32_t word;
      std::memcpy(&word, out, 4);
      word = (word & 0xFF000000u) | v;
      std::memcpy(out, &word, 4);
      out += 4;
    } else {
      if (out != last) {
        std::memcpy(out, &v, 4);  // the next pixel overwrites the fourth byte
      } else {
        out[0] = static_cast<std::uint8_t>(v);
        out[1] = static_cast<std::uint8_t>(v >> 8);
        out[2] = static_cast<std::uint8_t>(v >> 16);
      }
      out += 3;
    }
  };
  const auto c = static_cast<std::size_t>(first);
  std::size_t i = 0;
  if constexpr (SrcBits == 4) {
    const std::uint8_t* p = row + (c >> 1);
    if ((c & 1u) != 0 && n > 0) {
      put(colors[*p++ & 0x0Fu]);
      ++i;
    }
    if constexpr (DstBits == 32) {
      for (; i + 1 < n; i += 2, ++p, out += 8) {
        std::uint64_t word;
        std::memcpy(&word, out, 8);
        word = (word & 0xFF000000FF000000u) | pairs[*p];
        std::memcpy(out, &word, 8);
      }
    } else {
      // The last two bytes written belong to the pixel after the pair,
      // which is written next: so only while one follows.
      for (; i + 2 < n; i += 2, ++p, out += 6) std::memcpy(out, &pairs[*p], 8);
    }
    for (; i + 1 < n; i += 2, ++p) {
      put(colors[*p >> 4]);
      put(colors[*p & 0x0Fu]);
    }
    if (i < n) put(colors[*p >> 4]);
  } else if constexpr (SrcBits == 8) {
    for (const std::uint8_t* p = row + c; i < n; ++i) put(colors[p[i]]);
  } else {
    const std::uint8_t* p = row + c * (SrcBits / 8);
    if constexpr (SrcBits == 24 && DstBits == 32) {
      // Four pixels from three source words into two destination
      // doublewords, whose fourth bytes stay.
      for (; i + 4 <= n; i += 4, p += 12, out += 16) {
        std::uint32_t w[3];
        std::memcpy(w, p, 12);
        const std::uint64_t lo = (w[0] & 0xFFFFFFu) | (std::uint64_t{(w[0] >> 24) | ((w[1] & 0xFFFFu) << 8)} << 32);
        const std::uint64_t hi = ((w[1] >> 16) | ((w[2] & 0xFFu) << 16)) | (std::uint64_t{w[2] >> 8} << 32);
        std::uint64_t d[2];
        std::memcpy(d, out, 16);
        d[0] = (d[0] & 0xFF000000FF000000u) | lo;
        d[1] = (d[1] & 0xFF000000FF000000u) | hi;
        std::memcpy(out, d, 16);
      }
    }
    for (; i < n; ++i, p += SrcBits / 8)
      put(p[0] | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16));
  }
}

struct Transfer {
  DeviceContext* Dst = nullptr;
  TRect DstRect;  // surface coordinates; never empty, never negative
  Source Src;
  std::uint32_t Rop = SRCCOPY;
  std::optional<std::uint32_t> SkipColor;  // pix: source pixels of this colour leave the destination alone
};

// What a transfer reads besides the brush colour.
struct TransferInputs {
  std::uint8_t Index = 0;  // the raster operation's truth table
  bool Source = false;       // the operation takes the source, or the skip colour is judged on it
  bool Pattern = false;
  bool Destination = false;  // the operation takes the destination, or skipped pixels keep it
};

TransferInputs InputsOf(const Transfer& t) {
  TransferInputs in;
  in.Index = RopIndex(t.Rop);
  // A skip colour is a test on every source pixel, whatever the operation
  // does with the source.
  in.Source = UsesSource(in.Index) || t.SkipColor.has_value();
  in.Pattern = UsesPattern(in.Index);
  in.Destination = UsesDestination(in.Index) || t.SkipColor.has_value();
  return in;
}

// How the rows of a transfer are made, in order of preference.
enum class RowStrategy : std::uint8_t {
  ByteCopy,    // an unscaled copy between surfaces of one layout: bytes move
  DirectCopy,  // a plain copy onto a true-colour surface: source colours go straight into its bytes
  Combine,     // anything else: source, destination and brush rows combined by the operation
};

using DirectRow = void (*)(const std::uint8_t*, const int*, std::size_t, const std::uint32_t*, std::uint8_t*);
using DirectRun = void (*)(const std::uint8_t*, int, std::size_t, const std::uint32_t*, const std::uint64_t*,
                           std::uint8_t*);

// Everything the row loop needs, decided before a pixel is touched.
struct BlitPlan {
  TransferInputs In;
  Dib* Surface = nullptr;
  TRect DstRect;  // as requested: the row and column maps count from it
  int Dw = 0, Dh = 0, Sw = 0, Sh = 0;
  TRect Area;                     // the bounding box of Rects
  std::vector<TRect> Rects;       // the clip's rectangles that are drawn
  std::unique_ptr<Dib> Snapshot;  // the source as it was, when it is also the destination
  Source Src;                     // Pixels is the snapshot when there is one; its Rect follows
  std::optional<std::uint32_t> SkipColor;
  std::uint32_t Pattern = 0;  // the brush colour as the surface stores it
  RowStrategy Strategy = RowStrategy::Combine;
  // The source column of every destination column of the area, once: a clip
  // region of many rectangles (a shaped window) would otherwise repeat the
  // divisions for each of them.
  std::vector<int> Columns;
  bool IndexedGather = false;  // source colours gathered from indexes through IndexColors
  std::array<std::uint32_t, 256> IndexColors{};
  // A 4-bit source: the two colours of every source byte side by side, as
  // an unscaled copy stores them into the destination (see CopyRun), or as
  // two 32-bit words for a scaled one, which looks a span of the source row
  // up into Expanded (one word per source column) and picks from there.
  std::vector<std::uint64_t> PairColors;
  mutable std::vector<std::uint32_t> Expanded;
  DirectRow CopyDirect = nullptr;  // DirectCopy through the column map
  DirectRun CopyRun = nullptr;     // DirectCopy of consecutive columns, when unscaled across
};

// The destination offsets [lo, hi) of a span of dn pixels taken from sn
// source pixels from s0 whose source lies inside [0, limit). The map is
// monotonic, so each end is one binary search.
std::pair<int, int> CoveredRange(int dn, int sn, int s0, int limit) {
  int lo = 0, hi = dn;
  // First destination offset whose source is >= 0 and last whose source < limit.
  if (s0 < 0) {
    int a = 0, b = dn;
    while (a < b) { const int m = a + (b - a) / 2; if (s0 + MapOffset(m, dn, sn) >= 0) b = m; else a = m + 1; }
    lo = a;
  }
  if (s0 + sn > limit) {
    int a = lo, b = dn;
    while (a < b) { const int m = a + (b - a) / 2; if (s0 + MapOffset(m, dn, sn) >= limit) b = m; else a = m + 1; }
    hi = a;
  }
  return {lo, hi};
}

// The part of the destination whose source lies inside the source surface:
// only those pixels are drawn.
TRect SourceCoveredArea(const Transfer& t) {
  const Dib& src = *t.Src.Pixels;
  const auto [x0, x1] = CoveredRange(t.DstRect.Width(), t.Src.Rect.Width(), t.Src.Rect.Left, src.Width());
  const auto [y0, y1] = CoveredRange(t.DstRect.Height(), t.Src.Rect.Height(), t.Src.Rect.Top, src.Height());
  return TRect{t.DstRect.Left + x0, t.DstRect.Top + y0, t.DstRect.Left + x1, t.DstRect.Top + y1};
}

TRect BoundingBox(const std::vector<TRect>& rects) {
  TRect box = rects.front();
  for (const TRect& r : rects) {
    box.Left = std::min(box.Left, r.Left);
    box.Top = std::min(box.Top, r.Top);
    box.Right = std::max(box.Right, r.Right);
    box.Bottom = std::max(box.Bottom, r.Bottom);
  }
  return box;
}

// Reading and writing one surface: the source is taken as it is now, into a
// copy of the part the transfer reads.
void SnapshotSelfCopy(BlitPlan& p) {
  if (!p.In.Source || p.Src.Pixels != p.Surface) return;
  const TRect part = p.Src.Rect.Intersect(p.Src.Pixels->BoundsRect());
  p.Snapshot = std::make_unique<Dib>(CopyPart(*p.Src.Pixels, part));
  p.Src.Rect = p.Src.Rect.Offset(-part.Left, -part.Top);
  p.Src.Pixels = p.Snapshot.get();
}

DirectRow DirectRowFor(int srcBits, bool to32) {
  switch (srcBits) {
    case 4: return to32 ? &CopyDirect<4, 32> : &CopyDirect<4, 24>;
    case 8: return to32 ? &CopyDirect<8, 32> : &CopyDirect<8, 24>;
    case 24: return to32 ? &CopyDirect<24, 32> : &CopyDirect<24, 24>;
    default: return to32 ? &CopyDirect<32, 32> : &CopyDirect<32, 24>;
  }
}

DirectRun DirectRunFor(int srcBits, bool to32) {
  switch (srcBits) {
    case 4: return to32 ? &CopyRun<4, 32> : &CopyRun<4, 24>;
    case 8: return to32 ? &CopyRun<8, 32> : &CopyRun<8, 24>;
    case 24: return to32 ? &CopyRun<24, 32> : &CopyRun<24, 24>;
    default: return to32 ? &CopyRun<32, 32> : &CopyRun<32, 24>;
  }
}

// The strategy for the rows, and the direct-copy kernels when it copies directly.
void ChooseStrategy(BlitPlan& p) {
  const Dib& surface = *p.Surface;
  const Dib* src = p.Src.Pixels;
  const bool plainCopy = p.In.Source && p.In.Index == 0xCC && !p.SkipColor && p.Src.Rule == SourceRule::Plain;
  const bool unscaled = p.Dw == p.Sw && p.Dh == p.Sh;
  const int srcBits = p.In.Source ? src->BitCount() : 0;
  if (plainCopy && unscaled && srcBits == surface.BitCount() && surface.BitCount() >= 8 &&
      (surface.BitCount() > 8 || src->Palette() == surface.Palette()))
    p.Strategy = RowStrategy::ByteCopy;
  else if (plainCopy && (srcBits == 4 || srcBits == 8 || srcBits == 24 || srcBits == 32) &&
           (surface.BitCount() == 24 || surface.BitCount() == 32))
    p.Strategy = RowStrategy::DirectCopy;
  else
    p.Strategy = RowStrategy::Combine;
  if (p.Strategy == RowStrategy::DirectCopy) {
    const bool to32 = surface.BitCount() == 32;
    p.CopyDirect = DirectRowFor(srcBits, to32);
    // Unscaled columns are consecutive: no column map is read.
    if (p.Dw == p.Sw) p.CopyRun = DirectRunFor(srcBits, to32);
  }
}

// What the kernels read of the source: the column map and, for an indexed
// picture read as stored, its palette table.
void PrepareSourceReads(BlitPlan& p) {
  if (!p.In.Source) return;
  const Dib& src = *p.Src.Pixels;
  p.Columns.resize(static_cast<std::size_t>(p.Area.Width()));
  for (int x = p.Area.Left; x < p.Area.Right; ++x)
    p.Columns[static_cast<std::size_t>(x - p.Area.Left)] =
        p.Src.Rect.Left + MapOffset(x - p.DstRect.Left, p.Dw, p.Sw);
  // An indexed picture read as stored gathers its colours straight from the
  // row's indexes through one palette table made here, not per row: a shaped
  // clip cuts every row into its own rectangles, so rows are read thousands
  // of times per paint. Indexes past the palette read black, as ReadRow does.
  const int bits = src.BitCount();
  p.IndexedGather = (bits == 4 || bits == 8) &&
                    (p.Src.Rule == SourceRule::Plain || p.Src.Rule == SourceRule::ToMonoNearest);
  if (p.IndexedGather) {
    const auto& palette = src.Palette();
    const std::size_t entries = std::min<std::size_t>(palette.size(), bits == 4 ? 16 : 256);
    for (std::size_t k = 0; k < entries; ++k) p.IndexColors[k] = QuadToPix(palette[k]);
  }
  if (p.IndexedGather && bits == 4 && p.Strategy == RowStrategy::DirectCopy) {
    // The second pixel's place: where the destination has it for an
    // unscaled copy, the next word of Expanded for a scaled one.
    const int shift = p.CopyRun != nullptr ? p.Surface->BitCount() : 32;
    p.PairColors.resize(256);
    for (std::size_t b = 0; b < 256; ++b)
      p.PairColors[b] = p.IndexColors[b >> 4] | (std::uint64_t{p.IndexColors[b & 0x0Fu]} << shift);
    if (p.CopyRun == nullptr) {
      p.Expanded.resize(static_cast<std::size_t>(src.Width()) + 1);  // + 1: a pair may end past the last column
      p.CopyDirect = p.Surface->BitCount() == 32 ? &CopyDirect<0, 32> : &CopyDirect<0, 24>;
    }
  }
}

// The plan of a transfer whose operation can draw, or nothing when no pixel
// is drawn: no source pixel under the destination, or nothing inside the clip.
std::optional<BlitPlan> PlanTransfer(const Transfer& t, const TransferInputs& in) {
  BlitPlan p;
  p.In = in;
  p.Surface = t.Dst->Surface;
  p.DstRect = t.DstRect;
  p.Dw = t.DstRect.Width();
  p.Dh = t.DstRect.Height();
  p.Sw = t.Src.Rect.Width();
  p.Sh = t.Src.Rect.Height();
  TRect area = t.DstRect;
  if (in.Source) {
    if (p.Sw <= 0 || p.Sh <= 0) return std::nullopt;
    area = SourceCoveredArea(t);
    if (area.IsEmpty()) return std::nullopt;
  }
  p.Rects = raster::ClipRects(*t.Dst, area);
  if (p.Rects.empty()) return std::nullopt;
  // From here on only the clipped part matters: the column map is as wide
  // as the area, which must not be the (possibly huge) requested one.
  p.Area = BoundingBox(p.Rects);
  p.Src = t.Src;
  SnapshotSelfCopy(p);
  p.SkipColor = t.SkipColor;
  p.Pattern = in.Pattern ? RowWriter(*p.Surface).Representable(ToPix(t.Dst->BrushColor)) : 0;
  ChooseStrategy(p);
  PrepareSourceReads(p);
  return p;
}

// --- row kernels, one per strategy ---------------------------------------

void CopyBytesRow(const BlitPlan& p, const TRect& r, int y, const int* columns) {
  Dib& surface = *p.Surface;
  const int sy = p.Src.Rect.Top + (y - p.DstRect.Top);
  const std::size_t bpp = static_cast<std::size_t>(surface.BitCount()) / 8;
  std::memcpy(surface.ScanLine(y) + static_cast<std::size_t>(r.Left) * bpp,
              p.Src.Pixels->ScanLine(sy) + static_cast<std::size_t>(columns[0]) * bpp,
              static_cast<std::size_t>(r.Width()) * bpp);
}

// The colours of source columns first..last of a 4-bit row into words
// first..last of expanded, two at a time from the pair table; expanded has
// a word to spare past the row's last column.
void ExpandNibbles(const std::uint8_t* row, int first, int last, const std::uint64_t* pairs,
                   std::uint32_t* expanded) {
  int c = first & ~1;  // from the byte holding column first
  const std::uint8_t* p = row + (c >> 1);
  for (; c <= last; c += 2, ++p) std::memcpy(expanded + c, &pairs[*p], 8);
}

// The source colours go straight into the destination bytes (indexed ones
// through the palette table), with no intermediate rows.
void CopyDirectRow(const BlitPlan& p, const TRect& r, int y, const int* columns) {
  Dib& surface = *p.Surface;
  const std::size_t n = static_cast<std::size_t>(r.Width());
  const std::uint8_t* row = p.Src.Pixels->ScanLine(p.Src.Rect.Top + MapOffset(y - p.DstRect.Top, p.Dh, p.Sh));
  std::uint8_t* out = surface.ScanLine(y) + static_cast<std::size_t>(r.Left) * (surface.BitCount() / 8);
  if (p.CopyRun != nullptr) {
    p.CopyRun(row, columns[0], n, p.IndexColors.data(), p.PairColors.data(), out);
  } else if (!p.Expanded.empty()) {
    ExpandNibbles(row, std::min(columns[0], columns[n - 1]), std::max(columns[0], columns[n - 1]),
                  p.PairColors.data(), p.Expanded.data());
    p.CopyDirect(reinterpret_cast<const std::uint8_t*>(p.Expanded.data()), columns, n, p.IndexColors.data(), out);
  } else {
    p.CopyDirect(row, columns, n, p.IndexColors.data(), out);
  }
}

// The rows the combining kernel works in, kept across rectangles.
struct CombineRows {
  std::vector<std::uint32_t> Src, Dst, Result, Span;
  int SourceY = -1;  // the source row Src holds for the current rectangle

  void Begin(std::size_t n, bool source) {
    Dst.resize(n);
    if (source) Src.resize(n);
    SourceY = -1;
  }
};

// Source row sy as colours of the destination, one per destination column
// of the rectangle.
void GatherSourceRow(const BlitPlan& p, int sy, const int* columns, CombineRows& rows) {
  std::vector<std::uint32_t>& out = rows.Src;
  const std::size_t n = out.size();
  const Dib& src = *p.Src.Pixels;
  if (p.IndexedGather) {
    const std::uint8_t* row = src.ScanLine(sy);
    if (src.BitCount() == 4) {
      for (std::size_t i = 0; i < n; ++i) {
        const unsigned c = static_cast<unsigned>(columns[i]);
        const std::uint8_t b = row[c >> 1];
        out[i] = p.IndexColors[(c & 1u) ? (b & 0x0Fu) : (b >> 4)];
      }
    } else {
      for (std::size_t i = 0; i < n; ++i) out[i] = p.IndexColors[row[columns[i]]];
    }
  } else if (p.Dw == p.Sw && p.Dh == p.Sh) {
    ReadSourceRow(p.Src, sy, columns[0], out);
  } else {
    // Gather through the column map from the used span of the source row.
    const int first = columns[0], last = columns[n - 1];
    rows.Span.resize(static_cast<std::size_t>(last - first + 1));
    ReadSourceRow(p.Src, sy, first, rows.Span);
    for (std::size_t i = 0; i < n; ++i) out[i] = rows.Span[static_cast<std::size_t>(columns[i] - first)];
  }
  if (p.Src.Rule == SourceRule::ToMonoNearest)
    for (auto& v : out) v = raster::NearestMono(v);
}

// Source, destination and brush combined by the operation; pixels whose
// source has the skip colour keep the destination.
void CombineRowAt(const BlitPlan& p, const TRect& r, int y, const int* columns, CombineRows& rows,
                  RowWriter& writer) {
  const std::size_t n = rows.Dst.size();
  if (p.In.Source) {
    const int sy = p.Src.Rect.Top + MapOffset(y - p.DstRect.Top, p.Dh, p.Sh);
    if (sy != rows.SourceY) {
      rows.SourceY = sy;
      GatherSourceRow(p, sy, columns, rows);
    }
  }
  if (p.In.Destination) ReadRow(*p.Surface, y, r.Left, rows.Dst);
  const std::uint32_t* s = p.In.Source ? rows.Src.data() : nullptr;
  if (p.SkipColor) {
    rows.Result = rows.Dst;
    CombineRow(p.In.Index, p.Pattern, s, rows.Result.data(), n);
    for (std::size_t i = 0; i < n; ++i)
      if (rows.Src[i] != *p.SkipColor) rows.Dst[i] = rows.Result[i];
  } else {
    CombineRow(p.In.Index, p.Pattern, s, rows.Dst.data(), n);
  }
  writer.Write(y, r.Left, rows.Dst);
}

// Every row of every clip rectangle, through the plan's kernel.
void DrawRows(const BlitPlan& p) {
  RowWriter writer(*p.Surface);
  CombineRows rows;
  for (const TRect& r : p.Rects) {
    const int* columns = p.In.Source ? p.Columns.data() + (r.Left - p.Area.Left) : nullptr;
    switch (p.Strategy) {
      case RowStrategy::ByteCopy:
        for (int y = r.Top; y < r.Bottom; ++y) CopyBytesRow(p, r, y, columns);
        break;
      case RowStrategy::DirectCopy:
        for (int y = r.Top; y < r.Bottom; ++y) CopyDirectRow(p, r, y, columns);
        break;
      case RowStrategy::Combine:
        rows.Begin(static_cast<std::size_t>(r.Width()), p.In.Source);
        for (int y = r.Top; y < r.Bottom; ++y) CombineRowAt(p, r, y, columns, rows, writer);
        break;
    }
  }
}

bool Run(const Transfer& t) {
  const TransferInputs in = InputsOf(t);
  if (in.Source && t.Src.Pixels == nullptr) return false;
  if (t.Dst->Surface == nullptr) return true;
  if (in.Pattern && t.Dst->BrushStyle == BS_NULL) return true;  // a hollow brush paints nothing
  if (std::optional<BlitPlan> plan = PlanTransfer(t, in)) DrawRows(*plan);
  return true;
}

// The rule for a source surface drawn through a DC onto dst; rect is in the
// source's surface coordinates.
Source DcSource(const DeviceContext& srcDc, const DeviceContext& dstDc, const TRect& rect) {
  Source s;
  s.Pixels = srcDc.Surface;
  s.Rect = rect;
  if (s.Pixels == nullptr || dstDc.Surface == nullptr) return s;
  const bool srcMono = s.Pixels->BitCount() == 1;
  const bool dstMono = dstDc.Surface->BitCount() == 1;
  if (srcMono && !dstMono) {
    s.Rule = SourceRule::MonoByDcColors;
    s.Zero = ToPix(dstDc.TextColor);
    s.One = ToPix(dstDc.BkColor);
  } else if (!srcMono && dstMono) {
    s.Rule = SourceRule::ToMonoByDcBk;
    s.Bk = ToPix(srcDc.BkColor);
  } else if (srcMono && dstMono) {
    s.Rule = SourceRule::MonoByDcColors;  // bits stay bits
    s.Zero = 0;
    s.One = 0xFFFFFF;
  }
  return s;
}

// Sizes are clamped so that coordinates plus sizes cannot overflow.
bool SaneSize(long long x, long long y, long long w, long long h) {
  constexpr long long kLimit = 1LL << 30;
  return w >= 0 && h >= 0 && w < kLimit && h < kLimit && x > -kLimit && x < kLimit && y > -kLimit && y < kLimit;
}

// The surface rectangle of a logical one, or nothing when it leaves the
// range the transfers handle. The DC's origin is added in 64 bits: sane
// logical coordinates plus a far origin can exceed an int.
std::optional<TRect> SurfaceRect(const DeviceContext& dc, int x, int y, int w, int h) {
  const long long sx = static_cast<long long>(x) + dc.Origin.X;
  const long long sy = static_cast<long long>(y) + dc.Origin.Y;
  if (!SaneSize(sx, sy, w, h)) return std::nullopt;
  return TRect{static_cast<int>(sx), static_cast<int>(sy), static_cast<int>(sx + w), static_cast<int>(sy + h)};
}

}  // namespace

std::uint32_t ApplyRop3(std::uint32_t rop, std::uint32_t pattern, std::uint32_t source, std::uint32_t destination) {
  return Rop3(RopIndex(rop), pattern, source, destination);
}

std::uint32_t ApplyRop2(int rop2, std::uint32_t pen, std::uint32_t destination) {
  return raster::Rop2(rop2, pen, destination);
}

bool PatBlt(HDC dc, int x, int y, int width, int height, std::uint32_t rop) {
  DeviceContext* context = DCFromHandle(dc);
  if (context == nullptr || UsesSource(RopIndex(rop))) return false;
  // Negative sizes count from the other corner, as the platform allows here.
  long long left = x, top = y, w = width, h = height;
  if (w < 0) { left += w; w = -w; }
  if (h < 0) { top += h; h = -h; }
  if (!SaneSize(left, top, w, h)) return false;
  if (w == 0 || h == 0) return true;
  const auto rect = SurfaceRect(*context, static_cast<int>(left), static_cast<int>(top), static_cast<int>(w),
                                static_cast<int>(h));
  if (!rect) return false;
  Transfer t;
  t.Dst = context;
  t.DstRect = *rect;
  t.Rop = rop;
  return Run(t);
}

bool StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int wSrc, int hSrc,
                std::uint32_t rop) {
  DeviceContext* context = DCFromHandle(dst);
  if (context == nullptr) return false;
  if (!SaneSize(x, y, width, height) || !SaneSize(xSrc, ySrc, wSrc, hSrc)) return false;
  const bool needsSource = UsesSource(RopIndex(rop));
  const DeviceContext* source = needsSource ? DCFromHandle(src) : nullptr;
  if (needsSource && source == nullptr) return false;
  if (width == 0 || height == 0) return true;
  const auto dstRect = SurfaceRect(*context, x, y, width, height);
  if (!dstRect) return false;
  Transfer t;
  t.Dst = context;
  t.DstRect = *dstRect;
  t.Rop = rop;
  if (source != nullptr) {
    const auto srcRect = SurfaceRect(*source, xSrc, ySrc, wSrc, hSrc);
    if (!srcRect) return false;
    t.Src = DcSource(*source, *context, *srcRect);
  }
  if (needsSource && t.Src.Pixels == nullptr) return true;  // a memory DC with no bitmap: nothing to copy
  return Run(t);
}

bool BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, std::uint32_t rop) {
  return StretchBlt(dst, x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

namespace {

// A picture's pixels drawn through a DC: StretchDIBits, and TransparentDIBits
// when a colour is to be left out. Returns the rows taken, 0 on failure.
int DibTransfer(HDC dc, int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc, int hSrc,
                const Dib& src, std::uint32_t rop, std::optional<COLORREF> transparent) {
  DeviceContext* context = DCFromHandle(dc);
  if (context == nullptr) return 0;
  if (!SaneSize(xDst, yDst, wDst, hDst) || !SaneSize(xSrc, ySrc, wSrc, hSrc)) return 0;
  if (wDst == 0 || hDst == 0 || wSrc == 0 || hSrc == 0 || src.Empty()) return 0;
  const auto dstRect = SurfaceRect(*context, xDst, yDst, wDst, hDst);
  if (!dstRect) return 0;
  Transfer t;
  t.Dst = context;
  t.DstRect = *dstRect;
  t.Rop = rop;
  t.Src.Pixels = &src;
  t.Src.Rect = TRect{xSrc, ySrc, xSrc + wSrc, ySrc + hSrc};
  if (transparent) t.SkipColor = ToPix(*transparent & 0xFFFFFF);
  if (context->Surface != nullptr && context->Surface->BitCount() == 1 && src.BitCount() != 1)
    t.Src.Rule = SourceRule::ToMonoNearest;
  return Run(t) ? hSrc : 0;
}

}  // namespace

int StretchDIBits(HDC dc, int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc, int hSrc,
                  const Dib& src, std::uint32_t rop) {
  return DibTransfer(dc, xDst, yDst, wDst, hDst, xSrc, ySrc, wSrc, hSrc, src, rop, std::nullopt);
}

bool TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int wSrc, int hSrc,
                    COLORREF transparent) {
  DeviceContext* context = DCFromHandle(dst);
  const DeviceContext* source = DCFromHandle(src);
  if (context == nullptr || source == nullptr) return false;
  if (!SaneSize(x, y, width, height) || !SaneSize(xSrc, ySrc, wSrc, hSrc)) return false;
  if (width == 0 || height == 0 || source->Surface == nullptr) return true;
  const auto dstRect = SurfaceRect(*context, x, y, width, height);
  const auto srcRect = SurfaceRect(*source, xSrc, ySrc, wSrc, hSrc);
  if (!dstRect || !srcRect) return false;
  Transfer t;
  t.Dst = context;
  t.DstRect = *dstRect;
  t.Src = DcSource(*source, *context, *srcRect);
  t.SkipColor = ToPix(transparent & 0xFFFFFF);
  return Run(t);
}

int TransparentDIBits(HDC dc, int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc, int hSrc,
                      const Dib& src, std::uint32_t rop, COLORREF transparent) {
  return DibTransfer(dc, xDst, yDst, wDst, hDst, xSrc, ySrc, wSrc, hSrc, src, rop, transparent);
}

namespace {

// A FillRect or FrameRect call checked: its result, and the surface
// rectangle and colour to paint (an empty rectangle paints nothing).
struct BrushFill {
  int Result = 0;
  DeviceContext* Context = nullptr;
  TRect Rect;
  std::uint32_t Pix = 0;
};

BrushFill CheckBrushFill(HDC dc, const TRect& rect, HBRUSH brush) {
  BrushFill f;
  f.Context = DCFromHandle(dc);
  COLORREF color = 0;
  int style = BS_SOLID;
  if (f.Context == nullptr || !GetBrushColor(brush, &color, &style)) return f;
  f.Result = 1;
  if (style == BS_NULL || rect.IsEmpty() || f.Context->Surface == nullptr) return f;
  if (!SaneSize(rect.Left, rect.Top, 0, 0) || !SaneSize(rect.Right, rect.Bottom, 0, 0)) {
    f.Result = 0;
    return f;
  }
  f.Rect = rect.Offset(f.Context->Origin.X, f.Context->Origin.Y);
  f.Pix = ToPix(color);
  return f;
}

}  // namespace

int FillRect(HDC dc, const TRect& rect, HBRUSH brush) {
  const BrushFill f = CheckBrushFill(dc, rect, brush);
  if (!f.Rect.IsEmpty()) raster::PaintRect(*f.Context, f.Rect, f.Pix, R2_COPYPEN);
  return f.Result;
}

int FrameRect(HDC dc, const TRect& rect, HBRUSH brush) {
  const BrushFill f = CheckBrushFill(dc, rect, brush);
  if (!f.Rect.IsEmpty()) raster::PaintFrame(*f.Context, f.Rect, f.Pix, R2_COPYPEN);
  return f.Result;
}

}  // namespace bellcut
