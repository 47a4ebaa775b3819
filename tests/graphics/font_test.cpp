/*
 * Checks TFont's defaults, the rounding between Size and Height, that its setters notify only when
 * a value really changes, and how its font handle follows the logical font, counted through
 * LiveHandleCount. A handle is kept while nothing in the logical font changes and is released at
 * once on a change or on Assign. A new one is made only when Handle is asked for again. The last
 * test covers the lower layer that the handles come from: CreateFontIndirect, DeleteObject and
 * DeleteFont.
 */
#include "platform/graphics/Font.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/base/Exceptions.h"
#include "platform/gdi/FontObjects.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Handles.h"
#include "tests/support/HandleGuard.h"

namespace bellcut {
namespace {

// Tests compare this count with one taken at their start, so fonts alive elsewhere do not matter.
std::size_t LiveFonts() { return LiveHandleCount(HandleKind::Font); }

class Font : public test::GuardedTest {};

TEST_F(Font, DefaultsAreThePlatformDefaultFont) {
  TFont font;
  EXPECT_EQ(font.Name(), "MS Sans Serif");
  EXPECT_EQ(font.Height(), -11);
  // At 96 pixels per inch, Height -11 gives Size 11*72/96 = 8.25, rounded to 8.
  EXPECT_EQ(font.Size(), 8);
  EXPECT_EQ(font.Color(), clWindowText);
  EXPECT_EQ(font.Charset(), DEFAULT_CHARSET);
  EXPECT_TRUE(font.Style().Empty());
  EXPECT_EQ(font.Pitch(), fpDefault);
}

TEST_F(Font, SizeAndHeightConvertWithRounding) {
  struct Case {
    int ppi, height, size;
  };
  // Height -> Size: -Height * 72 / ppi, rounded half away from zero.
  for (const Case c : {Case{96, -11, 8}, Case{96, -12, 9}, Case{96, -13, 10}, Case{96, -16, 12},
                       Case{96, -27, 20}, Case{120, -20, 12}, Case{96, 11, -8}, Case{96, 0, 0}}) {
    TFont font;
    font.SetPixelsPerInch(c.ppi);
    font.SetHeight(c.height);
    // Example: -13 at 96 gives 13*72/96 = 9.75, so 10; a positive Height of 11 gives -8.25, so -8,
    // the sign flipping.
    EXPECT_EQ(font.Size(), c.size) << "height " << c.height << " at " << c.ppi;
  }
  // Size -> Height: -Size * ppi / 72, rounded the same way.
  for (const Case c : {Case{96, -11, 8}, Case{96, -12, 9}, Case{96, -13, 10}, Case{96, -27, 20},
                       Case{120, -20, 12}, Case{72, -9, 9}, Case{96, 15, -11}}) {
    TFont font;
    font.SetPixelsPerInch(c.ppi);
    font.SetSize(c.size);
    // Example: Size 10 at 96 gives -10*96/72 = -13.33, so -13; Size -11 gives 14.67, so 15.
    EXPECT_EQ(font.Height(), c.height) << "size " << c.size << " at " << c.ppi;
  }
}

TEST_F(Font, SettersNotifyOnlyOnChange) {
  struct Case {
    const char* what;
    std::function<void(TFont&)> set;
  };
  // Each setter takes a value other than the default, so the first call is a change and the
  // second, with the same value, must stay silent.
  const Case cases[] = {
      {"name", [](TFont& f) { f.SetName("ＭＳ Ｐゴシック"); }},
      {"height", [](TFont& f) { f.SetHeight(-12); }},
      {"size", [](TFont& f) { f.SetSize(20); }},
      {"colour", [](TFont& f) { f.SetColor(clGreen); }},
      {"style", [](TFont& f) { f.SetStyle({fsBold}); }},
      {"charset", [](TFont& f) { f.SetCharset(SHIFTJIS_CHARSET); }},
      {"pitch", [](TFont& f) { f.SetPitch(fpFixed); }},
  };
  for (const Case& c : cases) {
    TFont font;
    int calls = 0;
    TObject* sender = nullptr;
    font.OnChange = [&](TObject* s) { ++calls; sender = s; };
    c.set(font);
    EXPECT_EQ(calls, 1) << c.what;
    EXPECT_EQ(sender, &font) << c.what;
    c.set(font);  // the same value again
    EXPECT_EQ(calls, 1) << c.what << " set twice";
  }
}

TEST_F(Font, HandleFollowsTheLogicalFontAndNeverLeaks) {
  const std::size_t before = LiveFonts();
  {
    TFont font;
    font.SetName("ＭＳ Ｐゴシック");
    font.SetHeight(-12);
    font.SetCharset(SHIFTJIS_CHARSET);
    font.SetStyle({fsBold, fsUnderline});
    const HFONT first = font.Handle();
    EXPECT_EQ(font.Handle(), first) << "one handle while nothing changes";
    EXPECT_EQ(LiveFonts(), before + 1);
    const LogFont* lf = LogFontFromHandle(first);
    ASSERT_NE(lf, nullptr);
    EXPECT_EQ(lf->FaceName, "ＭＳ Ｐゴシック");
    EXPECT_EQ(lf->Height, -12);
    // fsBold becomes weight 700 in the logical font.
    EXPECT_EQ(lf->Weight, 700);
    EXPECT_TRUE(lf->Underline);
    EXPECT_FALSE(lf->Italic);
    EXPECT_EQ(lf->CharSet, SHIFTJIS_CHARSET);

    font.SetColor(clRed);  // not part of the logical font
    EXPECT_EQ(font.Handle(), first);

    // A change to the logical font releases the old handle at once, so the count drops before
    // Handle is called again.
    font.SetHeight(-20);
    EXPECT_EQ(LogFontFromHandle(first), nullptr) << "the old handle is released on change";
    EXPECT_EQ(LiveFonts(), before);
    const HFONT second = font.Handle();
    ASSERT_NE(LogFontFromHandle(second), nullptr);
    EXPECT_EQ(LogFontFromHandle(second)->Height, -20);
    EXPECT_EQ(LiveFonts(), before + 1);
  }
  EXPECT_EQ(LiveFonts(), before) << "the destructor releases the handle";
}

TEST_F(Font, AssignCopiesEverythingAndNotifiesOnce) {
  TFont source;
  source.SetName("ＭＳ Ｐゴシック");
  source.SetHeight(-27);
  source.SetStyle({fsBold, fsItalic});
  source.SetCharset(SHIFTJIS_CHARSET);
  source.SetColor(clGreen);
  source.SetPitch(fpVariable);

  const std::size_t before = LiveFonts();
  TFont target;
  // Taking a handle first shows that Assign releases it: afterwards the count is back to where it
  // was before target existed.
  const HFONT old = target.Handle();
  int calls = 0;
  target.OnChange = [&](TObject*) { ++calls; };
  target.Assign(&source);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(target.Name(), "ＭＳ Ｐゴシック");
  EXPECT_EQ(target.Height(), -27);
  EXPECT_EQ(target.Style(), (TFontStyles{fsBold, fsItalic}));
  EXPECT_EQ(target.Charset(), SHIFTJIS_CHARSET);
  EXPECT_EQ(target.Color(), clGreen);
  EXPECT_EQ(target.Pitch(), fpVariable);
  EXPECT_EQ(LogFontFromHandle(old), nullptr) << "a handle of the old face must not survive";
  EXPECT_EQ(target.ToLogFont(), source.ToLogFont());
  EXPECT_EQ(LiveFonts(), before);

  TFont other;
  EXPECT_THROW(other.Assign(nullptr), EConvertError);
}

class FontObjects : public test::GuardedTest {};

TEST_F(FontObjects, DeleteObjectReleasesFontHandlesOnce) {
  const std::size_t before = LiveFonts();
  LogFont lf;
  lf.FaceName = "Courier New";
  lf.Height = 14;
  const HFONT font = CreateFontIndirect(lf);
  EXPECT_EQ(LiveFonts(), before + 1);
  ASSERT_NE(LogFontFromHandle(font), nullptr);
  EXPECT_EQ(*LogFontFromHandle(font), lf);
  EXPECT_EQ(GdiObjectKind(font), HandleKind::Font);
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_EQ(LiveFonts(), before);
  // Once deleted, a handle is unknown: deleting it again by either call fails, as does deleting
  // null, and it has no logical font.
  EXPECT_FALSE(DeleteObject(font)) << "a second delete is refused";
  EXPECT_FALSE(DeleteFont(font));
  EXPECT_EQ(LogFontFromHandle(font), nullptr);
  EXPECT_EQ(LogFontFromHandle(nullptr), nullptr);
  EXPECT_FALSE(DeleteFont(nullptr));
}

}  // namespace
}  // namespace bellcut
