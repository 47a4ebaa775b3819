/*
 * Implements a speed button, a graphic control whose look (up, down, exclusive or disabled)
 * follows mouse events and its group. Buttons with the same non-zero group index keep each other
 * in step through a CM_BUTTONPRESSED message broadcast over the parent: a button that goes down
 * releases the others and passes on its AllowAllUp. MouseDown starts a drag, MouseMove switches
 * the look as the cursor leaves or re-enters, and MouseUp settles the down state before firing
 * Click. Paint draws a frame, a face, one frame of a glyph strip and the caption, placed by
 * PlaceGlyphAndText.
 */
#include "platform/controls/Buttons.h"

#include "platform/base/Exceptions.h"
#include "platform/controls/StdCtrls.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/Text.h"

namespace bellcut {

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), glyph_(std::make_unique<TBitmap>()) {
  // No csClickEvents: MouseUp decides about the click itself, after the
  // group has been updated.
  controlStyle_ = TControlStyle{csCaptureMouse, csDoubleClicks};
  SetParentColor(false);
  SetColor(clBtnFace);
  SetBounds(Left(), Top(), 23, 22);
  glyph_->OnChange = [this](TObject*) { Invalidate(); };
}

// The glyph is destroyed after this body runs; clearing its handler keeps a change during that
// from calling Invalidate on a button that is being destroyed.
TSpeedButton::~TSpeedButton() { glyph_->OnChange = nullptr; }

void TSpeedButton::Loaded() {
  TGraphicControl::Loaded();
  state_ = !Enabled() ? bsDisabled : down_ ? bsExclusive : bsUp;
}

bool TSpeedButton::Inside(int X, int Y) const { return X >= 0 && X < ClientWidth() && Y >= 0 && Y < ClientHeight(); }

void TSpeedButton::UpdateExclusive() {
  if (groupIndex_ == 0 || Parent() == nullptr) return;
  // WParam carries the group and LParam the sender, so receivers ignore other groups and
  // themselves.
  TMessage m{CM_BUTTONPRESSED, static_cast<WPARAM>(groupIndex_), reinterpret_cast<LPARAM>(this), 0};
  Parent()->Broadcast(m);
}

void TSpeedButton::SetGroupIndex(int Value) {
  if (Value == groupIndex_) return;
  groupIndex_ = Value;
  UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool Value) {
  if (Value == allowAllUp_) return;
  allowAllUp_ = Value;
  UpdateExclusive();
}

void TSpeedButton::SetDown(bool Value) {
  // A button outside any group never stays down. Example: group 1, down, AllowAllUp false:
  // SetDown(false) returns at the next-but-one check and the button stays down.
  if (groupIndex_ == 0) Value = false;
  if (Value == down_) return;
  if (down_ && !allowAllUp_) return;  // only another button of the group releases it
  down_ = Value;
  if (Value) {
    if (state_ == bsUp) Invalidate();
    state_ = bsExclusive;
  } else {
    state_ = bsUp;
    Repaint();
  }
  // Broadcast only after down_ is set, since receivers read sender->Down() to decide whether to
  // release.
  if (Value) UpdateExclusive();
}

void TSpeedButton::SetFlat(bool Value) {
  if (Value == flat_) return;
  flat_ = Value;
  Invalidate();
}

void TSpeedButton::SetGlyph(const TBitmap* Value) {
  if (Value == nullptr) {
    glyph_->Assign(nullptr);
  } else {
    glyph_->Assign(Value);
  }
  Invalidate();
}

void TSpeedButton::SetNumGlyphs(int Value) {
  // Capped at four, the most frames GlyphFrame picks from.
  if (Value < 1) Value = 1;
  if (Value > 4) Value = 4;
  if (Value == numGlyphs_) return;
  numGlyphs_ = Value;
  Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout Value) {
  if (Value == layout_) return;
  layout_ = Value;
  Invalidate();
}

void TSpeedButton::SetMargin(int Value) {
  // -1 is the one negative value kept; PlaceGlyphAndText centres the content for any margin below
  // zero.
  if (Value < -1) Value = -1;
  if (Value == margin_) return;
  margin_ = Value;
  Invalidate();
}

void TSpeedButton::SetSpacing(int Value) {
  if (Value == spacing_) return;
  spacing_ = Value;
  Invalidate();
}

