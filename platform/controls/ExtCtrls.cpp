/*
 * Implements timers, images and panels. A TTimer owns a never-shown popup window, made the first
 * time it is armed, whose procedure turns WM_TIMER into Tick and then OnTimer. UpdateTimer is the
 * one place that kills and re-arms the system timer, and a shared alive flag keeps that procedure
 * from reaching a destroyed timer. TImage draws its TPicture at the rectangle DestRect gives and
 * routes every picture change through PictureChanged, where drawing_ holds back invalidation while
 * it paints or sets up a bitmap. TPanel paints outer bevel, border, inner bevel, fill and caption
 * from the outside in, and gives child layout the same insets through AdjustClientRect.
 */
#include "platform/controls/ExtCtrls.h"

#include "platform/base/Exceptions.h"
#include "platform/base/ScopedRestore.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Text.h"

namespace bellcut {

// --- TTimer ------------------------------------------------------------------

namespace {
// Each timer has its own window, so one identifier per window is enough.
constexpr UINT_PTR kTimerId = 1;
}

// The flag exists before any window; the window procedure holds only a weak copy of it.
TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), alive_(std::make_shared<bool>(true)) {}

// Clearing the flag first means any WM_TIMER the procedure still receives during teardown is
// passed to DefWindowProc instead of calling Tick on a dying object.
TTimer::~TTimer() {
  *alive_ = false;
  if (window_ != nullptr) {
    KillTimer(window_, kTimerId);
    DestroyWindow(window_);
  }
}

// An unchanged value returns early, so setting the same value does not restart the interval.
void TTimer::SetEnabled(bool Value) {
  if (Value == enabled_) return;
  enabled_ = Value;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned Value) {
  if (Value == interval_) return;
  interval_ = Value;
  UpdateTimer();
}

// A std::function cannot be compared, so every assignment re-arms the timer, even the same
// handler.
void TTimer::SetOnTimer(TNotifyEvent Value) {
  onTimer_ = std::move(Value);
  UpdateTimer();
}

void TTimer::Loaded() {
  TComponent::Loaded();
  UpdateTimer();
}

// Every path starts by killing the timer and clearing armed_, so an early return leaves no timer
// running and a successful pass always waits a full interval.
void TTimer::UpdateTimer() {
  if (window_ != nullptr) KillTimer(window_, kTimerId);
  armed_ = false;
  // A resource sets the handler without a setter: Loaded arms the timer.
  if (ComponentState().Contains(csLoading)) return;
  if (!enabled_ || interval_ == 0 || !onTimer_) return;
  // The window is made once and reused; it is made again only if the window system no longer knows
  // the handle.
  if (window_ == nullptr || !IsWindow(window_)) {
    CreateParams p;
    p.Style = WS_POPUP;  // never shown: it only receives the ticks
    std::weak_ptr<bool> alive = alive_;
    // The lambda captures this together with the weak flag; this is used only after the flag has
    // been checked.
    p.WndProc = [this, alive](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
      const auto still = alive.lock();
      if (msg == WM_TIMER && still && *still) {
        Tick();
        return 0;
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    };
    window_ = CreateWindowEx(p);
    if (window_ == nullptr) throw EOutOfResources("Not enough timers available");
  }
  // When SetTimer fails, armed_ stays false from the top of the function, and the window is kept
  // for a later try.
  if (SetTimer(window_, kTimerId, interval_) == 0) throw EOutOfResources("Not enough timers available");
  armed_ = true;
}

void TTimer::Tick() {
  // A tick taken from the queue after the timer was disabled is dropped.
  if (!armed_ || !enabled_ || !onTimer_) return;
  // An exception from the handler is caught here, so none unwinds through the window procedure
  // into the message loop.
  try {
    Timer();
  } catch (...) {
    Application.HandleException(this);
  }
}

void TTimer::Timer() {
  if (onTimer_) {
    // The handler may replace itself; keep the one running alive.
    const TNotifyEvent handler = onTimer_;
    handler(this);
  }
}

// --- TImage ------------------------------------------------------------------

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), picture_(std::make_unique<TPicture>()) {
  // The picture reports every change through PictureChanged; the default size of a new image is
  // 105 by 105.
  controlStyle_.Include(csReplicatable);
  picture_->OnChange = [this](TObject*) { PictureChanged(); };
  SetBounds(Left(), Top(), 105, 105);
}

// Unhooking first keeps anything the picture does while it is destroyed from calling back into
// this image.
TImage::~TImage() { picture_->OnChange = nullptr; }

