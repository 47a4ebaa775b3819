// TShineBtnColors: the colour set of a shine button's face and frame. A
// button owns two of them, one for its released states and one for its
// pressed states; changing any value tells the owner through OnChange.
//
// ColorToPixel turns a colour into the value of a 32-bit bitmap pixel
// (blue in the low byte), the layout the glyph images and the gradient ramp
// are computed in.
#pragma once

#include <cstdint>

#include "platform/base/Classes.h"
#include "platform/gdi/Types.h"

namespace bellcut {

// The 32-bit pixel value of Color: system colours resolved first, then blue
// in bits 0-7, green in 8-15, red in 16-23 and 0 above.
[[nodiscard]] std::uint32_t ColorToPixel(TColor Color);

class TShineBtnColors : public TPersistent {
 public:
  BELLCUT_CLASS_NAME(TShineBtnColors)
  TShineBtnColors() = default;
  ~TShineBtnColors() override;

  // Copies the seven values of the colour set Source and fires OnChange.
  // Anything else, null included, raises EConvertError and changes nothing.
  void Assign(const TPersistent* Source) override;
  // Copies the seven values into the colour set Dest and fires its
  // OnChange; any other target raises EConvertError.
  void AssignTo(TPersistent* Dest) const override;

  [[nodiscard]] TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  [[nodiscard]] TColor Highlight() const { return FHighlight; }
  void SetHighlight(TColor Value);
  [[nodiscard]] TColor Shadow() const { return FShadow; }
  void SetShadow(TColor Value);
  [[nodiscard]] TColor DarkShadow() const { return FDarkShadow; }
  void SetDarkShadow(TColor Value);
  [[nodiscard]] TColor GradColor() const { return FGradColor; }
  void SetGradColor(TColor Value);
  [[nodiscard]] bool GradVertical() const { return FGradVertical; }
  void SetGradVertical(bool Value);
  [[nodiscard]] bool Gradation() const { return FGradation; }
  void SetGradation(bool Value);

  // Called with this set as sender after any of the seven values changed.
  TNotifyEvent OnChange;

 private:
  void Changed();
  template <class V>
  void Store(V& Field, V Value);

  TColor FColor = clBtnFace;
  TColor FHighlight = clBtnHighlight;
  TColor FShadow = clBtnShadow;
  TColor FDarkShadow = clWindowFrame;
  TColor FGradColor = clBlue;
  bool FGradVertical = false;
  bool FGradation = false;
};

}  // namespace bellcut
