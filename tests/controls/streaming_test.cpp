// Reading and writing components as form resources, with a small family of
// classes defined here: a container control with children, a panel with a
// persistent sub-object, binary data, a component reference and an event
// with extra parameters, a non-visual timer and a form that owns them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/base/CodePage.h"
#include "platform/controls/Streaming.h"
#include "tests/support/HandleGuard.h"

namespace bellcut {
namespace {

// Function-local static log shared by every test in this file; the ReadState and Loaded overrides
// append to it, so a test that checks the order of calls must clear it before reading, or entries
// from earlier tests stay in front.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// The names in AlignInfo below are listed in this enumerator order.
enum class TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
using enum TAlign;
// A set of these is written in enumerator order, whatever order it was built in: {akRight, akLeft}
// comes out as [akLeft, akRight].
enum class TAnchorKind : std::uint8_t { akLeft, akTop, akRight, akBottom };
using enum TAnchorKind;
using TAnchors = TSet<TAnchorKind>;
using TMoveEvent = std::function<void(TObject* Sender, int X, int Y)>;

// The first argument is the type name that error messages use, as in "alSideways is not a TAlign
// value"; an identifier not in the list is a read error.
const auto AlignInfo = MakeEnumInfo("TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"});
const auto AnchorInfo = MakeEnumInfo("TAnchorKind", {"akLeft", "akTop", "akRight", "akBottom"});

// A colour set as a persistent sub-object the panel owns.
class TFrameColors : public TPersistent {
 public:
  BELLCUT_CLASS_NAME(TFrameColors)
  TColor Color = clBtnFace;
  // Registered with clBtnHighlight as its default, so it is left out of the text while unchanged.
  TColor Highlight = clBtnHighlight;
  bool Gradation = false;
  // No default either, so an empty title is still written as "Colors.Title = ''".
  std::string Title;
};

// A component that keeps a parent and child tree of its own, apart from ownership; the reader sets
// the parent from the nesting in the text, and the writer walks the tree through GetChildren.
class TTestControl : public TComponent {
 public:
  BELLCUT_CLASS_NAME(TTestControl)
  explicit TTestControl(TComponent* AOwner) : TComponent(AOwner) {}
  // Leaves the parent first, so the parent's list holds no pointer to this object once it is gone.
  ~TTestControl() override {
    SetParent(nullptr);
    // Children only lose their back pointer; calling SetParent on them here would erase from
    // controls_ while the loop runs over it.
    for (TTestControl* c : controls_) c->parent_ = nullptr;
  }

  // Leaves the old parent's list before joining the new one, so a control is never in two lists;
  // setting the same parent again moves it to the end of that list.
  void SetParent(TTestControl* p) {
    if (parent_ != nullptr) std::erase(parent_->controls_, this);
    parent_ = p;
    if (p != nullptr) p->controls_.push_back(this);
  }
  [[nodiscard]] TTestControl* Parent() const { return parent_; }
  [[nodiscard]] const std::vector<TTestControl*>& Controls() const { return controls_; }

  // A value that is not a TTestControl casts to null, so such a component leaves the control
  // without a parent.
  void SetParentComponent(TComponent* Value) override { SetParent(dynamic_cast<TTestControl*>(Value)); }
  [[nodiscard]] TComponent* GetParentComponent() const override { return parent_; }
  // Returning true keeps every control out of TTestForm's pass over parentless components, so each
  // one is written once, nested under its parent.
  [[nodiscard]] bool HasParent() const override { return true; }
  // Passes on only children owned by Root, in the order they joined. Button1 is owned by the form
  // but parented to Panel1, so it is written inside Panel1's object.
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const override {
    for (TTestControl* c : controls_)
      if (c->Owner() == Root) Proc(c);
  }

  // The log line records the parent the reader passes in ("-" for the root) and whether csLoading
  // is already set, which the order test checks.
  void ReadState(TReader& Reader) override {
    // Runs before any property: the caption is still the constructor's.
    Log().push_back("ReadState " + Name() + " parent=" + (Reader.Parent() ? Reader.Parent()->Name() : "-") +
                    " caption=" + caption_ + (ComponentState().Contains(csLoading) ? " loading" : ""));
    // Properties are set only after this call, so the log entry has to come before it to show the
    // constructor's caption.
    TComponent::ReadState(Reader);
  }
  // Base Loaded runs first, then the log entry, then the optional throw, so a failing control
  // still shows up in the log.
  void Loaded() override {
    TComponent::Loaded();
    Log().push_back("Loaded " + Name());
    // The test sets this only on the form; since the form's Loaded runs first, it shows whether
    // the later components are still loaded after a throw.
    if (FailLoaded) throw EInvalidOperation("Loaded failed for " + Name());
  }

  [[nodiscard]] const std::string& Caption() const { return caption_; }
  // Each call overwrites the flag, so it tells whether the most recent set happened during a read.
  void SetCaption(const std::string& v) {
    caption_ = v;
    captionSetWhileLoading = ComponentState().Contains(csLoading);
  }

