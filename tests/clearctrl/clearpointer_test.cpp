// The shaped controls under the pointer, driven by injected input on the
// headless desktop: the press states of a disc-shaped push button row by
// row (face on screen, window region, events), an image-style control that
// never presses, hot tracking with and without graphic children, parent
// drag, the merged region requests, the missing down face, and odd
// sequences (capture taken away, destroyed, hidden or disabled while
// pressed).
#include <functional>
#include <string>
#include <vector>

#include "ClearFixture.h"

namespace bellcut::test {
namespace {

using Log = std::vector<std::string>;
using desktop::MouseButton;

// A blue disc of radius 13 in a 30 x 30 picture keyed on fuchsia: with the
// bevel of a bordered button (2 pixels each side) it fills a 34 x 34 face,
// so the button is round and its corners are see-through.
void DiscPicture(TPicture& picture) {
  FillBitmap(picture.Bitmap(), 30, 30, clFuchsia);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x)
      if ((x - 15) * (x - 15) + (y - 15) * (y - 15) <= 13 * 13) SetBitmapPixel(picture.Bitmap(), x, y, clBlue);
}

bool Opaque(const TBitmap* face, TPoint p) {
  return face != nullptr && p.X >= 0 && p.Y >= 0 && p.X < face->Width() && p.Y < face->Height() &&
         PixelOf(*face, p.X, p.Y) != ColorToRGB(clFuchsia);
}

// Where the pointer goes, in the control's client coordinates.
enum class Place {
  Centre,    // opaque on the up and the pressed face
  Inner,     // another such pixel
  UpOnly,    // opaque on the up face, see-through on the pressed face
  PressOnly, // see-through on the up face, opaque on the pressed face
  Corner,    // inside the rectangle, see-through on both faces
  Before,    // left of and above the control: negative client coordinates
  Away,      // far from the control, on its host
};

enum class Face { Up, Hot, Pressed, Disabled };
enum class Shape { Up, Pressed };

struct Step {
  enum Kind { Move, Press, Release } kind;
  Place place = Place::Centre;
  MouseButton button = MouseButton::Left;
};
Step MoveTo(Place p) { return {Step::Move, p}; }
Step Press(MouseButton b = MouseButton::Left) { return {Step::Press, Place::Centre, b}; }
Step Release(MouseButton b = MouseButton::Left) { return {Step::Release, Place::Centre, b}; }

class ClearPointerTest : public ClearTest {
 protected:
  static constexpr TPoint kAt{50, 40};  // the control's place on the host

  // A disc-shaped push button (all four options of a new button) with
  // every pointer event logged.
  TClearButton* MakeDiscButton(TTransBtnStyle style = sbsPushBtn) {
    auto* b = Make<TClearButton>(*host_, Bounds(kAt.X, kAt.Y, 34, 34));
    TPicture picture;
    DiscPicture(picture);
    b->SetPicture(&picture);
    b->SetStyle(style);
    Listen(*b);
    Show();
    return b;
  }

  void Listen(TClearControl& c) {
    c.OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int, int) {
      log_.push_back(b == mbLeft ? "down L" : b == mbRight ? "down R" : "down M");
    };
    c.OnMouseUp = [this](TObject*, TMouseButton b, TShiftState, int, int) {
      log_.push_back(b == mbLeft ? "up L" : b == mbRight ? "up R" : "up M");
    };
    c.OnMouseMove = [this](TObject*, TShiftState, int, int) { log_.push_back("move"); };
    c.OnClick = [this](TObject*) { log_.push_back("click"); };
    c.SetOnMouseEnter([this](TObject*) { log_.push_back("enter"); });
    c.SetOnMouseLeave([this](TObject*) { log_.push_back("leave"); });
  }

  // The first client pixel of control c that satisfies want, scanning rows
  // from the top.
  static TPoint Find(const TClearControl& c, const std::function<bool(TPoint)>& want) {
    for (int y = 0; y < c.Height(); ++y)
      for (int x = 0; x < c.Width(); ++x)
        if (want({x, y})) return {x, y};
    ADD_FAILURE() << "no such pixel";
    return {0, 0};
  }

