// The shine button's data model: defaults, what each property change
// schedules, the colour sets and their copying rules, the colour-to-pixel
// conversion and the form-resource round trip.
#include <functional>
#include <string>

#include "ShineFixture.h"
#include "platform/base/Exceptions.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Streaming.h"

namespace bellcut::test {
namespace {

using ModelTest = ShineTest;

// Built directly with no owner, so nothing the fixture's Make sets is applied. The streaming test
// below expects Margin, Spacing, FrameType, ShineColor and FontShadow to be left out of the
// written text while they hold these values.
TEST_F(ModelTest, NewButtonHasTheDocumentedDefaults) {
  TShineSpeedButton fresh(nullptr);
  EXPECT_EQ(fresh.Width(), 25);
  EXPECT_EQ(fresh.Height(), 25);
  EXPECT_EQ(fresh.Caption(), "");
  EXPECT_TRUE(fresh.Glyph().Empty());
  EXPECT_EQ(fresh.Glyph().TransparentColor(), clOlive);
  EXPECT_EQ(fresh.State(), dsUp);
  EXPECT_FALSE(fresh.ActiveTimer().Enabled());
  EXPECT_EQ(fresh.ActiveTimer().Interval(), 200u);
  // An exact set comparison. Setting Transparent removes csOpaque from this set, and clearing it
  // puts csOpaque back.
  EXPECT_EQ(fresh.ControlStyle(), (TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks}));
  EXPECT_EQ(fresh.FrameType(), ftNormalFrame);
  EXPECT_EQ(fresh.ActiveImage(), aiFrameLight);
  EXPECT_EQ(fresh.DisabledImage(), diDefault);
  EXPECT_EQ(fresh.ShineColor(), clYellow);
  EXPECT_EQ(fresh.Margin(), -1);
  EXPECT_EQ(fresh.Spacing(), 4);
  EXPECT_EQ(fresh.Layout(), blGlyphLeft);
  EXPECT_EQ(fresh.FontHighlight(), clNone);
  EXPECT_EQ(fresh.FontShadow(), clNone);
  EXPECT_EQ(fresh.Font().Color(), clBtnText);
  EXPECT_EQ(fresh.ActiveFont().Color(), clHighlight);
  EXPECT_TRUE(fresh.ActiveFrame() && fresh.UpFrame() && fresh.DownFrame());
  // The two colour sets differ only in their face colour.
  for (const TShineBtnColors* set : {&fresh.Colors(), &fresh.PressedColors()}) {
    EXPECT_EQ(set->Highlight(), clBtnHighlight);
    EXPECT_EQ(set->Shadow(), clBtnShadow);
    EXPECT_EQ(set->DarkShadow(), clWindowFrame);
    EXPECT_EQ(set->GradColor(), clBlue);
    EXPECT_FALSE(set->GradVertical());
    EXPECT_FALSE(set->Gradation());
  }
  // Face colour is the one field where the two sets differ: clBtnFace for the normal set and
  // clBtnHighlight for the pressed set.
  EXPECT_EQ(fresh.Colors().Color(), clBtnFace);
  EXPECT_EQ(fresh.PressedColors().Color(), clBtnHighlight);
}

// Each writer with a new value and with the value it already has: only the
// caption-copy colours repaint for an unchanged value.
TEST_F(ModelTest, WritersScheduleAPaintOnlyForAChange) {
  // Shown before the loop, because the loop reads scheduled paints through PaintPending.
  auto* b = Make({10, 10, 60, 30});
  Show();
  // change sets a value the button does not yet hold. same sets that value again. sameRepaints is
  // what PaintPending should report after the repeat.
  struct Case {
    const char* name;
    std::function<void(TShineSpeedButton&)> change;
    std::function<void(TShineSpeedButton&)> same;
    bool sameRepaints;
  };
  // All cases share one button and run in this order, so their values build up. For example,
  // Font.Color leaves the font red before Font(null) runs.
  const std::vector<Case> cases = {
      {"FrameType", [](auto& s) { s.SetFrameType(ftFlatFrame); }, [](auto& s) { s.SetFrameType(ftFlatFrame); }, false},
      {"ActiveFrame", [](auto& s) { s.SetActiveFrame(false); }, [](auto& s) { s.SetActiveFrame(false); }, false},
      {"UpFrame", [](auto& s) { s.SetUpFrame(false); }, [](auto& s) { s.SetUpFrame(false); }, false},
      {"DownFrame", [](auto& s) { s.SetDownFrame(false); }, [](auto& s) { s.SetDownFrame(false); }, false},
      {"ActiveImage", [](auto& s) { s.SetActiveImage(aiXorLight); }, [](auto& s) { s.SetActiveImage(aiXorLight); }, false},
      {"DisabledImage", [](auto& s) { s.SetDisabledImage(diGrayscale); },
       [](auto& s) { s.SetDisabledImage(diGrayscale); }, false},
      {"DisabledHighlight", [](auto& s) { s.SetDisabledHighlight(clRed); },
       [](auto& s) { s.SetDisabledHighlight(clRed); }, false},
      {"DisabledShadow", [](auto& s) { s.SetDisabledShadow(clRed); }, [](auto& s) { s.SetDisabledShadow(clRed); }, false},
      {"ShineColor", [](auto& s) { s.SetShineColor(clRed); }, [](auto& s) { s.SetShineColor(clRed); }, false},
      {"Layout", [](auto& s) { s.SetLayout(blGlyphTop); }, [](auto& s) { s.SetLayout(blGlyphTop); }, false},
      {"Margin", [](auto& s) { s.SetMargin(3); }, [](auto& s) { s.SetMargin(3); }, false},
      {"Spacing", [](auto& s) { s.SetSpacing(-7); }, [](auto& s) { s.SetSpacing(-7); }, false},
      {"ClickDownHook", [](auto& s) { s.SetClickDownHook(true); }, [](auto& s) { s.SetClickDownHook(true); }, false},
      {"AccelCharDown", [](auto& s) { s.SetAccelCharDown(true); }, [](auto& s) { s.SetAccelCharDown(true); }, false},
      {"Transparent", [](auto& s) { s.SetTransparent(true); }, [](auto& s) { s.SetTransparent(true); }, false},
      {"Colors.Color", [](auto& s) { s.Colors().SetColor(clRed); }, [](auto& s) { s.Colors().SetColor(clRed); }, false},
      {"Colors.Gradation", [](auto& s) { s.Colors().SetGradation(true); },
       [](auto& s) { s.Colors().SetGradation(true); }, false},
      {"PressedColors.Shadow", [](auto& s) { s.PressedColors().SetShadow(clRed); },
       [](auto& s) { s.PressedColors().SetShadow(clRed); }, false},
      {"Font.Color", [](auto& s) { s.Font().SetColor(clRed); }, [](auto& s) { s.Font().SetColor(clRed); }, false},
      {"ActiveFont.Color", [](auto& s) { s.ActiveFont().SetColor(clRed); },
       [](auto& s) { s.ActiveFont().SetColor(clRed); }, false},
      {"FontShadow", [](auto& s) { s.SetFontShadow(clRed); }, [](auto& s) { s.SetFontShadow(clRed); }, true},
      {"FontHighlight", [](auto& s) { s.SetFontHighlight(clRed); }, [](auto& s) { s.SetFontHighlight(clRed); }, true},
      {"Font(null)", [](auto& s) { s.SetFont(nullptr); }, [](auto& s) { s.SetFont(nullptr); }, false},
  };
  // Settle before each call clears any pending paint, so PaintPending reflects only the call just
  // made.
  for (const Case& c : cases) {
    Settle();
    c.change(*b);
    const bool changed = PaintPending();
    Settle();
    c.same(*b);
    EXPECT_EQ(PaintPending(), c.sameRepaints) << c.name << " with its current value";
    // The name is turned into a std::string because comparing two const char* values would compare
    // addresses, not text. Font(null) is the one case whose first call must schedule nothing.
    if (std::string(c.name) != "Font(null)") EXPECT_TRUE(changed) << c.name;
    else EXPECT_FALSE(changed) << "a null font is ignored";
  }
  // The Font.Color case set clRed earlier, and the two SetFont(nullptr) calls after it left that
  // colour in place.
  EXPECT_EQ(b->Font().Color(), clRed);  // the null font left the font alone
}

// Turning Transparent on and off again must give back exactly the opaque style.
TEST_F(ModelTest, TransparentTakesAwayTheOpaqueStyleAndGivesItBack) {
  auto* b = Make({0, 0, 25, 25});
  b->SetTransparent(true);
  EXPECT_FALSE(b->ControlStyle().Contains(csOpaque));
  b->SetTransparent(false);
  EXPECT_TRUE(b->ControlStyle().Contains(csOpaque));
}

TEST_F(ModelTest, ObjectPropertiesCopyIntoTheButtonsOwnObjects) {
  auto* b = Make({0, 0, 25, 25});
  TShineBtnColors other;
  other.SetColor(clRed);
  other.SetGradation(true);
  other.SetGradColor(clGreen);
  // SetColors copies the field values into the button's own set. Setting clBlue on other
  // afterwards leaves the button's set at clRed.
  b->SetColors(&other);
  other.SetColor(clBlue);  // later changes stay with the other set
  EXPECT_EQ(b->Colors().Color(), clRed);
  EXPECT_TRUE(b->Colors().Gradation());
  EXPECT_EQ(b->Colors().GradColor(), clGreen);
  // The pressed set receives other's value at the time of the call (clBlue), yet stays a separate
  // object.
  b->SetPressedColors(&other);
  EXPECT_EQ(b->PressedColors().Color(), clBlue);
  EXPECT_NE(&b->PressedColors(), &other);

  // Null colour sets are ignored, like null fonts.
  b->SetColors(nullptr);
  b->SetPressedColors(nullptr);
  // Still the clRed from the first SetColors, even though other now holds clBlue.
  EXPECT_EQ(b->Colors().Color(), clRed);

  TFont f;
  f.SetColor(clPurple);
  // Fonts follow the same copy rule: clTeal set afterwards does not reach the active font.
  b->SetActiveFont(&f);
  f.SetColor(clTeal);
  EXPECT_EQ(b->ActiveFont().Color(), clPurple);
}

// AssignTo copies into b and raises b's OnChange with b as the sender. Setting a value b already
// holds raises nothing.
TEST_F(ModelTest, ColourSetsCopyOnlyColourSetsAndTellTheirOwner) {
  TShineBtnColors a;
  TShineBtnColors b;
  int changes = 0;
  TObject* sender = nullptr;
  // The handler captures by reference, so changes and sender are visible to the expectations
  // below.
  b.OnChange = [&](TObject* s) {
    ++changes;
    sender = s;
  };
  a.SetDarkShadow(clRed);
  a.AssignTo(&b);
  EXPECT_EQ(b.DarkShadow(), clRed);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(sender, &b);
  b.SetDarkShadow(clRed);  // unchanged: no notification
  EXPECT_EQ(changes, 1);

  TFont font;
  // Assign and AssignTo both accept only colour sets. A null pointer or a TFont throws
  // EConvertError in either direction.
  EXPECT_THROW(b.Assign(nullptr), EConvertError);
  EXPECT_THROW(b.Assign(&font), EConvertError);
  EXPECT_THROW(a.AssignTo(&font), EConvertError);
  EXPECT_THROW(a.AssignTo(nullptr), EConvertError);
  // The four failed assignments neither notify nor change b.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(b.DarkShadow(), clRed);
}

// The pixel layout is 0x00RRGGBB. clYellow is full red and green, so it gives 0x00FFFF00, and blue
// alone gives 0x000000FF.
TEST(ColorToPixelTest, PutsBlueInTheLowByte) {
  // A fresh desktop comes first because clBtnFace is a system colour that is looked up rather than
  // fixed.
  ResetDesktop(DesktopOptions{800, 600, false});
  const struct {
    TColor colour;
    std::uint32_t pixel;
  } cases[] = {
      {clBlue, 0x000000FF}, {clYellow, 0x00FFFF00}, {clOlive, 0x00808000}, {clWhite, 0x00FFFFFF},
      {clBtnFace, 0x00D4D0C8},  // a system colour resolved first (212, 208, 200)
  };
  // std::hex prints the failing colour in hex.
  for (const auto& c : cases) EXPECT_EQ(ColorToPixel(c.colour), c.pixel) << std::hex << c.colour;
}

// A root for form resources holding shine buttons.
class TShineBox : public TShineHost {
 public:
  BELLCUT_CLASS_NAME(TShineBox)
  using TShineHost::TShineHost;
};

// Runs once during static initialisation. It publishes TShineBox over TCustomControl and registers
// it, so reading the text back can build a TShineBox.
const bool boxPublished = [] {
  TPublishedClass<TShineBox, TCustomControl>();
  RegisterClass<TShineBox>();
  return true;
}();

// Defaults are left out when written; what differs comes back when read.
TEST_F(ModelTest, StreamsThroughTheFormResourceWithDefaultsLeftOut) {
  // Stops the test if the registration above did not complete.
  ASSERT_TRUE(boxPublished);
  RegisterStandardComponents();  // fonts and bitmaps, as a form registers them
  TShineBox box(nullptr);
  box.SetName("Box");
  // The button gets both an owner and a parent, the box. The read-back looks for it among the
  // box's controls.
  auto* b = TComponent::MakeOwned<TShineSpeedButton>(&box);
  b->SetName("Shine1");
  b->SetParent(&box);
  b->SetBounds(5, 6, 70, 30);
  // Written with every property at its default, so each name in the list must be absent. TTimer is
  // absent too, so the internal timer does not appear in the text.
  const std::string plain = WriteComponentText(&box);
  for (const char* unwanted : {"GroupIndex", "Down", "FrameType", "Margin", "Spacing", "ShineColor", "FontShadow",
                               "Colors.Highlight", "Glyph", "Transparent", "Caption", "TTimer"})
    EXPECT_EQ(plain.find(unwanted), std::string::npos) << unwanted << "\n" << plain;
  // Color has no default: both sets always carry it.
  EXPECT_NE(plain.find("Colors.Color = clBtnFace"), std::string::npos) << plain;
  EXPECT_NE(plain.find("PressedColors.Color = clBtnHighlight"), std::string::npos) << plain;

  // Every one of these values differs from its default, so each must be written and read back.
  b->SetGroupIndex(3);
  b->SetDown(true);
  b->SetFrameType(ftEnclosedFrame);
  b->SetActiveImage(aiMaskLight);
  b->SetMargin(-40);
  b->SetSpacing(9);
  b->SetFontShadow(clGray);
  b->SetCaption("&Open");
  b->PressedColors().SetGradation(true);
  b->Font().SetColor(clMaroon);
  // A 24-bit glyph is given here, and it comes back as 32 bits after the round trip.
  auto glyph = MakeGlyph(3, 2, clRed);
  glyph->SetPixelFormat(pf24bit);
  b->SetGlyph(glyph.get());
  const std::string text = WriteComponentText(&box);
  // GroupIndex must appear in the text before Down.
  EXPECT_LT(text.find("GroupIndex = 3"), text.find("Down = True")) << text;

  // Builds a new root from the text; root owns it.
  std::unique_ptr<TComponent> root = CreateComponentFromText(text);
  auto* other = dynamic_cast<TShineBox*>(root.get());
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(other->ControlCount(), 1);
  auto* copy = dynamic_cast<TShineSpeedButton*>(other->Controls(0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GroupIndex(), 3);
  EXPECT_TRUE(copy->Down());
  EXPECT_EQ(copy->FrameType(), ftEnclosedFrame);
  EXPECT_EQ(copy->ActiveImage(), aiMaskLight);
  EXPECT_EQ(copy->Margin(), -40);
  EXPECT_EQ(copy->Spacing(), 9);
  EXPECT_EQ(copy->FontShadow(), clGray);
  EXPECT_EQ(copy->Caption(), "&Open");
  EXPECT_TRUE(copy->PressedColors().Gradation());
  EXPECT_EQ(copy->Font().Color(), clMaroon);
  ASSERT_EQ(copy->Glyph().Width(), 3);
  EXPECT_EQ(copy->Glyph().PixelFormat(), pf32bit);
  // clRed read back in the 0x00RRGGBB layout at the glyph's last column.
  EXPECT_EQ(PixelAt(copy->Glyph(), 2, 1), 0xFF0000u);
  EXPECT_EQ(copy->BoundsRect(), Bounds(5, 6, 70, 30));
  // Writing the copy must give text identical to the original, so a second round trip stays
  // unchanged.
  EXPECT_EQ(WriteComponentText(other), text);
}

}  // namespace
}  // namespace bellcut::test
