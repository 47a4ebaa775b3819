// TShineSpeedButton: a windowless button drawn on its parent's surface with
// a flat or gradient face, one of three frame styles, a caption with
// optional shadow and highlight copies, and a glyph shown in a computed form
// while the pointer is over it (active) and while it is disabled.
//
// Nothing is cached between paints: the face, the layout and the state
// glyph image are computed anew every time, so any property change shows at
// the next paint. Buttons with the same GroupIndex on one parent act like
// radio buttons, also together with the platform's TSpeedButton: both speak
// CM_BUTTONPRESSED, whose sender is always a TSpeedButton (a shine button
// announces itself through a short-lived proxy speed button).
//
// The parts live beside this file: ShineStateGlyph.cpp (glyph images),
// ShineDrawing.cpp (layout and painting), ShineInteraction.cpp (pointer,
// keyboard, groups, messages).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/controls/Buttons.h"
#include "platform/controls/Controls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Font.h"
#include "shinespdbtn/ShineBtnColors.h"

namespace bellcut {

enum class TFrameType : std::uint8_t { ftFlatFrame, ftNormalFrame, ftEnclosedFrame };
using enum TFrameType;

enum class TActiveImageType : std::uint8_t {
  aiNormal, aiXorLight, aiHalfLight, aiQuaterLight, aiAddLight, aiFrameLight, aiFrameLight2, aiMaskLight
};
using enum TActiveImageType;

enum class TDisabledImageType : std::uint8_t { diDefault, diGrayscale, diAlphaHalfTrans, diAlphaQuaterTrans, diMaskTrans };
using enum TDisabledImageType;

// The state a button is drawn in; the two down states come first.
enum class TShineDrawState : std::uint8_t { dsActiveDown, dsDown, dsActiveUp, dsUp, dsDisabled };
using enum TShineDrawState;

[[nodiscard]] constexpr bool IsDownState(TShineDrawState State) {
  return State == dsActiveDown || State == dsDown;
}
[[nodiscard]] constexpr bool IsActiveState(TShineDrawState State) {
  return State == dsActiveDown || State == dsActiveUp;
}

// The raster operation that paints the brush where the source is white and
// keeps the destination where it is black.
constexpr std::uint32_t ROP_PSDPxax = 0x00E20746;

class TShineSpeedButton : public TGraphicControl {
 public:
  BELLCUT_CLASS_NAME(TShineSpeedButton)
  explicit TShineSpeedButton(TComponent* AOwner);
  ~TShineSpeedButton() override;

  void Dispatch(TMessage& Message) override;
  void Loaded() override;

