/*
 * Implements windowed controls. Each TWinControl creates its window lazily, through Handle() or
 * when it must be shown, and records it in a process-wide map so that FindControl can go from a
 * window back to its control. Messages flow through MainWndProc, WndProc and Dispatch to the
 * handlers. Children are kept in controls_ (paint and hit-test order) and tabList_ (windowed
 * children only, in tab order). Windowless children receive mouse messages and painting through
 * their parent's window, and their mouse capture is held by the parent window together with
 * g_captureControl. UpdateShowing passes showing down the tree, and changes to the bounds realign
 * and re-anchor the children. Realignment is deferred while alignment is disabled, loading or
 * destroying.
 */
#include <algorithm>
#include <climits>
#include <unordered_map>

#include "platform/base/Exceptions.h"
#include "platform/base/NeverDestroyed.h"
#include "platform/base/ScopedRestore.h"
#include "platform/controls/Controls.h"
#include "platform/gdi/GdiGuards.h"

namespace bellcut {

namespace {

// Windows made by controls, to map a window back to its control. Never
// destroyed, like the handler below: controls are still destroyed, and still
// handle messages, while the process exits (NeverDestroyed.h).
std::unordered_map<HWND, TWinControl*>& WindowControls() {
  static NeverDestroyed<std::unordered_map<HWND, TWinControl*>> map;
  return *map;
}

// Empty until SetControlExceptionHandler sets it, and while it stays empty, exceptions leave
// MainWndProc unchanged.
std::function<void(std::exception_ptr)>& ExceptionHandler() {
  static NeverDestroyed<std::function<void(std::exception_ptr)>> handler;
  return *handler;
}

// The windowless control that holds the capture through its parent's window.
TControl* g_captureControl = nullptr;

// The entry is erased only while it still maps to this control, so a late call cannot remove a
// mapping that now belongs to another control.
void Unregister(HWND h, const TWinControl* control) {
  auto it = WindowControls().find(h);
  if (it != WindowControls().end() && it->second == control) WindowControls().erase(it);
}

}  // namespace

void SetControlExceptionHandler(std::function<void(std::exception_ptr)> Handler) {
  ExceptionHandler() = std::move(Handler);
}

TWinControl* FindControl(HWND Handle) {
  // A handle whose window no longer exists gives null even if the map still holds an entry for it.
  if (Handle == nullptr || !IsWindow(Handle)) return nullptr;
  auto it = WindowControls().find(Handle);
  return it == WindowControls().end() ? nullptr : it->second;
}

TControl* GetCaptureControl() {
  // When the capturing window belongs to the parent of the recorded windowless holder, the
  // windowless control is reported instead of its parent.
  TControl* result = FindControl(GetCapture());
  if (result != nullptr && g_captureControl != nullptr && g_captureControl->Parent() == result)
    result = g_captureControl;
  return result;
}

void SetCaptureControl(TControl* Control) {
  // Any previous capture, windowed or not, is dropped before the new one is taken.
  g_captureControl = nullptr;
  ReleaseCapture();
  if (Control == nullptr) return;
  if (auto* w = dynamic_cast<TWinControl*>(Control)) {
    SetCapture(w->Handle());
    return;
  }
  // A windowless control without a parent has no window to capture through, so capture stays
  // released.
  if (Control->Parent() == nullptr) return;
  g_captureControl = Control;
  SetCapture(Control->Parent()->Handle());
}

namespace controls_detail {
void ForgetCaptureControl(const TControl* Control) {
  // Capture is released only when the given control is the recorded windowless holder; any other
  // control leaves capture as it is.
  if (g_captureControl == Control) {
    g_captureControl = nullptr;
    ReleaseCapture();
  }
}
}  // namespace controls_detail

// --- life --------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  // Marked first, so that CreateHandle refuses, UpdateShowing hides, Realign defers and
  // MainWndProc no longer registers the window during teardown.
  state_.Include(csDestroying);
  // Leave the parent while this object is still a TWinControl, so that the
  // parent's handlers see what is being removed.
  if (Parent() != nullptr) Parent()->RemoveControl(this);
  while (!controls_.empty()) TComponent::Destroy(controls_.back());  // a parent destroys its children
  if (handle_ != nullptr) {
    HWND h = handle_;
    // No message may reach this half-destroyed object any more.
    SetWindowProc(h, [](HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); });
    // The entry is removed and handle_ cleared before DestroyWindow, since the replaced window
    // procedure no longer reaches WMNCDestroy to do it.
    Unregister(h, this);
    handle_ = nullptr;
    showing_ = false;
    DestroyWindow(h);
  }
}

