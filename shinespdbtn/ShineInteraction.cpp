// Pointer, keyboard, group and enable behaviour: the draw state's
// transitions, the watchdog timer that catches a missed leave, and the
// radio-style groups shared with the platform's speed buttons.
//
// Two ways to redraw are used on purpose: Invalidate schedules a paint,
// Repaint draws before returning (a pressed or released look must show
// before the click handler runs).
#include "platform/windowing/WinUser.h"
#include "shinespdbtn/ShineSpeedButton.h"

namespace bellcut {
namespace {

TPoint CursorPos() {
  TPoint p{};
  GetCursorPos(&p);
  return p;
}

}  // namespace

bool TShineSpeedButton::Inside(int X, int Y) const {
  return X >= 0 && X < ClientWidth() && Y >= 0 && Y < ClientHeight();
}

void TShineSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  FState = dsActiveDown;
  if (!FDown) Invalidate();  // a down button already looks pressed
  FDragging = true;
}

void TShineSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (FDragging) {
    const TShineDrawState next = Inside(X, Y) ? dsActiveDown : FDown ? dsDown : dsUp;
    if (next != FState) {
      FState = next;
      Invalidate();
    }
  } else if (!FMouseInControl) {
    UpdateTracking();
  }
}

void TShineSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  // The release of any mouse button ends a press.
  if (!FDragging) return;
  const bool inside = Inside(X, Y);
  if (FGroupIndex == 0) {
    FState = dsUp;
    FMouseInControl = false;
    FDown = false;
    if (inside) Repaint();
  } else if (inside) {
    SetDown(!FDown);
    if (FDown) Repaint();
  } else {
    FState = FDown ? dsActiveDown : dsActiveUp;
    Repaint();
  }
  FDragging = false;
  if (inside) Click();
  UpdateTracking();
}

void TShineSpeedButton::Click() {
  const TShineDrawState before = FState;
  if (FClickDownHook) {
    FState = dsActiveDown;
    Repaint();
  }
  TGraphicControl::Click();
  if (FClickDownHook) {
    FState = before;
    Repaint();
  }
}

void TShineSpeedButton::UpdateTracking() {
  if (!Enabled()) return;
  const bool over = FindDragTarget(CursorPos(), true) == this;
  // The flag is set to the opposite so that the handler reached below
  // always carries out its whole transition.
  FMouseInControl = !over;
  Perform(over ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, 0);
}

void TShineSpeedButton::CMMouseEnter(TMessage& /*Message*/) {
  const TPoint p = ScreenToClient(CursorPos());
  MouseEnter(KeyboardShiftState(), p.X, p.Y);
}

void TShineSpeedButton::CMMouseLeave(TMessage& /*Message*/) {
  const TPoint p = ScreenToClient(CursorPos());
  MouseLeave(KeyboardShiftState(), p.X, p.Y);
}

void TShineSpeedButton::MouseEnter(TShiftState Shift, int X, int Y) {
  if (OnMouseEnter) OnMouseEnter(this, Shift, X, Y);
  if (FMouseInControl || !Enabled() || DragMode() == dmAutomatic || GetCapture() != nullptr) return;
  FMouseInControl = true;
  if (FState == dsUp) FState = dsActiveUp;
  else if (FState == dsDown) FState = dsActiveDown;
  Repaint();
  FActiveTimer->SetEnabled(true);
}

void TShineSpeedButton::MouseLeave(TShiftState Shift, int X, int Y) {
  if (OnMouseLeave) OnMouseLeave(this, Shift, X, Y);
  if (!FMouseInControl || !Enabled() || FDragging) return;
  FActiveTimer->SetEnabled(false);
  FMouseInControl = false;
  if (FState == dsActiveUp) FState = dsUp;
  else if (FState == dsActiveDown) FState = dsDown;
  Repaint();
}

void TShineSpeedButton::ActiveButtonTimerOnTimer(TObject* /*Sender*/) {
  if (!FMouseInControl || !Enabled() || FDragging) {
    FActiveTimer->SetEnabled(false);
    return;
  }
  // Only the rectangle counts, not which window lies on top: the timer is
  // there for a pointer that left without any notification.
  const TPoint p = ScreenToClient(CursorPos());
  if (Inside(p.X, p.Y)) return;
  MouseLeave(KeyboardShiftState(), p.X, p.Y);
}

