// Images, panels, push buttons and speed buttons on a shown form: what they
// paint, how they size, click and group.
#include <gtest/gtest.h>

#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/JPEGImage.h"
#include "tests/controls/FormsFixture.h"

namespace bellcut::test {
namespace {

class StdCtrlsTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    form = TCustomForm::Create<TForm>(&Application);
    form->SetBorderStyle(bsNone);
    form->SetColor(clWhite);
    form->SetBounds(100, 100, 200, 150);
    form->Show();
  }
  void TearDown() override {
    TComponent::Destroy(form);
    FormsTest::TearDown();
  }
  template <class T>
  T* Add(int l, int t, int w, int h) {
    auto* c = TComponent::MakeOwned<T>(form);
    c->SetParent(form);
    c->SetBounds(l, t, w, h);
    return c;
  }
  COLORREF At(int x, int y) {
    desktop::Pump();
    return desktop::ScreenPixel(100 + x, 100 + y);
  }
  static void Quadrants(TBitmap& b) {  // 2 x 2: red, lime / blue, yellow
    b.SetPixelFormat(pf24bit);
    b.SetSize(2, 2);
    b.Canvas().SetPixels(0, 0, clRed);
    b.Canvas().SetPixels(1, 0, clLime);
    b.Canvas().SetPixels(0, 1, clBlue);
    b.Canvas().SetPixels(1, 1, clYellow);
  }
  TForm* form = nullptr;
};

// Graphic() stays null until Canvas() is first used; that call creates a bitmap the size of the
// control (37 x 21) and fills it white.
TEST_F(StdCtrlsTest, ImageCanvasCreatesAWhiteBitmapOfTheImageSize) {
  auto* img = Add<TImage>(0, 0, 37, 21);
  EXPECT_EQ(img->Picture()->Graphic(), nullptr);
  TCanvas& c = img->Canvas();
  auto* bmp = dynamic_cast<TBitmap*>(img->Picture()->Graphic());
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bmp->Width(), 37);
  EXPECT_EQ(bmp->Height(), 21);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 37; ++x) ASSERT_EQ(c.Pixels(x, y), clWhite) << x << "," << y;
  // The pixel is drawn through the canvas reference taken earlier, so a later Canvas() call must
  // return that same canvas and bitmap for the red to survive.
  c.SetPixels(3, 4, clRed);
  EXPECT_EQ(&img->Canvas(), &c) << "the second use keeps the bitmap";
  EXPECT_EQ(img->Canvas().Pixels(3, 4), clRed);
  EXPECT_EQ(At(3, 4), RGB(255, 0, 0)) << "drawing on the bitmap repaints the image";
  EXPECT_EQ(At(5, 5), RGB(255, 255, 255));

  // A JPEG graphic is not a TBitmap, so Canvas() has no bitmap to draw on and throws
  // EInvalidOperation instead of replacing the picture.
  TJPEGImage jpeg;
  img->Picture()->SetGraphic(&jpeg);
  EXPECT_THROW((void)img->Canvas(), EInvalidOperation);
}

TEST_F(StdCtrlsTest, ImageDrawsNaturalCentredOrStretchedAndAutoSizes) {
  TBitmap q;
  Quadrants(q);
  auto* img = Add<TImage>(10, 10, 40, 40);
  img->Picture()->SetGraphic(&q);
  // At natural size the 2 x 2 picture sits at the image's top-left corner (10,10): client (10,10)
  // is its red pixel and (11,11) its yellow one.
  EXPECT_EQ(At(10, 10), RGB(255, 0, 0));
  EXPECT_EQ(At(11, 11), RGB(255, 255, 0));
  EXPECT_EQ(At(12, 12), RGB(255, 255, 255)) << "natural size: the rest shows the form";

  // Centring puts the picture at offset (40 - 2) / 2 = 19 inside the 40 x 40 image, so it covers
  // client pixels 29 and 30.
  img->SetCenter(true);
  EXPECT_EQ(At(29, 29), RGB(255, 0, 0));
  EXPECT_EQ(At(30, 30), RGB(255, 255, 0));

  // Stretching scales each source pixel to a 20 x 20 block, so the image's corner pixels 10 and 49
  // show the four quadrant colours.
  img->SetStretch(true);
  EXPECT_EQ(At(10, 10), RGB(255, 0, 0));
  EXPECT_EQ(At(49, 10), RGB(0, 255, 0));
  EXPECT_EQ(At(10, 49), RGB(0, 0, 255));
  EXPECT_EQ(At(49, 49), RGB(255, 255, 0));

  // AutoSize shrinks the control to the 2 x 2 picture at once, and it resizes again to 64 x 48
  // when a larger graphic is assigned.
  img->SetAutoSize(true);
  EXPECT_EQ(img->Width(), 2);
  EXPECT_EQ(img->Height(), 2);
  TBitmap big;
  big.SetSize(64, 48);
  img->Picture()->SetGraphic(&big);
  EXPECT_EQ(img->Width(), 64);
  EXPECT_EQ(img->Height(), 48);
}

