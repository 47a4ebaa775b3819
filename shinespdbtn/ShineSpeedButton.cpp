/*
 * Builds the shine speed button and its property plumbing. The constructor creates the owned
 * pieces: an up and a pressed colour set, a normal and an active font, the glyph and a watchdog
 * timer. It points each piece's change callback back at the button, so editing any of them
 * schedules a repaint. Plain setters share SetSimple, which repaints only on a real change, while
 * object setters copy into the owned piece instead of replacing it. Dispatch routes control
 * messages to the button's handlers, and a registration run at start-up publishes the properties
 * for form streaming.
 */
#include "shinespdbtn/ShineSpeedButton.h"

#include "platform/controls/ControlProperties.h"
#include "platform/controls/StreamingRegistry.h"

namespace bellcut {

// controlStyle_ is assigned as a whole below, which drops any style flag the base constructor may
// have set.
TShineSpeedButton::TShineSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  // No csClickEvents and no csSetCaption: the button decides about its
  // clicks itself, and its caption starts empty rather than as its name.
  controlStyle_ = TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks};

  // Both sets start from the field defaults except for the face colour. It is clBtnFace for the up
  // states and clBtnHighlight for the down states, and StateColors picks between the sets by
  // IsDownState.
  FColors = std::make_unique<TShineBtnColors>();
  FColors->SetColor(clBtnFace);
  // Each callback captures this, which is why the destructor unhooks or destroys every owned piece
  // before the button's members go.
  FColors->OnChange = [this](TObject* Sender) { FontsAndColorsOnChange(Sender); };
  FPressedColors = std::make_unique<TShineBtnColors>();
  FPressedColors->SetColor(clBtnHighlight);
  FPressedColors->OnChange = [this](TObject* Sender) { FontsAndColorsOnChange(Sender); };

  FFont = std::make_unique<TFont>();
  FFont->SetColor(clBtnText);
  FFont->OnChange = [this](TObject* Sender) { FontsAndColorsOnChange(Sender); };
  FActiveFont = std::make_unique<TFont>();
  FActiveFont->SetColor(clHighlight);
  FActiveFont->OnChange = [this](TObject* Sender) { FontsAndColorsOnChange(Sender); };

  FGlyph = std::make_unique<TBitmap>();
  FGlyph->OnChange = [this](TObject* Sender) { GlyphOnChange(Sender); };
  FGlyph->SetTransparentColor(clOlive);

  // This keeps the current position and gives a new button a size of 25 by 25 pixels.
  SetBounds(Left(), Top(), 25, 25);
  SetCaption(TCaption());

  // The timer is owned by the button and stays disabled until MouseEnter turns it on. After that,
  // every 200 ms ActiveButtonTimerOnTimer checks whether the pointer is still inside the client
  // rectangle and calls MouseLeave if it is not.
  FActiveTimer = TComponent::MakeOwned<TTimer>(this);
  FActiveTimer->SetInterval(200);
  FActiveTimer->SetEnabled(false);
  FActiveTimer->SetOnTimer([this](TObject* Sender) { ActiveButtonTimerOnTimer(Sender); });
}

TShineSpeedButton::~TShineSpeedButton() {
  // The timer goes first, so no tick can reach a button being taken apart.
  TComponent::Destroy(FActiveTimer);
  FActiveTimer = nullptr;
  // The glyph and the fonts are unhooked before they are freed. The colour sets need no unhooking
  // here, because their own destructor clears OnChange.
  FGlyph->OnChange = nullptr;
  FGlyph.reset();
  FColors.reset();
  FPressedColors.reset();
  FFont->OnChange = nullptr;
  FFont.reset();
  FActiveFont->OnChange = nullptr;
  FActiveFont.reset();
}

// Adds nothing to the base class's loading step.
void TShineSpeedButton::Loaded() { TGraphicControl::Loaded(); }

// Returns before Invalidate when the value is unchanged, so setting Margin to -1 on a fresh button
// schedules no paint.
template <class V>
void TShineSpeedButton::SetSimple(V& Field, V Value) {
  if (Field == Value) return;
  Field = Value;
  Invalidate();
}