// --- messages ------------------------------------------------------------------------

void TWinControl::MainWndProc(HWND Hwnd, TMessage& Message) {
  // Not while destroying: the destructor has already dropped the handle and must not get it back.
  if (handle_ == nullptr && !ComponentState().Contains(csDestroying)) {
    // Messages sent while CreateWindowEx runs arrive before it returns.
    handle_ = Hwnd;
    WindowControls()[Hwnd] = this;
  }
  try {
    WndProc(Message);
  } catch (...) {
    // With no handler set, the exception is rethrown out of the window procedure.
    if (!ExceptionHandler()) throw;
    ExceptionHandler()(std::current_exception());
  }
}

void TWinControl::WndProc(TMessage& Message) {
  // Mouse messages that a windowless child takes end here; all others go on to TControl.
  if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST && IsControlMouseMsg(Message)) return;
  TControl::WndProc(Message);
}

bool TWinControl::IsControlMouseMsg(TMessage& Message) {
  TControl* target = nullptr;
  const TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
  // While this window holds capture, only the windowless capture holder gets the message;
  // otherwise the topmost enabled windowless child under the point does.
  if (handle_ != nullptr && GetCapture() == handle_) {
    if (g_captureControl != nullptr && g_captureControl->Parent() == this) target = g_captureControl;
  } else {
    target = ControlAtPos(p, false);
  }
  if (target == nullptr) return false;
  // The point is made relative to the child: (50,30) for a child at Left 40, Top 10 becomes
  // (10,20). The child's Result is copied back to the window message.
  TMessage routed{Message.Msg, Message.WParam, MAKELPARAM(p.X - target->Left(), p.Y - target->Top()), 0};
  target->WndProc(routed);
  Message.Result = routed.Result;
  return true;
}

void TWinControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT: WMPaint(Message); break;
    case WM_ERASEBKGND: WMEraseBkgnd(Message); break;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(Message); break;
    case WM_NCDESTROY: WMNCDestroy(Message); break;
    case CM_SHOWINGCHANGED: CMShowingChanged(Message); break;
    case CM_VISIBLECHANGED: CMVisibleChanged(Message); break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(Message); break;
    case CM_COLORCHANGED: CMColorChanged(Message); break;
    case CM_FONTCHANGED: CMFontChanged(Message); break;
    case CM_TEXTCHANGED: CMTextChanged(Message); break;
    case CM_DIALOGCHAR: CMDialogChar(Message); break;
    case CM_SYSCOLORCHANGE: CMSysColorChange(Message); break;
    // The change is passed on to each child as CM_PARENTSHOWHINTCHANGED.
    case CM_SHOWHINTCHANGED: NotifyControls(CM_PARENTSHOWHINTCHANGED); break;
    default: TControl::Dispatch(Message); break;
  }
}

void TWinControl::DefaultHandler(TMessage& Message) {
  // Component messages are the library's own; the window system has no
  // answer for them.
  if (Message.Msg >= CM_BASE && Message.Msg < CM_BASE + 0x1000) return;
  // Without a window, Result keeps whatever the handlers set.
  if (handle_ != nullptr) Message.Result = DefWindowProc(handle_, Message.Msg, Message.WParam, Message.LParam);
}

// --- window ----------------------------------------------------------------------------

HWND TWinControl::Handle() {
  // The window is made on first use; this can throw EOutOfResources, or EInvalidOperation while
  // destroying.
  if (handle_ == nullptr) CreateHandle();
  return handle_;
}