  // These four are registered without a default, so they are always written, even at zero, as in
  // "Left = 0" and "Top = 0".
  int Left = 0, Top = 0, Width = 100, Height = 30;
  bool Visible = true;
  // Written by name when it is a known colour (clWhite, clRed) and as a number otherwise (12345,
  // -5); it is only stored while ParentColor is false.
  TColor Color = clBtnFace;
  // When true, Color is no longer written: clRed with ParentColor set gives only "ParentColor =
  // True".
  bool ParentColor = false;
  TAlign Align = alNone;
  // The default is {akLeft, akTop}; an empty set differs from it and is written as "Anchors = []".
  TAnchors Anchors{akLeft, akTop};
  // Written as a method name only when the handler came from MethodHandler; a lambda handler is
  // not written.
  TNotifyEvent OnClick;
  // Test flags; neither is registered, so neither is streamed.
  bool captionSetWhileLoading = false;
  bool FailLoaded = false;

 private:
  // Differs from the registered default (the empty string), which tells "never set" apart from
  // "set to empty": an empty caption is not written, so reading it back leaves "(unset)".
  std::string caption_ = "(unset)";
  TTestControl* parent_ = nullptr;
  // Non-owning pointers; their order is the order of SetParent calls, and GetChildren passes it
  // on, so it fixes the order in which the children are written.
  std::vector<TTestControl*> controls_;
};

// The constructor's Width of 260 matches the default given when Width is re-declared for this
// class, so a panel at that width has no Width line, while a TTestControl always writes its Width.
class TTestPanel : public TTestControl {
 public:
  BELLCUT_CLASS_NAME(TTestPanel)
  explicit TTestPanel(TComponent* AOwner) : TTestControl(AOwner) { Width = 260; }
  // Returns the embedded sub-object; registered as an object property, so its values appear as
  // "Colors.X" lines, and "Colors = 1" is an error.
  [[nodiscard]] TFrameColors* Colors() { return &colors_; }
  [[nodiscard]] const std::vector<std::uint8_t>& PictureData() const { return picture_; }
  void SetPictureData(std::span<const std::uint8_t> data) {
    // Like a picture: only data that decodes is taken.
    if (!data.empty()) (void)DecodePictureData(data);
    // The assign comes after the decode, so data that throws while decoding leaves the old bytes
    // in place; empty data skips the decode and clears them.
    picture_.assign(data.begin(), data.end());
  }
  // Registered with the range 0..255, so reading 256 fails with "256 is outside 0..255".
  int HotLightDepth = 128;
  // Non-owning; written as the component's name and resolved by name on reading, also to a
  // component declared further down, to the root, or to null for "nil".
  TComponent* Link = nullptr;
  // Takes two extra ints, so only a method with the same parameters can be bound: OnClick =
  // PanelMove is refused.
  TMoveEvent OnMove;

 private:
  TFrameColors colors_;
  std::vector<std::uint8_t> picture_;
};

// A component that has no parent; the form's GetChildren lists it after the controls, which is why
// Timer1 is written last.
class TTestTimer : public TComponent {
 public:
  BELLCUT_CLASS_NAME(TTestTimer)
  explicit TTestTimer(TComponent* AOwner) : TComponent(AOwner) {}
  void Loaded() override {
    TComponent::Loaded();
    Log().push_back("Loaded " + Name());
  }
  // With 1000 as its registered default, the golden text's 20 is written and the default is not.
  int Interval = 1000;
  bool Enabled = true;
  TNotifyEvent OnTimer;
};

// The root class: its fields are filled by component name and its methods are looked up by name
// when events are read.
class TTestForm : public TTestControl {
 public:
  BELLCUT_CLASS_NAME(TTestForm)
  explicit TTestForm(TComponent* AOwner) : TTestControl(AOwner) {}
  // Controls first, then the owned components that have no parent.
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const override {
    // Controls come first, so Panel1 (and inside it Button1) precede Timer1 in the text.
    TTestControl::GetChildren(Proc, Root);
    // Only owned components whose HasParent is false are passed here; controls were already passed
    // through the tree.
    for (int i = 0; i < ComponentCount(); ++i)
      if (!Components(i)->HasParent()) Proc(Components(i));
  }
  // The "fields" entry comes after "Loaded Form1" and, as the log test shows, before any other
  // Loaded, which proves the reader fills all three fields before calling Loaded on anything.
  void Loaded() override {
    TTestControl::Loaded();
    // Fields are filled before any Loaded runs.
    Log().push_back(std::string("fields ") + (Panel1 && Button1 && Timer1 ? "set" : "missing"));
  }
  // Records the sender's name so a test can tell which component fired the event.
  void Button1Click(TObject* Sender) { Calls.push_back("Button1Click " + static_cast<TComponent*>(Sender)->Name()); }
  // Formats as "PanelMove Panel1 3,-4", so a test can check both the sender and the extra
  // parameters.
  void PanelMove(TObject* Sender, int X, int Y) {
    Calls.push_back("PanelMove " + static_cast<TComponent*>(Sender)->Name() + " " + std::to_string(X) + "," +
                    std::to_string(Y));
  }
  void Timer1Timer(TObject*) { Calls.push_back("Timer1Timer"); }

