/*
 * Gives a button's colour set its setters, its change notice and its copying, and turns colours
 * into 32-bit pixel values. Every setter goes through Store, which writes the value and fires
 * OnChange only when the value really differs. Assign copies all seven values at once and fires
 * OnChange a single time. AssignTo turns a copy in the other direction into the target's own
 * Assign, and a registration run at start-up publishes the seven values for form streaming.
 */
#include "shinespdbtn/ShineBtnColors.h"

#include "platform/base/Exceptions.h"
#include "platform/controls/StreamingRegistry.h"

namespace bellcut {

// Example: a colour that resolves to red 0x12, green 0x34 and blue 0x56 gives 0x00123456.
std::uint32_t ColorToPixel(TColor Color) {
  const COLORREF c = ColorToRGB(Color);
  return static_cast<std::uint32_t>(GetBValue(c)) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) |
         (static_cast<std::uint32_t>(GetRValue(c)) << 16);
}

// OnChange is emptied in the destructor body, which runs before the members are destroyed.
TShineBtnColors::~TShineBtnColors() { OnChange = nullptr; }

void TShineBtnColors::Changed() {
  if (OnChange) OnChange(this);
}

template <class V>
void TShineBtnColors::Store(V& Field, V Value) {
  // Equal values return early, so a repeated SetColor fires no OnChange and the owning button
  // schedules no repaint.
  if (Field == Value) return;
  Field = Value;
  Changed();
}

void TShineBtnColors::SetColor(TColor Value) { Store(FColor, Value); }
void TShineBtnColors::SetHighlight(TColor Value) { Store(FHighlight, Value); }
void TShineBtnColors::SetShadow(TColor Value) { Store(FShadow, Value); }
void TShineBtnColors::SetDarkShadow(TColor Value) { Store(FDarkShadow, Value); }
void TShineBtnColors::SetGradColor(TColor Value) { Store(FGradColor, Value); }
void TShineBtnColors::SetGradVertical(bool Value) { Store(FGradVertical, Value); }
void TShineBtnColors::SetGradation(bool Value) { Store(FGradation, Value); }

void TShineBtnColors::Assign(const TPersistent* Source) {
  const auto* other = dynamic_cast<const TShineBtnColors*>(Source);
  if (other == nullptr) {
    // Null included: a colour set has no "nothing" to copy.
    AssignError(Source);
  }
  // Assigning a set to itself changes nothing and fires no OnChange.
  if (other == this) return;
  // The fields are written directly, not through the setters, so OnChange fires exactly once
  // below: when all seven differ, and also when none do.
  FColor = other->FColor;
  FHighlight = other->FHighlight;
  FShadow = other->FShadow;
  FDarkShadow = other->FDarkShadow;
  FGradColor = other->FGradColor;
  FGradVertical = other->FGradVertical;
  FGradation = other->FGradation;
  Changed();
}

void TShineBtnColors::AssignTo(TPersistent* Dest) const {
  auto* other = dynamic_cast<TShineBtnColors*>(Dest);
  if (other == nullptr) {
    // A null target is reported with this message instead of being passed to the base class.
    if (Dest == nullptr) throw EConvertError("Cannot assign a " + std::string(ClassName()) + " to a nil");
    TPersistent::AssignTo(Dest);
    return;
  }
  // Because this delegates to Dest's Assign, the target's OnChange fires, not this set's.
  other->Assign(this);
}

namespace {

// Runs once during static initialisation; the bool only gives the registration a place to run.
const bool colorsPublished = [] {
  // Declaration order is the streaming order; Color has no default, so it is always written.
  TPublishedClass<TShineBtnColors, TPersistent>()
      .Color("Highlight", &TShineBtnColors::Highlight, &TShineBtnColors::SetHighlight, clBtnHighlight)
      .Color("Shadow", &TShineBtnColors::Shadow, &TShineBtnColors::SetShadow, clBtnShadow)
      .Color("DarkShadow", &TShineBtnColors::DarkShadow, &TShineBtnColors::SetDarkShadow, clWindowFrame)
      .Color("GradColor", &TShineBtnColors::GradColor, &TShineBtnColors::SetGradColor, clBlue)
      .Boolean("GradVertical", &TShineBtnColors::GradVertical, &TShineBtnColors::SetGradVertical, false)
      .Boolean("Gradation", &TShineBtnColors::Gradation, &TShineBtnColors::SetGradation, false)
      .Color("Color", &TShineBtnColors::Color, &TShineBtnColors::SetColor);
  return true;
}();

}  // namespace
}  // namespace bellcut
