/*
 * Implements TControl, the base of the control classes, together with the free helpers for shift
 * states and accelerator characters. Every message goes the same way: Perform wraps it in a
 * TMessage, WndProc does the capture and click bookkeeping, and Dispatch routes it to a WM_ or CM_
 * handler. Property setters store the new value and then Perform a CM_ message, whose handler here
 * usually invalidates the control's rectangle on the parent window. A file-wide set records every
 * control from construction to destruction, so code that runs after a Click can tell whether the
 * control still exists. Bounds are clamped, and anchor rules are recorded against the parent's
 * client size. When the program starts, the published properties of the control classes are
 * registered.
 */
#include <algorithm>
#include <unordered_set>

#include "platform/base/Exceptions.h"
#include "platform/base/NeverDestroyed.h"
#include "platform/base/ScopedRestore.h"
#include "platform/controls/ControlProperties.h"
#include "platform/controls/Controls.h"

namespace bellcut {

namespace {

// Every control object alive, so that code holding a pointer across calls
// that may destroy controls (the idle pointer tracking) can tell whether it
// is still valid.
// Never destroyed, as controls may be destroyed at exit (NeverDestroyed.h).
std::unordered_set<const TControl*>& LiveControls() {
  static NeverDestroyed<std::unordered_set<const TControl*>> live;
  return *live;
}

// GET_X_LPARAM and GET_Y_LPARAM read signed 16-bit words, so a captured pointer to the left of or
// above the client area gives negative coordinates.
TPoint MousePoint(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

namespace controls_detail {
// A null pointer is never looked up. A pointer is live from the constructor's insert until the
// destructor's erase.
bool IsLiveControl(const TControl* Control) { return Control != nullptr && LiveControls().contains(Control); }
}  // namespace controls_detail

// Mouse-message key flags do not carry Alt, so that bit comes from GetKeyState, where a negative
// value means down. Example: MK_SHIFT|MK_LBUTTON gives {ssShift, ssLeft}.
TShiftState KeysToShiftState(WPARAM Keys) {
  TShiftState s;
  if ((Keys & MK_SHIFT) != 0) s.Include(ssShift);
  if ((Keys & MK_CONTROL) != 0) s.Include(ssCtrl);
  if ((Keys & MK_LBUTTON) != 0) s.Include(ssLeft);
  if ((Keys & MK_RBUTTON) != 0) s.Include(ssRight);
  if ((Keys & MK_MBUTTON) != 0) s.Include(ssMiddle);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

TShiftState KeyboardShiftState() {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  if (GetKeyState(VK_LBUTTON) < 0) s.Include(ssLeft);
  if (GetKeyState(VK_RBUTTON) < 0) s.Include(ssRight);
  if (GetKeyState(VK_MBUTTON) < 0) s.Include(ssMiddle);
  return s;
}

// Only the first single '&' decides the result, and a '&' in the last position is never a marker.
// Example: "&&Save &As" with VK 'A' skips the doubled pair and matches at "&A", giving true. An
// empty string gives false.
bool IsAccel(unsigned VK, std::string_view Str) {
  // Folds only ASCII a-z, so other characters compare exactly.
  const auto upper = [](unsigned c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; };
  for (std::size_t i = 0; i + 1 < Str.size(); ++i) {
    if (Str[i] != '&') continue;
    const auto next = static_cast<unsigned char>(Str[i + 1]);
    if (next == '&') {  // a literal ampersand, not a marker
      ++i;
      continue;
    }
    return upper(next) == upper(VK & 0xFF);
  }
  return false;
}

// --- TControl ----------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), font_(std::make_unique<TFont>()) {
  // Any change the font reports runs FontChanged, which ends font inheritance and sends
  // CM_FONTCHANGED.
  font_->OnChange = [this](TObject*) { FontChanged(); };
  LiveControls().insert(this);
}

// The order matters. The control leaves the live set first, so IsLiveControl is false from here
// on. The idle-tracking and capture globals then drop it, so neither keeps a pointer to it.
// Finally it leaves its parent's child list.
TControl::~TControl() {
  LiveControls().erase(this);
  controls_detail::ForgetMouseIdleControl(this);
  controls_detail::ForgetCaptureControl(this);
  if (parent_ != nullptr) parent_->RemoveControl(this);
  // The callback's lambda holds this, so it is cleared before the object goes.
  font_->OnChange = nullptr;
}

// Result starts at 0, so a message no handler answers returns 0.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m{Msg, WParam, LParam, 0};
  WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& Message) {
  if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
    // A control that does not take double clicks sees a second press.
    if (!controlStyle_.Contains(csDoubleClicks)) {
      // The rewrite turns the second press into a plain down, which below becomes a click
      // candidate again.
      if (Message.Msg == WM_LBUTTONDBLCLK) Message.Msg = WM_LBUTTONDOWN;
      else if (Message.Msg == WM_RBUTTONDBLCLK) Message.Msg = WM_RBUTTONDOWN;
      else if (Message.Msg == WM_MBUTTONDBLCLK) Message.Msg = WM_MBUTTONDOWN;
    }
    switch (Message.Msg) {
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        // Capture is taken on the double-click press as well as the plain one.
        if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(true);
        // Only a plain press makes a click candidate: the second press of a
        // double click reports DblClick instead, so a double click clicks once.
        if (Message.Msg == WM_LBUTTONDOWN && controlStyle_.Contains(csClickEvents)) controlState_.Include(csClicked);
        controlState_.Include(csLButtonDown);
        break;
      case WM_LBUTTONUP:
        // The capture goes before Click and MouseUp run, so that they see
        // the pointer as it really is.
        controlState_.Exclude(csLButtonDown);
        if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(false);
        break;
      default:
        break;
    }
  }
  // Dispatch runs after the bookkeeping, so handlers already see csLButtonDown and the capture in
  // their new state.
  Dispatch(Message);
}

// Right and middle buttons all go through WMOtherButton. DefaultHandler is empty here, so an
// unhandled message keeps Result 0.
void TControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN: WMLButtonDown(Message); break;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(Message); break;
    case WM_LBUTTONUP: WMLButtonUp(Message); break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP: WMOtherButton(Message); break;
    case WM_MOUSEMOVE: WMMouseMove(Message); break;
    case CM_VISIBLECHANGED: CMVisibleChanged(Message); break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(Message); break;
    case CM_COLORCHANGED: CMColorChanged(Message); break;
    case CM_FONTCHANGED: CMFontChanged(Message); break;
    case CM_TEXTCHANGED: CMTextChanged(Message); break;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(Message); break;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(Message); break;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(Message); break;
    case CM_MOUSEENTER: CMMouseEnter(Message); break;
    case CM_MOUSELEAVE: CMMouseLeave(Message); break;
    case CM_HITTEST: CMHitTest(Message); break;
    default: DefaultHandler(Message); break;
  }
}