  // Filled by the reader from the component of the same name; a component of a type the field
  // cannot hold fails the read, and fields filled earlier are cleared again.
  TTestPanel* Panel1 = nullptr;
  TTestControl* Button1 = nullptr;
  TTestTimer* Timer1 = nullptr;
  // Event calls in the order they happened, checked by the event test.
  std::vector<std::string> Calls;
};

// Runs once during static initialisation, before any test; the value itself is never read.
const bool registered = [] {
  // Registration order becomes property order, after the properties of the base class given as the
  // second template argument.
  TPublishedClass<TFrameColors, TPersistent>()
      .Color("Color", &TFrameColors::Color, [](TFrameColors& o, TColor v) { o.Color = v; })
      .Color("Highlight", &TFrameColors::Highlight, [](TFrameColors& o, TColor v) { o.Highlight = v; }, clBtnHighlight)
      .Boolean("Gradation", &TFrameColors::Gradation, [](TFrameColors& o, bool v) { o.Gradation = v; }, false)
      .String("Title", &TFrameColors::Title, [](TFrameColors& o, const std::string& v) { o.Title = v; });

  // Stored attaches to the property registered just before it, Color, so Color is skipped while
  // ParentColor is true.
  TPublishedClass<TTestControl, TComponent>()
      .Integer("Left", &TTestControl::Left, [](TTestControl& o, int v) { o.Left = v; })
      .Integer("Top", &TTestControl::Top, [](TTestControl& o, int v) { o.Top = v; })
      .Integer("Width", &TTestControl::Width, [](TTestControl& o, int v) { o.Width = v; })
      .Integer("Height", &TTestControl::Height, [](TTestControl& o, int v) { o.Height = v; })
      .Boolean("Visible", &TTestControl::Visible, [](TTestControl& o, bool v) { o.Visible = v; }, true)
      .String("Caption", &TTestControl::Caption, &TTestControl::SetCaption, std::string())
      .Color("Color", &TTestControl::Color, [](TTestControl& o, TColor v) { o.Color = v; }, clBtnFace)
      .Stored([](const TTestControl& o) { return !o.ParentColor; })
      .Boolean("ParentColor", &TTestControl::ParentColor, [](TTestControl& o, bool v) { o.ParentColor = v; }, false)
      .Enumeration<TAlign>("Align", AlignInfo, &TTestControl::Align, [](TTestControl& o, TAlign v) { o.Align = v; }, alNone)
      .Set<TAnchorKind>("Anchors", AnchorInfo, &TTestControl::Anchors, [](TTestControl& o, TAnchors v) { o.Anchors = v; },
                        TAnchors{akLeft, akTop})
      .Event("OnClick", &TTestControl::OnClick);

  // Re-declaring Width with the same member gives it a new default of 260 for panels; the property
  // list test shows it keeps its base position, and its name is found without regard to case.
  TPublishedClass<TTestPanel, TTestControl>()
      .Integer("Width", &TTestControl::Width, [](TTestPanel& o, int v) { o.Width = v; }, 260)  // re-declared
      .Integer("HotLightDepth", &TTestPanel::HotLightDepth, [](TTestPanel& o, int v) { o.HotLightDepth = v; }, 128, 0, 255)
      .Object("Colors", &TTestPanel::Colors)
      .Binary("Picture", &TTestPanel::PictureData, &TTestPanel::SetPictureData)
      .Component("Link", &TTestPanel::Link, [](TTestPanel& o, TComponent* c) { o.Link = c; })
      .Event("OnMove", &TTestPanel::OnMove);

  TPublishedClass<TTestTimer, TComponent>()
      .Integer("Interval", &TTestTimer::Interval, [](TTestTimer& o, int v) { o.Interval = v; }, 1000)
      .Boolean("Enabled", &TTestTimer::Enabled, [](TTestTimer& o, bool v) { o.Enabled = v; }, true)
      .Event("OnTimer", &TTestTimer::OnTimer);

  // The form declares its fields and the methods events can be bound to; only TTestForm is then
  // registered by name, so CreateComponentFromText and GetClass can find it.
  TPublishedClass<TTestForm, TTestControl>()
      .Field("Panel1", &TTestForm::Panel1)
      .Field("Button1", &TTestForm::Button1)
      .Field("Timer1", &TTestForm::Timer1)
      .Method("Button1Click", &TTestForm::Button1Click)
      .Method("PanelMove", &TTestForm::PanelMove)
      .Method("Timer1Timer", &TTestForm::Timer1Timer);
  RegisterClass<TTestForm>();
  return true;
}();

// A picture record holding the class name "TBitmap" and three file bytes; the golden text's
// Picture block holds exactly these bytes in hex.
const std::vector<std::uint8_t> kPicture = EncodePictureData("TBitmap", std::vector<std::uint8_t>{0x42, 0x4D, 0x01});

// The form the golden text describes, built in code.
std::unique_ptr<TTestForm> BuildForm() {
  // The root has no owner; the unique_ptr holds it. Panel, button and timer are created in that
  // order, which is the order in which the log test expects Loaded to run.
  auto form = std::make_unique<TTestForm>(nullptr);
  form->SetName("Form1");
  form->Left = 10;
  form->Top = 20;
  form->Width = 300;
  form->Height = 200;
  form->SetCaption("Main");
  form->Color = clWhite;
  // MakeOwned makes the form the owner; SetParent then sets the separate control tree.
  auto* panel = TComponent::MakeOwned<TTestPanel>(form.get());
  panel->SetName("Panel1");
  panel->SetParent(form.get());
  // Zero is already the field's value, but it is still written because Left has no default.
  panel->Left = 0;
  // Width is left at the constructor's 260, equal to the panel's default, so the golden text has
  // no Width line for Panel1.
  panel->Height = 48;
  // Converted into the active code page; the writer emits non-ASCII characters as #codes.
  panel->SetCaption(FromUtf8("保存"));
  panel->Align = alClient;
  panel->Anchors = {};
  panel->HotLightDepth = 200;
  // Only Gradation is changed; Highlight stays at its default and is left out, while Color and
  // Title are written anyway.
  panel->Colors()->Gradation = true;
  panel->SetPictureData(kPicture);
  auto* button = TComponent::MakeOwned<TTestControl>(form.get());
  button->SetName("Button1");
  button->SetParent(panel);
  button->Left = 5;
  button->Top = 6;
  button->Width = 75;
  button->Height = 25;
  // Equal to the default, so no Caption line is written; reading the text back therefore leaves
  // "(unset)".
  button->SetCaption("");
  button->Visible = false;
  // Not a named colour, so it is written as the plain number.
  button->Color = 12345;
  // Binds by name to the form's registered method; that name is what the writer emits as "OnClick
  // = Button1Click".
  button->OnClick = MethodHandler<TObject*>(form.get(), "Button1Click");
  // The reference is written by name, "Link = Button1".
  panel->Link = button;
  panel->OnMove = MethodHandler<TObject*, int, int>(form.get(), "PanelMove");
  auto* timer = TComponent::MakeOwned<TTestTimer>(form.get());
  timer->SetName("Timer1");
  timer->Interval = 20;
  timer->OnTimer = MethodHandler<TObject*>(form.get(), "Timer1Timer");
  return form;
}

// Defaults left out (Tag, Visible, Align, Anchors, Panel1's re-declared
// Width, HotLightDepth 128 elsewhere), properties without a default always
// written (Left, Colors.Color, Colors.Title), colours by name or number.
const char* const kGolden =
    "object Form1: TTestForm\n"
    "  Left = 10\n"
    "  Top = 20\n"
    "  Width = 300\n"
    "  Height = 200\n"
    "  Caption = 'Main'\n"
    "  Color = clWhite\n"
    "  object Panel1: TTestPanel\n"
    "    Left = 0\n"
    "    Top = 0\n"
    "    Height = 48\n"
    "    Caption = #20445#23384\n"
    "    Align = alClient\n"
    "    Anchors = []\n"
    "    HotLightDepth = 200\n"
    "    Colors.Color = clBtnFace\n"
    "    Colors.Gradation = True\n"
    "    Colors.Title = ''\n"
    "    Picture = {\n"
    "      07544269746D617003000000424D01}\n"
    "    Link = Button1\n"
    "    OnMove = PanelMove\n"
    "    object Button1: TTestControl\n"
    "      Left = 5\n"
    "      Top = 6\n"
    "      Width = 75\n"
    "      Height = 25\n"
    "      Visible = False\n"
    "      Color = 12345\n"
    "      OnClick = Button1Click\n"
    "    end\n"
    "  end\n"
    "  object Timer1: TTestTimer\n"
    "    Interval = 20\n"
    "    OnTimer = Timer1Timer\n"
    "  end\n"
    "end\n";

// Reads into an existing TTestForm; the class on the text's first line must be TTestForm, or the
// read fails with "The resource describes ...".
std::unique_ptr<TTestForm> ReadForm(std::string_view text) {
  auto form = std::make_unique<TTestForm>(nullptr);
  ReadComponentText(form.get(), text);
  return form;
}

class Streaming : public test::GuardedTest {};

// The whole text must match, which checks values, left-out defaults, nesting and order together.
TEST_F(Streaming, WriterProducesTheTextFormWithDefaultsLeftOut) {
  auto form = BuildForm();
  EXPECT_EQ(WriteComponentText(form.get()), kGolden);
}

TEST_F(Streaming, RoundTripGivesTheSameComponentsAndTheSameText) {
  auto form = ReadForm(kGolden);
  ASSERT_NE(form->Panel1, nullptr);
  ASSERT_NE(form->Button1, nullptr);
  ASSERT_NE(form->Timer1, nullptr);
  EXPECT_EQ(form->Name(), "Form1");
  // Counts the three components read from the text; the root is not one of them.
  EXPECT_EQ(form->ComponentCount(), 3);
  // The root owns everything; parents follow the nesting.
  for (TComponent* c : {static_cast<TComponent*>(form->Panel1), static_cast<TComponent*>(form->Button1),
                        static_cast<TComponent*>(form->Timer1)})
    EXPECT_EQ(c->Owner(), form.get());
  EXPECT_EQ(form->Panel1->Parent(), form.get());
  EXPECT_EQ(form->Button1->Parent(), form->Panel1);
  // Only Panel1 is a direct child of the form: Button1 hangs under the panel and the timer is not
  // a control.
  EXPECT_EQ(form->Controls(), std::vector<TTestControl*>{form->Panel1});

  const TTestPanel& p = *form->Panel1;
  // No Width line in the text, so the constructor's value stays.
  EXPECT_EQ(p.Width, 260);
  EXPECT_EQ(p.Height, 48);
  EXPECT_EQ(p.Caption(), FromUtf8("保存"));
  EXPECT_EQ(p.Align, alClient);
  EXPECT_TRUE(p.Anchors.Empty());
  EXPECT_EQ(p.HotLightDepth, 200);
  EXPECT_TRUE(form->Panel1->Colors()->Gradation);
  EXPECT_EQ(form->Panel1->Colors()->Color, clBtnFace);
  EXPECT_EQ(p.PictureData(), kPicture);
  EXPECT_EQ(p.Link, form->Button1);
  EXPECT_FALSE(form->Button1->Visible);
  EXPECT_EQ(form->Button1->Color, 12345);
  EXPECT_EQ(form->Button1->Caption(), "(unset)");  // not in the text: the constructor's value stays
  EXPECT_EQ(form->Timer1->Interval, 20);
  EXPECT_TRUE(form->Timer1->Enabled);
  // csLoading is cleared on the root and on the children once the read is done.
  EXPECT_FALSE(form->ComponentState().Contains(csLoading));
  EXPECT_FALSE(form->Panel1->ComponentState().Contains(csLoading));

  // Without this, the "(unset)" left by the read would be written as a Caption line and the text
  // would differ.
  form->Button1->SetCaption("");  // as BuildForm has it
  EXPECT_EQ(WriteComponentText(form.get()), kGolden);
}

TEST_F(Streaming, EventsAreBoundToTheRootsMethodsByName) {
  auto form = ReadForm(kGolden);
  // Each handler calls the method of this form instance, passing the sender on.
  form->Button1->OnClick(form->Button1);
  form->Panel1->OnMove(form->Panel1, 3, -4);
  form->Timer1->OnTimer(form->Timer1);
  EXPECT_EQ(form->Calls, (std::vector<std::string>{"Button1Click Button1", "PanelMove Panel1 3,-4", "Timer1Timer"}));

  // A handler set in code from a lambda has no method name and is not written.
  form->Button1->OnClick = [](TObject*) {};
  EXPECT_EQ(WriteComponentText(form.get()).find("OnClick"), std::string::npos);
}

TEST_F(Streaming, ReadStateRunsFirstAndLoadedRunsAfterTheWholeTreeInCreationOrder) {
  // The log is shared across tests, so earlier entries have to go.
  Log().clear();
  auto form = ReadForm(kGolden);
  // Timer1 has no ReadState override, so it appears only among the Loaded lines; Loaded follows
  // creation order, and each ReadState sees its parent set and the caption not yet read.
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "ReadState Form1 parent=- caption=(unset) loading",
                       "ReadState Panel1 parent=Form1 caption=(unset) loading",
                       "ReadState Button1 parent=Panel1 caption=(unset) loading",
                       "Loaded Form1",
                       "fields set",
                       "Loaded Panel1",
                       "Loaded Button1",
                       "Loaded Timer1",
                   }));
  // Panel1's caption was set while csLoading was still on.
  EXPECT_TRUE(form->Panel1->captionSetWhileLoading);
}

