// Forms and the application: a form loaded from a text resource and shown
// on the headless desktop, client sizes, the creation order of
// Application.CreateForm, OnCreate failures, closing, the form's canvas and
// the idle ending of Run.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/Streaming.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/Bitmap.h"
#include "tests/controls/FormsFixture.h"

namespace bellcut::test {
namespace {

// A process-wide event log built on first use; SetUp clears it before each test, and the forms'
// constructors and handlers append to it.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

class TTestForm1;
// The reference that CreateForm fills in; TTestForm1's constructor reads it to log whether it was
// set before the constructor body ran.
TTestForm1* TestForm1 = nullptr;

// A form built like the program's main window: a client-aligned panel with
// two stretched images and a hidden button, a hidden panel with an
// auto-sized image, and a 20 ms timer.
class TTestForm1 : public TForm {
 public:
  // The name given here matches "TTestForm1" in the resource's object line and in
  // RegisterFormResource.
  BELLCUT_CLASS_NAME(TTestForm1)
  explicit TTestForm1(TComponent* AOwner) : TForm(AOwner) {
    // Logged before ReadResource, so it shows whether CreateForm set TestForm1 before running the
    // constructor body.
    Log().push_back(std::string("reference ") + (TestForm1 == this ? "set" : "unset"));
    // Builds the children from the registered resource and binds the published fields and
    // handlers; the fields stay null until this returns.
    ReadResource();
    Log().push_back(std::string("body, fields ") + (Panel2 && Image1 && Image2 && Image3 && Button1 && Timer1 ? "set" : "unset"));
  }
  // Bound to OnCreate by the resource; the static flags let a test make it throw, ask a question
  // or close the form during creation.
  void FormCreate(TObject*) {
    Log().push_back(std::string("FormCreate, main form ") + (Application.MainForm() == this ? "yes" : "no") +
                    ", handle " + (HandleAllocated() ? "yes" : "no"));
    if (FailCreate) throw EInvalidOperation("creation failed");
    if (AskInCreate) Answer = MessageDlg("?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0);
    if (CloseInCreate) Close();
  }
  // Bound to Timer1's OnTimer; once CloseAfter is positive, every tick from that count on closes
  // the form.
  void Timer1Timer(TObject* Sender) {
    EXPECT_EQ(Sender, Timer1);
    ++Ticks;
    if (CloseAfter > 0 && Ticks >= CloseAfter) Close();
  }
  void Button1Click(TObject*) { ++Clicks; }

  TPanel* Panel2 = nullptr;
  TImage* Image3 = nullptr;
  TImage* Image2 = nullptr;
  TButton* Button1 = nullptr;
  TPanel* Panel1 = nullptr;
  TImage* Image1 = nullptr;
  TTimer* Timer1 = nullptr;
  int Ticks = 0;
  int Clicks = 0;
  // Static so tests can set them before CreateForm constructs the form; SetUp resets them for each
  // test.
  static inline int CloseAfter = 0;
  static inline bool FailCreate = false;
  static inline bool CloseInCreate = false;
  static inline bool AskInCreate = false;
  // The answer to the question asked in FormCreate when AskInCreate is set.
  int Answer = 0;
};

// A form that asks for OnCreate at the end of its resource.
class TOldOrderForm : public TForm {
 public:
  BELLCUT_CLASS_NAME(TOldOrderForm)
  explicit TOldOrderForm(TComponent* AOwner) : TForm(AOwner) {
    // Its resource sets OldCreateOrder, so OnCreate fires inside ReadResource and "FormCreate" is
    // logged before "body".
    ReadResource();
    Log().push_back("body");
  }
  void FormCreate(TObject*) { Log().push_back("FormCreate"); }
};

// A form whose resource cannot be read.
class TBrokenForm : public TForm {
 public:
  // The resource registered for this name holds an unknown property, so the ReadResource in the
  // constructor throws.
  BELLCUT_CLASS_NAME(TBrokenForm)
  explicit TBrokenForm(TComponent* AOwner) : TForm(AOwner) { ReadResource(); }
};

// 4 x 2 picture: left half red, right half blue.
std::string PictureHex() {
  // 24-bit pixels, filled per row: x 0 and 1 red, x 2 and 3 blue, on both rows.
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) b.Canvas().SetPixels(x, y, x < 2 ? clRed : clBlue);
  TMemoryStream s;
  b.SaveToStream(s);
  // The saved bitmap bytes are wrapped together with the class name as a Picture.Data payload.
  const auto data = EncodePictureData("TBitmap", s.Data());
  static const char* digits = "0123456789ABCDEF";
  std::string hex;
  // Each byte becomes two upper-case hex digits, high nibble first; for example 0x3A becomes "3A".
  for (std::uint8_t v : data) {
    hex += digits[v >> 4];
    hex += digits[v & 15];
  }
  return hex;
}

// The main test form's resource; its numbers drive the expectations: a 300 x 200 client area at
// (100, 50), two client-aligned images on a lime panel, and a 20 ms timer, with the picture hex
// spliced in at Picture.Data.
std::string FormText() {
  return R"(object TestForm1: TTestForm1
  Left = 100
  Top = 50
  BorderStyle = bsToolWindow
  Caption = 'Test '#12479#12523#12493#12514
  ClientHeight = 200
  ClientWidth = 300
  Color = clWhite
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'MS PGothic'
  Font.Style = []
  FormStyle = fsStayOnTop
  HorzScrollBar.Visible = False
  VertScrollBar.Visible = False
  OldCreateOrder = False
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 12
  object Panel2: TPanel
    Left = 0
    Top = 0
    Width = 300
    Height = 200
    Align = alClient
    BevelOuter = bvNone
    Color = clLime
    TabOrder = 0
    object Image3: TImage
      Left = 0
      Top = 0
      Width = 300
      Height = 200
      Align = alClient
      Stretch = True
      Picture.Data = {)" +
         PictureHex() + R"(}
    end
    object Image2: TImage
      Left = 0
      Top = 0
      Width = 300
      Height = 200
      Align = alClient
    end
    object Button1: TButton
      Left = 110
      Top = 90
      Width = 74
      Height = 20
      Anchors = []
      Caption = #20445#23384
      TabOrder = 0
      Visible = False
      OnClick = Button1Click
    end
  end
  object Panel1: TPanel
    Left = 212
    Top = 0
    Width = 300
    Height = 300
    Color = clWhite
    TabOrder = 1
    Visible = False
    object Image1: TImage
      Left = 0
      Top = 0
      Width = 300
      Height = 300
      AutoSize = True
      Stretch = True
    end
  end
  object Timer1: TTimer
    Interval = 20
    OnTimer = Timer1Timer
  end
end
)";
}

// Class and resource registration is global, so it runs once per process even though each test's
// SetUp calls it.
void RegisterTestForms() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterStandardComponents();
    // Each name must match the resource's object and handler names, which is how ReadResource
    // fills the fields and binds the events.
    TPublishedClass<TTestForm1, TForm>()
        .Field("Panel2", &TTestForm1::Panel2)
        .Field("Image3", &TTestForm1::Image3)
        .Field("Image2", &TTestForm1::Image2)
        .Field("Button1", &TTestForm1::Button1)
        .Field("Panel1", &TTestForm1::Panel1)
        .Field("Image1", &TTestForm1::Image1)
        .Field("Timer1", &TTestForm1::Timer1)
        .Method("FormCreate", &TTestForm1::FormCreate)
        .Method("Timer1Timer", &TTestForm1::Timer1Timer)
        .Method("Button1Click", &TTestForm1::Button1Click);
    RegisterFormResource("TTestForm1", FormText());
    TPublishedClass<TOldOrderForm, TForm>().Method("FormCreate", &TOldOrderForm::FormCreate);
    RegisterFormResource("TOldOrderForm",
                         "object OldOrderForm: TOldOrderForm\n  OldCreateOrder = True\n  OnCreate = FormCreate\nend\n");
    TPublishedClass<TBrokenForm, TForm>();
    // NoSuchProperty is not a property of the form, so reading this resource fails.
    RegisterFormResource("TBrokenForm", "object BrokenForm: TBrokenForm\n  NoSuchProperty = 1\nend\n");
  });
}

