// TJPEGImage: a picture held as JPEG data.
//
// The image holds either compressed data (after LoadFromStream/LoadFromFile:
// Width and Height come from the frame header and nothing is decoded at load
// time) or pixels assigned to it from a TBitmap, which are compressed only
// when the data is asked for (SaveToStream/SaveToFile), with the
// CompressionQuality in effect at that moment.
//
// Drawing decodes only what the canvas can show: the destination rectangle
// clipped to the canvas's clip rectangle. At natural size that part is
// decoded as a window of the picture; scaled, the source rows and columns the
// visible part samples (nearest neighbour, the same rule as StretchBlt) are
// decoded and sampled.
//
// Size: a picture of one scan loads whatever its size (up to libjpeg's 65500
// pixels per side) and a drawing of part of it costs memory for that part's
// rows only; what needs the whole picture (Surface, a drawing that covers it
// all, a stretch of all of it) is held to Dib::CheckFits. A progressive or
// multi-scan picture is refused at load when its whole-picture coefficient
// buffers would exceed kMaxCoefficientBytes (see JpegCodec.h).
//
// Errors: damaged data raises EJPEG when it is read (the header at load
// time, the pixels when they are first decoded; see JpegCodec.h for the
// rule on libjpeg's warnings). Saving encodes completely in memory before
// anything is written, so an encoder error leaves no file and an existing
// file untouched.
//
// Files: a file of a megabyte or more (a camera's photo) is mapped, not read;
// the load's checks read it once and give its pages back, and a drawing
// reads again only the part it decodes. Another program may cut the file
// short meanwhile: the lost pages read as zeros (see MappedFile.h) and
// whatever read them raises EJPEG with libjpeg's code for a file that ends
// early (JWRN_JPEG_EOF); a save of such data writes nothing.
//
// The picture's size follows its data or pixels only: SetWidth and
// SetHeight raise EInvalidGraphicOperation.
#pragma once

#include <cstdint>
#include <future>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/MappedFile.h"
#include "platform/gdi/Dib.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/JpegCodec.h"

namespace bellcut {

class TJPEGImage : public TGraphic {
 public:
  BELLCUT_CLASS_NAME(TJPEGImage)
  static constexpr int kDefaultQuality = 90;

  TJPEGImage() = default;
  ~TJPEGImage() override;
  TJPEGImage(const TJPEGImage&) = delete;
  TJPEGImage& operator=(const TJPEGImage&) = delete;

  // Accepts a TBitmap (its pixels are copied), another TJPEGImage (data,
  // pixels and settings are copied) and null (the image becomes empty).
  void Assign(const TPersistent* Source) override;

  [[nodiscard]] int Width() const override;
  [[nodiscard]] int Height() const override;
  [[nodiscard]] bool Empty() const override;
  void SetWidth(int value) override;
  void SetHeight(int value) override;

  // Quality (1..100, values outside are clamped) for the next compression
  // of assigned pixels; loaded data is saved as it was loaded.
  [[nodiscard]] int CompressionQuality() const { return quality_; }
  void SetCompressionQuality(int value);

  // Decodes compressed data as luminance only (grey pixels).
  [[nodiscard]] bool Grayscale() const { return grayscale_; }
  void SetGrayscale(bool value);

  void LoadFromStream(TStream& stream) override;
  // Reads the file's bytes once, straight into the picture's data.
  void LoadFromFile(const std::string& path) override;
  // Writes the compressed data, compressing assigned pixels first when
  // needed. An empty image raises EJPEG (libjpeg refuses an empty picture).
  void SaveToStream(TStream& stream) const override;

  void Draw(TCanvas& canvas, const TRect& rect) const override;
  // Announces a drawing: Draw(canvas, rect) on a canvas whose clip
  // rectangle is clip. At natural size, the part that will show starts
  // decoding now on another thread, so the caller can go on with other
  // work (build and show a window) meanwhile; the Draw that matches takes
  // those pixels, or raises the error their decode met. Anything else that
  // reads or changes the picture first waits for that decode and drops it.
  // Nothing happens for assigned pixels, a scaled drawing or a part that
  // would not show.
  void PrepareDraw(const TRect& rect, const TRect& clip) const;

  // The whole picture's pixels: the assigned pixels, or a full decode of the
  // data (kept until the data or the grayscale setting changes).
  [[nodiscard]] const Dib& Surface() const;
  // Decodes the data now (raising EJPEG for damaged data) rather than at the
  // first drawing.
  void DIBNeeded() const { (void)Surface(); }
  // Compresses assigned pixels now with the current quality.
  void JPEGNeeded() const;
  // The compressed data (empty until loaded or compressed).
  [[nodiscard]] std::span<const std::uint8_t> Data() const { return data_; }

 private:
  void Clear();
  // Checks the data and takes it: bytes of its own, or a mapped file.
  void LoadFromBytes(std::vector<std::uint8_t> bytes);
  void LoadFromMapping(MappedFile file);
  // The checks a load makes (see LoadFromBytes); the frame's header.
  // file: the mapping bytes lie in, whose pages the checks give back as
  // they pass them (null for bytes of our own).
  [[nodiscard]] JpegHeader CheckData(std::span<const std::uint8_t> bytes, const MappedFile* file = nullptr) const;
  // The prepared decode of part, if that is the one under way (its error
  // raised here); else nothing, and any other prepared decode is dropped.
  [[nodiscard]] std::optional<Dib> TakePrepared(const TRect& part) const;
  // Waits for a prepared decode and discards it.
  void DropPrepared() const;

  // Compressed data: loaded, or compressed from pixels_ at dataQuality_.
  // A large file stays in its mapping (file_) and is read again where a
  // drawing needs it; other data is held in ownData_. data_ views either.
  mutable std::vector<std::uint8_t> ownData_;
  mutable MappedFile file_;
  mutable std::span<const std::uint8_t> data_;
  mutable int dataQuality_ = 0;
  // True when the pixels are the original (assigned) and data_ derives from them.
  bool pixelsAreSource_ = false;
  // Assigned pixels, or the cached full decode of data_.
  mutable std::optional<Dib> pixels_;
  JpegHeader header_;
  int quality_ = kDefaultQuality;
  bool grayscale_ = false;
  // The decode PrepareDraw started, of the data as it was then: whatever
  // changes the data or the setting drops it first. Declared last, it is
  // gone before the data is.
  struct TPreparedPart {
    TRect Part;
    std::future<Dib> Pixels;
  };
  mutable std::optional<TPreparedPart> prepared_;
};

}  // namespace bellcut
