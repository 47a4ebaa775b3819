#include "platform/graphics/JPEGImage.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include <jerror.h>

#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/JpegStructure.h"

namespace bellcut {
namespace {

// The nearest-neighbour source index of destination index d when size src
// is stretched to size dst (the rule StretchBlt uses).
// The error for a mapped file cut short since it was loaded: its end came
// early, as libjpeg says of a file that ends inside its data.
constexpr int kFileEndedEarly = JWRN_JPEG_EOF;

void CheckIntact(const MappedFile& file) {
  if (file.CutShort && file.CutShort->load()) throw EJPEG(kFileEndedEarly);
}

// For the decode of a mapped file: gives back the pages the decode has read
// past, so a drawing holds only the piece it reads, not every page above
// the window. Nothing for data of our own.
JpegReadProgress ReleaseBehind(const MappedFile& file) {
  if (!file.FileBacked) return {};
  return [&file](std::size_t offset) { ReleaseResidentPages(file, 0, offset); };
}

// Runs a read of data from file. When the file was cut short meanwhile, the
// read saw zeros for the lost pages, and whatever it made of them (a result
// or a complaint about the data) gives way to the file's early end.
template <class Read>
auto ReadFrom(const MappedFile& file, Read&& read) {
  try {
    auto result = read();
    CheckIntact(file);
    return result;
  } catch (const EJPEG&) {
    CheckIntact(file);
    throw;
  }
}

// Decodes part (picture coordinates) of data, which lies in file when that
// is mapped.
Dib DecodePart(const MappedFile& file, std::span<const std::uint8_t> data, const TRect& part, bool grayscale) {
  return ReadFrom(file, [&] { return DecodeJpegRect(data, part, grayscale, ReleaseBehind(file)); });
}

int SourceIndex(int d, int src, int dst) {
  return static_cast<int>((2 * static_cast<std::int64_t>(d) + 1) * src / (2 * static_cast<std::int64_t>(dst)));
}

}  // namespace

TJPEGImage::~TJPEGImage() { DropPrepared(); }

void TJPEGImage::Clear() {
  DropPrepared();
  ownData_.clear();
  file_ = MappedFile{};
  data_ = {};
  dataQuality_ = 0;
  pixelsAreSource_ = false;
  pixels_.reset();
  header_ = JpegHeader{};
}

void TJPEGImage::Assign(const TPersistent* Source) {
  if (Source == this) return;
  DropPrepared();
  if (Source == nullptr) {
    Clear();
    Changed();
    return;
  }
  if (const auto* other = dynamic_cast<const TJPEGImage*>(Source)) {
    if (other->file_.Bytes.empty()) {
      file_ = MappedFile{};
      ownData_ = other->ownData_;
      data_ = ownData_;
    } else {
      file_ = other->file_;  // the mapping is shared, its bytes never change here
      ownData_.clear();
      data_ = file_.Bytes;
    }
    dataQuality_ = other->dataQuality_;
    pixelsAreSource_ = other->pixelsAreSource_;
    pixels_.reset();
    if (other->pixels_) pixels_ = other->pixels_->Clone();
    header_ = other->header_;
    quality_ = other->quality_;
    grayscale_ = other->grayscale_;
    Changed();
    return;
  }
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(Source)) {
    Dib pixels = bitmap->Surface().Clone();  // before anything here changes
    bitmap->CheckFileIntact();
    Clear();
    if (!pixels.Empty()) {
      pixels_ = std::move(pixels);
      pixelsAreSource_ = true;
    }
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

int TJPEGImage::Width() const {
  if (pixelsAreSource_) return pixels_->Width();
  return data_.empty() ? 0 : header_.Width;
}

int TJPEGImage::Height() const {
  if (pixelsAreSource_) return pixels_->Height();
  return data_.empty() ? 0 : header_.Height;
}

bool TJPEGImage::Empty() const { return !pixelsAreSource_ && data_.empty(); }

void TJPEGImage::SetWidth(int) {
  throw EInvalidGraphicOperation("Cannot change the size of a JPEG image");
}

void TJPEGImage::SetHeight(int) {
  throw EInvalidGraphicOperation("Cannot change the size of a JPEG image");
}

void TJPEGImage::SetCompressionQuality(int value) { quality_ = std::clamp(value, 1, 100); }

void TJPEGImage::SetGrayscale(bool value) {
  if (value == grayscale_) return;
  DropPrepared();
  grayscale_ = value;
  if (!pixelsAreSource_) pixels_.reset();  // the cached decode no longer applies
  Changed();
}

void TJPEGImage::LoadFromStream(TStream& stream) { LoadFromBytes(stream.ReadRest()); }

void TJPEGImage::LoadFromFile(const std::string& path) {
  // A large file (a camera's photo) is mapped rather than read: only the
  // part a drawing decodes is read again later, and the process does not
  // hold the whole file meanwhile. Below this size reading it costs less.
  constexpr off_t kMapFrom = off_t{1} << 20;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= kMapFrom)
    LoadFromMapping(MapFileCopyOnWrite(path));
  else
    LoadFromBytes(ReadWholeFile(path));
}

void TJPEGImage::LoadFromBytes(std::vector<std::uint8_t> bytes) {
  const JpegHeader header = CheckData(bytes);  // raises before anything here changes
  Clear();
  ownData_ = std::move(bytes);
  data_ = ownData_;
  header_ = header;
  Changed();
}

void TJPEGImage::LoadFromMapping(MappedFile file) {
  // Raises before anything here changes.
  const JpegHeader header = ReadFrom(file, [&] { return CheckData(file.Bytes, &file); });
  // The checks read every page of the file; a drawing reads only what it
  // decodes, so the pages go back until then.
  ReleaseResidentPages(file);
  Clear();
  file_ = std::move(file);
  data_ = file_.Bytes;
  header_ = header;
  Changed();
}

JpegHeader TJPEGImage::CheckData(std::span<const std::uint8_t> bytes, const MappedFile* file) const {
  const JpegHeader header = ReadJpegHeader(bytes);
  // No limit on the size of a single-scan picture: drawing decodes only the
  // rows it shows. A multi-scan one is refused now if decoding it would need
  // more than its budget.
  CheckJpegDecodeFits(header);
  // Pixels are decoded only when drawn, so a file that ends early, has
  // broken markers or holds too little data for the picture it declares is
  // looked for now, where a load error belongs. These checks only find a
  // suspect: libjpeg has the last word and its error is the one raised, so a
  // file it decodes cleanly, or with harmless warnings only (stray bytes
  // between header segments), is never refused. Its verdict comes from
  // decoding every row into a one-pixel-wide window, which reads all of the
  // data without holding the picture (a small damaged file may declare a
  // very large one) and stops at the first sign of missing data.
  bool suspect = bytes.size() < header.MinimumBytes;
  if (!suspect) {
    try {
      // The walk reads a mapped file once, front to back: the pages behind
      // it go back as it goes, so a large file is never held whole.
      std::function<void(std::size_t)> passed;
      if (file != nullptr) passed = [file](std::size_t offset) { ReleaseResidentPages(*file, 0, offset); };
      CheckJpegStructure(bytes, passed);
    } catch (const EJPEG&) {
      suspect = true;
    }
  }
  if (suspect)
    (void)DecodeJpegRect(bytes, TRect{0, 0, 1, header.Height}, grayscale_,
                         file != nullptr ? ReleaseBehind(*file) : JpegReadProgress{});
  return header;
}

void TJPEGImage::JPEGNeeded() const {
  if (!pixelsAreSource_) return;
  if (!data_.empty() && dataQuality_ == quality_) return;
  std::vector<std::uint8_t> encoded = EncodeJpeg(*pixels_, quality_);
  file_ = MappedFile{};
  ownData_ = std::move(encoded);
  data_ = ownData_;
  dataQuality_ = quality_;
}

void TJPEGImage::SaveToStream(TStream& stream) const {
  if (Empty()) {
    (void)EncodeJpeg(Dib(), quality_);  // raises libjpeg's own refusal of an empty picture
    return;
  }
  JPEGNeeded();
  DropPrepared();
  if (!file_.Bytes.empty()) {
    // Whole before anything is written, so a file cut short meanwhile
    // writes nothing.
    const std::vector<std::uint8_t> bytes(data_.begin(), data_.end());
    CheckIntact(file_);
    stream.WriteBuffer(bytes.data(), bytes.size());
    return;
  }
  stream.WriteBuffer(data_.data(), data_.size());
}

const Dib& TJPEGImage::Surface() const {
  if (!pixels_) {
    DropPrepared();
    pixels_ = data_.empty() ? Dib(0, 0, 24)
                            : ReadFrom(file_, [&] { return DecodeJpeg(data_, grayscale_, ReleaseBehind(file_)); });
  }
  return *pixels_;
}

void TJPEGImage::Draw(TCanvas& canvas, const TRect& rect) const {
  if (Empty() || rect.IsEmpty()) return;
  const TRect visible = rect.Intersect(canvas.ClipRect());
  if (visible.IsEmpty()) return;
  HDC dc = canvas.Handle();
  const int width = Width(), height = Height();
  const bool natural = rect.Width() == width && rect.Height() == height;

  if (pixels_) {
    // Pixels at hand: the GDI call clips and scales by the same rules.
    (void)StretchDIBits(dc, rect.Left, rect.Top, rect.Width(), rect.Height(), 0, 0, width, height, *pixels_,
                        SRCCOPY);
    return;
  }
  if (natural) {
    const TRect wanted = visible.Offset(-rect.Left, -rect.Top);
    std::optional<Dib> prepared = TakePrepared(wanted);
    const Dib part = prepared ? std::move(*prepared) : DecodePart(file_, data_, wanted, grayscale_);
    (void)StretchDIBits(dc, visible.Left, visible.Top, part.Width(), part.Height(), 0, 0, part.Width(),
                        part.Height(), part, SRCCOPY);
    return;
  }

  // Scaled: decode the source rows and columns the visible part samples,
  // then sample them into a surface of the visible size.
  DropPrepared();
  const int dx0 = visible.Left - rect.Left, dy0 = visible.Top - rect.Top;
  const int dw = visible.Width(), dh = visible.Height();
  const TRect source{SourceIndex(dx0, width, rect.Width()), SourceIndex(dy0, height, rect.Height()),
                     SourceIndex(dx0 + dw - 1, width, rect.Width()) + 1,
                     SourceIndex(dy0 + dh - 1, height, rect.Height()) + 1};
  const Dib part = DecodePart(file_, data_, source, grayscale_);
  Dib out(dw, dh, 24);
  std::vector<int> columns(static_cast<std::size_t>(dw));
  for (int x = 0; x < dw; ++x) columns[x] = (SourceIndex(dx0 + x, width, rect.Width()) - source.Left) * 3;
  for (int y = 0; y < dh; ++y) {
    const std::uint8_t* src = part.ScanLine(SourceIndex(dy0 + y, height, rect.Height()) - source.Top);
    std::uint8_t* dst = out.ScanLine(y);
    for (int x = 0; x < dw; ++x, dst += 3) std::memcpy(dst, src + columns[x], 3);
  }
  (void)StretchDIBits(dc, visible.Left, visible.Top, dw, dh, 0, 0, dw, dh, out, SRCCOPY);
}

void TJPEGImage::PrepareDraw(const TRect& rect, const TRect& clip) const {
  DropPrepared();
  if (Empty() || pixels_ || rect.Width() != Width() || rect.Height() != Height()) return;
  const TRect visible = rect.Intersect(clip);
  if (visible.IsEmpty()) return;
  const TRect part = visible.Offset(-rect.Left, -rect.Top);
  // The decode works on what the picture is now: the mapping (its own
  // share of it) and the setting. Bytes of our own stay put until a change
  // drops this decode.
  auto decode = [file = file_, data = data_, part, grayscale = grayscale_] {
    return DecodePart(file, data, part, grayscale);
  };
  try {
    prepared_.emplace(TPreparedPart{part, std::async(std::launch::async, std::move(decode))});
  } catch (const std::system_error&) {
    // No thread to be had: the drawing decodes the part itself.
  }
}

std::optional<Dib> TJPEGImage::TakePrepared(const TRect& part) const {
  if (!prepared_) return std::nullopt;
  if (prepared_->Part != part) {
    DropPrepared();
    return std::nullopt;
  }
  std::future<Dib> pixels = std::move(prepared_->Pixels);
  prepared_.reset();
  return pixels.get();
}

void TJPEGImage::DropPrepared() const {
  if (!prepared_) return;
  prepared_->Pixels.wait();
  prepared_.reset();
}

}  // namespace bellcut