TEST_F(Streaming, AFailingLoadedStillLoadsTheOthersAndIsRaised) {
  auto form = std::make_unique<TTestForm>(nullptr);
  // Only the root throws; its Loaded runs first, so the test shows that Timer1, loaded last, is
  // still reached and that the exception surfaces afterwards.
  form->FailLoaded = true;
  Log().clear();
  EXPECT_THROW(ReadComponentText(form.get(), kGolden), EInvalidOperation);
  EXPECT_NE(std::find(Log().begin(), Log().end(), "Loaded Timer1"), Log().end());
  // No component is left with csLoading after the failure.
  for (int i = 0; i < form->ComponentCount(); ++i)
    EXPECT_FALSE(form->Components(i)->ComponentState().Contains(csLoading));
  EXPECT_NE(form->Panel1, nullptr);  // the components are complete and stay
}

// Each case builds a fresh control, applies one change, and compares what remains of the body with
// the expected line.
TEST_F(Streaming, StoredRuleAndDefaultsDecideWhatIsWritten) {
  struct Case {
    std::function<void(TTestControl&)> change;
    // An empty string means the change should add no line at all.
    std::string expectLine;  // empty: nothing beyond the always-written lines
  };
  const std::vector<Case> cases = {
      {[](TTestControl&) {}, ""},
      {[](TTestControl& c) { c.Visible = false; }, "  Visible = False\n"},
      {[](TTestControl& c) { c.Color = clRed; }, "  Color = clRed\n"},
      {[](TTestControl& c) { c.Color = clBtnShadow; }, "  Color = clBtnShadow\n"},
      {[](TTestControl& c) { c.Color = -5; }, "  Color = -5\n"},
      {[](TTestControl& c) { c.Color = clRed; c.ParentColor = true; }, "  ParentColor = True\n"},
      {[](TTestControl& c) { c.Anchors = {akRight, akLeft}; }, "  Anchors = [akLeft, akRight]\n"},
      {[](TTestControl& c) { c.SetTag(-7); }, "  Tag = -7\n"},
      {[](TTestControl& c) { c.SetCaption("it's"); }, "  Caption = 'it''s'\n"},
  };
  for (const Case& k : cases) {
    TTestControl c(nullptr);
    c.SetName("C");
    // Setting the caption to the default keeps the Caption line out of every case except the one
    // that changes it.
    c.SetCaption("");
    k.change(c);
    std::string text = WriteComponentText(&c);
    // Strips the header line and the closing "end\n", leaving only the property lines.
    std::string body = text.substr(std::string("object C: TTestControl\n").size());
    body = body.substr(0, body.size() - std::string("end\n").size());
    std::string rest = body;  // minus the lines without a default
    // The four properties without a default are always present; they are removed so that only
    // lines caused by the change remain, for example "  Tag = -7\n" after SetTag(-7).
    for (const char* line : {"  Left = 0\n", "  Top = 0\n", "  Width = 100\n", "  Height = 30\n"}) {
      auto at = rest.find(line);
      ASSERT_NE(at, std::string::npos) << text;
      rest.erase(at, std::string(line).size());
    }
    EXPECT_EQ(rest, k.expectLine) << text;
  }
}