TEST_F(StdCtrlsTest, ImageCoversItsWholeRectOnlyWithAnOpaqueBitmapOverAllOfIt) {
  // A parent leaves out its own drawing under such an image: a wrong yes
  // would show stale pixels wherever the picture does not reach.
  struct Case {
    const char* name;
    int pictureW, pictureH;
    bool stretch, center, transparent, jpeg, copyModeSrc;
    bool covers;
  };
  // A natural picture covers the image only when it is at least 40 pixels in both dimensions: 39 x
  // 40 fails. A centred 44 x 39 picture is one row short. Transparency, a JPEG graphic, a copy
  // mode other than a plain copy, or an empty bitmap each give no.
  const Case cases[] = {
      {"stretched", 2, 2, true, false, false, false, true, true},
      {"natural, as large", 40, 40, false, false, false, false, true, true},
      {"natural, larger", 60, 50, false, false, false, false, true, true},
      {"natural, smaller", 39, 40, false, false, false, false, true, false},
      {"centred, larger", 44, 44, false, true, false, false, true, true},
      {"centred, one short", 44, 39, false, true, false, false, true, false},
      {"transparent", 2, 2, true, false, true, false, true, false},
      {"JPEG picture", 2, 2, true, false, false, true, true, false},
      {"copy mode not a plain copy", 2, 2, true, false, false, false, false, false},
      {"empty bitmap", 0, 0, true, false, false, false, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto* img = Add<TImage>(10, 10, 40, 40);
    img->SetStretch(k.stretch);
    img->SetCenter(k.center);
    TBitmap bitmap;
    bitmap.SetSize(k.pictureW, k.pictureH);
    if (k.jpeg) {
      TJPEGImage jpeg;
      jpeg.Assign(&bitmap);
      img->Picture()->SetGraphic(&jpeg);
    } else {
      img->Picture()->SetGraphic(&bitmap);
    }
    img->SetTransparent(k.transparent);
    // SRCAND merges the picture with the pixels already underneath, so the result depends on what
    // the parent drew first.
    if (!k.copyModeSrc) img->TGraphicControl::Canvas().SetCopyMode(SRCAND);
    EXPECT_EQ(img->PaintsWholeRect(), k.covers);
    // Each case's image is destroyed before the next case, so only one image sits at that
    // rectangle at a time.
    TComponent::Destroy(img);
  }
  auto* none = Add<TImage>(10, 10, 40, 40);
  EXPECT_FALSE(none->PaintsWholeRect()) << "no picture";
}

TEST_F(StdCtrlsTest, PanelPaintsColourBevelAndCaption) {
  struct Case {
    TPanelBevel Outer;
    COLORREF TopLeft, BottomRight;
  };
  const COLORREF hi = ColorToRGB(clBtnHighlight);
  const COLORREF sh = ColorToRGB(clBtnShadow);
  const COLORREF blue = RGB(0, 0, 255);
  // Each case gives the outer corner colours. The top-left pixel (20,20) and the bottom-right
  // pixel (79,59) lie on the bevel, so for bvNone both show the panel's blue.
  const Case cases[] = {{bvRaised, hi, sh}, {bvLowered, sh, hi}, {bvNone, blue, blue}};
  auto* p = Add<TPanel>(20, 20, 60, 40);
  p->SetColor(clBlue);
  EXPECT_EQ(p->BevelOuter(), bvRaised) << "raised by default";
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Outer));
    p->SetBevelOuter(c.Outer);
    EXPECT_EQ(At(20, 20), c.TopLeft);
    EXPECT_EQ(At(79, 59), c.BottomRight);
    // (22,22) lies inside the border, so it shows the panel colour whatever the outer bevel is.
    EXPECT_EQ(At(22, 22), blue);
  }
  // A caption is drawn centred in the font colour.
  p->Font().SetColor(clWhite);
  p->Font().SetHeight(-14);
  p->SetCaption("WWWW");
  desktop::Pump();
  // Counts white caption pixels across the panel and those left of x = 50, the panel's centre (20
  // + 60 / 2).
  int white = 0;
  int whiteLeftHalf = 0;
  for (int y = 20; y < 60; ++y)
    for (int x = 20; x < 80; ++x)
      if (desktop::ScreenPixel(100 + x, 100 + y) == RGB(255, 255, 255)) {
        ++white;
        whiteLeftHalf += x < 50 ? 1 : 0;
      }
  EXPECT_GT(white, 10);
  // A centred caption puts about half its pixels on each side. For example, 60 white pixels expect
  // about 30 on the left, within 60 / 3 + 2 = 22.
  EXPECT_NEAR(whiteLeftHalf * 2, white, white / 3 + 2) << "centred";
}

