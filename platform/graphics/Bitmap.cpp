/*
 * Manages a picture held in a Dib owned by a GDI bitmap handle. The Dib's address is looked up
 * once into pixels_. Resizing, format changes, loading and assigning all go through ReplacePixels,
 * which move-assigns into that same Dib so that a memory DC with the handle selected keeps drawing
 * on the new pixels, and then report Changed. TBitmapCanvas creates its memory DC lazily and
 * forwards drawing notifications to the bitmap. Large files are decoded in place from a mapping,
 * and the cut-short flag is then kept so that drawing, saving and copying can raise after reading
 * the rows.
 */
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/base/Exceptions.h"
#include "platform/base/MappedFile.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/Picture.h"

namespace bellcut {
namespace {

// The fill for new pixels in Resize and for a bitmap built from another graphic in Assign.
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The loader's error for a mapped file that lost rows after it was loaded.
constexpr const char* kCutShort = "Bitmap image is not valid: the file was cut short after it was loaded";

// pf15bit, pf16bit and pfCustom fall out of the switch to the throw, so SetPixelFormat refuses
// them before changing anything.
int BitsOf(TPixelFormat format) {
  switch (format) {
    case pfDevice: return 32;
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf24bit: return 24;
    case pf32bit: return 32;
    case pf15bit:
    case pf16bit:
    case pfCustom: break;
  }
  throw EInvalidGraphicOperation("Unsupported pixel format");
}

// An empty surface that still remembers its format (and palette).
Dib EmptyLike(const Dib& pixels) {
  // A Dib with bit count 0 falls back to 32 bits, so the emptied bitmap keeps a usable format.
  Dib out(0, 0, pixels.BitCount() == 0 ? 32 : pixels.BitCount());
  if (!pixels.Palette().empty()) out.Palette() = pixels.Palette();
  return out;
}

// The same pixels in another bit count; monochrome targets are black and white.
Dib ConvertBits(const Dib& pixels, int bits) {
  if (bits == 1) {
    // An explicit two-entry palette: index 0 is black and index 1 is white.
    const std::vector<RgbQuad> mono{RgbQuad{0, 0, 0, 0}, RgbQuad{255, 255, 255, 0}};
    return pixels.Converted(1, &mono);
  }
  return pixels.Converted(bits);
}

}  // namespace

// --- TBitmapCanvas -------------------------------------------------------------

TBitmapCanvas::~TBitmapCanvas() { FreeContext(); }

void TBitmapCanvas::FreeContext() {
  // The canvas drops its handle before the DC is deleted, so it never refers to a deleted DC.
  SetHandle(nullptr);
  if (ownDc_ != nullptr) {
    DeleteDC(ownDc_);
    ownDc_ = nullptr;
  }
}

void TBitmapCanvas::CreateHandle() {
  // The DC is created and the bitmap selected only once; later calls reuse it for as long as the
  // canvas holds it.
  if (ownDc_ == nullptr) {
    ownDc_ = CreateCompatibleDC(nullptr);
    SelectObject(ownDc_, bitmap_.Handle());
  }
  SetHandle(ownDc_);
}

void TBitmapCanvas::Changed() {
  bitmap_.CanvasChanged();
  TCanvas::Changed();
}

// --- TBitmap -------------------------------------------------------------------

TBitmap::TBitmap() : handle_(CreateBitmapFromDib(Dib(0, 0, 32))), pixels_(DibFromBitmap(handle_)) {}

// Delegating first gives the bitmap its handle; SetSize then grows it from 0 x 0, so Resize fills
// every pixel white.
TBitmap::TBitmap(int width, int height) : TBitmap() { SetSize(width, height); }

TBitmap::~TBitmap() {
  canvas_.reset();  // releases the DC, which frees the bitmap for deletion
  DeleteBitmap(handle_);
}

Dib& TBitmap::Pixels() { return *pixels_; }
const Dib& TBitmap::Surface() const { return *pixels_; }

int TBitmap::Width() const { return Surface().Width(); }
int TBitmap::Height() const { return Surface().Height(); }
bool TBitmap::Empty() const { return Surface().Empty(); }

void TBitmap::SetWidth(int value) { SetSize(value, Height()); }
void TBitmap::SetHeight(int value) { SetSize(Width(), value); }

void TBitmap::SetSize(int width, int height) {
  if (width < 0 || height < 0)
    throw EInvalidGraphicOperation("Invalid bitmap size: " + std::to_string(width) + " x " + std::to_string(height));
  // An unchanged size returns without resizing or firing Changed.
  if (width == Width() && height == Height()) return;
  Resize(width, height);
  Changed();
}

void TBitmap::Resize(int width, int height) {
  // The new surface keeps the old bit count and palette and copies the overlapping top-left block.
  // Resizing 4 x 3 to 2 x 5 gives w = 2 and h = 3, so rows 0 to 2 take two pixels each and rows 3
  // and 4 stay white.
  const Dib& old = Surface();
  const int bits = old.BitCount();
  // The white fill writes row 0 pixel by pixel and copies it whole to every
  // other row, so only row 0 needs the zeros for what a pixel write keeps
  // (the fourth byte, the bits beside an indexed pixel).
  Dib next = Dib::Uninitialized(width, height, bits);
  if (height > 0) std::memset(next.ScanLine(0), 0, Dib::RowBytes(width, bits));
  if (!old.Palette().empty()) next.Palette() = old.Palette();
  next.Fill(kWhite);
  const int w = std::min(width, old.Width());
  const int h = std::min(height, old.Height());
  if (w > 0 && h > 0) {
    // Pixels of 8 bits or more start on byte boundaries, so each row's overlap is one copy of w *
    // bits / 8 bytes (w = 3 at 24 bits gives 9). Smaller pixels share bytes and are copied one by
    // one.
    if (bits >= 8) {
      const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(bits / 8);
      for (int y = 0; y < h; ++y) std::memcpy(next.ScanLine(y), old.ScanLine(y), bytes);
    } else {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) next.SetRaw(x, y, old.GetRaw(x, y));
    }
  }
  ReplacePixels(std::move(next));
}