void TControl::DefaultHandler(TMessage& /*Message*/) {}

// --- parent --------------------------------------------------------------------

void TControl::SetParent(TWinControl* AParent) {
  // Setting the same parent again neither removes nor re-inserts the control.
  if (parent_ == AParent) return;
  // Walks up from the new parent. Example: if B's parent is A, then A->SetParent(B) meets A and
  // throws before anything changes.
  for (const TControl* p = AParent; p != nullptr; p = p->parent_)
    if (p == this) throw EInvalidOperation("A control cannot have itself or a child as its parent");
  if (parent_ != nullptr) parent_->RemoveControl(this);
  if (AParent != nullptr) {
    AParent->InsertControl(this);
    // The anchor rules are recorded against the new parent's client size. With no new parent the
    // old rules stay.
    UpdateAnchorRules();
  }
}

void TControl::SetParentComponent(TComponent* Value) {
  // Components that are not windowed controls, and null, are ignored.
  if (auto* w = dynamic_cast<TWinControl*>(Value)) SetParent(w);
}

TComponent* TControl::GetParentComponent() const { return parent_; }

// --- bounds ----------------------------------------------------------------------

TRect TControl::ClampedBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Example: Left -2000000 becomes -1048576, and Width -5 becomes 0.
  const auto coord = [](int v) { return std::clamp(v, -kMaxControlCoord, kMaxControlCoord); };
  const auto side = [](int v) { return std::clamp(v, 0, kMaxControlCoord); };
  return Bounds(coord(ALeft), coord(ATop), side(AWidth), side(AHeight));
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const TRect b = ClampedBounds(ALeft, ATop, AWidth, AHeight);
  ALeft = b.Left;
  ATop = b.Top;
  AWidth = b.Width();
  AHeight = b.Height();
  // The comparison uses the clamped values, so a request that clamps to the current bounds does
  // nothing.
  if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
  const bool sized = AWidth != width_ || AHeight != height_;
  // The old rectangle is invalidated before the move so the parent repaints the area the control
  // leaves. Invalidate below covers the new one.
  InvalidateControl(visible_, controlStyle_.Contains(csOpaque));
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  // Otherwise a move made by code becomes the new reference that the anchors keep.
  if (!anchoring_) UpdateAnchorRules();
  Invalidate();
  // A move without a size change never calls Resize.
  if (sized && !Loading()) Resize();
  RequestAlign();
}