TEST_F(StdCtrlsTest, ButtonClicksOnReleaseInside) {
  auto* b = Add<TButton>(10, 10, 75, 25);
  int clicks = 0;
  b->OnClick = [&](TObject* Sender) {
    EXPECT_EQ(Sender, b);
    ++clicks;
  };
  // Screen (120,120) is client (20,20), inside the button's rectangle from (10,10) to (85,35).
  desktop::Click(100 + 20, 100 + 20);
  desktop::Pump();
  EXPECT_EQ(clicks, 1);

  // Press inside, leave, release outside: no click, and the face comes back up.
  desktop::MoveMouse(120, 120);
  desktop::PressMouse(desktop::MouseButton::Left);
  desktop::Pump();
  EXPECT_TRUE(b->Pressed());
  // The corner is recorded while the face is sunken, so that after release it can be checked that
  // the corner has changed back.
  const COLORREF pressedCorner = At(10, 10);
  // Screen (180,180) is client (80,80), outside the button, so the press is lifted while the
  // button is still held.
  desktop::MoveMouse(180, 180);
  desktop::Pump();
  EXPECT_FALSE(b->Pressed());
  desktop::ReleaseMouse(desktop::MouseButton::Left);
  desktop::Pump();
  EXPECT_EQ(clicks, 1);
  EXPECT_NE(At(10, 10), pressedCorner) << "the sunken edge turns raised again";
}

TEST_F(StdCtrlsTest, ExceptionFromAClickHandlerIsShownAndTheLoopGoesOn) {
  auto* b = Add<TButton>(10, 10, 75, 25);
  b->OnClick = [](TObject*) { throw EInvalidOperation("click failed"); };
  desktop::Click(100 + 20, 100 + 20);
  // The throwing handler must not end ProcessMessages; the responder records one error dialog
  // carrying the exception's message.
  Application.ProcessMessages();
  ASSERT_EQ(responder->Shown.size(), 1u);
  EXPECT_EQ(responder->Shown[0].Kind, DialogKind::Error);
  EXPECT_EQ(responder->Shown[0].Text, "click failed");
  // After the failed handler the button is not left in its pressed state.
  EXPECT_FALSE(b->Pressed());
}