TEST_F(Streaming, RedeclaredPropertyKeepsItsPlaceAndTakesTheNewDefault) {
  std::vector<std::string> names;
  // Tag, from TComponent, comes first; the panel's own properties follow those of TTestControl,
  // and the re-declared Width keeps its base position.
  for (const auto& p : GetPropList("TTestPanel")) names.push_back(p->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Tag", "Left", "Top", "Width", "Height", "Visible", "Caption", "Color",
                                             "ParentColor", "Align", "Anchors", "OnClick", "HotLightDepth", "Colors",
                                             "Picture", "Link", "OnMove"}));
  // The name is looked up without regard to case; the re-declared default is 260.
  EXPECT_EQ(FindPropInfo("TTestPanel", "width")->OrdDefault, 260);
  // The base Width has no default, which is why it is always written.
  EXPECT_EQ(FindPropInfo("TTestControl", "Width")->OrdDefault, std::nullopt);
}

class StreamingCodePage : public test::GuardedTestWithParam<CodePage> {
 protected:
  // Restores UTF-8 before the base teardown so later tests do not run under code page 932.
  void TearDown() override {
    SetActiveCodePage(CodePage::Utf8);
    GuardedTest::TearDown();
  }
};

TEST_P(StreamingCodePage, JapaneseTextSurvivesAndIsWrittenTheSameInEveryCodePage) {
  // FromUtf8 converts into the active page, so the caption's bytes differ between the two runs
  // while the written text must not.
  SetActiveCodePage(GetParam());
  const std::string caption = FromUtf8("タルネモ！ 'ok' ～");
  if (GetParam() == CodePage::Cp932) {
    EXPECT_EQ(caption.substr(0, 2), "\x83\x5E");  // タ in code page 932
  }
  TTestControl c(nullptr);
  c.SetName("C");
  c.SetCaption(caption);
  const std::string text = WriteComponentText(&c);
  // Runs of printable ASCII go in quotes with every quote doubled, and other characters become
  // #codes, so the text is the same in both code pages.
  EXPECT_NE(text.find("Caption = #12479#12523#12493#12514#65281' ''ok'' '#65374\n"), std::string::npos) << text;

  // The header is swapped for TTestForm, the class registered by name, keeping the body from the
  // first newline on.
  auto form = CreateComponentFromText("object F: TTestForm" + text.substr(text.find('\n')));
  EXPECT_EQ(static_cast<TTestForm&>(*form).Caption(), caption);
}