  // --- published properties ----------------------------------------------------
  [[nodiscard]] int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value);
  [[nodiscard]] bool Down() const { return FDown; }
  void SetDown(bool Value);
  [[nodiscard]] bool ClickDownHook() const { return FClickDownHook; }
  void SetClickDownHook(bool Value);
  [[nodiscard]] bool AccelCharDown() const { return FAccelCharDown; }
  void SetAccelCharDown(bool Value);
  [[nodiscard]] TFrameType FrameType() const { return FFrameType; }
  void SetFrameType(TFrameType Value);
  [[nodiscard]] bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  [[nodiscard]] bool ActiveFrame() const { return FActiveFrame; }
  void SetActiveFrame(bool Value);
  [[nodiscard]] bool UpFrame() const { return FUpFrame; }
  void SetUpFrame(bool Value);
  [[nodiscard]] bool DownFrame() const { return FDownFrame; }
  void SetDownFrame(bool Value);
  [[nodiscard]] TActiveImageType ActiveImage() const { return FActiveImage; }
  void SetActiveImage(TActiveImageType Value);
  [[nodiscard]] TDisabledImageType DisabledImage() const { return FDisabledImage; }
  void SetDisabledImage(TDisabledImageType Value);
  [[nodiscard]] TColor DisabledHighlight() const { return FDisabledHighlight; }
  void SetDisabledHighlight(TColor Value);
  [[nodiscard]] TColor DisabledShadow() const { return FDisabledShadow; }
  void SetDisabledShadow(TColor Value);
  [[nodiscard]] TShineBtnColors& Colors() const { return *FColors; }
  // Copies Value into the button's own set; null is ignored.
  void SetColors(const TShineBtnColors* Value);
  [[nodiscard]] TShineBtnColors& PressedColors() const { return *FPressedColors; }
  void SetPressedColors(const TShineBtnColors* Value);
  [[nodiscard]] TColor ShineColor() const { return FShineColor; }
  void SetShineColor(TColor Value);
  // The caption font of dsDown, dsUp and dsDisabled. It stands in for the
  // inherited control font, which the button neither publishes nor draws with.
  [[nodiscard]] TFont& Font() const { return *FFont; }
  // Copies Value into the button's own font; null is ignored.
  void SetFont(const TFont* Value);
  [[nodiscard]] TColor FontHighlight() const { return FFontHighlight; }
  // Stores and repaints even when the value is unchanged.
  void SetFontHighlight(TColor Value);
  [[nodiscard]] TColor FontShadow() const { return FFontShadow; }
  void SetFontShadow(TColor Value);
  // The caption font of the two active states.
  [[nodiscard]] TFont& ActiveFont() const { return *FActiveFont; }
  void SetActiveFont(const TFont* Value);
  [[nodiscard]] bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value);
  [[nodiscard]] TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  [[nodiscard]] int Margin() const { return FMargin; }
  void SetMargin(int Value);
  [[nodiscard]] int Spacing() const { return FSpacing; }
  void SetSpacing(int Value);
  // Never null; empty or 32 bits per pixel.
  [[nodiscard]] TBitmap& Glyph() const { return *FGlyph; }
  // Copies Value into the button's own glyph; null empties it.
  void SetGlyph(const TBitmap* Value);

  // (Sender, Shift, X, Y), fired on every enter and leave notification.
  TMouseMoveEvent OnMouseEnter;
  TMouseMoveEvent OnMouseLeave;

  // --- state ---------------------------------------------------------------------
  [[nodiscard]] TShineDrawState State() const { return FState; }
  [[nodiscard]] bool MouseInControl() const { return FMouseInControl; }
  [[nodiscard]] bool Dragging() const { return FDragging; }
  [[nodiscard]] const TTimer& ActiveTimer() const { return *FActiveTimer; }

  // --- operations ------------------------------------------------------------------
  void Click() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  virtual void MouseEnter(TShiftState Shift, int X, int Y);
  virtual void MouseLeave(TShiftState Shift, int X, int Y);

  // The glyph image of the current draw state (a new bitmap, transparent
  // with its transparent colour set), or null for an empty glyph.
  [[nodiscard]] std::unique_ptr<TBitmap> CreateStateGlyph() const;
  // Where the glyph's top-left pixel and the caption's rectangle go,
  // measuring the caption in Canvas's current font.
  void CalcDrawPosition(TCanvas& Canvas, TPoint& GlyphPos, TRect& TextRect) const;
  void BackDraw(TCanvas& Canvas) const;
  void ImageDraw(TCanvas& Canvas) const;
  void FrameDraw(TCanvas& Canvas) const;

  void GlyphOnChange(TObject* Sender);
  void FontsAndColorsOnChange(TObject* Sender);

 protected:
  void Paint() override;

  void UpdateTracking();
  void ActiveButtonTimerOnTimer(TObject* Sender);
  void GroupUpdateStatus(int Index);

  void WMLButtonDblClick(TMessage& Message);
  void CMDialogChar(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMButtonPressed(TMessage& Message);
  void CMSysColorChange(TMessage& Message);

  // Fields (the button's data model).
  bool FDown = false;
  TFrameType FFrameType = ftNormalFrame;
  bool FAllowAllUp = false;
  bool FClickDownHook = false;
  bool FAccelCharDown = false;
  std::int32_t FGroupIndex = 0;
  TButtonLayout FLayout = blGlyphLeft;
  std::int32_t FMargin = -1;
  std::int32_t FSpacing = 4;
  bool FTransparent = false;
  bool FActiveFrame = true;
  bool FUpFrame = true;
  bool FDownFrame = true;
  TActiveImageType FActiveImage = aiFrameLight;
  TDisabledImageType FDisabledImage = diDefault;
  TColor FDisabledShadow = clBtnShadow;
  TColor FDisabledHighlight = clBtnHighlight;
  std::unique_ptr<TShineBtnColors> FColors;
  std::unique_ptr<TShineBtnColors> FPressedColors;
  TColor FShineColor = clYellow;
  std::unique_ptr<TFont> FFont;
  TColor FFontHighlight = clNone;
  TColor FFontShadow = clNone;
  std::unique_ptr<TFont> FActiveFont;
  std::unique_ptr<TBitmap> FGlyph;
  bool FMouseInControl = false;
  bool FDragging = false;
  TShineDrawState FState = dsUp;
  TSpeedButton* FProxyButton = nullptr;  // exists only while GroupUpdateStatus runs
  TTimer* FActiveTimer = nullptr;        // owned (as a component) by the button

 private:
  // The "simple" writers: store and invalidate when the value differs.
  template <class V>
  void SetSimple(V& Field, V Value);
  [[nodiscard]] bool Inside(int X, int Y) const;
  [[nodiscard]] const TShineBtnColors& StateColors() const;
};

}  // namespace bellcut
