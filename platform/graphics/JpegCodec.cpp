#include "platform/graphics/JpegCodec.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <type_traits>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/base/Exceptions.h"
#include "platform/graphics/JpegRestart.h"

namespace bellcut {
namespace {

// libjpeg reports failures by calling error_exit, which must not return. Ours
// jumps back into Guard below, the only setjmp of this file; the session that
// ran the call then destroys libjpeg's object and raises EJPEG.
struct ErrorManager {
  jpeg_error_mgr pub;  // first, so libjpeg's pointer to it is a pointer to us
  std::jmp_buf jump;
  // True while the markers ahead of the first scan are read: nothing of the
  // picture's data has been met yet.
  bool readingHeader;
};

[[noreturn]] void ErrorExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// libjpeg's warnings (level -1) sorted by what they mean for the pixels.
// These leave every pixel as the encoder meant it and are accepted silently:
// - JWRN_JFIF_MAJOR: a JFIF revision this libjpeg does not know (2.01, say);
//   the header is read as JFIF 1.x, the coded data is not affected;
// - JWRN_BOGUS_ICC: a broken colour profile; profiles are not applied;
// - JWRN_EXTRANEOUS_DATA while the header is read: stray bytes between the
//   segments ahead of the first scan, skipped on the way to the next marker.
// Every other warning means pixels made up or lost (corrupt or missing
// entropy data, restart markers out of order, a file that ends early, scan
// parameters that contradict the frame, an unknown colour transform whose
// colours would be a guess) and ends the call like an error, with the
// warning's code. That includes stray bytes met after picture data: they are
// what is left of a damaged scan or restart interval that libjpeg read to its
// end too early.
bool IsHarmlessWarning(int code, bool readingHeader) {
  switch (code) {
    case JWRN_JFIF_MAJOR:
    case JWRN_BOGUS_ICC:
      return true;
    case JWRN_EXTRANEOUS_DATA:
      return readingHeader;
    default:
      return false;
  }
}

// Trace messages (levels 0 and up) are ignored.
void EmitMessage(j_common_ptr info, int msgLevel) {
  if (msgLevel >= 0) return;
  const auto* err = reinterpret_cast<ErrorManager*>(info->err);
  if (!IsHarmlessWarning(info->err->msg_code, err->readingHeader)) ErrorExit(info);
}

// libjpeg's default prints to stderr; we report through exceptions only.
void OutputMessage(j_common_ptr) {}

// Runs body with libjpeg's error exit armed. A longjmp out of body skips
// destructors, so body and everything it calls may hold only trivially
// destructible locals (row pointers, counters); buffers live in the caller.
template <class Body>
bool Guard(std::jmp_buf& jump, Body& body) {
  if (setjmp(jump) != 0) return false;
  body();
  return true;
}

// One libjpeg compression or decompression object, created and destroyed
// with this value. Run executes libjpeg calls; a failure destroys the object
// (releasing everything libjpeg allocated) and raises EJPEG with the code.
template <class Info>
class Session {
  static constexpr bool kDecompress = std::is_same_v<Info, jpeg_decompress_struct>;

