/*
 * Implements the scroll bar copy and the top-level form. The window's style and extended style are
 * computed from the border style, border icons and form style; window creation, frame changes and
 * size conversions all use them, and AdjustWindowRectEx maps a client size to an outer size. While
 * a resource loads, the client size and the position wait for Loaded, because the border style may
 * come later in the text. OnCreate fires once, either right after the resource is read or in
 * AfterConstruction, depending on oldCreateOrder_. Closing runs CloseQuery and OnClose, then hides
 * the form, queues it on the application's release list, or ends the application for the main
 * form.
 */
#include "platform/controls/Forms.h"

#include <algorithm>

#include "platform/controls/StreamingReader.h"
#include "platform/gdi/Gdi.h"

namespace bellcut {

// --- TControlScrollBar -------------------------------------------------------

void TControlScrollBar::Assign(const TPersistent* Source) {
  // Only a scroll bar source copies its visibility, range and position; any other source goes to
  // the base, which decides.
  if (const auto* s = dynamic_cast<const TControlScrollBar*>(Source)) {
    visible_ = s->visible_;
    range_ = s->range_;
    position_ = s->position_;
    return;
  }
  TPersistent::Assign(Source);
}

// --- TCustomForm -------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner), canvas_(std::make_unique<TControlCanvas>()) {
  RegisterStandardComponents();
  controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  canvas_->SetControl(this);
  // A form starts hidden and appears only through Show or SetVisible.
  SetVisible(false);
  SetParentColor(false);
  SetColor(clBtnFace);
  SetParentFont(false);
  SetBounds(0, 0, 320, 240);
  // Registered with the screen for its whole life; the destructor removes it.
  Screen.AddForm(this);
}

TCustomForm::~TCustomForm() {
  Screen.RemoveForm(this);
  // The canvas may hold a DC of the window, which the base destroys.
  canvas_.reset();
}

// Throws EResNotFound when InitInheritedComponent fails to load this class's resource. With the
// old create order, OnCreate fires right after reading; otherwise AfterConstruction fires it.
void TCustomForm::ReadResource() {
  if (!InitInheritedComponent(this))
    throw EResNotFound("Resource " + std::string(ClassName()) + " not found");
  if (oldCreateOrder_) DoCreate();
}

void TCustomForm::AfterConstruction() {
  if (!oldCreateOrder_) DoCreate();
}

void TCustomForm::DoCreate() {
  // created_ makes OnCreate fire at most once, whichever of the two paths reaches it first.
  if (created_) return;
  created_ = true;
  if (!OnCreate) return;
  // An exception from OnCreate goes to the application's error display instead of out of the
  // constructor or the resource read.
  try {
    OnCreate(this);
  } catch (...) {
    Application.HandleException(this);
  }
}

// destroyFired_ makes OnDestroy run once even if BeforeDestruction is called again.
void TCustomForm::BeforeDestruction() {
  if (destroyFired_) return;
  destroyFired_ = true;
  DoDestroy();
}

void TCustomForm::DoDestroy() {
  if (!OnDestroy) return;
  try {
    OnDestroy(this);
  } catch (...) {
    Application.HandleException(this);
  }
}

// -1 marks a client size the resource did not give; a form that got only ClientWidth keeps its
// current client height.
void TCustomForm::Loaded() {
  TWinControl::Loaded();
  // The client size waits for the border style, which a resource may give
  // after it.
  if (pendingClientWidth_ >= 0 || pendingClientHeight_ >= 0) {
    const int w = pendingClientWidth_ >= 0 ? pendingClientWidth_ : ClientWidth();
    const int h = pendingClientHeight_ >= 0 ? pendingClientHeight_ : ClientHeight();
    pendingClientWidth_ = pendingClientHeight_ = -1;
    ApplyClientSize(w, h);
  }
  // Position is applied after the size, so centring uses the final outer size.
  ApplyPosition();
}

// When the form is the root, owned components with no parent (the non-visual ones) are added after
// the controls, so they are streamed as well.
void TCustomForm::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const {
  TWinControl::GetChildren(Proc, Root);
  if (Root != this) return;
  for (int i = 0; i < ComponentCount(); ++i)
    if (!Components(i)->HasParent()) Proc(Components(i));
}