void TWinControl::CreateParams(TCreateParams& Params) {
  Params.Caption = controlStyle_.Contains(csSetCaption) ? Text() : std::string();
  if (Parent() != nullptr) {
    Params.Style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    // Asking for the parent's Handle creates the parent's window first, so making a child's window
    // makes the windows of its ancestors.
    Params.Parent = Parent()->Handle();
  } else {
    Params.Style = WS_POPUP | WS_CLIPCHILDREN;
    Params.Parent = nullptr;
  }
  if (tabStop_) Params.Style |= WS_TABSTOP;
  if (!Enabled()) Params.Style |= WS_DISABLED;
  Params.ExStyle = 0;
  Params.ClassStyle = CS_VREDRAW | CS_HREDRAW;
  if (controlStyle_.Contains(csDoubleClicks)) Params.ClassStyle |= CS_DBLCLKS;
  Params.X = Left();
  Params.Y = Top();
  Params.Width = Width();
  Params.Height = Height();
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  params.Style &= ~static_cast<DWORD>(WS_VISIBLE);  // shown through Showing only
  // The window procedure captures this, so every message on the window, including those sent
  // during creation, goes to MainWndProc.
  params.WndProc = [this](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    TMessage m{msg, wp, lp, 0};
    MainWndProc(h, m);
    return m.Result;
  };
  HWND h = CreateWindowEx(params);
  if (h == nullptr) {
    // A creation refused after the first messages may have registered it.
    if (handle_ != nullptr) Unregister(handle_, this);
    handle_ = nullptr;
    throw EOutOfResources("Error creating window");
  }
  handle_ = h;
  // Registered again in case no message arrived while the window was being created.
  WindowControls()[h] = this;
}

void TWinControl::CreateHandle() {
  if (handle_ != nullptr) return;
  if (ComponentState().Contains(csDestroying)) throw EInvalidOperation("Control '" + Name() + "' is being destroyed");
  CreateWnd();
  // The window is placed among its siblings' windows, then the control takes the bounds the window
  // actually got, and only then may it be shown.
  PlaceInZOrder();
  UpdateBounds();
  // A window made on demand for a control that belongs on screen (its old
  // one was destroyed while the parent stayed shown) is shown at once.
  if (!showing_ && Parent() != nullptr && Parent()->showing_) UpdateShowing();
}