  static TPoint Where(const TClearControl& c, Place place) {
    const TBitmap* up = c.UpImage();
    const TBitmap* pressed = c.PressedImage();
    switch (place) {
      case Place::Centre: return {c.Width() / 2, c.Height() / 2};
      case Place::Inner: return {c.Width() / 2 + 3, c.Height() / 2 + 2};
      case Place::UpOnly: return Find(c, [&](TPoint p) { return Opaque(up, p) && !Opaque(pressed, p); });
      case Place::PressOnly: return Find(c, [&](TPoint p) { return !Opaque(up, p) && Opaque(pressed, p); });
      case Place::Corner: return {0, 0};
      case Place::Before: return {-6, -4};
      case Place::Away: return {300, 200};
    }
    return {};
  }

  // Injects one step at control c, lets the loop handle it and runs the
  // application's idle step (enter and leave notifications).
  void Do(const TClearControl& c, const Step& s) {
    if (s.kind == Step::Move) {
      const TPoint p = Where(c, s.place) + c.ClientOrigin();
      desktop::MoveMouse(p.X, p.Y);
    } else if (s.kind == Step::Press) {
      desktop::AdvanceClock(1000);  // a plain press, never the second of a double click
      desktop::PressMouse(s.button);
    } else {
      desktop::ReleaseMouse(s.button);
    }
    desktop::Pump();
    DoMouseIdle();
  }

  const TBitmap* FaceImage(const TClearControl& c, Face face) {
    switch (face) {
      case Face::Up: return c.UpImage();
      case Face::Hot: return c.HotImage();
      case Face::Pressed: return c.PressedImage();
      case Face::Disabled: return c.DisabledImage();
    }
    return nullptr;
  }

