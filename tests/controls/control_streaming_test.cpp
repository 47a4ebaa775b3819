// Controls read from and written to the text form format: TControl's own
// published properties, parents taken from the object nesting, alignment
// and anchors settled once loading ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/controls/ControlProperties.h"
#include "platform/controls/Controls.h"
#include "platform/controls/StreamingReader.h"
#include "platform/controls/StreamingWriter.h"
#include "platform/windowing/Desktop.h"
#include "tests/support/HandleGuard.h"

namespace bellcut {

// A windowed control that adds nothing but the class name the text names, so the reader can make
// the root object "Box" and take the children nested inside it.
class TStreamBox : public TCustomControl {
 public:
  BELLCUT_CLASS_NAME(TStreamBox)
  using TCustomControl::TCustomControl;
};

// A windowless control that counts its Loaded calls and keeps its bounds at that moment, so a test
// can see that loading ended once for it.
class TStreamDot : public TGraphicControl {
 public:
  BELLCUT_CLASS_NAME(TStreamDot)
  using TGraphicControl::TGraphicControl;
  int LoadedCalls = 0;
  TRect BoundsWhenLoaded{};
  // Calls the base first, so the count and the stored bounds reflect the state after the base's
  // own handling of the end of loading.
  void Loaded() override {
    TGraphicControl::Loaded();
    ++LoadedCalls;
    BoundsWhenLoaded = BoundsRect();
  }
};

namespace {

// Runs once during static initialisation and registers both classes, so CreateComponentFromText
// can resolve "TStreamBox" and "TStreamDot". Only TStreamDot also publishes Align (default alNone)
// and Anchors (default {akLeft, akTop}); these defaults decide what the writer leaves out, so
// Dot's default anchors are never written while Pin's empty set is.
const bool published = [] {
  TPublishedClass<TStreamBox, TCustomControl>();
  TPublishedClass<TStreamDot, TGraphicControl>()
      .Enumeration<TAlign>("Align", AlignInfo(), &TControl::Align, &TControl::SetAlign, alNone)
      .Set<TAnchorKind>("Anchors", AnchorKindInfo(), &TControl::Anchors, &TControl::SetAnchors,
                        TAnchors{akLeft, akTop});
  RegisterClass<TStreamBox>();
  RegisterClass<TStreamDot>();
  return true;
}();

// Dot gives no Top and a Left of 5, both overruled by alTop; Pin's "Anchors = []" differs from the
// published default and must survive both reading and writing.
constexpr const char* kText =
    "object Box: TStreamBox\n"
    "  Left = 10\n"
    "  Top = 20\n"
    "  Width = 300\n"
    "  Height = 200\n"
    "  Cursor = crHandPoint\n"
    "  HelpKeyword = 'topic'\n"
    "  object Dot: TStreamDot\n"
    "    Left = 5\n"
    "    Width = 50\n"
    "    Height = 10\n"
    "    Align = alTop\n"
    "  end\n"
    "  object Pin: TStreamDot\n"
    "    Left = 100\n"
    "    Top = 100\n"
    "    Width = 20\n"
    "    Height = 20\n"
    "    Anchors = []\n"
    "  end\n"
    "end\n";

class ControlStreamingTest : public test::GuardedTest {};

TEST_F(ControlStreamingTest, ReadsBoundsParentsAlignmentAndAnchors) {
  ResetDesktop(DesktopOptions{800, 600, false});
  // Using the flag makes sure the registration lambda has already run before the text is read.
  ASSERT_TRUE(published);
  std::unique_ptr<TComponent> root = CreateComponentFromText(kText);
  auto* box = dynamic_cast<TStreamBox*>(root.get());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->BoundsRect(), Bounds(10, 20, 300, 200));
  EXPECT_EQ(box->Cursor(), crHandPoint);
  // The text sets only HelpKeyword; the keyword help type comes from setting that property, not
  // from the text.
  EXPECT_EQ(box->HelpType(), htKeyword);
  ASSERT_EQ(box->ControlCount(), 2);
  auto* dot = dynamic_cast<TStreamDot*>(box->Controls(0));
  auto* pin = dynamic_cast<TStreamDot*>(box->Controls(1));
  ASSERT_NE(dot, nullptr);
  ASSERT_NE(pin, nullptr);
  EXPECT_EQ(dot->Parent(), box);
  EXPECT_FALSE(dot->Loading());
  EXPECT_EQ(dot->LoadedCalls, 1);
  // alTop takes the parent's full client width (300) and top 0 and keeps the height of 10, so Left
  // = 5 from the text is overwritten.
  EXPECT_EQ(dot->BoundsRect(), Bounds(0, 0, 300, 10));  // aligned once the load ended
  // The empty anchors read from the resource keep the pin's relative place.
  box->SetBounds(10, 20, 600, 400);
  // With no anchors the pin's centre keeps its relative place: centre x 110 of 300 becomes 220 of
  // 600, minus half the width 10 gives 210; centre y 110 of 200 becomes 220 of 400, giving 210.
  EXPECT_EQ(pin->BoundsRect(), Bounds(210, 210, 20, 20));
  EXPECT_EQ(dot->BoundsRect(), Bounds(0, 0, 600, 10));
}

TEST_F(ControlStreamingTest, WritesOnlyWhatDiffersFromTheDefaults) {
  ResetDesktop(DesktopOptions{800, 600, false});
  std::unique_ptr<TComponent> root = CreateComponentFromText(kText);
  const std::string text = WriteComponentText(root.get());
  // HelpType is expected in the output although the text never sets it, because reading
  // HelpKeyword changed it from its default.
  for (const char* wanted : {"Cursor = crHandPoint", "HelpType = htKeyword", "HelpKeyword = 'topic'", "Width = 300",
                             "object Dot: TStreamDot", "Align = alTop", "Anchors = []"})
    EXPECT_NE(text.find(wanted), std::string::npos) << wanted << "\n" << text;
  // Properties left at their published defaults must be absent, including Dot's implied {akLeft,
  // akTop}.
  for (const char* unwanted : {"HelpContext", "Hint", "Anchors = [akLeft, akTop]"})
    EXPECT_EQ(text.find(unwanted), std::string::npos) << unwanted << "\n" << text;
}

}  // namespace
}  // namespace bellcut