// The frame follows the border style: single and tool windows have a fixed border, sizeable ones a
// thick frame, dialogs a dialog frame, and bsNone a bare popup.
DWORD TCustomForm::WindowStyle() const {
  DWORD style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  switch (borderStyle_) {
    case bsNone: style |= WS_POPUP; break;
    case bsSingle:
    case bsToolWindow: style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable:
    case bsSizeToolWin: style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog: style |= WS_POPUP | WS_CAPTION | WS_DLGFRAME; break;
  }
  // The system menu follows biSystemMenu only for bordered forms; a bsNone form never gets one.
  if (borderStyle_ != bsNone && borderIcons_.Contains(biSystemMenu)) style |= WS_SYSMENU;
  // Tool windows and dialogs have a close button whatever the icons say.
  if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin || borderStyle_ == bsDialog) style |= WS_SYSMENU;
  return style;
}

DWORD TCustomForm::WindowExStyle() const {
  DWORD ex = 0;
  if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin) ex |= WS_EX_TOOLWINDOW;
  if (borderStyle_ == bsDialog) ex |= WS_EX_DLGMODALFRAME;
  if (formStyle_ == fsStayOnTop) ex |= WS_EX_TOPMOST;
  return ex;
}

// Passes FALSE for the menu, so the outer size includes the caption and frame only.
TPoint TCustomForm::OuterSize(int ClientW, int ClientH) const {
  TRect r{0, 0, ClientW, ClientH};
  AdjustWindowRectEx(&r, WindowStyle(), FALSE, WindowExStyle());
  return {r.Width(), r.Height()};
}

// Before the window exists, the frame comes from converting a zero client size. For a 320x240 form
// with a frame of 16 by 39 that gives a client of 304x201.
TRect TCustomForm::GetClientRect() const {
  if (HandleAllocated()) return TWinControl::GetClientRect();
  const TPoint frame = OuterSize(0, 0);
  // Clamped at zero when the stored size is smaller than the frame.
  return TRect{0, 0, std::max(0, Width() - frame.X), std::max(0, Height() - frame.Y)};
}

// A negative client size counts as zero.
void TCustomForm::ApplyClientSize(int ClientW, int ClientH) {
  const TPoint outer = OuterSize(std::max(0, ClientW), std::max(0, ClientH));
  // A size change realigns the children before SetBounds returns.
  SetBounds(Left(), Top(), outer.X, outer.Y);
}

// During loading the value is only recorded; Loaded applies it once the border style is known.
void TCustomForm::SetClientWidth(int Value) {
  if (Loading()) {
    pendingClientWidth_ = Value;
    return;
  }
  ApplyClientSize(Value, ClientHeight());
}

void TCustomForm::SetClientHeight(int Value) {
  if (Loading()) {
    pendingClientHeight_ = Value;
    return;
  }
  ApplyClientSize(ClientWidth(), Value);
}

// Does nothing before the window exists, because CreateParams builds the styles into the window
// when it is made.
void TCustomForm::ApplyStyles() {
  if (!HandleAllocated()) return;
  // Keep the client area: the frame changes around it.
  const int cw = ClientWidth();
  const int ch = ClientHeight();
  const HWND h = Handle();
  // WS_VISIBLE comes from the window's current state, not from WindowStyle, so restyling never
  // shows or hides the form.
  SetWindowLongPtr(h, GWL_STYLE,
                   static_cast<LONG_PTR>((WindowStyle() & ~DWORD{WS_VISIBLE}) |
                                         (IsWindowVisible(h) ? DWORD{WS_VISIBLE} : 0)));
  SetWindowLongPtr(h, GWL_EXSTYLE, static_cast<LONG_PTR>(WindowExStyle()));
  // SWP_FRAMECHANGED makes the system recompute the frame under the new styles. The z-order is set
  // both ways, so leaving fsStayOnTop also drops the topmost state.
  SetWindowPos(h, formStyle_ == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // The frame may have changed size, so the outer bounds are recomputed to keep the same client
  // area.
  ApplyClientSize(cw, ch);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (Value == borderStyle_) return;
  // While loading, or before the window exists, the style is only stored; CreateParams or Loaded
  // picks it up later.
  if (Loading() || !HandleAllocated()) {
    borderStyle_ = Value;
    return;
  }
  // The client area keeps its size across a change of frame.
  const int cw = ClientWidth();
  const int ch = ClientHeight();
  borderStyle_ = Value;
  ApplyStyles();
  ApplyClientSize(cw, ch);
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (Value == formStyle_) return;
  formStyle_ = Value;
  ApplyStyles();
}

// During loading the new position is applied later, by Loaded.
void TCustomForm::SetPosition(TPosition Value) {
  if (Value == position_) return;
  position_ = Value;
  if (!Loading()) ApplyPosition();
}

void TCustomForm::SetPixelsPerInch(int Value) {
  if (Value <= 0) throw EInvalidOperation("PixelsPerInch must be positive");
  pixelsPerInch_ = Value;
}

// Centring keeps the current size. A 320x240 form on a 1920x1080 screen goes to (800,420).
// Positions not listed leave the bounds as they are.
void TCustomForm::ApplyPosition() {
  switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
      SetBounds((Screen.Width() - Width()) / 2, (Screen.Height() - Height()) / 2, Width(), Height());
      break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      TCustomForm* main = Application.MainForm();
      // With no main form, or when this is the main form, it centres on the screen instead.
      if (main != nullptr && main != this)
        SetBounds(main->Left() + (main->Width() - Width()) / 2, main->Top() + (main->Height() - Height()) / 2, Width(),
                  Height());
      else
        SetBounds((Screen.Width() - Width()) / 2, (Screen.Height() - Height()) / 2, Width(), Height());
      break;
    }
    default:
      break;
  }
}