  // The window region is the base region of the shape, and the screen shows
  // the face inside it and the white host outside it.
  ::testing::AssertionResult Shows(TClearControl& c, Face face, Shape shape) {
    RgnHolder rgn(WindowRegion(c.Handle()));
    if (rgn.rgn == nullptr) return ::testing::AssertionFailure() << "no window region";
    if (!EqualRgn(rgn.rgn, shape == Shape::Up ? c.UpRgn() : c.PressedRgn()))
      return ::testing::AssertionFailure() << "window region is not the " << (shape == Shape::Up ? "up" : "pressed")
                                           << " region";
    const TBitmap* image = FaceImage(c, face);
    if (image == nullptr) return ::testing::AssertionFailure() << "no such face";
    const Dib shot = desktop::CaptureWindow(c.Handle());
    int bad = 0;
    std::string report;
    for (int y = 0; y < c.Height(); ++y)
      for (int x = 0; x < c.Width(); ++x) {
        const COLORREF want = PtInRegion(rgn.rgn, x, y) ? PixelOf(*image, x, y) : RGB(255, 255, 255);
        if (shot.GetPixel(x, y) != want && ++bad <= 4)
          report += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
      }
    if (bad == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << bad << " pixels differ from the face:" << report;
  }

  Log log_;
};

// --- the press states of a shaped push button -----------------------------------

enum class State { Resting, PressedInside, PressedOutside };

struct Row {
  const char* name;
  std::vector<Step> before;  // from a fresh button, to reach the from-state
  Step event;
  State to;
  Face face;
  Shape shape;
  Log events;
};

TEST_F(ClearPointerTest, PushButtonStateTable) {
  const std::vector<Step> hovering{MoveTo(Place::Centre)};
  const std::vector<Step> pressedInside{MoveTo(Place::Centre), Press()};
  const std::vector<Step> pressedOutside{MoveTo(Place::Centre), Press(), MoveTo(Place::Before)};
  const Row rows[] = {
      {"resting, left press", hovering, Press(), State::PressedInside, Face::Pressed, Shape::Pressed, {"down L"}},
      {"resting, right press", hovering, Press(MouseButton::Right), State::Resting, Face::Hot, Shape::Up, {"down R"}},
      {"inside, onto a pixel the pressed face lacks", pressedInside, MoveTo(Place::UpOnly), State::PressedOutside,
       Face::Up, Shape::Up, {"move"}},
      {"inside, out of the rectangle", pressedInside, MoveTo(Place::Before), State::PressedOutside, Face::Up,
       Shape::Up, {"move", "leave"}},
      {"inside, a second left press", pressedInside, Press(), State::PressedInside, Face::Pressed, Shape::Pressed,
       {"down L"}},
      {"inside, move within", pressedInside, MoveTo(Place::Inner), State::PressedInside, Face::Pressed,
       Shape::Pressed, {"move"}},
      {"inside, move to the same place", pressedInside, MoveTo(Place::Centre), State::PressedInside, Face::Pressed,
       Shape::Pressed, {"move"}},
      {"outside, onto a pixel only the pressed face has", pressedOutside, MoveTo(Place::PressOnly),
       State::PressedOutside, Face::Up, Shape::Up, {"move"}},
      {"outside, onto an opaque pixel of the up face", pressedOutside, MoveTo(Place::UpOnly), State::PressedInside,
       Face::Pressed, Shape::Pressed, {"move"}},
      {"outside, back in the middle, enter without hot face", pressedOutside, MoveTo(Place::Centre),
       State::PressedInside, Face::Pressed, Shape::Pressed, {"move", "enter"}},
      {"inside, left release", pressedInside, Release(), State::Resting, Face::Hot, Shape::Up, {"click", "up L"}},
      {"outside, left release out of the rectangle", pressedOutside, Release(), State::Resting, Face::Up, Shape::Up,
       {}},
      {"inside, right release with the left still down", pressedInside, Release(MouseButton::Right), State::Resting,
       Face::Up, Shape::Up, {"up R"}},
      {"resting, release with no press", hovering, Release(), State::Resting, Face::Hot, Shape::Up, {"up L"}},
      {"resting, enter", {MoveTo(Place::Away)}, MoveTo(Place::Centre), State::Resting, Face::Hot, Shape::Up,
       {"move", "enter"}},
      {"resting, leave", hovering, MoveTo(Place::Away), State::Resting, Face::Up, Shape::Up, {"leave"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TClearButton* b = MakeDiscButton();
    for (const Step& s : row.before) Do(*b, s);
    log_.clear();
    Do(*b, row.event);
    const State state = !b->Pressed()        ? State::Resting
                        : b->PressedInside() ? State::PressedInside
                                             : State::PressedOutside;
    EXPECT_EQ(state, row.to);
    EXPECT_TRUE(Shows(*b, row.face, row.shape));
    EXPECT_EQ(log_, row.events);
    // The press holds the capture exactly while the left button is down.
    EXPECT_EQ(GetCapture() == b->Handle(), (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0);
    desktop::ReleaseMouse(MouseButton::Left);
    desktop::ReleaseMouse(MouseButton::Right);
    desktop::Pump();
    TComponent::Destroy(b);
    desktop::Pump();
  }
}

TEST_F(ClearPointerTest, ReleaseOverASeeThroughPixelOfTheRectangleIsNoClick) {
  for (const bool bevel : {true, false}) {
    SCOPED_TRACE(bevel);
    TClearButton* b = MakeDiscButton();
    if (!bevel) b->SetOptions({sioHotTrackImage});
    for (const Step& s : {MoveTo(Place::Centre), Press(), MoveTo(Place::Corner)}) Do(*b, s);
    log_.clear();
    Do(*b, Release());
    // Click runs (the release is inside the rectangle) but the control is not
    // under the pointer; OnMouseUp needs that only with the bevel.
    EXPECT_EQ(log_, bevel ? Log{} : Log{"up L"});
    EXPECT_FALSE(b->Pressed());
    EXPECT_TRUE(Shows(*b, Face::Up, Shape::Up));
    TComponent::Destroy(b);
  }
}

// A release handled by Click and MouseUp, or a press and moves that cross
// the outline several times before the loop turns, ask for the region
// several times and compose it once.
TEST_F(ClearPointerTest, RequestsOfOneLoopTurnComposeOnce) {
  TClearButton* b = MakeDiscButton();
  Do(*b, MoveTo(Place::Centre));
  Do(*b, Press());
  int before = b->CompositionCount();
  Do(*b, Release());  // Click and MouseUp: two requests
  EXPECT_EQ(b->CompositionCount(), before + 1);

  const TPoint centre = Where(*b, Place::Centre);
  const TPoint edge = Where(*b, Place::UpOnly);
  before = b->CompositionCount();
  b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.X, centre.Y));
  b->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(edge.X, edge.Y));       // out
  b->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(edge.X, edge.Y + 1));   // in again (judged on the up face)
  b->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(centre.X, centre.Y));   // still in
  EXPECT_EQ(b->CompositionCount(), before);
  desktop::Pump();
  EXPECT_EQ(b->CompositionCount(), before + 1);
  EXPECT_TRUE(b->PressedInside());
  EXPECT_TRUE(Shows(*b, Face::Pressed, Shape::Pressed));
  b->Perform(WM_LBUTTONUP, 0, MAKELPARAM(centre.X, centre.Y));
  desktop::Pump();
}