// Auto-size follows only a picture with both sides positive, so an empty picture leaves the bounds
// alone. drawing_ suppresses the repaint while Paint or Canvas is causing the change.
void TImage::PictureChanged() {
  if (autoSize_ && picture_->Width() > 0 && picture_->Height() > 0)
    SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
  if (TGraphic* g = picture_->Graphic(); g != nullptr && g->Transparent() != transparent_)
    g->SetTransparent(transparent_);  // changes the picture again; then it agrees
  if (!drawing_) Invalidate();
}

TCanvas& TImage::Canvas() {
  TGraphic* g = picture_->Graphic();
  // With no graphic yet, a white bitmap the size of the control becomes the picture; an existing
  // bitmap is returned untouched.
  if (g == nullptr) {
    TBitmap white;
    white.SetSize(Width(), Height());
    TCanvas& c = white.Canvas();
    c.Brush().SetColor(clWhite);
    c.Brush().SetStyle(bsSolid);
    c.FillRect(TRect{0, 0, Width(), Height()});
    {
      // While the picture takes the bitmap, drawing_ keeps PictureChanged from invalidating; the
      // single Invalidate after the block covers it.
      ScopedRestore busy(drawing_, true);
      picture_->SetGraphic(&white);
    }
    Invalidate();
  } else if (dynamic_cast<TBitmap*>(g) == nullptr) {
    throw EInvalidOperation("Can only modify an image if it contains a bitmap");
  }
  return picture_->Bitmap().Canvas();
}

void TImage::SetAutoSize(bool Value) {
  if (Value == autoSize_) return;
  autoSize_ = Value;
  if (autoSize_ && picture_->Width() > 0 && picture_->Height() > 0)
    SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
}

void TImage::SetStretch(bool Value) {
  if (Value == stretch_) return;
  stretch_ = Value;
  Invalidate();
}

void TImage::SetCenter(bool Value) {
  if (Value == center_) return;
  center_ = Value;
  Invalidate();
}

void TImage::SetTransparent(bool Value) {
  if (Value == transparent_) return;
  transparent_ = Value;
  PictureChanged();
}

// Stretch fills the client area. Otherwise the picture keeps its own size at the top-left corner,
// or is centred.
TRect TImage::DestRect() const {
  if (stretch_) return TRect{0, 0, ClientWidth(), ClientHeight()};
  TRect r{0, 0, picture_->Width(), picture_->Height()};
  // Client 100x80 and picture 60x40 give an offset of (20,20) and {20,20,80,60}. A picture larger
  // than the client gets a negative offset, so its centre still lies on the client's centre.
  if (center_) r = r.Offset((ClientWidth() - r.Width()) / 2, (ClientHeight() - r.Height()) / 2);
  return r;
}

// At design time the dashed outline is drawn as well, so the control never counts as fully covered
// then.
bool TImage::PaintsWholeRect() {
  // Only a bitmap is known to write every pixel it covers; other graphics
  // draw themselves as they please.
  const auto* bitmap = dynamic_cast<const TBitmap*>(picture_->Graphic());
  if (bitmap == nullptr || bitmap->Empty() || bitmap->Transparent() || Designing()) return false;
  // Any other copy mode mixes the bitmap with what is already there, so the area beneath would
  // still show.
  if (TGraphicControl::Canvas().CopyMode() != SRCCOPY) return false;
  const TRect r = DestRect();
  return r.Left <= 0 && r.Top <= 0 && r.Right >= ClientWidth() && r.Bottom >= ClientHeight();
}

// At design time a dashed outline marks the bounds, and the picture is drawn over it.
void TImage::Paint() {
  TCanvas& c = TGraphicControl::Canvas();
  if (Designing()) {
    c.Pen().SetStyle(psDash);
    c.Brush().SetStyle(bsClear);
    c.Rectangle(0, 0, Width(), Height());
  }
  const TGraphic* g = picture_->Graphic();
  if (g == nullptr || g->Empty()) return;
  // Held for the whole draw, so changes the graphic raises while drawing do not invalidate the
  // image and start another paint.
  ScopedRestore busy(drawing_, true);
  const TRect r = DestRect();
  if (stretch_)
    c.StretchDraw(r, g);
  else
    c.Draw(r.Left, r.Top, g);  // a JPEG decodes only the part the canvas shows
}

