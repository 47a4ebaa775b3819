// The window-region composition of TClearControl: the deferred and merged
// requests (UpdateRgn, CMUpdateRgn) and the composition itself (WinRgnSet,
// AddChildRuns).
//
// The composition renders the graphic children into a buffer filled with
// the transparent colour (the control's own face stays out of it), starts
// from a base region, adds every visible child and applies the union to the
// window, and with FormTrans also to the top-level form.
#include <algorithm>
#include <memory>
#include <vector>

#include "clearctrl/ClearControl.h"
#include "clearctrl/PixelRuns.h"
#include "platform/base/Exceptions.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiGuards.h"

namespace bellcut {
namespace {

using clear_detail::ForEachOpaqueRun;
using clear_detail::TransparentKey;

// The single far-away pixel that stands in for an empty composition, so the
// window then shows nothing (an empty region would mean "no region").
constexpr TRect kPlaceholder{-3000, -3000, -2999, -2999};

void AddRect(HRGN Target, HRGN Scratch, const TRect& R) {
  SetRectRgn(Scratch, R.Left, R.Top, R.Right, R.Bottom);
  CombineRgn(Target, Target, Scratch, RGN_OR);
}

[[nodiscard]] bool RegionEmpty(HRGN Rgn) {
  TRect box;
  GetRgnBox(Rgn, &box);
  return IsRectEmpty(box);
}

}  // namespace

void TClearControl::UpdateRgn() {
  if (!HandleAllocated()) return;
  if (!FRgnImmediate) {
    PostMessage(Handle(), CM_UPDATERGN, 0, 0);
    return;
  }
  if (const auto* parent = dynamic_cast<const TClearControl*>(Parent()); parent != nullptr && parent->FUpdateCount != 0)
    return;
  WinRgnSet(FPressed && FPressedInside);
}

void TClearControl::CMUpdateRgn(TMessage& /*Message*/) {
  // A later request is still queued: it will do the work, so a burst of
  // requests ends in one build, run by the last of them.
  MSG waiting;
  if (PeekMessage(&waiting, Handle(), CM_UPDATERGN, CM_UPDATERGN, PM_NOREMOVE)) return;
  FRgnImmediate = true;
  try {
    UpdateRgn();
  } catch (...) {
    FRgnImmediate = false;
    throw;
  }
  FRgnImmediate = false;
}

namespace {

// The part of the buffer a graphic child's runs are read from: its
// rectangle, cut where the buffer ends (a child reaching past any edge is
// scanned only where the buffer is).
[[nodiscard]] TRect ScannedArea(const TControl& Child, const TBitmap& Buffer) {
  return TRect{std::max(Child.Left(), 0), std::max(Child.Top(), 0),
               std::min(Child.Left() + Child.Width(), Buffer.Width()),
               std::min(Child.Top() + Child.Height(), Buffer.Height())};
}

[[nodiscard]] bool Covers(const TRect& Outer, const TRect& Inner) {
  return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
         Inner.Bottom <= Outer.Bottom;
}

}  // namespace

void TClearControl::AddChildRuns(const TControl& Child, const TBitmap& Buffer, HRGN Region, HRGN Scratch) {
  const TRect area = ScannedArea(Child, Buffer);
  if (area.Right <= area.Left) return;
  const TransparentKey key(FTransparentColor);
  for (int y = area.Top; y < area.Bottom; ++y)
    ForEachOpaqueRun(Buffer.ScanLine(y), area.Left, area.Right - 1, key,
                     [&](int start, int end) { AddRect(Region, Scratch, {start, y, end, y + 1}); });
}

void TClearControl::WinRgnSet(bool Down) {
  if (Designing() && !FOptions.Contains(sioTransAtDesigning)) {
    Invalidate();
    return;
  }
  if (Loading() || !Visible()) return;
  if (FUpdateCount != 0) {
    MessageBeep(0);
    return;
  }
  // A paint holds the canvas: skip without retrying.
  if (!Canvas().TryLock()) return;
  struct Unlocker {
    TCanvas& canvas;
    ~Unlocker() { canvas.Unlock(); }
  } unlocker{Canvas()};

  ScopedGdiObject<HRGN> composed = MakeScopedEmptyRgn();
  {
    TBitmap buffer;
    // The fill below writes every pixel: no need to zero the block first.
    buffer.SetSurface(Dib::Uninitialized(Width(), Height(), 24));
    TCanvas& canvas = buffer.Canvas();
    canvas.Brush().SetColor(FTransparentColor);
    canvas.FillRect(Rect(0, 0, Width(), Height()));

    // The platform's paint handling calls PaintWindow, silent now, then
    // paints every visible graphic child at its place in child order.
    FPaintingToBuffer = true;
    try {
      Perform(WM_PAINT, reinterpret_cast<WPARAM>(canvas.Handle()), 0);
    } catch (...) {
      FPaintingToBuffer = false;
      throw;
    }
    FPaintingToBuffer = false;

    if (HRGN base = Down ? PressedRgn() : FUpRgn; base != nullptr) CombineRgn(composed.get(), base, nullptr, RGN_COPY);

    ScopedGdiObject<HRGN> scratch = MakeScopedEmptyRgn();
    // The runs are read from the composed buffer, not from a child's own
    // pixels, so an area inside one already scanned adds nothing new: two
    // images that both fill the control are scanned once.
    std::vector<TRect> scanned;
    for (int i = 0; i < ControlCount(); ++i) {
      TControl* child = Controls(i);
      if (child == FExcludedControl || !child->Visible()) continue;
      const TRect bounds = child->BoundsRect();
      if (auto* windowed = dynamic_cast<TWinControl*>(child)) {
        SetRectRgn(scratch.get(), 0, 0, 0, 0);
        GetWindowRgn(windowed->Handle(), scratch.get());
        if (RegionEmpty(scratch.get()))
          SetRectRgn(scratch.get(), bounds.Left, bounds.Top, bounds.Right, bounds.Bottom);
        else
          OffsetRgn(scratch.get(), bounds.Left, bounds.Top);
        CombineRgn(composed.get(), composed.get(), scratch.get(), RGN_OR);
      } else if (FChildGraphicsTrans && dynamic_cast<TGraphicControl*>(child) != nullptr) {
        const TRect area = ScannedArea(*child, buffer);
        if (std::ranges::none_of(scanned, [&](const TRect& r) { return Covers(r, area); })) {
          AddChildRuns(*child, buffer, composed.get(), scratch.get());
          scanned.push_back(area);
        }
      } else {
        AddRect(composed.get(), scratch.get(), bounds);
      }
    }
  }  // the buffer goes here

  if (RegionEmpty(composed.get()))
    SetRectRgn(composed.get(), kPlaceholder.Left, kPlaceholder.Top, kPlaceholder.Right, kPlaceholder.Bottom);
  ScopedGdiObject<HRGN> window = MakeScopedEmptyRgn();
  CombineRgn(window.get(), composed.get(), nullptr, RGN_COPY);

  TWinControl* top = Parent();
  while (top != nullptr && top->Parent() != nullptr) top = top->Parent();
  if (FFormTrans && top != nullptr) {
    ScopedGdiObject<HRGN> form = MakeScopedEmptyRgn();
    CombineRgn(form.get(), composed.get(), nullptr, RGN_COPY);
    // The form's region is in its window coordinates (frame included),
    // the control's in its client coordinates.
    const TPoint S = ClientToScreen(Point(0, 0));
    const TPoint D = S - Point(top->Left(), top->Top());
    const TPoint P = top->ScreenToClient(S + D);
    OffsetRgn(form.get(), P.X - Left(), P.Y - Top());
    SetWindowRgn(Handle(), window.release(), TRUE);
    SetWindowRgn(top->Handle(), form.release(), TRUE);
  } else {
    // FormTrans on a control without a parent control has no form to cut:
    // only its own window takes the region.
    SetWindowRgn(Handle(), window.release(), TRUE);
    if (auto* parent = dynamic_cast<TClearControl*>(Parent()); parent != nullptr && parent->HandleAllocated())
      PostMessage(parent->Handle(), CM_UPDATERGN, 0, 0);
  }
  ++compositions_;
}

}  // namespace bellcut