// --- a control of style sbsImage ------------------------------------------------

TEST_F(ClearPointerTest, ImageStyleNeverPressesAndOnlyFiresEvents) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    Face face;
    Log events;
  };
  const Case cases[] = {
      {"press", {Press()}, Face::Hot, {"down L"}},
      {"press, move off", {Press(), MoveTo(Place::Before)}, Face::Up, {"down L", "move", "leave"}},
      {"click", {Press(), Release()}, Face::Hot, {"down L", "click", "up L"}},
      {"press, release over a see-through pixel", {Press(), MoveTo(Place::Corner), Release()}, Face::Up,
       {"down L", "move", "leave", "up L"}},
      {"press, release away", {Press(), MoveTo(Place::Away), Release()}, Face::Up, {"down L", "move", "leave", "up L"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TClearButton* b = MakeDiscButton(sbsImage);
    b->SetOptions({sioHotTrackImage});  // no bevel: OnMouseUp fires for every release
    Do(*b, MoveTo(Place::Centre));
    const int compositions = b->CompositionCount();
    log_.clear();
    for (const Step& s : c.steps) {
      Do(*b, s);
      EXPECT_FALSE(b->Pressed());
    }
    EXPECT_EQ(log_, c.events);
    EXPECT_TRUE(Shows(*b, c.face, Shape::Up));
    EXPECT_EQ(b->CompositionCount(), compositions);
    desktop::ReleaseMouse(MouseButton::Left);
    desktop::Pump();
    TComponent::Destroy(b);
  }
}

// --- hot tracking ---------------------------------------------------------------

TEST_F(ClearPointerTest, EnterAndLeaveFireWhetherOrNotTheHotFaceIsDrawn) {
  struct Case {
    const char* name;
    bool hotTrack;
    TTransImgOptions options;
    Face hovered;
  };
  const TTransImgOptions all{sioDisableImage, sioHotTrackImage, sioTransAtDesigning, sioBorderAndShadow};
  const Case cases[] = {
      {"hot tracking", true, all, Face::Hot},
      {"HotTrack off", false, all, Face::Up},
      {"no hot image", true, all - TTransImgOptions{sioHotTrackImage}, Face::Up},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TClearButton* b = MakeDiscButton();
    b->SetHotTrack(c.hotTrack);
    b->SetOptions(c.options);
    Do(*b, MoveTo(Place::Away));
    log_.clear();
    Do(*b, MoveTo(Place::Centre));
    EXPECT_EQ(log_, (Log{"move", "enter"}));
    EXPECT_TRUE(Shows(*b, c.hovered, Shape::Up));
    Do(*b, MoveTo(Place::Away));
    EXPECT_EQ(log_, (Log{"move", "enter", "leave"}));
    EXPECT_TRUE(Shows(*b, Face::Up, Shape::Up));
    TComponent::Destroy(b);
  }
}

TEST_F(ClearPointerTest, GraphicChildPassesItsEnterAndLeaveUp) {
  TClearButton* b = MakeDiscButton(sbsImage);
  auto* child = Make<TPictureChild>(*b, Bounds(12, 12, 8, 8));
  FillBitmap(child->Bitmap, 8, 8, clBlack);
  desktop::Pump();
  const auto moveTo = [&](TPoint p) {
    desktop::MoveMouse(p.X, p.Y);
    desktop::Pump();
    DoMouseIdle();
  };
  const TPoint origin = b->ClientOrigin();
  const TPoint onControl = origin + Point(6, 17);
  const TPoint onChild = origin + Point(15, 15);
  // A face check that ignores the child's own pixels.
  const auto showsFace = [&](const TBitmap* face) {
    const Dib shot = desktop::CaptureWindow(b->Handle());
    for (int y = 0; y < b->Height(); ++y)
      for (int x = 0; x < b->Width(); ++x)
        if (Opaque(b->UpImage(), {x, y}) && !child->BoundsRect().Contains(x, y) &&
            shot.GetPixel(x, y) != PixelOf(*face, x, y))
          return false;
    return true;
  };

  moveTo(onControl);
  ASSERT_TRUE(showsFace(b->HotImage()));
  log_.clear();
  // Own leave draws the up face; the child's enter, passed up, draws nothing
  // (the move itself goes to the child).
  moveTo(onChild);
  EXPECT_EQ(log_, (Log{"leave", "enter"}));
  EXPECT_TRUE(showsFace(b->UpImage()));
  log_.clear();
  moveTo(onControl);  // the child's leave, passed up; then the own enter draws the hot face
  EXPECT_EQ(log_, (Log{"move", "leave", "enter"}));
  EXPECT_TRUE(showsFace(b->HotImage()));
}

// --- parent drag --------------------------------------------------------------------

TEST_F(ClearPointerTest, ParentDragMovesTheParentByThePointersMotion) {
  // The parent is the top-level host, or a windowed container inside it.
  for (const bool nested : {false, true}) {
    SCOPED_TRACE(nested ? "container" : "host");
    TWinControl* parent = host_.get();
    if (nested) parent = Make<TSolidChild>(*host_, Bounds(20, 10, 200, 150));
    auto* p = Make<TClearPanel>(*parent, Bounds(30, 20, 60, 40));
    TPicture picture;
    FillBitmap(picture.Bitmap(), 60, 40, clBlue);
    SetBitmapPixel(picture.Bitmap(), 0, 39, clFuchsia);
    p->SetPicture(&picture);
    p->SetParentDrag(true);
    Listen(*p);
    Show();
    const TPoint start = p->ClientOrigin() + Point(10, 8);
    const TPoint parentAt{parent->Left(), parent->Top()};
    desktop::MoveMouse(start.X, start.Y);
    desktop::PressMouse(MouseButton::Left);
    desktop::Pump();
    EXPECT_TRUE(p->DraggingParent());
    log_.clear();
    const TPoint moves[] = {{7, 5}, {-12, 3}, {-40, -25}};
    TPoint total{};
    for (const TPoint d : moves) {
      total = total + d;
      desktop::MoveMouse(start.X + total.X, start.Y + total.Y);
      desktop::Pump();
      EXPECT_EQ((TPoint{parent->Left(), parent->Top()}), parentAt + total);
      // The press point stays under the pointer.
      EXPECT_EQ(p->ClientOrigin() + Point(10, 8), start + total);
    }
    EXPECT_EQ(log_, (Log{"move", "move", "move"}));  // the parent's own moves bring no extra ones
    log_.clear();
    desktop::PressMouse(MouseButton::Right);
    desktop::ReleaseMouse(MouseButton::Right);  // any release ends the drag
    desktop::Pump();
    EXPECT_FALSE(p->DraggingParent());
    EXPECT_EQ(log_, (Log{"down R", "up R"}));
    desktop::MoveMouse(start.X, start.Y);
    desktop::ReleaseMouse(MouseButton::Left);
    desktop::Pump();
    EXPECT_EQ((TPoint{parent->Left(), parent->Top()}), parentAt + total);
    EXPECT_FALSE(p->Pressed());
    if (nested) TComponent::Destroy(parent);
    else TComponent::Destroy(p);
    desktop::Pump();
  }
}

// --- the missing down face -------------------------------------------------------------

// A push button built without sioBorderAndShadow has no down face of its
// own: the up face and the up region stand in, so pressing neither hides
// the window (no region) nor flips in and out at every move.
TEST_F(ClearPointerTest, WithoutADownFaceTheUpFaceStandsIn) {
  for (const bool hadBevel : {false, true}) {
    SCOPED_TRACE(hadBevel ? "down face left by an earlier build" : "never built");
    auto* b = Make<TClearButton>(*host_, Bounds(kAt.X, kAt.Y, 34, 34));
    if (!hadBevel) b->SetOptions({sioHotTrackImage});
    TPicture picture;
    DiscPicture(picture);
    b->SetPicture(&picture);
    Listen(*b);
    Show();
    if (hadBevel) {
      ASSERT_FALSE(b->DownImage()->Empty());
      b->SetOptions({sioHotTrackImage});
    }
    EXPECT_EQ(b->PressedImage(), b->UpImage());
    EXPECT_EQ(b->PressedRgn(), b->UpRgn());
    Do(*b, MoveTo(Place::Centre));
    Do(*b, Press());
    EXPECT_TRUE(b->PressedInside());
    EXPECT_TRUE(Shows(*b, Face::Up, Shape::Up));
    for (const TPoint d : {TPoint{1, 0}, TPoint{0, 1}, TPoint{-3, 2}}) {
      const TPoint p = b->ClientOrigin() + Where(*b, Place::Centre) + d;
      desktop::MoveMouse(p.X, p.Y);
      desktop::Pump();
      EXPECT_TRUE(b->PressedInside());
    }
    Do(*b, MoveTo(Place::Corner));
    EXPECT_FALSE(b->PressedInside());
    Do(*b, MoveTo(Place::Centre));
    EXPECT_TRUE(b->PressedInside());
    log_.clear();
    Do(*b, Release());
    EXPECT_EQ(log_, (Log{"click", "up L"}));
    TComponent::Destroy(b);
  }
}

// --- odd sequences ---------------------------------------------------------------

TEST_F(ClearPointerTest, CaptureTakenAwayOrControlDisabledEndsThePress) {
  struct Case {
    const char* name;
    std::function<void(TClearButton&)> interrupt;
    Face face;
  };
  const Case cases[] = {
      {"capture taken", [this](TClearButton&) { SetCapture(host_->Handle()); }, Face::Up},
      {"disabled", [](TClearButton& b) { b.SetEnabled(false); }, Face::Disabled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TClearButton* b = MakeDiscButton();
    Do(*b, MoveTo(Place::Centre));
    Do(*b, Press());
    c.interrupt(*b);
    desktop::Pump();
    EXPECT_FALSE(b->Pressed());
    EXPECT_NE(GetCapture(), b->Handle());
    EXPECT_TRUE(Shows(*b, c.face, Shape::Up));
    // The release lands elsewhere; a later release on the control without a
    // new press is no click.
    ReleaseCapture();
    b->SetEnabled(true);
    log_.clear();
    Do(*b, Release());
    Do(*b, Release());
    EXPECT_EQ(log_, (Log{"up L", "up L"}));
    TComponent::Destroy(b);
  }
}

TEST_F(ClearPointerTest, HiddenOrDestroyedWhilePressedLeavesNoCapture) {
  TClearButton* b = MakeDiscButton();
  Do(*b, MoveTo(Place::Centre));
  Do(*b, Press());
  b->Hide();
  log_.clear();
  // Still delivered to the hidden control holding the capture; no click and
  // no OnMouseUp, as the control is not under the pointer any more.
  Do(*b, Release());
  EXPECT_FALSE(b->Pressed());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(log_, Log{"leave"});
  b->Show();
  desktop::Pump();
  DoMouseIdle();
  EXPECT_TRUE(Shows(*b, Face::Hot, Shape::Up));

  Do(*b, Press());
  TComponent::Destroy(b);
  desktop::Pump();
  EXPECT_EQ(GetCapture(), nullptr);
  desktop::ReleaseMouse(MouseButton::Left);
  desktop::Pump();
  DoMouseIdle();
}

TEST_F(ClearPointerTest, ClickHandlerMayDestroyItsButton) {
  TClearButton* b = MakeDiscButton();
  b->OnClick = [](TObject* sender) { TComponent::Destroy(static_cast<TClearButton*>(sender)); };
  Do(*b, MoveTo(Place::Centre));
  Do(*b, Press());
  Do(*b, Release());
  EXPECT_EQ(host_->ControlCount(), 0);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ClearPointerTest, HandlersWithoutWindowsDoNothingHarmful) {
  // A parent without a window: no drag starts, the press has no window to
  // cut, and a stray release or move changes nothing.
  THost detached(nullptr);
  auto* p = TComponent::MakeOwned<TClearPanel>(&detached);
  p->SetParent(&detached);
  p->SetParentDrag(true);
  p->MouseDown(mbLeft, {}, 3, 3);
  EXPECT_FALSE(p->DraggingParent());
  p->MouseMove({ssLeft}, 9, 9);
  p->MouseUp(mbLeft, {}, 9, 9);
  auto* b = TComponent::MakeOwned<TClearButton>(&detached);
  b->SetParent(&detached);
  b->MouseDown(mbLeft, {}, 3, 3);
  EXPECT_TRUE(b->Pressed());
  b->MouseMove({ssLeft}, -20, 500);
  b->MouseUp(mbRight, {}, 9, 9);
  EXPECT_FALSE(b->Pressed());
  EXPECT_FALSE(detached.HandleAllocated());
}

}  // namespace
}  // namespace bellcut::test