 public:
  Session() {
    info_.err = jpeg_std_error(&err_.pub);
    err_.pub.error_exit = ErrorExit;
    err_.pub.emit_message = EmitMessage;
    err_.pub.output_message = OutputMessage;
    Run([this] {
      if constexpr (kDecompress) {
        jpeg_create_decompress(&info_);
      } else {
        jpeg_create_compress(&info_);
      }
    });
    // Caps the whole-image buffers; without backing store libjpeg then fails
    // cleanly instead of allocating whatever a file declares.
    info_.mem->max_memory_to_use = static_cast<long>(kMaxDecoderMemory);
  }
  ~Session() { Destroy(); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  [[nodiscard]] Info* Get() { return &info_; }
  void SetReadingHeader(bool value) { err_.readingHeader = value; }

  template <class Body>
  void Run(Body&& body) {
    if (Guard(err_.jump, body)) return;
    const int code = err_.pub.msg_code;
    Destroy();
    throw EJPEG(code);
  }

 private:
  // Safe to repeat: libjpeg clears its memory manager pointer on destroy.
  void Destroy() noexcept {
    if constexpr (kDecompress) {
      jpeg_destroy_decompress(&info_);
    } else {
      jpeg_destroy_compress(&info_);
    }
  }

  ErrorManager err_{};
  Info info_{};
};

using Decompressor = Session<jpeg_decompress_struct>;
using Compressor = Session<jpeg_compress_struct>;

JpegColorModel ModelOf(J_COLOR_SPACE space) {
  switch (space) {
    case JCS_GRAYSCALE: return JpegColorModel::Grayscale;
    case JCS_YCbCr: return JpegColorModel::YCbCr;
    case JCS_RGB: return JpegColorModel::RGB;
    case JCS_CMYK: return JpegColorModel::CMYK;
    case JCS_YCCK: return JpegColorModel::YCCK;
    default: return JpegColorModel::Unknown;
  }
}

std::uint64_t RoundUp(std::uint64_t v, std::uint64_t step) { return (v + step - 1) / step * step; }

// The two sources of our own below share these steps.
// At the end of the data: what libjpeg's memory source does, a warning and
// an inserted end marker.
boolean GiveEndOfData(j_decompress_ptr c) {
  static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
  WARNMS(c, JWRN_JPEG_EOF);
  c->src->next_input_byte = kEnd;
  c->src->bytes_in_buffer = 2;
  return TRUE;
}

// Skips count bytes, asking the source for more as it goes.
void SkipThroughFill(j_decompress_ptr c, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = c->src;
  while (count > static_cast<long>(src->bytes_in_buffer)) {
    count -= static_cast<long>(src->bytes_in_buffer);
    (void)src->fill_input_buffer(c);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<std::size_t>(count);
}

// A source over bytes in memory that hands them to libjpeg a megabyte at a
// time and tells passed how far it has got: libjpeg never looks back at a
// piece it has used up, so a mapped file's pages behind it can go back. At
// the end of the data it does what libjpeg's memory source does: a warning
// and an inserted end marker.
struct PieceSource {
  jpeg_source_mgr pub;  // first, so libjpeg's pointer to it is a pointer to us
  std::span<const std::uint8_t> data;
  std::size_t next = 0;  // offset of the next piece
  const JpegReadProgress* passed = nullptr;
};

constexpr std::size_t kPiece = std::size_t{1} << 20;

PieceSource* PieceSourceOf(j_decompress_ptr c) { return reinterpret_cast<PieceSource*>(c->src); }

void InitPieceSource(j_decompress_ptr) {}
void TermPieceSource(j_decompress_ptr) {}

boolean FillPieceSource(j_decompress_ptr c) {
  PieceSource* s = PieceSourceOf(c);
  if (s->next >= s->data.size()) return GiveEndOfData(c);
  if (s->next > 0) (*s->passed)(s->next);
  const std::size_t n = std::min(kPiece, s->data.size() - s->next);
  s->pub.next_input_byte = s->data.data() + s->next;
  s->pub.bytes_in_buffer = n;
  s->next += n;
  return TRUE;
}

void AttachPieceSource(j_decompress_ptr c, PieceSource& source, std::span<const std::uint8_t> data,
                       const JpegReadProgress& passed) {
  source.pub.init_source = InitPieceSource;
  source.pub.fill_input_buffer = FillPieceSource;
  source.pub.skip_input_data = SkipThroughFill;
  source.pub.resync_to_restart = jpeg_resync_to_restart;
  source.pub.term_source = TermPieceSource;
  source.pub.next_input_byte = nullptr;
  source.pub.bytes_in_buffer = 0;
  source.data = data;
  source.next = 0;
  source.passed = &passed;
  c->src = &source.pub;
}

// The frame as jpeg_read_header leaves it: the components' block counts are
// known, nothing is allocated for the picture yet. With pieces given, the
// data is read through them (PieceSource); they must outlive the decode.
JpegHeader ReadHeader(Decompressor& d, std::span<const std::uint8_t> data, PieceSource* pieces = nullptr,
                      const JpegReadProgress* passed = nullptr) {
  j_decompress_ptr c = d.Get();
  bool multiScan = false;
  d.SetReadingHeader(true);
  d.Run([&] {
    if (pieces != nullptr && passed != nullptr && *passed)
      AttachPieceSource(c, *pieces, data, *passed);
    else
      jpeg_mem_src(c, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(c, TRUE);
    multiScan = jpeg_has_multiple_scans(c) != 0;
  });
  d.SetReadingHeader(false);
  JpegHeader h{static_cast<int>(c->image_width), static_cast<int>(c->image_height), c->num_components,
               ModelOf(c->jpeg_color_space), c->progressive_mode != 0, c->arith_code != 0};
  h.MultiScan = multiScan;
  std::uint64_t blocks = 0;
  for (int i = 0; i < c->num_components; ++i) {
    const jpeg_component_info& comp = c->comp_info[i];
    blocks += std::uint64_t{comp.width_in_blocks} * comp.height_in_blocks;
    // libjpeg's whole-image coefficient array per component: its blocks
    // rounded up to whole sampling units, one JBLOCK (64 coefficients) each.
    if (multiScan)
      h.CoefficientBytes += RoundUp(comp.width_in_blocks, static_cast<std::uint64_t>(comp.h_samp_factor)) *
                            RoundUp(comp.height_in_blocks, static_cast<std::uint64_t>(comp.v_samp_factor)) *
                            sizeof(JBLOCK);
  }
  if (!h.Arithmetic) h.MinimumBytes = (blocks * (h.Progressive ? 1 : 2) + 7) / 8;
  return h;
}

// The source of a decode entered at a restart marker (JpegRestart.h): the
// stand-in's head, then the file's entropy-coded data from the entry on.
// At the end of the data it does what libjpeg's memory source does: a
// warning and an inserted end marker.
struct RestartSource {
  jpeg_source_mgr pub;  // first, so libjpeg's pointer to it is a pointer to us
  std::span<const std::uint8_t> tail;
  int shift = 0;
  bool tailGiven = false;
};

RestartSource* RestartSourceOf(j_decompress_ptr c) { return reinterpret_cast<RestartSource*>(c->src); }

void InitRestartSource(j_decompress_ptr) {}
void TermRestartSource(j_decompress_ptr) {}

boolean FillRestartSource(j_decompress_ptr c) {
  RestartSource* s = RestartSourceOf(c);
  if (s->tailGiven || s->tail.empty()) return GiveEndOfData(c);
  s->tailGiven = true;
  s->pub.next_input_byte = s->tail.data();
  s->pub.bytes_in_buffer = s->tail.size();
  return TRUE;
}

// The file numbers its restart markers from its first interval, the
// stand-in from the entry: marker n of the stand-in arrives as n + shift.
// Any other marker goes to libjpeg's own resynchronisation, which warns.
boolean ResyncRestartSource(j_decompress_ptr c, int desired) {
  if (c->unread_marker == 0xD0 + ((desired + RestartSourceOf(c)->shift) & 7)) {
    c->unread_marker = 0;
    return TRUE;
  }
  return jpeg_resync_to_restart(c, desired);
}

void AttachRestartSource(j_decompress_ptr c, RestartSource& source, const JpegRestartEntry& entry) {
  source.pub.init_source = InitRestartSource;
  source.pub.fill_input_buffer = FillRestartSource;
  source.pub.skip_input_data = SkipThroughFill;
  source.pub.resync_to_restart = ResyncRestartSource;
  source.pub.term_source = TermRestartSource;
  source.pub.next_input_byte = entry.Head.data();
  source.pub.bytes_in_buffer = entry.Head.size();
  source.tail = entry.Tail;
  source.shift = entry.Shift;
  source.tailGiven = false;
  c->src = &source.pub;
}

// How decoded rows become B, G, R pixels.
enum class RowKind : std::uint8_t { Bgr, Gray, Ink };

inline std::uint8_t Scale255(unsigned a, unsigned b) { return static_cast<std::uint8_t>((a * b + 127) / 255); }

inline std::uint8_t Luma(unsigned r, unsigned g, unsigned b) {
  // libjpeg's own RGB-to-Y weights in 16-bit fixed point.
  return static_cast<std::uint8_t>((19595 * r + 38470 * g + 7471 * b + 32768) >> 16);
}

void GrayToBgr(const std::uint8_t* src, std::uint8_t* dst, int n) {
  for (int i = 0; i < n; ++i, dst += 3) dst[0] = dst[1] = dst[2] = src[i];
}

void InkToBgr(const std::uint8_t* src, std::uint8_t* dst, int n, bool inverted, bool gray) {
  for (int i = 0; i < n; ++i, src += 4, dst += 3) {
    unsigned c = src[0], m = src[1], y = src[2], k = src[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    const std::uint8_t r = Scale255(c, k), g = Scale255(m, k), b = Scale255(y, k);
    if (gray) {
      dst[0] = dst[1] = dst[2] = Luma(r, g, b);
    } else {
      dst[0] = b;
      dst[1] = g;
      dst[2] = r;
    }
  }
}

bool IsRestartMarker(int marker) { return marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7; }

// Whether libjpeg may smooth the picture across block edges: only in a
// progressive file whose scans leave some coefficient of some component
// unrefined (coef_bits is -1 for a coefficient never sent, otherwise the
// precision still missing). Called after jpeg_start_decompress, which has
// read every scan of a progressive file.
bool BlockSmoothingPossible(j_decompress_ptr c) {
  if (!c->progressive_mode || !c->do_block_smoothing || c->coef_bits == nullptr) return false;
  for (int ci = 0; ci < c->num_components; ++ci)
    for (int k = 0; k < DCTSIZE2; ++k)
      if (c->coef_bits[ci][k] != 0) return true;
  return false;
}

// The entropy decoder stops at the first marker it meets in the coded data
// and goes on with zeros. The Huffman decoder warns when it runs out of bits
// (rows later, maybe below the window); the arithmetic decoder never does,
// since for it zeros after the data are legal. libjpeg reports an unexpected
// restart marker only when it reaches the next restart interval, or at the
// end of the file. So a restart marker met where none can be is damage in
// what was decoded: in a file without restart intervals, or while the scan
// goes on, any but the one that ends the current interval. Returns the
// warning's code for that damage, 0 for none. Other markers are left to
// libjpeg: met early, they end the data legally (arithmetic coding) or draw
// its warning as soon as a bit is missing (Huffman coding).
// A decode entered at a restart marker numbers its intervals from the entry:
// the file's numbers run shift ahead (JpegRestart.h).
int UnexpectedMarker(j_decompress_ptr c, int shift) {
  const int marker = c->unread_marker;
  if (!IsRestartMarker(marker)) return 0;
  if (c->restart_interval == 0) return JWRN_HIT_MARKER;
  if (c->input_iMCU_row >= c->total_iMCU_rows) return 0;  // a trailing one, which libjpeg skips
  // Restart intervals count MCUs; a single-component scan has one MCU row
  // per block row of the component.
  const long rowsPerIMCU = c->comps_in_scan == 1 ? c->cur_comp_info[0]->v_samp_factor : 1;
  const long decoded = static_cast<long>(c->input_iMCU_row) * rowsPerIMCU * static_cast<long>(c->MCUs_per_row);
  if (decoded == 0) return JWRN_MUST_RESYNC;
  const long interval = (decoded - 1) / static_cast<long>(c->restart_interval);
  return marker - JPEG_RST0 == static_cast<int>((interval + shift) % 8) ? 0 : JWRN_MUST_RESYNC;
}

// With restart markers the decode may begin at the interval that holds the
// row above the window (fancy upsampling blends that row's chroma into the
// window's first row), so the rows above it are never decoded. Re-reads the
// header of the stand-in picture, whose rows start at the entry's FirstRow;
// nothing when the decode starts at the top.
std::optional<JpegRestartEntry> EnterAtRestart(Decompressor& d, std::span<const std::uint8_t> data, int windowTop,
                                               RestartSource& source) {
  if (windowTop <= 1) return std::nullopt;
  std::optional<JpegRestartEntry> entry = FindRestartEntry(data, windowTop - 1);
  if (!entry) return std::nullopt;
  j_decompress_ptr c = d.Get();
  const JpegRestartEntry& e = *entry;
  d.SetReadingHeader(true);
  d.Run([&] {
    jpeg_abort_decompress(c);
    AttachRestartSource(c, source, e);
    jpeg_read_header(c, TRUE);
  });
  d.SetReadingHeader(false);
  return entry;
}

// Sets libjpeg's output colour space for the kind of rows wanted.
RowKind ChooseOutput(j_decompress_ptr c, bool grayscale) {
  if (c->jpeg_color_space == JCS_CMYK || c->jpeg_color_space == JCS_YCCK) {
    c->out_color_space = JCS_CMYK;  // libjpeg turns YCCK into CMYK itself
    return RowKind::Ink;
  }
  if (grayscale) {
    c->out_color_space = JCS_GRAYSCALE;
    return RowKind::Gray;
  }
  c->out_color_space = JCS_EXT_BGR;  // grayscale files too: libjpeg replicates Y
  return RowKind::Bgr;
}

// Columns outside the window are cut off where that leaves the window's
// pixels as a full decode has them. Cropped rows are upsampled as if the
// crop's edges were the picture's, so the crop reaches one whole iMCU column
// beyond the window on each side (libjpeg then moves its left edge further
// left to an iMCU boundary): one pixel is not enough where components are
// sampled at three different rates (4x1, 2x1, 1x1). A crop is also kept at
// least three pixels wide, since one chroma sample alone is upsampled
// differently. A progressive file whose scans leave some coefficients
// unrefined is smoothed across block edges, also across the crop's, so it is
// decoded at full width. Called after jpeg_start_decompress; returns the
// window's first column in the output rows.
int CropToWindow(Decompressor& d, const TRect& win, int width) {
  j_decompress_ptr c = d.Get();
  JDIMENSION cropLeft = 0;
  JDIMENSION cropWidth = c->output_width;
  if ((win.Left > 0 || win.Right < width) && !BlockSmoothingPossible(c)) {
    const int margin = c->max_h_samp_factor * DCTSIZE;
    const int left = std::max(0, win.Left - margin);
    const int right = std::min(width, std::max(win.Right + margin, left + 3));
    cropLeft = static_cast<JDIMENSION>(left);
    cropWidth = static_cast<JDIMENSION>(right - left);
    d.Run([&] { jpeg_crop_scanline(c, &cropLeft, &cropWidth); });
  }
  return win.Left - static_cast<int>(cropLeft);
}

// Rows read per libjpeg call.
constexpr int kRowBatch = 16;

// How the output rows libjpeg gives become the window's rows.
struct RowCopy {
  RowKind Kind = RowKind::Bgr;
  int Column = 0;          // the window's first column in libjpeg's rows
  int Width = 0;           // the window's width
  bool Inverted = false;   // Adobe ink, stored inverted
  bool Grayscale = false;  // ink turned to gray
  // libjpeg writes the rows straight into the result.
  bool Direct = false;
};

void CopyWindowRow(const RowCopy& copy, const std::uint8_t* src, std::uint8_t* dst) {
  switch (copy.Kind) {
    case RowKind::Bgr:
      std::copy_n(src + static_cast<std::size_t>(copy.Column) * 3, static_cast<std::size_t>(copy.Width) * 3, dst);
      break;
    case RowKind::Gray:
      GrayToBgr(src + copy.Column, dst, copy.Width);
      break;
    case RowKind::Ink:
      InkToBgr(src + static_cast<std::size_t>(copy.Column) * 4, dst, copy.Width, copy.Inverted, copy.Grayscale);
      break;
  }
}

// Reads the window's rows into result, batch by batch, through buffer
// unless the copy is direct. Damage is judged as soon as a read returns,
// while the decoder stands where it met the marker: judged only at the end,
// a marker met before the last row of the scan would pass as a trailing one
// in a full decode, and the full decode would accept what a window of the
// same rows refuses. Returns the damage's warning code, 0 for none.
int ReadWindowRows(Decompressor& d, const RowCopy& copy, int shift, std::span<std::uint8_t> buffer,
                   std::size_t rowStride, Dib& result) {
  j_decompress_ptr c = d.Get();
  const int height = result.Height();
  int damage = 0;
  d.Run([&] {
    std::array<JSAMPROW, kRowBatch> rows;
    int y = 0;  // output row of the next line read
    while (y < height && damage == 0) {
      const int want = std::min(kRowBatch, height - y);
      for (int i = 0; i < want; ++i)
        rows[i] = copy.Direct ? result.ScanLine(y + i) : buffer.data() + rowStride * static_cast<std::size_t>(i);
      const int got = static_cast<int>(jpeg_read_scanlines(c, rows.data(), static_cast<JDIMENSION>(want)));
      if (!copy.Direct)
        for (int i = 0; i < got; ++i) CopyWindowRow(copy, rows[i], result.ScanLine(y + i));
      y += got;
      // Damage that libjpeg met in the data read so far but has not warned of.
      damage = UnexpectedMarker(c, shift);
    }
  });
  return damage;
}

Dib DecodeRegion(std::span<const std::uint8_t> data, const TRect* window, bool grayscale,
                 const JpegReadProgress& passed) {
  PieceSource pieces{};  // before the decompressor, which reads through it until it goes
  Decompressor d;
  j_decompress_ptr c = d.Get();
  // Both checks come before jpeg_start_decompress, which allocates libjpeg's
  // buffers: the whole-picture ones of a multi-scan file, and our surface
  // for the part asked for (a window of a huge picture needs little).
  CheckJpegDecodeFits(ReadHeader(d, data, &pieces, &passed));
  const int width = static_cast<int>(c->image_width);
  const int height = static_cast<int>(c->image_height);
  const TRect whole{0, 0, width, height};
  const TRect win = window != nullptr ? window->Intersect(whole) : whole;
  if (win.IsEmpty()) return Dib(0, 0, 24);
  Dib::CheckFits(win.Width(), win.Height(), 24);

  RestartSource source{};
  const std::optional<JpegRestartEntry> entry =
      window != nullptr ? EnterAtRestart(d, data, win.Top, source) : std::nullopt;
  const int entryRow = entry ? entry->FirstRow : 0;  // the picture row of the decode's first row

  RowCopy copy;
  copy.Kind = ChooseOutput(c, grayscale);
  copy.Inverted = c->saw_Adobe_marker != 0;
  copy.Grayscale = grayscale;
  d.Run([&] { jpeg_start_decompress(c); });
  copy.Column = CropToWindow(d, win, width);
  copy.Width = win.Width();
  copy.Direct = copy.Kind == RowKind::Bgr && copy.Column == 0 && static_cast<int>(c->output_width) == copy.Width;

  Dib result = Dib::Uninitialized(copy.Width, win.Height(), 24);
  const std::size_t rowStride = static_cast<std::size_t>(c->output_width) * c->output_components;
  std::vector<std::uint8_t> buffer(copy.Direct ? 0 : rowStride * kRowBatch);
  if (win.Top > entryRow) d.Run([&] { jpeg_skip_scanlines(c, static_cast<JDIMENSION>(win.Top - entryRow)); });
  const int damage = ReadWindowRows(d, copy, entry ? entry->Shift : 0, buffer, rowStride, result);
  if (damage != 0) throw EJPEG(damage);
  // Destroying the object aborts decompression without reading the rest.
  return result;
}

// Compressed data goes straight into a vector that doubles when full.
// (libjpeg's own memory destination loses its buffer when an error strikes
// after it has grown, so it is not used.)
struct VectorDestination {
  jpeg_destination_mgr pub;  // first, so libjpeg's pointer to it is a pointer to us
  std::vector<std::uint8_t>* out;
};

VectorDestination* DestinationOf(j_compress_ptr c) { return reinterpret_cast<VectorDestination*>(c->dest); }

// Grows the vector to size and points libjpeg at the new free part; false
// when memory runs out (the caller turns that into libjpeg's error exit).
bool GrowTo(VectorDestination* d, std::size_t size) noexcept {
  const std::size_t used = d->out->size();
  try {
    d->out->resize(size);
  } catch (...) {
    return false;
  }
  d->pub.next_output_byte = d->out->data() + used;
  d->pub.free_in_buffer = size - used;
  return true;
}

void InitDestination(j_compress_ptr c) {
  VectorDestination* d = DestinationOf(c);
  d->out->clear();
  if (!GrowTo(d, std::size_t{1} << 16)) ERREXIT(c, JERR_OUT_OF_MEMORY);
}

boolean EmptyOutput(j_compress_ptr c) {
  // Called only when the whole buffer is full.
  VectorDestination* d = DestinationOf(c);
  if (!GrowTo(d, d->out->size() * 2)) ERREXIT(c, JERR_OUT_OF_MEMORY);
  return TRUE;
}

void TermDestination(j_compress_ptr c) {
  VectorDestination* d = DestinationOf(c);
  d->out->resize(d->out->size() - d->pub.free_in_buffer);
}

}  // namespace

JpegHeader ReadJpegHeader(std::span<const std::uint8_t> data) {
  Decompressor d;
  return ReadHeader(d, data);
}

void CheckJpegDecodeFits(const JpegHeader& header) {
  if (header.CoefficientBytes <= kMaxCoefficientBytes) return;
  const auto mib = [](std::uint64_t bytes) { return std::to_string((bytes + (std::uint64_t{1} << 20) - 1) >> 20); };
  throw EOutOfResources(std::string(header.Progressive ? "Progressive" : "Multi-scan") + " JPEG too large: " +
                        std::to_string(header.Width) + " x " + std::to_string(header.Height) +
                        " pixels need " + mib(header.CoefficientBytes) +
                        " MiB of coefficient buffers for the whole picture, beyond the limit of " +
                        mib(kMaxCoefficientBytes) + " MiB (a file in several scans is decoded in full)");
}

Dib DecodeJpeg(std::span<const std::uint8_t> data, bool grayscale, const JpegReadProgress& passed) {
  return DecodeRegion(data, nullptr, grayscale, passed);
}

Dib DecodeJpegRect(std::span<const std::uint8_t> data, const TRect& window, bool grayscale,
                   const JpegReadProgress& passed) {
  return DecodeRegion(data, &window, grayscale, passed);
}

std::vector<std::uint8_t> EncodeJpeg(const Dib& pixels, int quality) {
  // 24- and 32-bit rows go to libjpeg as they are (a 32-bit pixel's fourth
  // byte is skipped by libjpeg-turbo's BGRX input, with the same bytes out);
  // indexed pixels are converted to 24 bits first.
  Dib converted;
  const Dib* src = &pixels;
  const bool quads = pixels.BitCount() == 32;
  if (pixels.BitCount() != 24 && !quads && !pixels.Empty()) {
    converted = pixels.Converted(24);
    src = &converted;
  }
  const int width = src->Empty() ? 0 : src->Width();
  const int height = src->Empty() ? 0 : src->Height();
  quality = std::clamp(quality, 1, 100);

  std::vector<std::uint8_t> out;
  VectorDestination dest{{}, &out};
  dest.pub.init_destination = InitDestination;
  dest.pub.empty_output_buffer = EmptyOutput;
  dest.pub.term_destination = TermDestination;

  Compressor session;
  j_compress_ptr c = session.Get();
  session.Run([&] {
    c->dest = &dest.pub;
    c->image_width = static_cast<JDIMENSION>(width);
    c->image_height = static_cast<JDIMENSION>(height);
    // Three components of 24-bit RGB pixels. Our rows store them blue,
    // green, red, which libjpeg-turbo reads directly as JCS_EXT_BGR: the
    // same colour conversion and the same bytes as RGB input, without a
    // per-pixel reordering pass (which cost 40% of the encoder's time).
    c->input_components = quads ? 4 : 3;
    c->in_color_space = quads ? JCS_EXT_BGRX : JCS_EXT_BGR;
    jpeg_set_defaults(c);
    c->dct_method = JDCT_FLOAT;
    jpeg_set_quality(c, quality, TRUE);
    jpeg_start_compress(c, TRUE);
    while (c->next_scanline < c->image_height) {
      // libjpeg only reads the rows it is given.
      JSAMPROW rowPointer = const_cast<JSAMPROW>(src->ScanLine(static_cast<int>(c->next_scanline)));
      jpeg_write_scanlines(c, &rowPointer, 1);
    }
    jpeg_finish_compress(c);
  });
  return out;
}

std::string JpegMessageText(int code) {
  jpeg_error_mgr err{};
  jpeg_std_error(&err);
  if (code < 0 || code > err.last_jpeg_message || err.jpeg_message_table[code] == nullptr) return {};
  return err.jpeg_message_table[code];
}

}  // namespace bellcut