void TWinControl::PlaceInZOrder() {
  if (Parent() == nullptr || handle_ == nullptr) return;
  const auto& list = Parent()->controls_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  // Directly below the lowest later sibling that has a window, or on top.
  HWND after = HWND_TOP;
  for (++it; it != list.end(); ++it) {
    if (auto* w = dynamic_cast<TWinControl*>(*it); w != nullptr && w->handle_ != nullptr) {
      after = w->handle_;
      break;
    }
  }
  // SetWindowPos puts the window after the given one, so a later sibling's window stays above this
  // one.
  SetWindowPos(handle_, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::DestroyHandle() {
  if (handle_ == nullptr) return;
  // csDestroyingHandle is set for the whole teardown and restored afterwards, even on an
  // exception.
  ScopedInclude destroying(controlState_, csDestroyingHandle);
  // A copy is iterated, because child handlers may change controls_ while the windows go away.
  for (TControl* c : std::vector<TControl*>(controls_))
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
  DestroyWnd();
}

void TWinControl::DestroyWnd() {
  HWND h = handle_;
  if (h == nullptr) return;
  // Windowless children draw through this window, so their device contexts are released before it
  // is destroyed.
  ReleaseDeviceContexts();
  for (TControl* c : controls_)
    if (dynamic_cast<TWinControl*>(c) == nullptr) c->ReleaseDeviceContexts();
  // DestroyWindow delivers WM_NCDESTROY to WMNCDestroy, which clears the same state; the steps
  // below repeat it so the state is cleared either way.
  DestroyWindow(h);
  Unregister(h, this);
  handle_ = nullptr;
  showing_ = false;
}

void TWinControl::WMNCDestroy(TMessage& Message) {
  // The window is going away, possibly with its parent's: forget it.
  ReleaseDeviceContexts();
  for (TControl* c : controls_)
    if (dynamic_cast<TWinControl*>(c) == nullptr) c->ReleaseDeviceContexts();
  // The handle is saved first, because DefaultHandler needs handle_ to reach DefWindowProc.
  HWND h = handle_;
  DefaultHandler(Message);
  Unregister(h, this);
  handle_ = nullptr;
  showing_ = false;
}

void TWinControl::UpdateControlState() { UpdateShowing(); }

void TWinControl::UpdateShowing() {
  // A control is shown only if it is visible (or shown at design time), is not being read or
  // destroyed, and has no parent or a showing parent.
  const bool want = (Visible() || (Designing() && !controlStyle_.Contains(csNoDesignVisible))) &&
                    !controlState_.Contains(csReadingState) && !ComponentState().Contains(csDestroying) &&
                    (Parent() == nullptr || Parent()->showing_);
  if (want) {
    if (handle_ == nullptr) CreateHandle();
    if (!showing_) {
      // ScopedRestore sets showing_ to true now and puts the old value back if a child or the
      // handler throws before Commit. Children are updated while showing_ is already true, since
      // each of them checks Parent()->showing_.
      ScopedRestore shown(showing_, true);
      for (TControl* c : std::vector<TControl*>(controls_))
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateShowing();
      Perform(CM_SHOWINGCHANGED, 0, 0);
      shown.Commit();
    }
  } else if (showing_) {
    // On hiding, the order is reversed: this window hides first, then the children, which now see
    // their parent not showing.
    ScopedRestore hidden(showing_, false);
    Perform(CM_SHOWINGCHANGED, 0, 0);
    hidden.Commit();
    for (TControl* c : std::vector<TControl*>(controls_))
      if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateShowing();
  }
}

void TWinControl::CMShowingChanged(TMessage& /*Message*/) {
  if (handle_ == nullptr) return;
  // Child windows are shown without activation; a top-level window is shown normally.
  ShowWindow(handle_, showing_ ? (Parent() != nullptr ? SW_SHOWNA : SW_SHOW) : SW_HIDE);
}

void TWinControl::CMVisibleChanged(TMessage& /*Message*/) { UpdateShowing(); }

void TWinControl::CMEnabledChanged(TMessage& Message) {
  if (handle_ != nullptr) EnableWindow(handle_, Enabled() ? TRUE : FALSE);
  TControl::CMEnabledChanged(Message);
}

void TWinControl::CMColorChanged(TMessage& Message) {
  TControl::CMColorChanged(Message);
  NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMFontChanged(TMessage& Message) {
  TControl::CMFontChanged(Message);
  NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMTextChanged(TMessage& Message) {
  if (handle_ != nullptr && controlStyle_.Contains(csSetCaption)) SetWindowText(handle_, Text());
  TControl::CMTextChanged(Message);
}

void TWinControl::CMDialogChar(TMessage& Message) { Broadcast(Message); }

void TWinControl::CMSysColorChange(TMessage& Message) {
  Invalidate();
  Broadcast(Message);
}

// --- children --------------------------------------------------------------------------

TControl* TWinControl::Controls(int Index) const {
  if (Index < 0 || Index >= ControlCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return controls_[static_cast<std::size_t>(Index)];
}

bool TWinControl::ContainsControl(const TControl* Control) const {
  // The walk starts at Control itself, so a control contains itself; null gives false.
  for (const TControl* c = Control; c != nullptr; c = c->Parent())
    if (c == this) return true;
  return false;
}

void TWinControl::InsertControl(TControl* AControl) {
  // Null and duplicate inserts are ignored.
  if (AControl == nullptr || std::find(controls_.begin(), controls_.end(), AControl) != controls_.end()) return;
  AControl->parent_ = this;
  controls_.push_back(AControl);
  auto* win = dynamic_cast<TWinControl*>(AControl);
  // Only windowed children take part in the tab order.
  if (win != nullptr) tabList_.push_back(win);
  // While the child is being read, the parent-change notifications are skipped.
  if (!AControl->controlState_.Contains(csReadingState)) {
    AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
    AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
    AControl->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
  }
  if (win != nullptr) {
    // A tab order set before the child had a parent is applied now, unless loading, in which case
    // Loaded applies it.
    if (win->pendingTabOrder_ >= 0 && !win->Loading()) {
      const int order = win->pendingTabOrder_;
      win->pendingTabOrder_ = -1;
      win->SetTabOrder(order);
    }
    // This can create and show the child's window when this control is showing.
    win->UpdateShowing();
  } else {
    AControl->Invalidate();
  }
  if (AControl->Align() != alNone) Realign();
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), TRUE);
}

void TWinControl::RemoveControl(TControl* AControl) {
  if (std::find(controls_.begin(), controls_.end(), AControl) == controls_.end()) return;
  // Sent while the child is still in the list; InsertControl sends it after adding.
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), FALSE);
  if (GetCaptureControl() == AControl) SetCaptureControl(nullptr);
  if (auto* win = dynamic_cast<TWinControl*>(AControl)) {
    // A removed windowed child loses its window; a later parent gets a new one when it is needed.
    win->DestroyHandle();
    RemoveFromTabList(win);
  } else {
    AControl->InvalidateControl(AControl->Visible(), false);
    AControl->ReleaseDeviceContexts();
  }
  // Searched again, because the handlers called above may have changed controls_.
  auto it = std::find(controls_.begin(), controls_.end(), AControl);
  if (it != controls_.end()) controls_.erase(it);
  AControl->parent_ = nullptr;
  if (AControl->Align() != alNone) Realign();
}

void TWinControl::RemoveFromTabList(TWinControl* Control) {
  auto it = std::find(tabList_.begin(), tabList_.end(), Control);
  if (it != tabList_.end()) tabList_.erase(it);
}

void TWinControl::Broadcast(TMessage& Message) {
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    controls_[i]->WndProc(Message);
    // The walk stops at the first child that sets a nonzero Result, so a CM_DIALOGCHAR is taken by
    // at most one child.
    if (Message.Result != 0) return;
  }
}