// Builds the window from the form's own bounds, caption and styles.
void TCustomForm::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  // Only WS_DISABLED survives from the base style; everything else comes from WindowStyle.
  Params.Style = WindowStyle() | (Params.Style & DWORD{WS_DISABLED});
  Params.ExStyle = WindowExStyle();
  // No parent, so the form is always a top-level window.
  Params.Parent = nullptr;
  Params.X = Left();
  Params.Y = Top();
  Params.Width = Width();
  Params.Height = Height();
  Params.Caption = Caption();
  Params.ClassStyle |= CS_DBLCLKS;
}

void TCustomForm::CreateWnd() {
  TWinControl::CreateWnd();
  if (formStyle_ == fsStayOnTop)
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::PaintWindow(HDC DC) {
  canvas_->PaintWith(DC, [this] { Paint(); });
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

// WM_CLOSE is answered here and not passed to the base, so closing follows only Close's rules.
void TCustomForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CLOSE:
      // The caption bar's close button: the same as the program's Close.
      Close();
      // The message is marked handled with a result of 0.
      Message.Result = 0;
      return;
    // Visibility is sampled before and after the base handles the change, so OnShow and OnHide
    // fire only when showing really flips.
    case CM_SHOWINGCHANGED: {
      const bool wasShowing = HandleAllocated() && IsWindowVisible(Handle());
      TWinControl::Dispatch(Message);
      const bool showing = Showing();
      if (showing && !wasShowing) DoShow();
      if (!showing && wasShowing) DoHide();
      return;
    }
    default:
      TWinControl::Dispatch(Message);
  }
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

// When the window already exists it is also raised above the others.
void TCustomForm::Show() {
  SetVisible(true);
  if (HandleAllocated()) BringWindowToTop(Handle());
}

void TCustomForm::Hide() { SetVisible(false); }

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose) OnClose(this, Action);
}

// Order: CloseQuery may veto, then OnClose may change the action from its default of caHide, and
// caNone stops there.
void TCustomForm::Close() {
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  // The main form ends the application instead, whatever the action; it is neither hidden nor
  // released here.
  if (Application.MainForm() == this) {
    Application.Terminate();
    return;
  }
  // caFree queues the form on the application's release list; any other action only hides it.
  if (action == caFree)
    Release();
  else
    Hide();
}

// The form is hidden at once but stays alive until the application works through its release list.
void TCustomForm::Release() {
  // Another owner may destroy the form before the application gets to it;
  // the application must hear of that and forget it.
  FreeNotification(&Application);
  Hide();
  // A form released twice still appears in the list only once.
  if (std::find(Application.released_.begin(), Application.released_.end(), this) == Application.released_.end())
    Application.released_.push_back(this);
}

// The raw memory is claimed with TApplication before the form's constructor runs on it.
void* TCustomForm::operator new(std::size_t size) {
  void* p = ::operator new(size);
  TApplication::ClaimFormAddress(p);
  return p;
}

void TCustomForm::operator delete(void* p) noexcept { ::operator delete(p); }

}  // namespace bellcut
