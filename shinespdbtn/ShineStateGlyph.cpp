// The glyph and the images made from it for each draw state. All image
// types are loops over 32-bit pixels (blue in the low byte); the tests of
// which pixels are opaque always read the glyph itself, never the image
// being built, so no write can influence a later test.
#include <algorithm>
#include <cstring>
#include <vector>

#include "shinespdbtn/ShineSpeedButton.h"

namespace bellcut {
namespace {

constexpr std::uint32_t kColorMask = 0x00FFFFFF;

std::uint32_t ReadPixel(const std::uint8_t* Row, int X) {
  std::uint32_t v;
  std::memcpy(&v, Row + static_cast<std::size_t>(X) * 4, 4);
  return v;  // the bitmap bytes are little-endian blue, green, red, fourth
}

// A written pixel always has its fourth byte cleared.
void WritePixel(std::uint8_t* Row, int X, std::uint32_t Value) {
  std::uint8_t* p = Row + static_cast<std::size_t>(X) * 4;
  p[0] = static_cast<std::uint8_t>(Value);
  p[1] = static_cast<std::uint8_t>(Value >> 8);
  p[2] = static_cast<std::uint8_t>(Value >> 16);
  p[3] = 0;
}

int R(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
int G(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
int B(std::uint32_t p) { return static_cast<int>(p & 0xFF); }
std::uint32_t Pack(int r, int g, int b) {
  return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

// The rows of a 32-bit bitmap, looked up once for a pixel loop.
struct Rows {
  std::vector<std::uint8_t*> Row;
  explicit Rows(TBitmap& Bitmap) {
    Row.resize(static_cast<std::size_t>(Bitmap.Height()));
    for (int y = 0; y < Bitmap.Height(); ++y) Row[static_cast<std::size_t>(y)] = Bitmap.ScanLine(y);
  }
  [[nodiscard]] std::uint32_t Get(int X, int Y) const { return ReadPixel(Row[static_cast<std::size_t>(Y)], X); }
  void Put(int X, int Y, std::uint32_t Value) const { WritePixel(Row[static_cast<std::size_t>(Y)], X, Value); }
};

// Replaces every opaque pixel (colour other than Key in the glyph) by Mix of
// (x, y, its value).
template <class F>
void MixOpaque(const Rows& Glyph, const Rows& Out, int W, int H, std::uint32_t Key, F Mix) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const std::uint32_t p = Glyph.Get(x, y);
      if ((p & kColorMask) == Key) continue;
      if (auto v = Mix(x, y, p)) Out.Put(x, y, *v);
    }
}

// The outline of the opaque areas: transparent pixels with an opaque
// neighbour (the first ring), and with Double also the transparent
// neighbours of those, all painted Shine.
void Outline(const Rows& Glyph, const Rows& Out, int W, int H, std::uint32_t Key, std::uint32_t Shine, bool Double) {
  const auto opaque = [&](int x, int y) { return (Glyph.Get(x, y) & kColorMask) != Key; };
  const auto index = [W](int x, int y) { return static_cast<std::size_t>(y) * static_cast<std::size_t>(W) + x; };
  std::vector<std::uint8_t> ring(static_cast<std::size_t>(W) * static_cast<std::size_t>(H), 0);
  constexpr int dx[4] = {1, -1, 0, 0};
  constexpr int dy[4] = {0, 0, 1, -1};
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      if (opaque(x, y)) continue;
      for (int k = 0; k < 4; ++k) {
        const int nx = x + dx[k], ny = y + dy[k];
        if (nx >= 0 && nx < W && ny >= 0 && ny < H && opaque(nx, ny)) {
          ring[index(x, y)] = 1;
          break;
        }
      }
    }
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      if (ring[index(x, y)] != 1) continue;
      Out.Put(x, y, Shine);
      if (!Double) continue;
      for (int k = 0; k < 4; ++k) {
        const int nx = x + dx[k], ny = y + dy[k];
        if (nx >= 0 && nx < W && ny >= 0 && ny < H && !opaque(nx, ny)) Out.Put(nx, ny, Shine);
      }
    }
}

}  // namespace

void TShineSpeedButton::GlyphOnChange(TObject* /*Sender*/) {
  // The conversion reports a change of its own; the glyph is in its final
  // format by then, so that second call does nothing but invalidate.
  if (!FGlyph->Empty() && (FGlyph->HandleType() != bmDIB || FGlyph->PixelFormat() != pf32bit)) {
    FGlyph->SetHandleType(bmDIB);
    FGlyph->SetPixelFormat(pf32bit);
  }
  Invalidate();
}

void TShineSpeedButton::SetGlyph(const TBitmap* Value) {
  TNotifyEvent handler = std::move(FGlyph->OnChange);
  FGlyph->OnChange = nullptr;
  try {
    if (Value != nullptr) {
      FGlyph->Assign(Value);
    } else {
      FGlyph->FreeImage();
      FGlyph->SetWidth(0);
      FGlyph->SetHeight(0);
    }
  } catch (...) {
    FGlyph->OnChange = std::move(handler);
    throw;
  }
  FGlyph->OnChange = std::move(handler);
  if (Value != nullptr) GlyphOnChange(FGlyph.get());
  Invalidate();
}