void TWinControl::NotifyControls(UINT Msg) {
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    // Each child gets a fresh message, so one child's Result cannot stop the rest.
    TMessage m{Msg, 0, 0, 0};
    controls_[i]->WndProc(m);
  }
}

TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls) const {
  const auto hit = [&](TControl* c) {
    const bool shown = c->Visible() || (c->Designing() && !c->ControlStyle().Contains(csNoDesignVisible));
    if (!shown || !(c->Enabled() || AllowDisabled)) return false;
    if (!c->BoundsRect().Contains(Pos.X, Pos.Y)) return false;
    // The child makes the final decision through CM_HITTEST, with the point in its own
    // coordinates.
    return c->Perform(CM_HITTEST, 0, MAKELPARAM(Pos.X - c->Left(), Pos.Y - c->Top())) != 0;
  };
  // Windowed children lie above all windowless ones.
  if (AllowWinControls) {
    // Both searches run from last to first, because later children lie above earlier ones.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
      if (dynamic_cast<TWinControl*>(*it) != nullptr && hit(*it)) return *it;
  }
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
    if (dynamic_cast<TWinControl*>(*it) == nullptr && hit(*it)) return *it;
  return nullptr;
}

void TWinControl::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const {
  // Only children owned by Root are listed; the streaming writer relies on this to write just the
  // root's own components.
  for (TControl* c : controls_)
    if (c->Owner() == Root) Proc(c);
}

void TWinControl::SetParent(TWinControl* AParent) {
  // A top-level window cannot become a child window: it is made anew.
  if (AParent != Parent() && Parent() == nullptr && handle_ != nullptr) DestroyHandle();
  TControl::SetParent(AParent);
}

// --- painting ----------------------------------------------------------------------------

void TWinControl::WMPaint(TMessage& Message) {
  if (Message.WParam != 0) {
    // A DC in WParam: paint into it (an off-screen buffer) without the
    // window's own paint cycle.
    PaintHandler(reinterpret_cast<HDC>(Message.WParam));
    return;
  }
  if (handle_ == nullptr) return;
  PAINTSTRUCT ps;
  const HWND h = handle_;
  // EndPaint runs through the guard, even if painting throws.
  const ScopedDC dc(BeginPaint(h, &ps), [h, &ps](HDC) { EndPaint(h, &ps); });
  PaintHandler(dc.get());
}