void TBitmap::ReplacePixels(Dib pixels) {
  // The Dib object stays where it is, so a DC with this bitmap selected keeps
  // drawing on the new pixels.
  Pixels() = std::move(pixels);
}

TPixelFormat TBitmap::PixelFormat() const {
  switch (Surface().BitCount()) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 24: return pf24bit;
    // 32 bits reads as pfDevice only while the handle type is bmDDB.
    case 32: return handleType_ == bmDDB ? pfDevice : pf32bit;
    default: return pfCustom;
  }
}

void TBitmap::SetPixelFormat(TPixelFormat value) {
  const int bits = BitsOf(value);
  const TBitmapHandleType type = value == pfDevice ? bmDDB : bmDIB;
  // With equal bit counts only the handle type changes; pf32bit on a bmDDB bitmap just switches it
  // to bmDIB.
  if (bits == Surface().BitCount() && type == handleType_) return;
  if (bits != Surface().BitCount()) ReplacePixels(ConvertBits(Surface(), bits));
  handleType_ = type;
  Changed();
}

void TBitmap::SetHandleType(TBitmapHandleType value) {
  if (value == handleType_) return;
  // A device-dependent bitmap has the display's format, or is monochrome.
  if (value == bmDDB && Surface().BitCount() != 32 && Surface().BitCount() != 1)
    ReplacePixels(ConvertBits(Surface(), 32));
  handleType_ = value;
  Changed();
}

bool TBitmap::Monochrome() const { return Surface().BitCount() == 1; }

void TBitmap::SetMonochrome(bool value) {
  if (value == Monochrome()) return;
  // Turning monochrome off converts to 32 bits.
  ReplacePixels(ConvertBits(Surface(), value ? 1 : 32));
  Changed();
}

std::uint8_t* TBitmap::ScanLine(int y) {
  if (y < 0 || y >= Height()) throw EInvalidGraphicOperation("Scan line index out of range");
  return Pixels().ScanLine(y);
}

const std::uint8_t* TBitmap::ScanLine(int y) const {
  if (y < 0 || y >= Height()) throw EInvalidGraphicOperation("Scan line index out of range");
  return Surface().ScanLine(y);
}

TCanvas& TBitmap::Canvas() {
  // The canvas is built on first use and kept until the destructor resets it.
  if (!canvas_) canvas_ = std::make_unique<TBitmapCanvas>(*this);
  return *canvas_;
}

TColor TBitmap::TransparentColor() const {
  if (transparentMode_ == tmFixed) return transparentColor_;
  if (Empty()) return clNone;
  if (Monochrome()) return clWhite;
  // Rows are top-first, so row Height() - 1 is the bottom row.
  return static_cast<TColor>(Surface().GetPixel(0, Height() - 1));
}

void TBitmap::SetTransparentColor(TColor value) {
  // clDefault selects automatic mode and any other colour fixes it; nothing fires when mode and
  // colour are unchanged.
  const TTransparentMode mode = value == clDefault ? tmAuto : tmFixed;
  if (mode == transparentMode_ && value == transparentColor_) return;
  transparentMode_ = mode;
  transparentColor_ = value;
  Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode value) {
  if (value == transparentMode_) return;
  // Fixing keeps the colour in effect now; going automatic forgets it.
  if (value == tmFixed) SetTransparentColor(TransparentColor());
  else SetTransparentColor(clDefault);
}

void TBitmap::FreeImage() {
  if (Empty()) return;
  // The empty replacement keeps the format, and the cut-short flag is dropped because the pixels
  // no longer come from a file.
  ReplacePixels(EmptyLike(Surface()));
  fileCutShort_.reset();
  Changed();
}

