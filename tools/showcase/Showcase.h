// What the screenshot tools and the control gallery build their scenes from:
// a borderless host window, pictures for the shaped controls (a star and a
// disc on a fuchsia key colour) and a glyph for the shine speed buttons.
#pragma once

#include <memory>

#include "platform/controls/Controls.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "shinespdbtn/ShineSpeedButton.h"

namespace bellcut::showcase {

// The key colour of the pictures below: a shaped control keys a picture on
// its bottom-left pixel, which is always this.
constexpr COLORREF kKeyColour = RGB(255, 0, 255);

// A top-level window without frame or caption, filled with one colour, so
// that a screenshot of it is just its content.
class THostWindow : public TCustomControl {
 public:
  explicit THostWindow(TComponent* owner, TColor colour = clWhite);

 protected:
  void CreateParams(TCreateParams& p) override;
};

// A side x side five-pointed star in gold, a little darker towards the
// bottom, on the key colour.
void StarPicture(TPicture& picture, int side);
// A side x side disc of the given colour, lit from the top left, on the key
// colour.
void DiscPicture(TPicture& picture, int side, COLORREF colour);

// A 16 x 16 glyph: a blue diamond with a white core on an olive key colour
// (a shine speed button keys its glyph on the bottom-left pixel too).
[[nodiscard]] std::unique_ptr<TBitmap> DiamondGlyph();

// The two gradient faces the scenes show on shine speed buttons: white to
// blue across with a white caption shadowed in navy, and white to gold
// downwards with a highlighted caption shadowed in grey.
void GradientFace(TShineSpeedButton& button);
void VerticalGradientFace(TShineSpeedButton& button);

// Lets the desktop settle as it does between a person's actions: pending
// messages handled, the pointer's enter and leave notifications sent, and
// what they asked for handled too.
void Settle();

}  // namespace bellcut::showcase