std::unique_ptr<TBitmap> TShineSpeedButton::CreateStateGlyph() const {
  if (FGlyph->Empty()) return nullptr;
  // The glyph is kept 32-bit by GlyphOnChange; a copy stands in should it
  // ever not be, so the pixel loops below can rely on four bytes a pixel.
  std::unique_ptr<TBitmap> converted;
  TBitmap* glyph = FGlyph.get();
  if (glyph->PixelFormat() != pf32bit) {
    converted = std::make_unique<TBitmap>();
    converted->Assign(glyph);
    converted->SetPixelFormat(pf32bit);
    glyph = converted.get();
  }
  const int W = glyph->Width();
  const int H = glyph->Height();
  const Rows in(*glyph);
  const std::uint32_t K = in.Get(0, H - 1) & kColorMask;

  auto result = std::make_unique<TBitmap>();
  result->Assign(glyph);
  const Rows out(*result);
  const bool edgeMask = FState == dsDisabled && FDisabledImage == diDefault;

  using Opt = std::optional<std::uint32_t>;
  if (IsActiveState(FState)) {
    const std::uint32_t S = ColorToPixel(FShineColor);
    const int sr = R(S), sg = G(S), sb = B(S);
    switch (FActiveImage) {
      case aiNormal: break;
      case aiXorLight:
        MixOpaque(in, out, W, H, K, [S](int, int, std::uint32_t p) -> Opt { return (p ^ S) & kColorMask; });
        break;
      case aiHalfLight:
        MixOpaque(in, out, W, H, K, [&](int, int, std::uint32_t p) -> Opt {
          return Pack((sr + R(p)) / 2, (sg + G(p)) / 2, (sb + B(p)) / 2);
        });
        break;
      case aiQuaterLight:
        MixOpaque(in, out, W, H, K, [&](int, int, std::uint32_t p) -> Opt {
          return Pack((3 * sr + R(p)) / 4, (3 * sg + G(p)) / 4, (3 * sb + B(p)) / 4);
        });
        break;
      case aiAddLight:
        MixOpaque(in, out, W, H, K, [&](int, int, std::uint32_t p) -> Opt {
          return Pack(std::min(R(p) + sr, 255), std::min(G(p) + sg, 255), std::min(B(p) + sb, 255));
        });
        break;
      case aiFrameLight: Outline(in, out, W, H, K, S, false); break;
      case aiFrameLight2: Outline(in, out, W, H, K, S, true); break;
      case aiMaskLight:
        MixOpaque(in, out, W, H, K, [S](int x, int y, std::uint32_t) -> Opt {
          return (x + y) % 2 == 1 ? Opt(S) : std::nullopt;
        });
        break;
    }
  } else if (FState == dsDisabled) {
    const std::uint32_t F = ColorToPixel(FColors->Color());
    const int fr = R(F), fg = G(F), fb = B(F);
    switch (FDisabledImage) {
      case diDefault:
        // An edge mask: set where the 2 x 2 block starting at the pixel is
        // not uniform along either diagonal; last row and column stay clear.
        for (int y = 0; y < H; ++y) std::memset(out.Row[static_cast<std::size_t>(y)], 0, static_cast<std::size_t>(W) * 4);
        for (int y = 0; y + 1 < H; ++y)
          for (int x = 0; x + 1 < W; ++x) {
            const auto c = [&](int px, int py) { return in.Get(px, py) & kColorMask; };
            if (c(x, y) != c(x + 1, y + 1) || c(x + 1, y) != c(x, y + 1)) out.Put(x, y, 0xFFFFFF);
          }
        result->SetMonochrome(true);
        break;
      case diGrayscale:
        MixOpaque(in, out, W, H, K, [](int, int, std::uint32_t p) -> Opt {
          const int v = (R(p) + G(p) + B(p)) / 3;
          return Pack(v, v, v);
        });
        break;
      case diAlphaHalfTrans:
        MixOpaque(in, out, W, H, K, [&](int, int, std::uint32_t p) -> Opt {
          return Pack((fr + R(p)) / 2, (fg + G(p)) / 2, (fb + B(p)) / 2);
        });
        break;
      case diAlphaQuaterTrans:
        MixOpaque(in, out, W, H, K, [&](int, int, std::uint32_t p) -> Opt {
          return Pack((3 * fr + R(p)) / 4, (3 * fg + G(p)) / 4, (3 * fb + B(p)) / 4);
        });
        break;
      case diMaskTrans:
        MixOpaque(in, out, W, H, K, [K](int x, int y, std::uint32_t) -> Opt {
          return (x + y) % 2 == 1 ? Opt(K) : std::nullopt;
        });
        break;
    }
  }

  result->SetHandleType(bmDDB);
  const TColor corner = result->Canvas().Pixels(0, H - 1);
  result->SetTransparent(true);
  result->SetTransparentColor(edgeMask ? TColor{0} : corner);
  return result;
}

}  // namespace bellcut