INSTANTIATE_TEST_SUITE_P(BothCodePages, StreamingCodePage, ::testing::Values(CodePage::Utf8, CodePage::Cp932));

TEST_F(Streaming, LongStringsWrapAndReadBack) {
  TTestControl c(nullptr);
  c.SetName("C");
  std::string caption;
  // Forty copies of a four-character unit holding a quote and a non-ASCII character make a caption
  // long enough to be split into '+' continuation lines.
  for (int i = 0; i < 40; ++i) caption += FromUtf8("ab'鐘");
  c.SetCaption(caption);
  const std::string text = WriteComponentText(&c);
  EXPECT_NE(text.find("' +\n"), std::string::npos);
  auto form = CreateComponentFromText("object F: TTestForm" + text.substr(text.find('\n')));
  // The continuation pieces must be joined back into exactly the original caption.
  EXPECT_EQ(static_cast<TTestForm&>(*form).Caption(), caption);
}

// A malformed text paired with the part of the message it must produce.
struct ErrorCase {
  const char* text;
  const char* message;  // expected in the exception's text
};

// Each text is read into a fresh TTestForm.
const ErrorCase kErrors[] = {
    {"object Form1: TTestForm\n  Bogus = 1\nend\n", "Error reading Form1.Bogus: Property Bogus does not exist on line 2"},
    {"object Form1: TTestForm\n  Left = 'x'\nend\n",
     "Error reading Form1.Left: Invalid property value: a number expected but a string found on line 2"},
    {"object Form1: TTestForm\n  Align = alSideways\nend\n", "alSideways is not a TAlign value on line 2"},
    {"object Form1: TTestForm\n  Anchors = [akLeft, akNowhere]\nend\n", "akNowhere is not a TAnchorKind value on line 2"},
    {"object Form1: TTestForm\n  Anchors = akLeft\nend\n", "a set expected but an identifier found on line 2"},
    {"object Form1: TTestForm\n  Visible = Yes\nend\n", "True or False expected on line 2"},
    {"object Form1: TTestForm\n  Caption = 5\nend\n", "a string expected but a number found on line 2"},
    {"object Form1: TTestForm\n  Color = clNotAColour\nend\n", "clNotAColour is not a known value name on line 2"},
    {"object Form1: TTestForm\n  Left = 2147483648\nend\n", "2147483648 is outside"},
    {"object Form1: TTestForm\n  Left = 99999999999999999999\nend\n", "Number out of range on line 2"},
    {"object Form1: TTestForm\n  Left = 1.5\nend\n", "Invalid number"},
    {"object Form1: TTestForm\n  Left.X = 1\nend\n", "Error reading Form1.Left.X: Property Left is not an object"},
    {"object Form1: TTestForm\n  OnClick = Nowhere\nend\n", "Method Nowhere not found in TTestForm on line 2"},
    {"object Form1: TTestForm\n  OnClick = PanelMove\nend\n", "Method PanelMove does not take the event's parameters"},
    {"object Form1: TTestForm\n  Caption = 'abc\nend\n", "Unterminated string on line 2"},
    {"object Form1: TTestForm\n  Caption = 'a' +\nend\n", "String expected but 'e' found on line 3"},
    {"object Form1: TTestForm\n  Caption = #55296\nend\n", "Invalid character code #55296 on line 2"},
    {"object Form1: TTestForm\n  Left = 1\n", "'end' expected but end of text found on line 3"},
    {"object Form1: TTestForm\nend\nend\n", "End of text expected after the root object's end on line 3"},
    {"object Form1: TTestForm\n  Left 1\nend\n", "'=' expected but '1' found on line 2"},
    {"object Form1: TTestForm\n  Left = (1 2)\nend\n", "Lists and collections are not supported on line 2"},
    {"thing Form1: TTestForm\nend\n", "'object' expected but thing found on line 1"},
    {"object Form1: TTestPanel\nend\n", "The resource describes a TTestPanel, not a TTestForm on line 1"},
    {"object Form1: TTestForm\n  object X: TNope\n  end\nend\n", "Class TNope not found on line 2"},
    {"object Form1: TTestForm\n  object P: TTestPanel\n  end\n  object p: TTestPanel\n  end\nend\n",
     "A component named p already exists on line 4"},
    {"object Form1: TTestForm\n  object P: TTestPanel\n    HotLightDepth = 256\n  end\nend\n",
     "Error reading P.HotLightDepth: Invalid property value: 256 is outside 0..255 on line 3"},
    {"object Form1: TTestForm\n  object P: TTestPanel\n    Colors.Bogus = 1\n  end\nend\n",
     "Error reading P.Colors.Bogus: Property Bogus does not exist on line 3"},
    {"object Form1: TTestForm\n  object P: TTestPanel\n    Colors = 1\n  end\nend\n", "an object's properties are set one by one"},
    {"object Form1: TTestForm\n  object P: TTestPanel\n\n    Link = Ghost\n  end\nend\n",
     "Error reading P.Link: Component Ghost not found on line 4"},
    {"object Form1: TTestForm\n  object P: TTestPanel\n    Picture = {0754}\n  end\nend\n",
     "Error reading P.Picture: Picture data is truncated on line 3"},
    {"object Form1: TTestForm\n  object P: TTestPanel\n    Picture = {075\n    }\n  end\nend\n",
     "odd number of hexadecimal digits on line 4"},
    {"object Form1: TTestForm\n  object P: TTestPanel\n    Picture = {07 5G}\n  end\nend\n",
     "Hexadecimal digit expected but 'G' found on line 3"},
    // The timer's class is known to the form only through its field.
    {"object Form1: TTestForm\n  object T: TTestTimer\n    OnTimer = PanelMove\n  end\nend\n",
     "Error reading T.OnTimer: Method PanelMove does not take the event's parameters on line 3"},
};