// --- down state and groups -------------------------------------------------------------

void TShineSpeedButton::SetDown(bool Value) {
  if (Value == FDown || FGroupIndex == 0) return;  // a button outside a group never stays down
  if (FAllowAllUp) {
    FDown = Value;
    GroupUpdateStatus(FGroupIndex);
    FState = FDown ? dsDown : dsUp;
    Repaint();
    return;
  }
  if (FDown) return;  // only another button of the group releases it
  FDown = Value;
  GroupUpdateStatus(FGroupIndex);
  FState = dsDown;
  Repaint();
}

void TShineSpeedButton::SetAllowAllUp(bool Value) {
  if (Value == FAllowAllUp) return;
  FAllowAllUp = Value;
  GroupUpdateStatus(FGroupIndex);
}

void TShineSpeedButton::SetGroupIndex(int Value) {
  if (Value == FGroupIndex) return;
  GroupUpdateStatus(Value);
}

void TShineSpeedButton::GroupUpdateStatus(int Index) {
  FGroupIndex = Index;
  TWinControl* parent = Parent();
  if (Index == 0 || parent == nullptr) return;
  // The group speaks in platform speed buttons: a proxy carrying this
  // button's Down and AllowAllUp announces it. Setting the proxy's Down
  // already makes it announce itself once; the broadcast below repeats it,
  // and receivers treat the repeat like the first. The proxy is hidden so
  // that its brief stay on the parent schedules no painting.
  FProxyButton = TComponent::MakeOwned<TSpeedButton>(parent);
  struct ProxyRelease {
    TShineSpeedButton& self;
    TWinControl& parent;
    ~ProxyRelease() {
      parent.RemoveControl(self.FProxyButton);
      TComponent::Destroy(self.FProxyButton);
      self.FProxyButton = nullptr;
    }
  } release{*this, *parent};
  FProxyButton->SetVisible(false);
  parent->InsertControl(FProxyButton);
  FProxyButton->SetGroupIndex(FGroupIndex);
  FProxyButton->SetAllowAllUp(FAllowAllUp);
  FProxyButton->SetDown(FDown);
  TMessage m{CM_BUTTONPRESSED, static_cast<WPARAM>(FGroupIndex), reinterpret_cast<LPARAM>(FProxyButton), 0};
  parent->Broadcast(m);
}

void TShineSpeedButton::CMButtonPressed(TMessage& Message) {
  if (Message.WParam != static_cast<WPARAM>(FGroupIndex)) return;
  // The sender is a platform speed button; anything else (or a control
  // that no longer exists) is not a group member's announcement.
  auto* control = reinterpret_cast<TControl*>(Message.LParam);
  if (!controls_detail::IsLiveControl(control)) return;
  auto* sender = dynamic_cast<TSpeedButton*>(control);
  if (sender == nullptr || sender == FProxyButton) return;
  if (sender->Down() && FDown) {
    FDown = false;
    FState = dsUp;
    Invalidate();
  }
  FAllowAllUp = sender->AllowAllUp();
}

// --- other messages ------------------------------------------------------------------------

void TShineSpeedButton::WMLButtonDblClick(TMessage& Message) {
  TGraphicControl::Dispatch(Message);
  if (FDown) DblClick();
}

void TShineSpeedButton::CMEnabledChanged(TMessage& /*Message*/) {
  FDown = false;  // without telling the group
  FState = Enabled() ? dsUp : dsDisabled;
  UpdateTracking();
  Invalidate();
}

void TShineSpeedButton::CMDialogChar(TMessage& Message) {
  if (IsAccel(CharCode(Message), Caption()) && Enabled() && Visible() && Parent() != nullptr &&
      Parent()->Showing()) {
    if (FAccelCharDown) SetDown(!FDown);
    Click();
    Message.Result = 1;
    return;
  }
  TGraphicControl::Dispatch(Message);
}

}  // namespace bellcut