void TShineSpeedButton::SetClickDownHook(bool Value) { SetSimple(FClickDownHook, Value); }
void TShineSpeedButton::SetAccelCharDown(bool Value) { SetSimple(FAccelCharDown, Value); }
void TShineSpeedButton::SetFrameType(TFrameType Value) { SetSimple(FFrameType, Value); }
void TShineSpeedButton::SetActiveFrame(bool Value) { SetSimple(FActiveFrame, Value); }
void TShineSpeedButton::SetUpFrame(bool Value) { SetSimple(FUpFrame, Value); }
void TShineSpeedButton::SetDownFrame(bool Value) { SetSimple(FDownFrame, Value); }
void TShineSpeedButton::SetActiveImage(TActiveImageType Value) { SetSimple(FActiveImage, Value); }
void TShineSpeedButton::SetDisabledImage(TDisabledImageType Value) { SetSimple(FDisabledImage, Value); }
void TShineSpeedButton::SetDisabledHighlight(TColor Value) { SetSimple(FDisabledHighlight, Value); }
void TShineSpeedButton::SetDisabledShadow(TColor Value) { SetSimple(FDisabledShadow, Value); }
void TShineSpeedButton::SetShineColor(TColor Value) { SetSimple(FShineColor, Value); }
void TShineSpeedButton::SetLayout(TButtonLayout Value) { SetSimple(FLayout, Value); }
// Any int is stored. CalcDrawPosition adds these values in 64 bits and clamps the result. A
// negative Margin centres the content on both axes instead of pinning it to the side the layout
// names.
void TShineSpeedButton::SetMargin(int Value) { SetSimple(FMargin, Value); }
void TShineSpeedButton::SetSpacing(int Value) { SetSimple(FSpacing, Value); }

void TShineSpeedButton::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  // A transparent button lets the parent's surface show: the parent must
  // erase under it before it paints.
  if (Value) controlStyle_.Exclude(csOpaque);
  else controlStyle_.Include(csOpaque);
  Invalidate();
}

// A null Value is ignored, where Assign itself would raise EConvertError.
void TShineSpeedButton::SetColors(const TShineBtnColors* Value) {
  if (Value != nullptr) FColors->Assign(Value);  // its change notification repaints
}

void TShineSpeedButton::SetPressedColors(const TShineBtnColors* Value) {
  if (Value != nullptr) FPressedColors->Assign(Value);
}

// A null font is ignored. Otherwise the font is copied into the owned one, and a paint is
// scheduled here whether or not the copy changed anything.
void TShineSpeedButton::SetFont(const TFont* Value) {
  if (Value == nullptr) return;
  FFont->Assign(Value);
  Invalidate();
}

void TShineSpeedButton::SetActiveFont(const TFont* Value) {
  if (Value == nullptr) return;
  FActiveFont->Assign(Value);
  Invalidate();
}

// There is no equality check, so every call schedules a paint. clNone leaves out the one-pixel
// offset caption copy in ImageDraw.
void TShineSpeedButton::SetFontHighlight(TColor Value) {
  FFontHighlight = Value;
  Invalidate();
}

void TShineSpeedButton::SetFontShadow(TColor Value) {
  FFontShadow = Value;
  Invalidate();
}

// Sender is ignored: a change in either colour set or either font just schedules one repaint.
void TShineSpeedButton::FontsAndColorsOnChange(TObject* /*Sender*/) { Invalidate(); }

void TShineSpeedButton::CMFontChanged(TMessage& /*Message*/) { Invalidate(); }
void TShineSpeedButton::CMTextChanged(TMessage& /*Message*/) { Invalidate(); }
void TShineSpeedButton::CMSysColorChange(TMessage& /*Message*/) { Invalidate(); }

// Only the listed messages are handled here. The handlers that pass a message on call
// TGraphicControl::Dispatch directly, so nothing comes back through this switch.
void TShineSpeedButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDBLCLK: WMLButtonDblClick(Message); break;
    case CM_DIALOGCHAR: CMDialogChar(Message); break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(Message); break;
    case CM_FONTCHANGED: CMFontChanged(Message); break;
    case CM_TEXTCHANGED: CMTextChanged(Message); break;
    case CM_MOUSEENTER: CMMouseEnter(Message); break;
    case CM_MOUSELEAVE: CMMouseLeave(Message); break;
    case CM_BUTTONPRESSED: CMButtonPressed(Message); break;
    case CM_SYSCOLORCHANGE: CMSysColorChange(Message); break;
    default: TGraphicControl::Dispatch(Message); break;
  }
}

// --- form resources ------------------------------------------------------------------