// Records the group notifications a parent's controls receive.
class TGroupSpy : public TGraphicControl {
 public:
  BELLCUT_CLASS_NAME(TGroupSpy)
  explicit TGroupSpy(TComponent* AOwner) : TGraphicControl(AOwner) {}
  // WParam and LParam are stored before the message is passed on, so the base class still handles
  // it as usual.
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == CM_BUTTONPRESSED) seen.emplace_back(Message.WParam, Message.LParam);
    TGraphicControl::Dispatch(Message);
  }
  std::vector<std::pair<WPARAM, LPARAM>> seen;
};

class SpeedButtonTest : public StdCtrlsTest {
 protected:
  void SetUp() override {
    StdCtrlsTest::SetUp();
    for (int i = 0; i < 3; ++i) {
      // The three buttons sit at client x 10, 40 and 70, each 25 wide, all in group 1; each click
      // handler counts for its own index.
      b[i] = Add<TSpeedButton>(10 + 30 * i, 10, 25, 25);
      b[i]->SetGroupIndex(1);
      b[i]->OnClick = [this, i](TObject*) { ++clicks[i]; };
    }
    // The spy sits at x 150, away from the buttons, so it receives only the group notifications
    // and no clicks.
    spy = Add<TGroupSpy>(150, 10, 10, 10);
  }
  void ClickOn(int i) {
    // The point is about the centre of button i. For example, i = 2 gives screen x 182, client 82,
    // inside 70..95.
    desktop::Click(100 + 10 + 30 * i + 12, 100 + 20);
    desktop::Pump();
  }
  std::array<bool, 3> Downs() const { return {b[0]->Down(), b[1]->Down(), b[2]->Down()}; }

  TSpeedButton* b[3] = {};
  int clicks[3] = {};
  TGroupSpy* spy = nullptr;
};

TEST_F(SpeedButtonTest, ClickInAGroupMakesOneButtonDown) {
  ClickOn(1);
  EXPECT_EQ(Downs(), (std::array<bool, 3>{false, true, false}));
  ClickOn(0);
  EXPECT_EQ(Downs(), (std::array<bool, 3>{true, false, false}));
  ClickOn(0);
  EXPECT_EQ(Downs(), (std::array<bool, 3>{true, false, false})) << "without AllowAllUp the down button stays down";
  EXPECT_EQ(clicks[0], 2) << "and still clicks";
  // The down button of a group reports bsExclusive rather than bsDown.
  EXPECT_EQ(b[0]->State(), bsExclusive);
  EXPECT_EQ(b[1]->State(), bsUp);

  // Every control of the parent heard each button going down, naming it.
  ASSERT_FALSE(spy->seen.empty());
  // The last notification names group index 1 in WParam and the button that went down, b[0], in
  // LParam.
  EXPECT_EQ(spy->seen.back(), (std::pair<WPARAM, LPARAM>{1, reinterpret_cast<LPARAM>(b[0])}));
}

TEST_F(SpeedButtonTest, AllowAllUpSpreadsToTheGroupAndLetsTheDownButtonGoUp) {
  b[2]->SetAllowAllUp(true);
  EXPECT_TRUE(b[0]->AllowAllUp()) << "the group took the setting over";
  EXPECT_TRUE(b[1]->AllowAllUp());
  ClickOn(1);
  // With AllowAllUp set, a second click on the down button raises it again, and the click still
  // counts.
  ClickOn(1);
  EXPECT_EQ(Downs(), (std::array<bool, 3>{false, false, false}));
  EXPECT_EQ(clicks[1], 2);
}

TEST_F(SpeedButtonTest, DownOutsideAGroupAndChangingGroups) {
  auto* lone = Add<TSpeedButton>(100, 50, 25, 25);
  // No group index is set on this button, so SetDown(true) does not hold.
  lone->SetDown(true);
  EXPECT_FALSE(lone->Down()) << "a button outside a group never stays down";
  int loneClicks = 0;
  lone->OnClick = [&](TObject*) { ++loneClicks; };
  // Screen (210,160) is client (110,60), inside the lone button at 100..125, 50..75.
  desktop::Click(100 + 110, 100 + 60);
  desktop::Pump();
  EXPECT_EQ(loneClicks, 1);
  EXPECT_FALSE(lone->Down());
  EXPECT_EQ(lone->State(), bsUp);

  // A down button moving into another group announces itself there.
  b[0]->SetDown(true);
  auto* other = Add<TSpeedButton>(100, 100, 25, 25);
  other->SetGroupIndex(2);
  // other goes down in group 2, which leaves group 1 alone; only after it moves to group 1 does
  // b[0] pop up.
  other->SetDown(true);
  EXPECT_TRUE(b[0]->Down());
  other->SetGroupIndex(1);
  EXPECT_FALSE(b[0]->Down()) << "the group's down button popped up";
  EXPECT_TRUE(other->Down());
}