// Each case reads into a fresh form; afterwards nothing may be left: no components, no controls,
// an empty field and no csLoading flag.
TEST_F(Streaming, MalformedResourcesRaiseReadErrorsWithLinesAndLeaveNothingBehind) {
  for (const ErrorCase& k : kErrors) {
    TTestForm form(nullptr);
    try {
      ReadComponentText(&form, k.text);
      // Non-fatal, so the remaining cases still run; an exception other than EReadError is not
      // caught and fails the test.
      ADD_FAILURE() << "no error for:\n" << k.text;
    } catch (const EReadError& e) {
      EXPECT_NE(std::string(e.what()).find(k.message), std::string::npos)
          << "text:\n" << k.text << "message: " << e.what() << "\nwanted: " << k.message;
    }
    EXPECT_EQ(form.ComponentCount(), 0) << k.text;
    EXPECT_EQ(form.Panel1, nullptr);
    EXPECT_TRUE(form.Controls().empty());
    EXPECT_FALSE(form.ComponentState().Contains(csLoading));
  }
}

TEST_F(Streaming, UnknownClassesAreReportedByName) {
  try {
    (void)CreateComponentFromText("object X: TNoSuchForm\nend\n");
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_STREQ(e.what(), "Class TNoSuchForm not found on line 1");
  }
  try {
    (void)FindClass("TNoSuchForm");
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_STREQ(e.what(), "Class TNoSuchForm not found");
  }
  EXPECT_TRUE(GetClass("ttestform"));  // names compare without case
}