class FormTest : public FormsTest {
 protected:
  // The log, the global reference and the static flags outlive each test, so they are reset here
  // after the base setup and registration.
  void SetUp() override {
    FormsTest::SetUp();
    RegisterTestForms();
    Log().clear();
    TestForm1 = nullptr;
    TTestForm1::CloseAfter = 0;
    TTestForm1::FailCreate = false;
    TTestForm1::CloseInCreate = false;
    TTestForm1::AskInCreate = false;
    Application.SetTitle(FromUtf8("タイトル"));
  }
};

TEST_F(FormTest, ResourceBuildsTheFormAndRunShowsIt) {
  Application.Initialize();
  Application.CreateForm(TestForm1);
  TTestForm1& f = *TestForm1;
  EXPECT_EQ(f.Caption(), FromUtf8("Test タルネモ"));
  EXPECT_EQ(f.BorderStyle(), bsToolWindow);
  EXPECT_EQ(f.Color(), clWhite);
  EXPECT_EQ(f.Font().Charset(), SHIFTJIS_CHARSET);
  EXPECT_EQ(f.Font().Height(), -12);
  EXPECT_FALSE(f.HorzScrollBar()->Visible());
  EXPECT_EQ(f.TextHeight(), 12);
  EXPECT_EQ(f.ClientWidth(), 300);
  EXPECT_EQ(f.ClientHeight(), 200);
  // Outer size of a tool window: 300 + 6 = 306 wide and 200 + 23 = 223 tall.
  EXPECT_EQ(f.Width(), 306);
  EXPECT_EQ(f.Height(), 223);
  EXPECT_EQ(f.Left(), 100);
  EXPECT_EQ(f.Top(), 50);
  EXPECT_EQ(f.Panel2->Parent(), &f);
  EXPECT_EQ(f.Image3->Parent(), f.Panel2);
  EXPECT_EQ(f.Button1->Caption(), FromUtf8("保存"));
  EXPECT_TRUE(f.Button1->Anchors().Empty());
  EXPECT_FALSE(f.Button1->Visible());
  EXPECT_FALSE(f.Panel1->Visible());
  EXPECT_EQ(f.Image1->Parent(), f.Panel1);
  EXPECT_TRUE(f.Image1->AutoSize());
  EXPECT_EQ(f.Image3->Picture()->Width(), 4);
  EXPECT_TRUE(f.Timer1->Armed()) << "the resource's timer ticks from the load on";
  EXPECT_EQ(f.Timer1->Interval(), 20u);
  EXPECT_EQ(Application.MainForm(), &f);
  EXPECT_TRUE(f.HandleAllocated());
  EXPECT_FALSE(f.Visible()) << "shown by Run";
  // The resource's FormStyle and BorderStyle show up as extended window styles.
  EXPECT_NE(GetWindowLongPtr(f.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_NE(GetWindowLongPtr(f.Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);

  // The second tick looks at the screen, the fifth closes the main form.
  TTestForm1::CloseAfter = 5;
  COLORREF left = 0, right = 0, outside = 0;
  // Replaces the resource's handler with one that still calls Timer1Timer, so counting and closing
  // keep working, and adds a look at the screen on the second tick.
  f.Timer1->SetOnTimer([&](TObject* Sender) {
    f.Timer1Timer(Sender);
    if (f.Ticks != 2) return;
    const TPoint o = ClientOnScreen(f);
    // The 4 x 2 picture stretched over 300 pixels is red for x below 150 and blue above, so x 10
    // reads red and x 290 blue; 20 pixels left of the client area lies outside it.
    left = desktop::ScreenPixel(o.X + 10, o.Y + 100);
    right = desktop::ScreenPixel(o.X + 290, o.Y + 100);
    outside = desktop::ScreenPixel(o.X - 20, o.Y + 100);
  });
  // Run shows the main form; closing it on the fifth tick ends the run.
  Application.Run();
  EXPECT_TRUE(Application.Terminated());
  EXPECT_EQ(f.Ticks, 5);
  EXPECT_EQ(left, RGB(255, 0, 0)) << "the stretched picture shows through the empty image above it";
  EXPECT_EQ(right, RGB(0, 0, 255));
  EXPECT_NE(outside, RGB(255, 0, 0));
  // A run without errors shows no dialog.
  EXPECT_TRUE(responder->Shown.empty());
}

TEST_F(FormTest, CreateFormOrder) {
  Application.CreateForm(TestForm1);
  // CreateForm sets the reference before the constructor body, the resource sets the fields, and
  // OnCreate fires before the form becomes main and before its window exists.
  const std::vector<std::string> expected{
      "reference set",
      "body, fields set",
      "FormCreate, main form no, handle no",
  };
  EXPECT_EQ(Log(), expected);
  EXPECT_EQ(Application.MainForm(), TestForm1);
  // The window is created after OnCreate, before CreateForm returns.
  EXPECT_TRUE(TestForm1->HandleAllocated());

  // A second form created by the application is not the main form.
  TTestForm1* first = TestForm1;
  TTestForm1* second = nullptr;
  Application.CreateForm(second);
  EXPECT_NE(second, first);
  EXPECT_EQ(Application.MainForm(), first);
  EXPECT_EQ(Screen.FormCount(), 2);
  // The second form created is listed at index 1.
  EXPECT_EQ(Screen.Forms(1), second);

  // OldCreateOrder: OnCreate ends the resource load, before the body, once.
  Log().clear();
  TOldOrderForm* old = nullptr;
  Application.CreateForm(old);
  EXPECT_EQ(Log(), (std::vector<std::string>{"FormCreate", "body"}));
}

TEST_F(FormTest, ExceptionInOnCreateIsShownAndCreationGoesOn) {
  // FormCreate throws; CreateForm shows the error and still finishes the form.
  TTestForm1::FailCreate = true;
  Application.CreateForm(TestForm1);
  ASSERT_EQ(responder->Shown.size(), 1u);
  const DialogRequest& shown = responder->Shown[0];
  EXPECT_EQ(shown.Kind, DialogKind::Error);
  EXPECT_EQ(shown.Type, mtError);
  EXPECT_EQ(shown.Caption, FromUtf8("タイトル"));
  EXPECT_EQ(shown.Text, "creation failed");
  ASSERT_EQ(shown.Buttons.size(), 1u);
  EXPECT_EQ(shown.Buttons[0].Caption, "OK");
  EXPECT_EQ(Application.MainForm(), TestForm1) << "creation continued";
  EXPECT_TRUE(TestForm1->HandleAllocated());
  EXPECT_TRUE(Application.ErrorShown());
  // A shown error sets the exit code to 1.
  EXPECT_EQ(Application.ExitCode(), 1);
}

TEST_F(FormTest, FailedResourceLeavesNoFormAndNoReference) {
  // A non-null value that is not a form, so the check below proves CreateForm writes nullptr back
  // when the constructor throws.
  TBrokenForm* broken = reinterpret_cast<TBrokenForm*>(&Log());  // must be overwritten
  EXPECT_THROW(Application.CreateForm(broken), EReadError);
  EXPECT_EQ(broken, nullptr);
  EXPECT_EQ(Application.MainForm(), nullptr);
  EXPECT_EQ(Screen.FormCount(), 0);
  // The form's partly built window is gone as well.
  EXPECT_EQ(LiveHandleCount(kWindowHandleKind), 0u);
}

TEST_F(FormTest, CloseHidesAFormThatIsNotTheMainForm) {
  // Closing during OnCreate (not yet the main form) only hides.
  TTestForm1::CloseInCreate = true;
  Application.CreateForm(TestForm1);
  EXPECT_FALSE(Application.Terminated());
  MSG m;
  // PM_NOREMOVE only looks, leaving the queue as it was.
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "no quit was posted";

  TTestForm1* other = nullptr;
  TTestForm1::CloseInCreate = false;
  Application.CreateForm(other);
  other->Show();
  EXPECT_TRUE(IsWindowVisible(other->Handle()));
  // The first form is the main form, so closing this one hides it without posting a quit.
  other->Close();
  EXPECT_FALSE(other->Visible());
  EXPECT_FALSE(IsWindowVisible(other->Handle()));
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST_F(FormTest, TicksDuringOnCreateDialogsOnlyHideTheFormUntilItIsTheMainForm) {
  // Every tick closes the form, as a program without work to do does.
  TTestForm1::CloseAfter = 1;
  TTestForm1::AskInCreate = true;
  // The question is answered after 100 ms, in which the 20 ms timer ticks 5 times, each closing
  // the not-yet-main form and so only hiding it.
  responder->Push(100, mrNo);
  Application.CreateForm(TestForm1);
  EXPECT_EQ(TestForm1->Answer, mrNo);
  EXPECT_EQ(TestForm1->Ticks, 5) << "the 20 ms timer ticked inside the question's loop";
  EXPECT_FALSE(TestForm1->Visible());
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "closing before Run only hid the form";
  // Run makes the form main and shows it; its next tick, the sixth, closes it and ends the run.
  Application.Run();
  EXPECT_EQ(TestForm1->Ticks, 6) << "the first tick after the form was shown ended the run";
  EXPECT_TRUE(Application.Terminated());
}

TEST_F(FormTest, CaptionCloseButtonEndsRunLikeClose) {
  Application.CreateForm(TestForm1);
  // Stops the timer so nothing but the click can end the run.
  TestForm1->Timer1->SetEnabled(false);
  bool asked = false;
  TestForm1->OnCloseQuery = [&](TObject*, bool& CanClose) {
    asked = true;
    CanClose = true;
  };
  TestForm1->Show();
  desktop::Pump();
  // Press and release the close button at the caption bar's right end.
  TRect r;
  GetWindowRect(TestForm1->Handle(), &r);
  bool hit = false;
  // Scans leftward from 4 to 39 pixels inside the window's right edge, 10 pixels below its top,
  // asking the window which part each point hits; the first point answering HTCLOSE is clicked.
  for (int x = r.Right - 4; x > r.Right - 40 && !hit; --x) {
    // WM_NCHITTEST takes screen coordinates packed into lParam.
    const LRESULT where = SendMessage(TestForm1->Handle(), WM_NCHITTEST, 0, MAKELPARAM(x, r.Top + 10));
    if (where == HTCLOSE) {
      desktop::Click(x, r.Top + 10);
      hit = true;
    }
  }
  ASSERT_TRUE(hit) << "no close button on the caption bar";
  // The click is handled inside Run, which asks OnCloseQuery and, the form being main, terminates.
  Application.Run();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(Application.Terminated());
  EXPECT_TRUE(IsWindow(TestForm1->Handle())) << "the form object keeps its window until it is destroyed";
}

TEST_F(FormTest, DraggingTheCaptionMovesTheFormAndItsBounds) {
  auto* f = TCustomForm::Create<TForm>(&Application);
  f->SetBorderStyle(bsSingle);
  f->SetBounds(100, 50, 300, 200);
  f->Show();
  desktop::Pump();
  desktop::MoveMouse(200, 60);  // on the caption bar
  desktop::PressMouse(desktop::MouseButton::Left);
  // The mouse moves by (40, 30), so the form's top-left goes from (100, 50) to (140, 80).
  desktop::MoveMouse(240, 90);
  desktop::ReleaseMouse(desktop::MouseButton::Left);
  Application.ProcessMessages();
  EXPECT_EQ(f->BoundsRect(), Bounds(140, 80, 300, 200));
  TRect wr;
  GetWindowRect(f->Handle(), &wr);
  EXPECT_EQ(wr, f->BoundsRect());
  // (145, 250) lies inside the new bounds, y 80 to 279, but just below the old bottom edge at 250,
  // so only drawing at the new place fills it.
  EXPECT_EQ(desktop::ScreenPixel(145, 250), ColorToRGB(clBtnFace)) << "drawn at the new place";
  TComponent::Destroy(f);
}

TEST_F(FormTest, ClientSizeSetsOuterSizeByBorderStyleAndRealignsAtOnce) {
  struct Case {
    TFormBorderStyle Style;
    int Width, Height;  // outer size for a 600 x 600 client area
  };
  // Every framed style adds 6 to the width; the height gains 23 for tool windows and 25 for the
  // others, and bsNone adds nothing.
  const Case cases[] = {
      {bsToolWindow, 606, 623}, {bsSizeToolWin, 606, 623}, {bsSingle, 606, 625},
      {bsSizeable, 606, 625},   {bsDialog, 606, 625},      {bsNone, 600, 600},
  };
  for (const Case& c : cases) {
    // Each style is checked before and after the window exists, since the setters must work out
    // the outer size either way.
    for (bool withWindow : {false, true}) {
      SCOPED_TRACE(testing::Message() << "style " << static_cast<int>(c.Style) << (withWindow ? " with" : " without")
                                      << " window");
      auto* f = TCustomForm::Create<TForm>(&Application);
      auto* panel = TComponent::MakeOwned<TPanel>(f);
      panel->SetParent(f);
      panel->SetAlign(alClient);
      f->SetBorderStyle(c.Style);
      if (withWindow) f->HandleNeeded();
      f->SetClientWidth(600);
      f->SetClientHeight(600);
      EXPECT_EQ(f->Width(), c.Width);
      EXPECT_EQ(f->Height(), c.Height);
      EXPECT_EQ(f->ClientWidth(), 600);
      EXPECT_EQ(panel->Width(), 600) << "realigned before the setter returned";
      EXPECT_EQ(panel->Height(), 600);
      if (withWindow) {
        TRect wr;
        GetWindowRect(f->Handle(), &wr);
        EXPECT_EQ(wr.Width(), c.Width);
        EXPECT_EQ(wr.Height(), c.Height);
      }
      f->SetClientWidth(250);
      // Only the client width changes, so the outer width drops by 600 - 250 = 350, e.g. 606
      // becomes 256 for a tool window.
      EXPECT_EQ(f->Width(), c.Width - 350);
      EXPECT_EQ(panel->Width(), 250);
      TComponent::Destroy(f);
    }
  }
}

TEST_F(FormTest, PlacementMovesTheWindowAtOnceAndScreenReadsTheDesktop) {
  EXPECT_EQ(Screen.Width(), 1024);
  EXPECT_EQ(Screen.Height(), 768);
  EXPECT_EQ(Screen.PixelsPerInch(), 96);
  auto* f = TCustomForm::Create<TForm>(&Application);
  f->SetBorderStyle(bsToolWindow);
  f->Show();
  f->SetTop(-620);
  // 1024 + 620 = 1644: placement is not clamped to the screen, and the window moves as soon as the
  // setter runs.
  f->SetLeft(Screen.Width() + 620);
  TRect r;
  GetWindowRect(f->Handle(), &r);
  EXPECT_EQ(r.Left, 1644);
  EXPECT_EQ(r.Top, -620);
  // 1644 - 32 = 1612.
  f->SetLeft(f->Left() - 32);
  GetWindowRect(f->Handle(), &r);
  EXPECT_EQ(r.Left, 1612);

  f->SetPosition(poScreenCenter);
  GetWindowRect(f->Handle(), &r);
  // poScreenCenter places the window at once, halving the free space with integer division.
  EXPECT_EQ(r.Left, (1024 - f->Width()) / 2);
  EXPECT_EQ(r.Top, (768 - f->Height()) / 2);

  // Screen's size is read from the current desktop, so a new 640 x 480 desktop changes it.
  ResetDesktop(DesktopOptions{640, 480, false});  // read afresh
  EXPECT_EQ(Screen.Width(), 640);
  EXPECT_EQ(Screen.Height(), 480);
  TComponent::Destroy(f);
}

// A white 40 x 30 tool window holding a blue 20 x 10 panel at (10, 10).
std::pair<TForm*, TPanel*> WhiteFormWithBluePanel() {
  auto* f = TCustomForm::Create<TForm>(&Application);
  f->SetBorderStyle(bsToolWindow);
  f->SetColor(clWhite);
  f->SetClientWidth(40);
  f->SetClientHeight(30);
  auto* panel = TComponent::MakeOwned<TPanel>(f);
  panel->SetParent(f);
  panel->SetBevelOuter(bvNone);
  panel->SetColor(clBlue);
  // The panel covers client x 10 to 29 and y 10 to 19.
  panel->SetBounds(10, 10, 20, 10);
  return {f, panel};
}

TEST_F(FormTest, CanvasReadsWhatTheClientAreaShows) {
  auto* f = WhiteFormWithBluePanel().first;
  f->Show();
  desktop::Pump();
  EXPECT_EQ(f->Canvas().Pixels(5, 5), clWhite);

  TBitmap copy;
  copy.SetSize(40, 30);
  // CopyRect from the form's canvas reads the composed client area, child windows included.
  copy.Canvas().CopyRect(TRect{0, 0, 40, 30}, f->Canvas(), TRect{0, 0, 40, 30});
  EXPECT_EQ(copy.Canvas().Pixels(0, 0), clWhite);
  EXPECT_EQ(copy.Canvas().Pixels(29, 19), clBlue) << "the child window is part of what the client area shows";
  // x 30 is the first column right of the panel, which ends at x 29.
  EXPECT_EQ(copy.Canvas().Pixels(30, 19), clWhite);
  TComponent::Destroy(f);
}

// A child window cut by a region shows its parent's background outside the
// region, on screen and in what the form's canvas reads back.
TEST_F(FormTest, ChildWindowRegionShowsTheParentBackgroundOnScreenAndInTheCanvas) {
  auto [f, panel] = WhiteFormWithBluePanel();
  // Keep only the panel's left half.
  ASSERT_NE(SetWindowRgn(panel->Handle(), CreateRectRgn(0, 0, 10, 10), TRUE), 0);
  f->Show();
  desktop::Pump();

  TPoint origin{0, 0};
  ClientToScreen(f->Handle(), &origin);
  struct Probe {
    int X, Y;
    COLORREF Want;
  };
  // The region keeps panel x 0 to 9, form x 10 to 19, which shows blue; the cut-off half, form x
  // 20 to 29, and points outside the panel show the form's white.
  const Probe probes[] = {{12, 12, RGB(0, 0, 255)}, {19, 19, RGB(0, 0, 255)}, {20, 12, RGB(255, 255, 255)},
                          {29, 19, RGB(255, 255, 255)}, {5, 5, RGB(255, 255, 255)}};
  TBitmap copy;
  copy.SetSize(40, 30);
  copy.Canvas().CopyRect(TRect{0, 0, 40, 30}, f->Canvas(), TRect{0, 0, 40, 30});
  for (const Probe& p : probes) {
    EXPECT_EQ(desktop::ScreenPixel(origin.X + p.X, origin.Y + p.Y), p.Want) << "screen at " << p.X << "," << p.Y;
    // Canvas pixels are TColor values, converted to RGB to compare with the screen's COLORREF.
    EXPECT_EQ(ColorToRGB(copy.Canvas().Pixels(p.X, p.Y)), p.Want) << "canvas at " << p.X << "," << p.Y;
  }
  TComponent::Destroy(f);
}

TEST_F(FormTest, RunEndsWhenIdleOnlyWhenAsked) {
  Application.CreateForm(TestForm1);
  TestForm1->Timer1->SetEnabled(false);
  // With the timer stopped and no input, the loop could only wait forever, so Run refuses with
  // EInvalidOperation.
  EXPECT_THROW(Application.Run(), EInvalidOperation) << "nothing can ever happen: no silent hang";

  // Idle now closes the main form the way its close button would, which runs OnClose and ends the
  // run.
  Application.SetCloseWhenIdle(true);
  bool closing = false;
  TestForm1->OnClose = [&](TObject*, TCloseAction&) { closing = true; };
  Application.Run();
  EXPECT_TRUE(closing) << "closed as the close button would";
  EXPECT_TRUE(Application.Terminated());
  EXPECT_FALSE(Application.ErrorShown());

  // A main form that refuses to close does not keep an idle loop alive.
  Application.Reset();
  Application.SetCloseWhenIdle(true);
  Application.CreateForm(TestForm1);
  TestForm1->Timer1->SetEnabled(false);
  // Even a refused close ends an idle run.
  TestForm1->OnCloseQuery = [](TObject*, bool& CanClose) { CanClose = false; };
  Application.Run();
  EXPECT_TRUE(Application.Terminated());
}

TEST_F(FormTest, OnDestroyAndReleasedForms) {
  std::vector<std::string> events;
  auto* f = TCustomForm::Create<TForm>(&Application);
  f->OnDestroy = [&](TObject*) { events.push_back("destroy"); };
  f->OnClose = [&](TObject*, TCloseAction& Action) {
    events.push_back("close");
    // caFree makes Close release the form, so it is destroyed later, not inside Close.
    Action = caFree;
  };
  f->Show();
  f->Close();
  EXPECT_EQ(Screen.FormCount(), 1) << "released after the current message";
  Application.ProcessMessages();
  // The posted message gives the loop one more pass, in which the released form is destroyed.
  PostMessage(nullptr, WM_NULL, 0, 0);
  Application.ProcessMessages();
  EXPECT_EQ(Screen.FormCount(), 0);
  const std::vector<std::string> expected{"close", "destroy"};
  EXPECT_EQ(events, expected);
}

TEST_F(FormTest, WrittenResourceKeepsTheSettingsAndLeavesDefaultsOut) {
  Application.CreateForm(TestForm1);
  // Writes the live form back as resource text.
  const std::string text = WriteComponentText(TestForm1);
  for (const char* line : {"  BorderStyle = bsToolWindow\n", "  ClientHeight = 200\n", "  ClientWidth = 300\n",
                           "  Color = clWhite\n", "  FormStyle = fsStayOnTop\n", "  HorzScrollBar.Visible = False\n",
                           "  OldCreateOrder = False\n", "  OnCreate = FormCreate\n", "  PixelsPerInch = 96\n",
                           "  TextHeight = 12\n", "    Align = alClient\n", "      Stretch = True\n",
                           "      Anchors = []\n", "      Visible = False\n", "    Interval = 20\n",
                           "    OnTimer = Timer1Timer\n", "      AutoSize = True\n", "      Picture.Data = {"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " missing in\n" << text;
  // The outer size follows from the client size; defaults are not written.
  for (const char* line : {"\n  Width = ", "\n  Height = ", "Enabled = True", "Visible = True", "Position =",
                           "BevelOuter = bvRaised"})
    EXPECT_EQ(text.find(line), std::string::npos) << line << " written in\n" << text;
  // Parsing and formatting the written text gives it back unchanged, so the writer already
  // produces the formatter's layout.
  EXPECT_EQ(FormatFormText(ParseFormText(text)), text);
}

TEST_F(FormTest, NoHandleLeaksOverCreateShowDestroy) {
  // The fixture compares every handle kind before and after; exercise
  // painting, the canvas and the timer in between.
  Application.CreateForm(TestForm1);
  // Shows, paints, reads back and lets the timer tick for 100 ms so every handle kind is in use
  // before the form is destroyed.
  TestForm1->Show();
  TestForm1->Image2->Canvas().SetPixels(0, 0, clRed);
  desktop::RunFor(100);
  (void)TestForm1->Canvas().Pixels(1, 1);
  EXPECT_GT(TestForm1->Ticks, 0);
  TComponent::Destroy(TestForm1);
  // Destroying the main form clears Application.MainForm.
  EXPECT_EQ(Application.MainForm(), nullptr);
  EXPECT_EQ(LiveHandleCount(kWindowHandleKind), 0u);
}

}  // namespace
}  // namespace bellcut::test

namespace bellcut::test {
namespace {

// A released form that its released owner destroys first must not be
// destroyed a second time when the released list is worked off.
TEST_F(FormTest, ReleasedFormDestroyedByItsReleasedOwnerIsNotDestroyedAgain) {
  std::vector<std::string> events;
  auto* owner = TCustomForm::Create<TForm>(&Application);
  // owned has owner as its owner, so destroying owner destroys it too.
  auto* owned = TCustomForm::Create<TForm>(owner);
  owner->OnDestroy = [&](TObject*) { events.push_back("owner"); };
  owned->OnDestroy = [&](TObject*) { events.push_back("owned"); };
  // Both are released, the owned form first, so it sits in the released list ahead of its owner.
  owned->Release();
  owner->Release();
  // The posted message makes ProcessMessages take a pass that works off the released list.
  PostMessage(nullptr, WM_NULL, 0, 0);
  Application.ProcessMessages();
  EXPECT_EQ(Screen.FormCount(), 0);
  // The owned form goes with its owner, whose OnDestroy fires first.
  EXPECT_EQ(events, (std::vector<std::string>{"owner", "owned"}));
}

}  // namespace
}  // namespace bellcut::test