void TSpeedButton::SetTransparent(bool Value) {
  if (Value == transparent_) return;
  transparent_ = Value;
  Invalidate();
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  // A button already down keeps its exclusive look while pressed again.
  if (!down_) {
    state_ = bsDown;
    Invalidate();
  }
  dragging_ = true;
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (dragging_) {
    // While dragging, the look is pressed only with the cursor inside; a down button keeps
    // bsExclusive either way.
    TButtonState next = down_ ? bsExclusive : bsUp;
    if (Inside(X, Y)) next = down_ ? bsExclusive : bsDown;
    if (next != state_) {
      state_ = next;
      Invalidate();
    }
  } else if (!mouseInControl_) {
    // Hover is found by checking the cursor position, for moves that arrive without a
    // CM_MOUSEENTER.
    UpdateTracking();
  }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (!dragging_) return;
  dragging_ = false;
  const bool doClick = Inside(X, Y);
  // An ungrouped button just pops up; a release outside it gives no click.
  if (groupIndex_ == 0) {
    state_ = bsUp;
    mouseInControl_ = false;
    if (doClick) Invalidate();
  } else if (doClick) {
    // Toggles through SetDown, so a down button of a group without AllowAllUp stays down and the
    // release is still a click.
    SetDown(!down_);
    if (down_) Repaint();
  } else {
    // Released outside: the pressed look is dropped and a down button shows its exclusive face
    // again.
    if (down_) state_ = bsExclusive;
    Repaint();
  }
  if (doClick) Click();
  UpdateTracking();
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::UpdateTracking() {
  if (!Enabled() || Parent() == nullptr) return;
  TPoint p{};
  GetCursorPos(&p);
  // Only hover over this control itself counts, not over one lying above it.
  const bool over = FindDragTarget(p, true) == this;
  if (over == mouseInControl_) return;
  mouseInControl_ = over;
  if (flat_) Invalidate();
}

void TSpeedButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_BUTTONPRESSED: {
      // Handled here entirely and not passed to the base, as is the accelerator case below.
      if (Message.WParam != static_cast<WPARAM>(groupIndex_) || groupIndex_ == 0) return;
      auto* sender = reinterpret_cast<TSpeedButton*>(Message.LParam);
      if (sender == nullptr || sender == this) return;
      if (sender->Down() && down_) {
        down_ = false;
        state_ = bsUp;
        Invalidate();
      }
      // Every button of the group takes the sender's AllowAllUp, so the setting is shared by the
      // group.
      allowAllUp_ = sender->AllowAllUp();
      return;
    }
    case CM_MOUSEENTER:
      // No hover while another control holds the mouse capture.
      if (Enabled() && !mouseInControl_ && GetCapture() == nullptr) {
        mouseInControl_ = true;
        if (flat_) Invalidate();
      }
      break;
    case CM_MOUSELEAVE:
      // Hover survives leaving during a drag, so the flat frame stays until the drag ends.
      if (mouseInControl_ && Enabled() && !dragging_) {
        mouseInControl_ = false;
        if (flat_) Invalidate();
      }
      break;
    case CM_ENABLEDCHANGED:
      state_ = !Enabled() ? bsDisabled : down_ ? bsExclusive : bsUp;
      // Disabling cancels a drag in progress, so a later MouseUp fires no click.
      if (!Enabled()) dragging_ = false;
      Invalidate();
      break;
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      Invalidate();
      break;
    case CM_DIALOGCHAR:
      if (IsAccel(CharCode(Message), Caption()) && Enabled() && Visible() && Parent() != nullptr &&
          Parent()->Showing()) {
        Click();
        // A non-zero result marks the character as used by this button.
        Message.Result = 1;
        return;
      }
      break;
    default:
      break;
  }
  TGraphicControl::Dispatch(Message);
}