// --- TPanel ------------------------------------------------------------------

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  // The whole style set is replaced, not added to, so nothing the base class set survives unless
  // it is listed here.
  controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                                csOpaque,          csDoubleClicks, csReplicatable};
  SetParentColor(false);
  SetColor(clBtnFace);
  SetBounds(Left(), Top(), 185, 41);
}

// Bevels and border change the client rectangle, so the children are realigned before the repaint.
void TPanel::Changed() {
  Realign();
  Invalidate();
}

void TPanel::SetBevelOuter(TPanelBevel Value) {
  if (Value == bevelOuter_) return;
  bevelOuter_ = Value;
  Changed();
}

void TPanel::SetBevelInner(TPanelBevel Value) {
  if (Value == bevelInner_) return;
  bevelInner_ = Value;
  Changed();
}

// The range check comes before the equality test, so an invalid value always throws.
void TPanel::SetBevelWidth(int Value) {
  if (Value < 1) throw EInvalidOperation("BevelWidth must be at least 1");
  if (Value == bevelWidth_) return;
  bevelWidth_ = Value;
  Changed();
}

void TPanel::SetBorderWidth(int Value) {
  if (Value < 0) throw EInvalidOperation("BorderWidth must not be negative");
  if (Value == borderWidth_) return;
  borderWidth_ = Value;
  Changed();
}

// Alignment only moves the caption, so no realign is needed.
void TPanel::SetAlignment(TAlignment Value) {
  if (Value == alignment_) return;
  alignment_ = Value;
  Invalidate();
}

void TPanel::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // The window background is the panel colour converted to RGB.
  Params.Background = ColorToRGB(Color());
}

// Border 2, both bevels set and bevel width 3 give an inset of 8 on each side, so a 185x41 panel
// lays out its children in {8,8,177,33}.
void TPanel::AdjustClientRect(TRect& Rect) const {
  int inset = borderWidth_;
  if (bevelOuter_ != bvNone) inset += bevelWidth_;
  if (bevelInner_ != bvNone) inset += bevelWidth_;
  Rect = TRect{Rect.Left + inset, Rect.Top + inset, Rect.Right - inset, Rect.Bottom - inset};
}

void TPanel::Dispatch(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  // The caption and the colour are painted by us: show a change at once.
  if (Message.Msg == CM_TEXTCHANGED || Message.Msg == CM_COLORCHANGED || Message.Msg == CM_FONTCHANGED) Invalidate();
}

namespace {

// Draws width nested frames. A raised bevel is light at the top-left and dark at the bottom-right.
void Bevel(HDC dc, TRect& r, TPanelBevel bevel, int width) {
  if (bevel == bvNone) return;
  TColor tl = clBtnHighlight;
  TColor br = clBtnShadow;
  // Lowered swaps the two colours.
  if (bevel == bvLowered) std::swap(tl, br);
  // Space uses the face colour on both sides: it takes room without showing an edge.
  if (bevel == bvSpace) tl = br = clBtnFace;
  for (int i = 0; i < width; ++i) Frame3D(dc, r, tl, br);
}

}  // namespace

void TPanel::Paint() {
  TCanvas& c = Canvas();
  TRect r = ClientRect();
  HDC dc = c.Handle();
  if (dc == nullptr) return;
  Bevel(dc, r, bevelOuter_, bevelWidth_);
  // The border is drawn as frames in the panel's own colour, between the two bevels.
  for (int i = 0; i < borderWidth_; ++i) Frame3D(dc, r, Color(), Color());
  Bevel(dc, r, bevelInner_, bevelWidth_);
  // Whatever the bevels and border left is filled with the panel colour before the caption is
  // drawn.
  c.Brush().SetStyle(bsSolid);
  c.Brush().SetColor(Color());
  c.FillRect(r);
  if (Caption().empty()) return;
  c.Font().Assign(&Font());
  c.Brush().SetStyle(bsClear);
  const TSize extent = c.TextExtent(Caption());
  int x = r.Left;
  // The left edge follows the alignment. For an inner width of 100 and text 40 wide, centring puts
  // the text at Left+30. The text is always centred vertically.
  if (alignment_ == taCenter) x = r.Left + (r.Width() - extent.cx) / 2;
  if (alignment_ == taRightJustify) x = r.Right - extent.cx;
  const int y = r.Top + (r.Height() - extent.cy) / 2;
  // TextRect clips to the inner rectangle, so a caption wider than the panel never paints over the
  // bevels.
  c.TextRect(r, x, y, Caption());
}

}  // namespace bellcut