void TBitmap::Clear() {
  // Clear resets everything a new bitmap starts with: 0 x 0 at 32 bits, bmDDB, automatic
  // transparency.
  ReplacePixels(Dib(0, 0, 32));
  fileCutShort_.reset();
  handleType_ = bmDDB;
  transparentMode_ = tmAuto;
  transparentColor_ = clDefault;
  Changed();
}

void TBitmap::SetSurface(Dib pixels) {
  ReplacePixels(pixels.BitCount() == 0 ? Dib(0, 0, 32) : std::move(pixels));
  fileCutShort_.reset();
  handleType_ = bmDIB;
  Changed();
}

void TBitmap::Assign(const TPersistent* Source) {
  if (Source == this) return;
  if (Source == nullptr) {
    Clear();
    return;
  }
  if (const auto* other = dynamic_cast<const TBitmap*>(Source)) {
    // A deep copy: later writes to either leave the other alone.
    Dib copy = other->Surface().Clone();
    other->CheckFileIntact();
    ReplacePixels(std::move(copy));
    fileCutShort_.reset();
    if (Surface().BitCount() == 0) ReplacePixels(Dib(0, 0, 32));
    handleType_ = other->handleType_;
    transparentMode_ = other->transparentMode_;
    transparentColor_ = other->transparentColor_;
    // The transparent flag is copied through the base class only when it differs.
    if (Transparent() != other->Transparent()) TGraphic::SetTransparent(other->Transparent());
    Changed();
    return;
  }
  if (const auto* picture = dynamic_cast<const TPicture*>(Source)) {
    // A picture is assigned through the graphic it holds.
    Assign(picture->Graphic());
    return;
  }
  if (const auto* graphic = dynamic_cast<const TGraphic*>(Source)) {
    // Any other picture: drawn onto a white bitmap of its size.
    Dib pixels(graphic->Width(), graphic->Height(), 32);
    pixels.Fill(kWhite);
    ReplacePixels(std::move(pixels));
    fileCutShort_.reset();
    handleType_ = bmDDB;
    // The graphic is drawn after the white pixels are in place, so the canvas DC draws on them.
    if (!graphic->Empty()) Canvas().Draw(0, 0, graphic);
    Changed();
    return;
  }
  // Anything else goes to the base class.
  TGraphic::Assign(Source);
}

void TBitmap::LoadFromStream(TStream& stream) {
  const std::vector<std::uint8_t> bytes = stream.ReadRest();
  BmpImage image = DecodeBmp(bytes);  // raises before anything here changes
  SetSurface(std::move(image.Pixels));
}

void TBitmap::LoadFromFile(const std::string& path) {
  // Below this size reading the file costs less than mapping it.
  constexpr std::size_t kMapFrom = std::size_t{1} << 20;
  // The file is mapped before its size is known; files under 1 MiB go through the base class's
  // ordinary read instead.
  MappedFile file = MapFileCopyOnWrite(path);
  if (file.Bytes.size() < kMapFrom) {
    TGraphic::LoadFromFile(path);
    return;
  }
  BmpImage image = DecodeBmpInPlace(file.Bytes, std::move(file.Holder));  // raises before anything here changes
  if (file.CutShort && file.CutShort->load()) throw EInvalidGraphic(kCutShort);  // while it was being loaded
  const std::uint8_t* first = image.Pixels.Empty() ? nullptr : image.Pixels.ScanLine(0);
  // The rows are borrowed only when the first scan line points into the mapped bytes, which means
  // the decoder did not copy them. Only then is the cut-short flag kept.
  const bool borrowed = first >= file.Bytes.data() && first < file.Bytes.data() + file.Bytes.size();
  SetSurface(std::move(image.Pixels));
  if (borrowed) fileCutShort_ = std::move(file.CutShort);
}

void TBitmap::CheckFileIntact() const {
  if (fileCutShort_ && fileCutShort_->load()) throw EInvalidGraphic(kCutShort);
}

void TBitmap::SaveToStream(TStream& stream) const {
  // Encoding reads every row, so the check after it covers what was read.
  const std::vector<std::uint8_t> bytes = EncodeBmp(Surface());
  CheckFileIntact();
  stream.WriteBuffer(bytes.data(), bytes.size());
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) const {
  if (Empty()) return;
  HDC dc = canvas.Handle();
  if (dc == nullptr) return;
  const Dib& pixels = Surface();
  // Transparent drawing skips the transparent colour; opaque drawing stretches the pixels with the
  // canvas's copy mode.
  if (Transparent())
    TransparentDIBits(dc, rect.Left, rect.Top, rect.Width(), rect.Height(), 0, 0, pixels.Width(), pixels.Height(),
                      pixels, SRCCOPY, ColorToRGB(TransparentColor()));
  else
    StretchDIBits(dc, rect.Left, rect.Top, rect.Width(), rect.Height(), 0, 0, pixels.Width(), pixels.Height(), pixels,
                  canvas.CopyMode());
  // The check comes after the pixels were read for the draw, matching saving and copying.
  CheckFileIntact();
}

}  // namespace bellcut