TRect TControl::GetClientRect() const { return {0, 0, width_, height_}; }

// Width minus ClientWidth is the frame. Example: width 100 and client 96 with Value 200 gives
// width 204.
void TControl::SetClientWidth(int Value) { SetWidth(width_ - ClientWidth() + Value); }
void TControl::SetClientHeight(int Value) { SetHeight(height_ - ClientHeight() + Value); }

TPoint TControl::ClientOrigin() const {
  // Recurses through the parents. A parentless control without an override throws here.
  if (parent_ == nullptr) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  return parent_->ClientOrigin() + TPoint{left_, top_};
}

TPoint TControl::ClientToScreen(TPoint Point) const { return Point + ClientOrigin(); }
TPoint TControl::ScreenToClient(TPoint Point) const { return Point - ClientOrigin(); }

TPoint TControl::CursorClientPos() const {
  TPoint p{};
  // p starts zeroed, so if GetCursorPos fails the result is measured from screen (0, 0).
  GetCursorPos(&p);
  return ScreenToClient(p);
}

bool TControl::CursorInClient() const {
  const TPoint p = CursorClientPos();
  return ClientRect().Contains(p.X, p.Y);
}

void TControl::SetAlign(TAlign Value) {
  if (align_ == Value) return;
  const TAlign old = align_;
  align_ = Value;
  // Any change of Align overwrites the anchors with those it implies, dropping anchors set by
  // hand.
  anchors_ = AnchorAlign(Value);
  if (old != alNone || Value != alNone) RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) {
  if (anchors_ == Value) return;
  anchors_ = Value;
  UpdateAnchorRules();
}

void TControl::UpdateAnchorRules() {
  // A control without a parent records a zero parent size, which AnchoredBounds treats as nothing
  // to keep.
  anchorBounds_ = BoundsRect();
  if (parent_ != nullptr) {
    const TRect r = parent_->ClientRect();
    anchorParentSize_ = {r.Width(), r.Height()};
  } else {
    anchorParentSize_ = {};
  }
}

// Works from the recorded placement, not the current one, so repeated parent resizes do not pile
// up rounding. Example: old parent width 300, recorded left 10 and width 100, new width 400, delta
// 100. Left and right anchored gives 10 and 200. Right only gives 110 and 100. Neither gives
// centre 60, 60*400/300 = 80, so left 30 and width 100. Left only matches no branch, so the
// current bounds stay.
TRect TControl::AnchoredBounds(TPoint NewParentSize) const {
  TRect r = BoundsRect();
  const TRect& o = anchorBounds_;
  const auto axis = [](bool nearSide, bool farSide, int start, int size, int oldParent, int newParent, int& outStart,
                       int& outSize) {
    if (oldParent <= 0) return;  // nothing recorded to keep
    const int delta = newParent - oldParent;
    if (nearSide && farSide) {
      outStart = start;
      outSize = size + delta;
    } else if (farSide) {
      outStart = start + delta;
      outSize = size;
    } else if (!nearSide) {
      // Neither side anchored: the control's centre keeps its proportional
      // place (halves truncate toward zero).
      const long long centre = start + size / 2;
      outStart = static_cast<int>(centre * newParent / oldParent) - size / 2;
      outSize = size;
    }
  };
  int x = r.Left, w = r.Width(), y = r.Top, h = r.Height();
  axis(anchors_.Contains(akLeft), anchors_.Contains(akRight), o.Left, o.Width(), anchorParentSize_.X, NewParentSize.X,
       x, w);
  axis(anchors_.Contains(akTop), anchors_.Contains(akBottom), o.Top, o.Height(), anchorParentSize_.Y, NewParentSize.Y,
       y, h);
  // Shrinking the parent by more than a size gives a negative size, kept at 0 here.
  return Bounds(x, y, std::max(w, 0), std::max(h, 0));
}