namespace {

struct GlyphAndText {
  TPoint Glyph;
  TPoint Text;
};

// Where the glyph (gw x gh) and the caption (text) go on a button of size
// box: laid out together around the centre, or margin pixels from the edge
// the layout names, spacing pixels apart when both are there.
GlyphAndText PlaceGlyphAndText(TButtonLayout layout, int margin, int spacing, TPoint box, int gw, int gh,
                               TSize text) {
  const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
  const int gap = gw > 0 && text.cx > 0 ? spacing : 0;
  const int totalW = horizontal ? gw + gap + text.cx : std::max(gw, text.cx);
  const int totalH = horizontal ? std::max(gh, text.cy) : gh + gap + text.cy;
  // Example: box 80x22, glyph 16x16, text 30x13, spacing 4, blGlyphLeft, margin -1: totalW 50,
  // totalH 16, x0 15, y0 3; glyph at (15,3), text at (35,4).
  int x0 = (box.X - totalW) / 2;
  int y0 = (box.Y - totalH) / 2;
  if (margin >= 0) {
    if (layout == blGlyphLeft) x0 = margin;
    if (layout == blGlyphRight) x0 = box.X - margin - totalW;
    if (layout == blGlyphTop) y0 = margin;
    if (layout == blGlyphBottom) y0 = box.Y - margin - totalH;
  }
  GlyphAndText at{{x0, y0 + (totalH - gh) / 2}, {x0 + gw + gap, y0 + (totalH - text.cy) / 2}};
  switch (layout) {
    case blGlyphLeft: break;
    case blGlyphRight:
      at.Text = {x0, y0 + (totalH - text.cy) / 2};
      at.Glyph = {x0 + text.cx + gap, y0 + (totalH - gh) / 2};
      break;
    case blGlyphTop:
      at.Glyph = {x0 + (totalW - gw) / 2, y0};
      at.Text = {x0 + (totalW - text.cx) / 2, y0 + gh + gap};
      break;
    case blGlyphBottom:
      at.Text = {x0 + (totalW - text.cx) / 2, y0};
      at.Glyph = {x0 + (totalW - gw) / 2, y0 + text.cy + gap};
      break;
  }
  return at;
}

// The glyph frame a look shows: up, disabled, pressed, down (those the glyph has).
int GlyphFrame(TButtonState look, int frames) {
  // Example: a two-frame glyph shows frame 1 when disabled but frame 0 when down, since it has no
  // pressed frame.
  if (look == bsDisabled && frames > 1) return 1;
  if (look == bsDown && frames > 2) return 2;
  if (look == bsExclusive && frames > 3) return 3;
  return 0;
}

}  // namespace

void TSpeedButton::Paint() {
  TCanvas& c = Canvas();
  HDC dc = c.Handle();
  if (dc == nullptr) return;
  const bool enabled = Enabled();
  const TButtonState look = !enabled ? bsDisabled : state_;
  const bool pressed = look == bsDown || look == bsExclusive;
  TRect r{0, 0, Width(), Height()};

  // A flat button shows a frame only when pressed, hovered while enabled, or at design time.
  if (!flat_ || pressed || (mouseInControl_ && enabled) || Designing()) {
    if (pressed) {
      Frame3D(dc, r, clBtnShadow, clBtnHighlight);
    } else if (flat_) {
      Frame3D(dc, r, clBtnHighlight, clBtnShadow);
    } else {
      Frame3D(dc, r, clBtnHighlight, cl3DDkShadow);
      Frame3D(dc, r, clBtnFace, clBtnShadow);
    }
  }
  // A flat transparent button leaves its face unpainted unless pressed.
  if (!flat_ || !transparent_ || pressed) {
    // A button that stays down shows a lighter face than a pressed one.
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(look == bsExclusive ? cl3DLight : Color());
    c.FillRect(r);
  }

  const int frames = std::max(1, numGlyphs_);
  // The glyph bitmap is a horizontal strip of numGlyphs_ equal frames.
  const int gw = glyph_->Empty() ? 0 : glyph_->Width() / frames;
  const int gh = glyph_->Empty() ? 0 : glyph_->Height();
  c.Font().Assign(&Font());
  const TSize text = Caption().empty() ? TSize{} : c.TextExtent(Caption());
  const GlyphAndText at = PlaceGlyphAndText(layout_, margin_, spacing_, TPoint{Width(), Height()}, gw, gh, text);
  // Pressed content is drawn one pixel right and down.
  const int shift = pressed ? 1 : 0;
  if (gw > 0 && gh > 0) {
    TBitmap& g = *glyph_;
    HDC src = g.Canvas().Handle();
    // The bottom-left pixel of the glyph gives the colour drawn as transparent.
    const COLORREF transparent = ColorToRGB(g.Canvas().Pixels(0, gh - 1));
    TransparentBlt(dc, at.Glyph.X + shift, at.Glyph.Y + shift, gw, gh, src, GlyphFrame(look, frames) * gw, 0, gw, gh,
                   transparent);
  }
  if (!Caption().empty()) {
    c.Brush().SetStyle(bsClear);
    // Disabled text is etched: a highlight copy one pixel down-right, then the shadow-coloured
    // text over it.
    if (look == bsDisabled) {
      c.Font().SetColor(clBtnHighlight);
      c.TextOut(at.Text.X + 1, at.Text.Y + 1, Caption());
      c.Font().SetColor(clBtnShadow);
    }
    c.TextOut(at.Text.X + shift, at.Text.Y + shift, Caption());
  }
}

}  // namespace bellcut