namespace {

// These are the name tables for the enumerated properties written to and read from form resources.
const auto FrameTypeInfo = MakeEnumInfo("TFrameType", {"ftFlatFrame", "ftNormalFrame", "ftEnclosedFrame"});
const auto ActiveImageInfo =
    MakeEnumInfo("TActiveImageType", {"aiNormal", "aiXorLight", "aiHalfLight", "aiQuaterLight", "aiAddLight",
                                      "aiFrameLight", "aiFrameLight2", "aiMaskLight"});
const auto DisabledImageInfo = MakeEnumInfo(
    "TDisabledImageType", {"diDefault", "diGrayscale", "diAlphaHalfTrans", "diAlphaQuaterTrans", "diMaskTrans"});
const auto LayoutInfo = MakeEnumInfo("TButtonLayout", {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"});

using B = TShineSpeedButton;

// Runs once during static initialisation; the bool only gives the lambda a place to run. Anchors
// are stored only when they differ from what Align implies, and ShowHint is stored only when
// ParentShowHint is off.
const bool buttonPublished = [] {
  RegisterClass<TShineSpeedButton>();
  // TControl publishes Left, Top, Width, Height, Cursor, Hint and help
  // (after TComponent's Name and Tag); the button's own properties follow in
  // their declaration order, GroupIndex before Down so that a stored Down
  // is accepted while a form loads; then the inherited ones it shows.
  TPublishedClass<TShineSpeedButton, TGraphicControl>()
      .Integer("GroupIndex", &B::GroupIndex, &B::SetGroupIndex, 0)
      .Boolean("Down", &B::Down, &B::SetDown, false)
      .Boolean("ClickDownHook", &B::ClickDownHook, &B::SetClickDownHook, false)
      .Boolean("AccelCharDown", &B::AccelCharDown, &B::SetAccelCharDown, false)
      .Enumeration<TFrameType>("FrameType", FrameTypeInfo, &B::FrameType, &B::SetFrameType, ftNormalFrame)
      .Boolean("Transparent", &B::Transparent, &B::SetTransparent, false)
      .Boolean("ActiveFrame", &B::ActiveFrame, &B::SetActiveFrame, true)
      .Boolean("UpFrame", &B::UpFrame, &B::SetUpFrame, true)
      .Boolean("DownFrame", &B::DownFrame, &B::SetDownFrame, true)
      .Enumeration<TActiveImageType>("ActiveImage", ActiveImageInfo, &B::ActiveImage, &B::SetActiveImage,
                                     aiFrameLight)
      .Enumeration<TDisabledImageType>("DisabledImage", DisabledImageInfo, &B::DisabledImage, &B::SetDisabledImage,
                                       diDefault)
      .Color("DisabledHighlight", &B::DisabledHighlight, &B::SetDisabledHighlight, clBtnHighlight)
      .Color("DisabledShadow", &B::DisabledShadow, &B::SetDisabledShadow, clBtnShadow)
      .Object("Colors", [](B& b) -> TPersistent* { return &b.Colors(); })
      .Object("PressedColors", [](B& b) -> TPersistent* { return &b.PressedColors(); })
      .Color("ShineColor", &B::ShineColor, &B::SetShineColor, clYellow)
      .Object("Font", [](B& b) -> TPersistent* { return &b.Font(); })
      .Color("FontHighlight", &B::FontHighlight, &B::SetFontHighlight, clNone)
      .Color("FontShadow", &B::FontShadow, &B::SetFontShadow, clNone)
      .Object("ActiveFont", [](B& b) -> TPersistent* { return &b.ActiveFont(); })
      .Boolean("AllowAllUp", &B::AllowAllUp, &B::SetAllowAllUp, false)
      .Enumeration<TButtonLayout>("Layout", LayoutInfo, &B::Layout, &B::SetLayout, blGlyphLeft)
      .Integer("Margin", &B::Margin, &B::SetMargin, -1)
      .Integer("Spacing", &B::Spacing, &B::SetSpacing, 4)
      .Object("Glyph", [](B& b) -> TPersistent* { return &b.Glyph(); })
      .Event("OnMouseEnter", &B::OnMouseEnter)
      .Event("OnMouseLeave", &B::OnMouseLeave)
      .Enumeration<TAlign>("Align", AlignInfo(), &TControl::Align, &TControl::SetAlign, alNone)
      .Set<TAnchorKind>("Anchors", AnchorKindInfo(), &TControl::Anchors, &TControl::SetAnchors, TAnchors{akLeft, akTop})
      .Stored([](const B& b) { return b.Anchors() != AnchorAlign(b.Align()); })
      .String("Caption", &TControl::Caption, &TControl::SetCaption, std::string())
      .Boolean("Enabled", &TControl::Enabled, &TControl::SetEnabled, true)
      .Boolean("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint, true)
      .Boolean("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
      .Stored([](const B& b) { return !b.ParentShowHint(); })
      .Boolean("Visible", &TControl::Visible, &TControl::SetVisible, true)
      .Event("OnClick", &TControl::OnClick)
      .Event("OnDblClick", &TControl::OnDblClick)
      .Event("OnMouseDown", &TControl::OnMouseDown)
      .Event("OnMouseMove", &TControl::OnMouseMove)
      .Event("OnMouseUp", &TControl::OnMouseUp);
  return true;
}();

}  // namespace
}  // namespace bellcut