void TControl::RequestAlign() {
  // An unaligned control never triggers a parent realign.
  if (parent_ != nullptr && align_ != alNone) parent_->Realign();
}

// --- visibility and state ------------------------------------------------------

void TControl::SetVisible(bool Value) {
  if (visible_ == Value) return;
  // The hook runs while Visible still has its old value. CM_VISIBLECHANGED then carries the new
  // value in WParam.
  VisibleChanging();
  visible_ = Value;
  Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
  RequestAlign();
}

void TControl::SetEnabled(bool Value) {
  if (enabled_ == Value) return;
  enabled_ = Value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetText(const TCaption& Value) {
  if (text_ == Value) return;
  text_ = Value;
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
  if (color_ == Value) return;
  color_ = Value;
  // An explicit colour ends inheritance. CMParentColorChanged sets the flag back after taking the
  // parent's colour.
  parentColor_ = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
  if (parentColor_ == Value) return;
  parentColor_ = Value;
  // Only switching inheritance on takes the parent's colour at once. While loading, ReadState
  // sends the message after reading.
  if (parent_ != nullptr && Value && !Loading()) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetFont(const TFont& Value) { font_->Assign(&Value); }

void TControl::FontChanged() {
  parentFont_ = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
  if (parentFont_ == Value) return;
  parentFont_ = Value;
  if (parent_ != nullptr && Value && !Loading()) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value) {
  if (showHint_ == Value) return;
  showHint_ = Value;
  parentShowHint_ = false;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value) {
  if (parentShowHint_ == Value) return;
  parentShowHint_ = Value;
  if (parent_ != nullptr && Value && !Loading()) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor Value) {
  if (cursor_ == Value) return;
  cursor_ = Value;
  Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetPopupMenu(TComponent* Value) {
  if (popupMenu_ == Value) return;
  // Free notification is moved from the old menu to the new one, so Notification can clear the
  // pointer when the menu is destroyed.
  if (popupMenu_ != nullptr) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = Value;
  if (Value != nullptr) Value->FreeNotification(this);
}

void TControl::SetHelpKeyword(const std::string& Value) {
  helpKeyword_ = Value;
  // A non-empty keyword switches the help type to htKeyword. An empty one leaves the type as it
  // is.
  if (!Value.empty()) helpType_ = htKeyword;
}

void TControl::SetHelpContext(std::int32_t Value) {
  helpContext_ = Value;
  // A non-zero context switches the help type to htContext. Zero leaves it as it is.
  if (Value != 0) helpType_ = htContext;
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == popupMenu_) popupMenu_ = nullptr;
}

// --- painting --------------------------------------------------------------------

void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
  // Nothing is invalidated when hidden, without a parent, or when the parent has no window yet.
  if (!IsVisible || parent_ == nullptr || !parent_->HandleAllocated()) return;
  const TRect r = BoundsRect();
  // The bounds are in the parent's client coordinates, matching its window. A non-opaque control
  // asks for the background beneath to be erased.
  InvalidateRect(parent_->handle_, &r, IsOpaque ? FALSE : TRUE);
}

void TControl::Invalidate() { InvalidateControl(visible_, controlStyle_.Contains(csOpaque)); }

void TControl::Update() {
  // A windowless control has no window of its own, so updating means updating the parent.
  if (parent_ != nullptr) parent_->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

HDC TControl::GetDeviceContext(HWND* Window) {
  if (parent_ == nullptr) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  // Handle creates the parent's window if it does not exist yet.
  HWND w = parent_->Handle();
  HDC dc = GetDC(w);
  // The caller owns the returned DC and releases it with ReleaseDC on *Window.
  if (dc == nullptr) throw EOutOfResources("Out of system resources");
  // A control beyond the range of a DC's origin is off every surface: its
  // DC draws nothing rather than at its parent's corner.
  if (SetViewportOrgEx(dc, left_, top_, nullptr))
    IntersectClipRect(dc, 0, 0, width_, height_);
  else
    IntersectClipRect(dc, 0, 0, 0, 0);
  *Window = w;
  return dc;
}

void TControl::BringToFront() {
  if (parent_ == nullptr) return;
  auto& list = parent_->controls_;
  auto it = std::find(list.begin(), list.end(), this);
  // The last entry is the top of the z-order. A control not found, or already on top, is left
  // alone and is not invalidated.
  if (it == list.end() || it + 1 == list.end()) return;
  list.erase(it);
  list.push_back(this);
  Invalidate();
}

void TControl::SendToBack() {
  if (parent_ == nullptr) return;
  auto& list = parent_->controls_;
  auto it = std::find(list.begin(), list.end(), this);
  // The first entry is the bottom of the z-order. A control not found, or already there, is left
  // alone.
  if (it == list.end() || it == list.begin()) return;
  list.erase(it);
  list.insert(list.begin(), this);
  Invalidate();
}

// --- mouse -----------------------------------------------------------------------

bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool Value) {
  // Releasing while another control holds the capture returns here, so false never takes the
  // capture from someone else.
  if (MouseCapture() == Value) return;
  SetCaptureControl(Value ? this : nullptr);
}

void TControl::DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift) {
  if (controlStyle_.Contains(csNoStdEvents)) return;
  const TPoint p = MousePoint(Message.LParam);
  // Shift adds extra items to the key flags, such as ssDouble for a second press.
  MouseDown(Button, KeysToShiftState(Message.WParam) + Shift, p.X, p.Y);
}

