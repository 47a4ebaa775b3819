// The pointer handling of TClearControl: pressing (push and float styles),
// hot tracking and dragging the parent window.
//
// Nothing here draws except by copying a face image: a state change picks
// the face and asks for the matching window region. Region requests are
// posted (UpdateRgn without FRgnImmediate), so the several requests of one
// release (Click, then MouseUp) or of a quick series of moves end in one
// composition.
//
// States of a pressable control (Style not sbsImage, ParentDrag off):
//   Resting          FPressed clear       up face (hot while hovered)  up region
//   Pressed inside   FPressed, inside     pressed face                 pressed region
//   Pressed outside  FPressed, !inside    up face                      up region
// A left press enters Pressed inside; moves switch between inside and
// outside by a hit test on the face now shown (so leaving is judged on the
// pressed face and re-entering on the up face); a release of any button, or
// the capture taken away while the left button is down, returns to Resting.
#include <cstdint>

#include "clearctrl/ClearColors.h"
#include "clearctrl/ClearControl.h"
#include "platform/gdi/Gdi.h"

namespace bellcut {
namespace {

// Taken before an event handler runs, to tell afterwards whether the handler
// destroyed the control that fired it (a button that closes what holds it).
// The pointer is converted while the object still exists, and afterwards
// only compared, never followed.
class LifeCheck {
 public:
  explicit LifeCheck(const TControl* control) : control_(control) {}
  [[nodiscard]] bool Alive() const { return controls_detail::IsLiveControl(control_); }

 private:
  const TControl* control_;
};

}  // namespace

// --- helpers ------------------------------------------------------------------

const TBitmap* TClearControl::PressedImage() const {
  if (FOptions.Contains(sioBorderAndShadow) && DownImage() != nullptr && !DownImage()->Empty()) return DownImage();
  return UpImage();
}

HRGN TClearControl::PressedRgn() const {
  if (FOptions.Contains(sioBorderAndShadow) && DownRgn() != nullptr) return DownRgn();
  return UpRgn();
}

bool TClearControl::OverOpaquePixel(int X, int Y) const {
  if (X < 0 || Y < 0 || X >= Width() || Y >= Height()) return false;
  const TBitmap* face = FPressedInside ? PressedImage() : UpImage();
  // A face from before the last size change (a build is skipped while the
  // control is too small) may not reach (X, Y): nothing opaque is there.
  if (face == nullptr || face->PixelFormat() != pf24bit || X >= face->Width() || Y >= face->Height()) return false;
  const std::uint8_t* pixel = face->ScanLine(Y) + static_cast<std::ptrdiff_t>(X) * 3;
  return static_cast<COLORREF>(TripleToColor(pixel)) != ColorToRGB(FTransparentColor);
}

bool TClearControl::UnderPointer() const {
  TPoint pos{};
  GetCursorPos(&pos);
  return FindDragTarget(pos, true) == this;
}

void TClearControl::DrawFace(const TBitmap* Face) {
  // Without a window there is nothing on screen to draw on, and none is made
  // for it.
  if (!HandleAllocated()) return;
  Canvas().Draw(0, 0, Face);
  PaintGraphicControls();
}

void TClearControl::PaintNow() {
  if (HandleAllocated()) Paint();
}

void TClearControl::UpdateParent() {
  if (Parent() != nullptr) Parent()->Update();
}

void TClearControl::CancelPress() {
  // The platform's click bookkeeping belongs to the press as well: a later
  // release here without a new press must not click.
  SetControlState(ControlState() - TControlState{csLButtonDown, csClicked});
  FDraggingParent = false;
  if (!FPressed) return;
  FPressed = false;
  if (FStyle != sbsImage) {
    UpdateRgn();
    Invalidate();
  }
}

// --- pressing and dragging ------------------------------------------------------

void TClearControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Designing()) return;
  if (FParentDrag && Parent() != nullptr && Parent()->HandleAllocated()) {
    const LifeCheck life(this);
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (!life.Alive()) return;
    if (Button == mbLeft) {
      FDraggingParent = true;
      FDragStartX = X;
      FDragStartY = Y;
    }
    return;
  }
  if (Button == mbLeft && FStyle != sbsImage) {
    FPressed = true;
    FPressedInside = true;
    FLastPos = Point(X, Y);
    UpdateRgn();   // the window takes the pressed region when the request is handled
    Invalidate();  // Paint then draws the pressed face
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TClearControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (Designing()) return;
  if (FDraggingParent) {
    // The parent has just moved under a still pointer: nothing to follow.
    if (X == FDragStartX && Y == FDragStartY) return;
    const LifeCheck life(this);
    TCustomControl::MouseMove(Shift, X, Y);
    if (!life.Alive()) return;
    TWinControl* parent = Parent();
    if (parent == nullptr || !parent->HandleAllocated()) {
      FDraggingParent = false;  // nothing left to drag
      return;
    }
    TPoint pointer{};
    GetCursorPos(&pointer);
    // Where the client origin has to be for the press point to lie under
    // the pointer again; the parent moves by the difference.
    const TPoint wanted = pointer - Point(FDragStartX, FDragStartY);
    const TPoint origin = ClientToScreen(Point(0, 0));
    parent->SetBounds(parent->Left() + (wanted.X - origin.X), parent->Top() + (wanted.Y - origin.Y), parent->Width(),
                      parent->Height());
    PaintNow();
    return;
  }
  if (FPressed && (X != FLastPos.X || Y != FLastPos.Y)) {
    FLastPos = Point(X, Y);
    const bool over = OverOpaquePixel(X, Y);
    if (over != FPressedInside) {
      FPressedInside = over;
      UpdateRgn();
      UpdateParent();
      if (!Enabled() && FOptions.Contains(sioDisableImage))
        DrawFace(DisabledImage());
      else
        DrawFace(FPressedInside ? PressedImage() : UpImage());
    }
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TClearControl::Click() {
  FPressed = false;
  if (FStyle != sbsImage) {
    UpdateRgn();  // the up region returns
    UpdateParent();
  }
  // A release over a transparent part, a child or another window is no click.
  if (MouseUpViewUpdate(true)) {
    const LifeCheck life(this);
    TCustomControl::Click();
    if (!life.Alive()) return;
  }
  PaintNow();  // the resting face
}

void TClearControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FDraggingParent) {
    // Any release ends the drag, also when the handler below raises.
    const LifeCheck life(this);
    struct EndDrag {
      TClearControl* control;
      const LifeCheck& life;
      ~EndDrag() {
        if (life.Alive()) control->FDraggingParent = false;
      }
    };
    {
      const EndDrag end{this, life};
      TCustomControl::MouseUp(Button, Shift, X, Y);
    }
    if (life.Alive()) PaintNow();
    return;
  }
  FPressed = false;  // a release of any button ends a press
  if (FStyle != sbsImage) {
    UpdateRgn();
    UpdateParent();
    // The control now under the pointer may have missed its hot look while
    // this one held the capture.
    TPoint pos{};
    GetCursorPos(&pos);
    if (TControl* under = FindDragTarget(pos, true); under != nullptr && under != this) under->Invalidate();
  }
  // With the bevel the control acts as a real button: OnMouseUp only for a
  // release over the control itself.
  if (!FOptions.Contains(sioBorderAndShadow) || MouseUpViewUpdate(true)) {
    const LifeCheck life(this);
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (!life.Alive()) return;
  }
  PaintNow();
}