void TWinControl::PaintHandler(HDC DC) {
  PaintWindow(DC);
  PaintControls(DC, nullptr);
}

void TWinControl::PaintWindow(HDC /*DC*/) {}

void TWinControl::PaintControls(HDC DC, TControl* First) {
  if (DC == nullptr) return;
  std::size_t i = 0;
  if (First != nullptr) {
    auto it = std::find(controls_.begin(), controls_.end(), First);
    if (it == controls_.end()) return;
    // Painting starts at First and runs to the end of the list; a First that is not a child paints
    // nothing.
    i = static_cast<std::size_t>(it - controls_.begin());
  }
  TPoint org{};
  // Each child is painted with the origin moved by its position: with origin (0,0), a child at
  // Left 10, Top 20 paints at (10,20), clipped to its own width and height.
  GetViewportOrgEx(DC, &org);
  for (; i < controls_.size(); ++i) {
    TControl* c = controls_[i];
    if (dynamic_cast<TWinControl*>(c) != nullptr) continue;
    if (!(c->Visible() || (c->Designing() && !c->ControlStyle().Contains(csNoDesignVisible)))) continue;
    // A control placed beyond the range a DC's origin can take is off every
    // surface: there is nothing of it to paint.
    const long long x = static_cast<long long>(org.X) + c->Left();
    const long long y = static_cast<long long>(org.Y) + c->Top();
    if (x < INT_MIN || x > INT_MAX || y < INT_MIN || y > INT_MAX) continue;
    // Restores the origin and the clip after each child, so the next child starts from the
    // original state.
    const ScopedSaveDC state(DC);
    if (!SetViewportOrgEx(DC, static_cast<int>(x), static_cast<int>(y), nullptr)) continue;
    IntersectClipRect(DC, 0, 0, c->Width(), c->Height());
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
  }
}

void TWinControl::WMEraseBkgnd(TMessage& Message) {
  HDC dc = reinterpret_cast<HDC>(Message.WParam);
  // The brush is freed by its guard; Result 1 reports that the background was erased.
  const ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(ColorToRGB(Color())));
  FillRect(dc, ClientRect(), brush.get());
  Message.Result = 1;
}

HDC TWinControl::GetDeviceContext(HWND* Window) {
  HWND w = Handle();
  HDC dc = GetDC(w);
  if (dc == nullptr) throw EOutOfResources("Out of system resources");
  *Window = w;
  return dc;
}

void TWinControl::Invalidate() {
  // Opaque controls are invalidated without erasing their background.
  if (handle_ != nullptr) InvalidateRect(handle_, nullptr, controlStyle_.Contains(csOpaque) ? FALSE : TRUE);
}