TEST_F(SpeedButtonTest, AStandInButtonAnnouncesAnotherButtonsState) {
  // How a button of another class takes part in a group: a speed button
  // made for the moment carries its settings to the parent's controls.
  b[0]->SetDown(true);
  auto proxy = std::make_unique<TSpeedButton>(nullptr);
  form->InsertControl(proxy.get());
  proxy->SetGroupIndex(1);
  proxy->SetAllowAllUp(true);
  proxy->SetDown(true);
  form->RemoveControl(proxy.get());
  proxy.reset();
  EXPECT_EQ(Downs(), (std::array<bool, 3>{false, false, false}));
  EXPECT_TRUE(b[1]->AllowAllUp());
  ClickOn(2);
  EXPECT_TRUE(b[2]->Down());
}

TEST_F(SpeedButtonTest, DragOffAndReleaseOutsideDoesNotClick) {
  // Client (22,20) is inside b[0]. Moving to client (22,120) takes the pointer off the button
  // while it is held, so its state returns to bsUp.
  desktop::MoveMouse(100 + 22, 100 + 20);
  desktop::PressMouse(desktop::MouseButton::Left);
  desktop::Pump();
  EXPECT_EQ(b[0]->State(), bsDown);
  desktop::MoveMouse(100 + 22, 100 + 120);
  desktop::Pump();
  EXPECT_EQ(b[0]->State(), bsUp);
  desktop::ReleaseMouse(desktop::MouseButton::Left);
  desktop::Pump();
  EXPECT_EQ(clicks[0], 0);
  EXPECT_FALSE(b[0]->Down());
}

TEST_F(SpeedButtonTest, IdleProcessingTellsAFlatButtonThePointerIsOver) {
  b[2]->SetFlat(true);
  // (70,10) is the top-left corner of b[2], which shows the white form while the flat button has
  // no edge.
  const COLORREF flat = At(70, 10);
  EXPECT_EQ(flat, RGB(255, 255, 255)) << "a flat transparent button shows no edge while the pointer is away";
  // Client (80,20) is inside b[2], so after the idle step the button knows the pointer is over it
  // and draws a highlight edge.
  desktop::MoveMouse(100 + 80, 100 + 20);
  for (int i = 0; i < 3; ++i) Application.HandleMessage();  // the move, then the idle step
  EXPECT_TRUE(b[2]->MouseInControl());
  EXPECT_EQ(At(70, 10), ColorToRGB(clBtnHighlight));
  // Client (190,140) is outside every button, so the corner goes back to the colour recorded
  // before.
  desktop::MoveMouse(100 + 190, 100 + 140);
  for (int i = 0; i < 3; ++i) Application.HandleMessage();
  EXPECT_FALSE(b[2]->MouseInControl());
  EXPECT_EQ(At(70, 10), flat);
}

TEST_F(SpeedButtonTest, DownButtonPaintsSunken) {
  // (10,10) and (34,34) are b[0]'s top-left and bottom-right corners; going down swaps their
  // highlight and shadow colours.
  const COLORREF upCorner = At(10, 10);
  EXPECT_EQ(upCorner, ColorToRGB(clBtnHighlight));
  b[0]->SetDown(true);
  EXPECT_EQ(At(10, 10), ColorToRGB(clBtnShadow));
  EXPECT_EQ(At(34, 34), ColorToRGB(clBtnHighlight));
}

}  // namespace
}  // namespace bellcut::test