void TClearControl::WMCaptureChanged(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  // The capture went elsewhere while the left button is still down (a
  // dialog took it, the window was disabled): the release will not come
  // here, so the press ends now, as a release elsewhere would end it. Our
  // own release clears csLButtonDown before it lets the capture go.
  const HWND to = reinterpret_cast<HWND>(Message.LParam);
  if (ControlState().Contains(csLButtonDown) && !(HandleAllocated() && to == Handle())) CancelPress();
}

// --- hot tracking -----------------------------------------------------------------

void TClearControl::CMMouseEnter(TMessage& Message) {
  // No hot face while pressed or while any window holds the capture, nor
  // when the notification comes up from a child under the pointer.
  if (!Designing() && !FPressed && FOptions.Contains(sioHotTrackImage) && FHotTrack && GetCapture() == nullptr &&
      (Enabled() || !FOptions.Contains(sioDisableImage)) && UnderPointer()) {
    DrawFace(HotImage());
  }
  const LifeCheck life(this);
  TCustomControl::Dispatch(Message);  // on to the parent, naming this control
  if (!life.Alive()) return;
  if (FOnMouseEnter) FOnMouseEnter(this);
}

void TClearControl::CMMouseLeave(TMessage& Message) {
  if (!Designing() && !FPressed && FOptions.Contains(sioHotTrackImage) && FHotTrack &&
      (Enabled() || !FOptions.Contains(sioDisableImage))) {
    DrawFace(UpImage());
  }
  const LifeCheck life(this);
  TCustomControl::Dispatch(Message);
  if (!life.Alive()) return;
  if (FOnMouseLeave) FOnMouseLeave(this);
}

}  // namespace bellcut