void TWinControl::Update() {
  if (handle_ != nullptr) UpdateWindow(handle_);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

// --- bounds and alignment ----------------------------------------------------------------

TRect TWinControl::GetClientRect() const {
  if (handle_ != nullptr) {
    TRect r{};
    // If the call fails, the stored bounds give the result.
    if (bellcut::GetClientRect(handle_, &r)) return r;
  }
  return TControl::GetClientRect();
}

TPoint TWinControl::ClientOrigin() const {
  if (handle_ != nullptr) {
    TPoint p{0, 0};
    bellcut::ClientToScreen(handle_, &p);
    return p;
  }
  if (Parent() == nullptr) return {Left(), Top()};
  return Parent()->ClientOrigin() + TPoint{Left(), Top()};
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Requested bounds are limited first, and the check for no change compares the limited values.
  const TRect b = ClampedBounds(ALeft, ATop, AWidth, AHeight);
  ALeft = b.Left;
  ATop = b.Top;
  AWidth = b.Width();
  AHeight = b.Height();
  if (ALeft == Left() && ATop == Top() && AWidth == Width() && AHeight == Height()) return;
  const TRect old = BoundsRect();
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  if (handle_ != nullptr) {
    {
      // While settingBounds_ is set, WMWindowPosChanged skips UpdateBounds, so the reply to this
      // call does not overwrite the new bounds.
      ScopedRestore guard(settingBounds_, true);
      SetWindowPos(handle_, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The window system may have limited the size.
    if (handle_ != nullptr) {
      TRect wr{};
      // Only the size is taken back; GetWindowRect reports screen coordinates, which do not match
      // left_ and top_ of a child.
      GetWindowRect(handle_, &wr);
      width_ = wr.Width();
      height_ = wr.Height();
    }
  }
  BoundsChanged(old);
}

void TWinControl::UpdateBounds() {
  if (handle_ == nullptr) return;
  TRect wr{};
  if (!GetWindowRect(handle_, &wr)) return;
  // A child window's position is converted from screen coordinates to its parent's client
  // coordinates; a top-level window keeps screen coordinates.
  if (HWND ph = GetParent(handle_); ph != nullptr) {
    TPoint tl{wr.Left, wr.Top};
    bellcut::ScreenToClient(ph, &tl);
    wr = Bounds(tl.X, tl.Y, wr.Width(), wr.Height());
  }
  const TRect old = BoundsRect();
  if (wr == old) return;
  left_ = wr.Left;
  top_ = wr.Top;
  width_ = wr.Width();
  height_ = wr.Height();
  BoundsChanged(old);
}

void TWinControl::BoundsChanged(const TRect& Old) {
  // anchoring_ is set by AlignControls while it moves an anchored child, so that the move does not
  // reset the child's anchor rules.
  if (!anchoring_) UpdateAnchorRules();
  if (Old.Width() != Width() || Old.Height() != Height()) {
    Realign();
    // Only a change of size realigns children and calls Resize; a plain move only asks the parent
    // to realign.
    if (!Loading()) Resize();
  }
  RequestAlign();
}

void TWinControl::WMWindowPosChanged(TMessage& Message) {
  // Bounds that this control set itself are not read back again.
  if (!settingBounds_) UpdateBounds();
  DefaultHandler(Message);
}

void TWinControl::DisableAlign() { ++alignLevel_; }

void TWinControl::EnableAlign() {
  // The level never goes below zero, and alignment that was held back runs when it returns to
  // zero.
  if (alignLevel_ > 0) --alignLevel_;
  if (alignLevel_ == 0 && controlState_.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() {
  // Deferred: the flag stays set until EnableAlign brings the level to zero or Loaded runs.
  if (alignLevel_ > 0 || Loading() || ComponentState().Contains(csDestroying)) {
    controlState_.Include(csAlignmentNeeded);
    return;
  }
  {
    // The level is raised while children are placed, so a Realign reached during this one is
    // deferred rather than nested.
    ScopedRestore level(alignLevel_, alignLevel_ + 1);
    TRect r = ClientRect();
    AdjustClientRect(r);
    AlignControls(nullptr, r);
  }
  controlState_.Exclude(csAlignmentNeeded);
}

void TWinControl::AlignControls(TControl* /*AControl*/, TRect& Rect) {
  // Top and bottom take the full width first, then left and right share the remaining height, and
  // alClient fills the rest. With a client of 200x100, a top child of height 20 and a left child
  // of width 50, the top child gets (0,0,200,20), the left child (0,20,50,80) and an alClient
  // child (50,20,150,80).
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl*> list;
    for (TControl* c : controls_)
      if (c->Align() == a && (c->Visible() || (c->Designing() && !c->ControlStyle().Contains(csNoDesignVisible))))
        list.push_back(c);
    // Controls of one alignment stack in the order of their current places.
    std::stable_sort(list.begin(), list.end(), [a](const TControl* x, const TControl* y) {
      switch (a) {
        case alTop: return x->Top() < y->Top();
        // For bottom and right, the control whose edge lies further out comes first and so ends
        // nearest that edge.
        case alBottom: return x->Top() + x->Height() > y->Top() + y->Height();
        case alLeft: return x->Left() < y->Left();
        case alRight: return x->Left() + x->Width() > y->Left() + y->Width();
        default: return false;
      }
    });
    for (TControl* c : list) {
      // Once earlier children have used up the space, the widths and heights given out are 0
      // rather than negative.
      const int w = std::max(Rect.Width(), 0);
      const int h = std::max(Rect.Height(), 0);
      switch (a) {
        case alTop:
          c->SetBounds(Rect.Left, Rect.Top, w, c->Height());
          // The space taken is the height after SetBounds, which can differ from the one
          // requested.
          Rect.Top += c->Height();
          break;
        case alBottom:
          c->SetBounds(Rect.Left, Rect.Bottom - c->Height(), w, c->Height());
          Rect.Bottom -= c->Height();
          break;
        case alLeft:
          c->SetBounds(Rect.Left, Rect.Top, c->Width(), h);
          Rect.Left += c->Width();
          break;
        case alRight:
          c->SetBounds(Rect.Right - c->Width(), Rect.Top, c->Width(), h);
          Rect.Right -= c->Width();
          break;
        default:
          c->SetBounds(Rect.Left, Rect.Top, w, h);
          break;
      }
    }
  }
  // Unaligned children follow their anchors when the client size changed.
  const TRect client = ClientRect();
  const TPoint size{client.Width(), client.Height()};
  for (TControl* c : std::vector<TControl*>(controls_)) {
    // Children anchored left and top keep their place; a child with no recorded parent size has
    // nothing to follow.
    if (c->Align() != alNone || c->Anchors() == TAnchors{akLeft, akTop}) continue;
    if (c->anchorParentSize_.X <= 0 && c->anchorParentSize_.Y <= 0) continue;
    const TRect b = c->AnchoredBounds(size);
    ScopedRestore guard(c->anchoring_, true);
    c->SetBounds(b.Left, b.Top, b.Width(), b.Height());
  }
}

void TWinControl::Loaded() {
  TControl::Loaded();
  // The tab order deferred while loading is applied once the siblings exist.
  if (pendingTabOrder_ >= 0) {
    const int order = pendingTabOrder_;
    pendingTabOrder_ = -1;
    SetTabOrder(order);
  }
  // Runs alignment that was deferred while loading.
  if (controlState_.Contains(csAlignmentNeeded)) Realign();
}

// --- z-order and focus ----------------------------------------------------------------

void TWinControl::BringToFront() {
  TControl::BringToFront();
  // The child list changes first, then the window is moved, when there is one.
  if (handle_ != nullptr) SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::SendToBack() {
  TControl::SendToBack();
  if (handle_ != nullptr) SetWindowPos(handle_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool TWinControl::CanFocus() const {
  // The control itself and each ancestor must be both visible and enabled.
  for (const TControl* c = this; c != nullptr; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  bellcut::SetFocus(Handle());
}

bool TWinControl::Focused() const { return handle_ != nullptr && GetFocus() == handle_; }

int TWinControl::TabOrder() const {
  // A tab order that is still pending is reported as set, before it has been applied.
  if (pendingTabOrder_ >= 0) return pendingTabOrder_;
  if (Parent() == nullptr) return -1;
  const auto& list = Parent()->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int Value) {
  if (Loading() || Parent() == nullptr) {
    // The siblings may not exist yet: the order is applied when loaded.
    pendingTabOrder_ = Value;
    return;
  }
  auto& list = Parent()->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  // A control missing from its parent's tab list ignores the request.
  if (it == list.end()) return;
  list.erase(it);
  // Out-of-range values are clamped: with 3 other entries, 10 places the control last and -2
  // places it first.
  const int pos = std::clamp(Value, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + pos, this);
}

void TWinControl::SetTabStop(bool Value) {
  if (tabStop_ == Value) return;
  tabStop_ = Value;
  if (handle_ != nullptr) {
    // The style of an existing window is updated in place; a window created later gets WS_TABSTOP
    // from CreateParams.
    auto style = static_cast<DWORD>(GetWindowLongPtr(handle_, GWL_STYLE));
    style = Value ? (style | WS_TABSTOP) : (style & ~static_cast<DWORD>(WS_TABSTOP));
    SetWindowLongPtr(handle_, GWL_STYLE, static_cast<LONG_PTR>(style));
  }
}

}  // namespace bellcut