void TControl::DoMouseUp(TMessage& Message, TMouseButton Button) {
  if (controlStyle_.Contains(csNoStdEvents)) return;
  const TPoint p = MousePoint(Message.LParam);
  MouseUp(Button, KeysToShiftState(Message.WParam), p.X, p.Y);
}

void TControl::WMLButtonDown(TMessage& Message) { DoMouseDown(Message, mbLeft, {}); }

void TControl::WMLButtonDblClk(TMessage& Message) {
  // OnDblClick fires before MouseDown. This only happens with csDoubleClicks, since WndProc
  // rewrites the message otherwise.
  if (controlStyle_.Contains(csClickEvents)) DblClick();
  DoMouseDown(Message, mbLeft, {ssDouble});
}

void TControl::WMLButtonUp(TMessage& Message) {
  // The candidate flag is cleared whether or not Click runs, so a later release without a new
  // press never clicks.
  if (controlState_.Contains(csClicked)) {
    controlState_.Exclude(csClicked);
    const TPoint p = MousePoint(Message.LParam);
    // Example: pressing inside and releasing at (-3, 5) after dragging out gives no Click, but
    // MouseUp still fires.
    if (ClientRect().Contains(p.X, p.Y)) {
      Click();
      // An OnClick handler may have destroyed this control (a button that
      // closes what holds it): then there is nobody left to report to.
      if (!controls_detail::IsLiveControl(this)) return;
    }
  }
  // MouseUp still reports this release, whatever Click did to the capture.
  DoMouseUp(Message, mbLeft);
}

// Right and middle buttons only report down and up. They never click.
void TControl::WMOtherButton(TMessage& Message) {
  switch (Message.Msg) {
    case WM_RBUTTONDOWN: DoMouseDown(Message, mbRight, {}); break;
    case WM_RBUTTONDBLCLK: DoMouseDown(Message, mbRight, {ssDouble}); break;
    case WM_RBUTTONUP: DoMouseUp(Message, mbRight); break;
    case WM_MBUTTONDOWN: DoMouseDown(Message, mbMiddle, {}); break;
    case WM_MBUTTONDBLCLK: DoMouseDown(Message, mbMiddle, {ssDouble}); break;
    case WM_MBUTTONUP: DoMouseUp(Message, mbMiddle); break;
    default: break;
  }
}