TEST_F(Streaming, FormResourceCompiledIntoTheProgramInitialisesTheForm) {
  TTestForm bare(nullptr);
  // No form resource is registered yet, so it returns false and reads nothing.
  EXPECT_FALSE(InitInheritedComponent(&bare));
  RegisterFormResource("TTestForm", kGolden);
  TTestForm form(nullptr);
  // The text registered for the class is read into the new instance.
  EXPECT_TRUE(InitInheritedComponent(&form));
  EXPECT_EQ(form.Name(), "Form1");
  ASSERT_NE(form.Timer1, nullptr);
  EXPECT_EQ(form.Timer1->Interval, 20);
}

TEST_F(Streaming, ComponentReferencesResolveForwardAndToTheRoot) {
  // Panel1 links forward to Button1, Button1 links to the root as "form1" in another case, and P3
  // gives "nil"; Button1 is a TTestPanel here, which its TTestControl field can hold.
  auto form = ReadForm(
      "object Form1: TTestForm\n"
      "  object Panel1: TTestPanel\n    Link = Button1\n  end\n"
      "  object Button1: TTestPanel\n    Link = form1\n  end\n"
      "  object P3: TTestPanel\n    Link = nil\n  end\n"
      "end\n");
  ASSERT_NE(form->Panel1, nullptr);
  EXPECT_EQ(form->Panel1->Link, form->Button1);
  // The field is declared as TTestControl, so the cast is needed to reach Link.
  EXPECT_EQ(static_cast<TTestPanel*>(form->Button1)->Link, form.get());
}

TEST_F(Streaming, FieldOfTheWrongTypeFailsTheReadAndClearsFieldsAlreadyFilled) {
  // Button1 is declared as a control, but a timer is not one. Panel1's field
  // was filled first and must not be left pointing at the destroyed panel.
  TTestForm form(nullptr);
  EXPECT_THROW(ReadComponentText(&form,
                                 "object Form1: TTestForm\n  object Panel1: TTestPanel\n  end\n"
                                 "  object Button1: TTestTimer\n  end\nend\n"),
               EReadError);
  // Panel1 was read first and filled its field; after the failure that field is empty again.
  EXPECT_EQ(form.Panel1, nullptr);
  EXPECT_EQ(form.ComponentCount(), 0);
}

// Mutated resources with a fixed generator state: every outcome is either a
// complete read or an EReadError (or a setter's platform exception); never a
// crash, a leak or another exception type.
TEST_F(Streaming, MutatedResourcesNeverCrash) {
  // A fixed seed makes every run try the same mutations.
  std::mt19937 gen(20240611u);
  const std::string base = kGolden;
  // Mostly characters that carry meaning in the text form, so mutations reach past the first token
  // more often.
  const std::string alphabet = "abcdefxyzT019$#'+-=.:[]{},() \n";
  int succeeded = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text = base;
    // One to four edits per round.
    const int edits = 1 + static_cast<int>(gen() % 4);
    // Stops if erasing has emptied the text, since the next step takes the size as a modulus.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = gen() % text.size();
      // Replace a character from the alphabet, erase 1 to 8 characters, insert a copied run of 1
      // to 12 characters (substr clips it at the end), or write a raw byte.
      switch (gen() % 4) {
        case 0: text[at] = alphabet[gen() % alphabet.size()]; break;
        case 1: text.erase(at, 1 + gen() % 8); break;
        case 2: text.insert(at, text.substr(gen() % text.size(), 1 + gen() % 12)); break;
        // Any byte value, including control characters and bytes that are not valid UTF-8.
        default: text[at] = static_cast<char>(gen() % 256); break;
      }
    }
    TTestForm form(nullptr);
    try {
      ReadComponentText(&form, text);
      // A text that reads must also write without throwing.
      ++succeeded;
      (void)WriteComponentText(&form);
    } catch (const Exception&) {
      EXPECT_FALSE(form.ComponentState().Contains(csLoading));
    }
  }
  // At least one mutated text must still read, so the rounds are not all rejected at the start.
  EXPECT_GT(succeeded, 0);  // some mutations (inside strings, numbers) still read
}

}  // namespace
}  // namespace bellcut