void TControl::WMMouseMove(TMessage& Message) {
  if (controlStyle_.Contains(csNoStdEvents)) return;
  const TPoint p = MousePoint(Message.LParam);
  MouseMove(KeysToShiftState(Message.WParam), p.X, p.Y);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

// --- component messages ----------------------------------------------------------

void TControl::CMVisibleChanged(TMessage& /*Message*/) { InvalidateControl(true, visible_ && controlStyle_.Contains(csOpaque)); }

void TControl::CMEnabledChanged(TMessage& /*Message*/) { Invalidate(); }

void TControl::CMColorChanged(TMessage& /*Message*/) { Invalidate(); }

void TControl::CMFontChanged(TMessage& /*Message*/) { Invalidate(); }

void TControl::CMTextChanged(TMessage& /*Message*/) { Invalidate(); }

void TControl::CMParentColorChanged(TMessage& Message) {
  if (!parentColor_ || parent_ == nullptr) return;
  // WParam set: LParam carries the colour to take; otherwise the parent's.
  SetColor(Message.WParam != 0 ? static_cast<TColor>(Message.LParam) : parent_->Color());
  parentColor_ = true;
}

void TControl::CMParentFontChanged(TMessage& Message) {
  if (!parentFont_ || parent_ == nullptr) return;
  // LParam is read as a TFont pointer. A null one copies nothing, but inheritance stays on.
  const TFont* source = Message.WParam != 0 ? reinterpret_cast<const TFont*>(Message.LParam) : &parent_->Font();
  if (source != nullptr) SetFont(*source);
  parentFont_ = true;
}

void TControl::CMParentShowHintChanged(TMessage& /*Message*/) {
  if (!parentShowHint_ || parent_ == nullptr) return;
  SetShowHint(parent_->ShowHint());
  parentShowHint_ = true;
}

void TControl::CMMouseEnter(TMessage& /*Message*/) {
  // The child passes itself in LParam so the parent knows which control the pointer entered or
  // left.
  if (parent_ != nullptr) parent_->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(this));
}

void TControl::CMMouseLeave(TMessage& /*Message*/) {
  if (parent_ != nullptr) parent_->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(this));
}

// The whole rectangle counts as client area for hit testing.
void TControl::CMHitTest(TMessage& Message) { Message.Result = HTCLIENT; }

// --- form resources --------------------------------------------------------------

void TControl::ReadState(TReader& Reader) {
  {
    // csReadingState is set only inside this block, during SetParent and the reading.
    ScopedInclude reading(controlState_, csReadingState);
    if (auto* p = dynamic_cast<TWinControl*>(Reader.Parent())) SetParent(p);
    TComponent::ReadState(Reader);
  }
  // Once the resource has set the Parent* flags, the control takes the parent's colour, font and
  // hint. Each handler returns at once if its flag is off.
  if (parent_ != nullptr) {
    Perform(CM_PARENTCOLORCHANGED, 0, 0);
    Perform(CM_PARENTFONTCHANGED, 0, 0);
    Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
  }
}

void TControl::Loaded() {
  TComponent::Loaded();
  // Records the anchor rules against the bounds as loaded, since SetBounds skipped Resize while
  // loading.
  UpdateAnchorRules();
  RequestAlign();
}

namespace {

// The control classes' own published properties, registered in this file so
// that every program using controls has them. Everything else a control has
// (Align, Caption, Color, Font, events, ...) is published by the classes that
// make it visible in a form resource.
const bool controlClassesPublished = [] {
  // Runs during static initialisation of this file through the lambda. The defaults given
  // (crDefault, an empty string, htContext, 0) match the field initialisers, and the Cursor range
  // is that of the int16 TCursor.
  TPublishedClass<TControl, TComponent>()
      .Integer("Left", &TControl::Left, &TControl::SetLeft)
      .Integer("Top", &TControl::Top, &TControl::SetTop)
      .Integer("Width", &TControl::Width, &TControl::SetWidth)
      .Integer("Height", &TControl::Height, &TControl::SetHeight)
      .Integer("Cursor", &TControl::Cursor, &TControl::SetCursor, crDefault, -32768, 32767, CursorIdents())
      .String("Hint", &TControl::Hint, &TControl::SetHint, std::string())
      .Enumeration<THelpType>("HelpType", HelpTypeInfo(), &TControl::HelpType, &TControl::SetHelpType, htContext)
      .String("HelpKeyword", &TControl::HelpKeyword, &TControl::SetHelpKeyword, std::string())
      .Integer("HelpContext", &TControl::HelpContext, &TControl::SetHelpContext, 0);
  // The subclasses are registered with their bases but add no properties here.
  TPublishedClass<TWinControl, TControl>();
  TPublishedClass<TGraphicControl, TControl>();
  TPublishedClass<TCustomControl, TWinControl>();
  // The value only serves to run the lambda once.
  return true;
}();

}  // namespace

}  // namespace bellcut
