// The control gallery: one window showing the shaped transparent controls
// (TClearButton in its styles and options, a TClearPanel that drags its
// window) and the shine speed buttons (groups, frame types, faces, glyph
// images), for a person to try them out.
//
//   gallery                        shows the window; runs until it is closed
//   gallery --screenshot OUT.png   composes the window and saves it as a PNG
//
// The window system picks the back-end as for every program (BELLCUT_BACKEND,
// else X11 when DISPLAY answers, else the headless desktop). Nobody can use
// a window on the headless desktop, so there the gallery only takes its
// screenshot; without --screenshot it says so and exits with status 2. A
// screenshot shows the pointer resting on the hot-tracking button, so that
// its hot face is seen too.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "clearctrl/ClearCtrl.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/Gdi.h"
#include "platform/windowing/Desktop.h"
#include "platform/windowing/WinUser.h"
#include "shinespdbtn/ShineSpeedButton.h"
#include "tools/showcase/Showcase.h"

namespace bellcut {
namespace {

constexpr std::string_view kUsage =
    "usage: gallery                        show the control gallery until its window is closed\n"
    "       gallery --screenshot OUT.png   save a picture of the gallery's window as a PNG\n";

// The window's client width; its height follows the sections laid out in it.
constexpr int kClientWidth = 864;
constexpr int kMargin = 12;

enum class LabelKind : std::uint8_t { Text, Heading };

// A line of text on the form, left-aligned or centred in its bounds.
class TGalleryLabel : public TGraphicControl {
 public:
  explicit TGalleryLabel(TComponent* owner) : TGraphicControl(owner) {}
  bool Centred = false;

 protected:
  void Paint() override {
    TCanvas& c = Canvas();
    c.Font().Assign(&Font());
    c.Brush().SetStyle(bsClear);
    const int x = Centred ? (Width() - c.TextWidth(Caption())) / 2 : 0;
    c.TextOut(x, 0, Caption());
  }
};

// A rounded bar of slate blue with a column of grip dots at its left end: a
// handle to drag.
void GripPicture(TPicture& picture, int w, int h) {
  Dib pixels(w, h, 24);
  pixels.Fill(showcase::kKeyColour);
  const int r = h / 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Distance outside the straight part, measured from the nearer end's centre.
      const int cx = x < r ? r : (x >= w - r ? w - 1 - r : x);
      const int dx = x - cx, dy = y - r;
      if (dx * dx + dy * dy > r * r) continue;
      pixels.SetPixel(x, y, RGB(70, 90 + 40 * (h - y) / h, 130));
    }
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 2; ++col) {
      const int x0 = r - 6 + col * 7, y0 = r - 10 + row * 8;
      for (int y = y0; y < y0 + 4; ++y)
        for (int x = x0; x < x0 + 4; ++x) pixels.SetPixel(x, y, RGB(200, 215, 235));
    }
  picture.Bitmap().SetSurface(std::move(pixels));
}

class TGalleryForm : public TForm {
 public:
  BELLCUT_CLASS_NAME(TGalleryForm)
  explicit TGalleryForm(TComponent* owner);

  // The screen point a screenshot rests the pointer on: the middle of the
  // hot-tracking button.
  [[nodiscard]] TPoint HotSpot() const {
    return hotButton_->ClientOrigin() + Point(hotButton_->Width() / 2, hotButton_->Height() / 2);
  }

 private:
  TGalleryLabel* AddLabel(int x, int y, int w, const std::string& text, LabelKind kind = LabelKind::Text);
  // A shaped button centred in cell (column, row) of the shaped-button
  // table, with its label below; configure runs before it is placed, so
  // that the place follows its final size.
  template <class Configure>
  TClearButton* AddClearCell(int column, int top, const std::string& label, Configure configure);
  TShineSpeedButton* AddShine(int x, int y, int w, const std::string& caption);
  // Every click names its control on the status line, so a person sees
  // which events arrive.
  void Announce(TControl* control, const std::string& name);

  void BuildClearButtons(int& y);
  void BuildClearPanel(int& y);
  void BuildShineButtons(int& y);

  TPicture star_, disc_, grip_;
  std::unique_ptr<TBitmap> glyph_ = showcase::DiamondGlyph();
  TClearButton* hotButton_ = nullptr;
  TGalleryLabel* status_ = nullptr;
};

TGalleryForm::TGalleryForm(TComponent* owner) : TForm(owner) {
  SetCaption("bellcut control gallery");
  SetBorderStyle(bsSingle);
  SetBorderIcons(TBorderIcons{biSystemMenu});
  SetColor(clBtnFace);
  SetClientWidth(kClientWidth);
  showcase::StarPicture(star_, 64);
  showcase::DiscPicture(disc_, 60, RGB(60, 120, 220));
  GripPicture(grip_, 260, 44);

  int y = kMargin;
  BuildClearButtons(y);
  BuildClearPanel(y);
  BuildShineButtons(y);
  status_ = AddLabel(kMargin, y + 4, kClientWidth - 2 * kMargin,
                     "Press, point at and drag the controls; the last click is named here.");
  SetClientHeight(status_->Top() + status_->Height() + kMargin);
  // Centring takes the size the window has when the position is set.
  SetPosition(poScreenCenter);
}

TGalleryLabel* TGalleryForm::AddLabel(int x, int y, int w, const std::string& text, LabelKind kind) {
  const bool heading = kind == LabelKind::Heading;
  auto* l = TComponent::MakeOwned<TGalleryLabel>(this);
  l->SetBounds(x, y, w, heading ? 18 : 15);
  l->SetCaption(text);
  if (heading) {
    l->SetParentFont(false);
    l->Font().SetSize(10);
    l->Font().SetStyle(TFontStyles{fsBold});
  }
  l->SetParent(this);
  return l;
}

void TGalleryForm::Announce(TControl* control, const std::string& name) {
  control->OnClick = [this, name](TObject*) {
    status_->SetCaption("OnClick: " + name);
    status_->Invalidate();
  };
}

template <class Configure>
TClearButton* TGalleryForm::AddClearCell(int column, int top, const std::string& label, Configure configure) {
  constexpr int kCellWidth = 140, kFaceHeight = 84;
  const int left = kMargin + column * kCellWidth;
  auto* b = TComponent::MakeOwned<TClearButton>(this);
  b->SetParent(this);
  configure(*b);
  b->SetBounds(left + (kCellWidth - b->Width()) / 2, top + (kFaceHeight - b->Height()) / 2, b->Width(),
               b->Height());
  AddLabel(left, top + kFaceHeight, kCellWidth, label)->Centred = true;
  Announce(b, label);
  return b;
}

void TGalleryForm::BuildClearButtons(int& y) {
  AddLabel(kMargin, y, 400, "TClearButton: styles and options", LabelKind::Heading);
  y += 22;
  const auto star = [this](TClearButton& b) { b.SetPicture(&star_); };
  const auto disc = [this](TClearButton& b) { b.SetPicture(&disc_); };
  const auto without = [](TClearButton& b, TTransImgOption o) {
    TTransImgOptions options = b.Options();
    options.Exclude(o);
    b.SetOptions(options);
  };

  // The three styles, and the options that change the face.
  AddClearCell(0, y, "sbsPushBtn", star);
  AddClearCell(1, y, "sbsFloatBtn", [&](TClearButton& b) {
    star(b);
    b.SetStyle(sbsFloatBtn);
  });
  AddClearCell(2, y, "sbsImage", [&](TClearButton& b) {
    star(b);
    b.SetStyle(sbsImage);
  });
  AddClearCell(3, y, "no sioBorderAndShadow", [&](TClearButton& b) {
    star(b);
    without(b, sioBorderAndShadow);
  });
  AddClearCell(4, y, "BorderStyle bsNone", [&](TClearButton& b) {
    star(b);
    b.SetBorderStyle(TBorderStyle::bsNone);
  });
  AddClearCell(5, y, "LightColor, ShadowColor", [&](TClearButton& b) {
    star(b);
    b.SetLightColor(clYellow);
    b.SetShadowColor(clNavy);
  });
  y += 104;

  // Looks that depend on the state, and what the face is made of.
  hotButton_ = AddClearCell(0, y, "hot: sioHotTrackImage", disc);
  AddClearCell(1, y, "disabled: grey image", [&](TClearButton& b) {
    disc(b);
    b.SetEnabled(false);
  });
  AddClearCell(2, y, "disabled: no image", [&](TClearButton& b) {
    disc(b);
    without(b, sioDisableImage);
    b.SetEnabled(false);
  });
  AddClearCell(3, y, "Caption only", [](TClearButton& b) { b.SetCaption("Text"); });
  AddClearCell(4, y, "Stretch", [&](TClearButton& b) {
    disc(b);
    b.SetAutoSize(false);
    b.SetStretch(true);
    b.SetBounds(b.Left(), b.Top(), 120, 56);
  });
  AddClearCell(5, y, "Picture and Caption", [&](TClearButton& b) {
    star(b);
    b.SetCaption("OK");
  });
  y += 112;
}

void TGalleryForm::BuildClearPanel(int& y) {
  AddLabel(kMargin, y, 400, "TClearPanel with ParentDrag", LabelKind::Heading);
  y += 24;
  auto* panel = TComponent::MakeOwned<TClearPanel>(this);
  panel->SetParent(this);
  panel->SetParentFont(false);
  panel->Font().SetColor(clWhite);
  panel->Font().SetStyle(TFontStyles{fsBold});
  panel->SetCaption("      Drag me");
  panel->SetPicture(&grip_);
  panel->SetParentDrag(true);
  panel->SetBounds(kMargin + 8, y, panel->Width(), panel->Height());
  AddLabel(kMargin + 8 + panel->Width() + 16, y + 15, 500, "dragging the panel moves the whole window");
  y += panel->Height() + 18;
}

TShineSpeedButton* TGalleryForm::AddShine(int x, int y, int w, const std::string& caption) {
  auto* b = TComponent::MakeOwned<TShineSpeedButton>(this);
  b->SetBounds(x, y, w, 30);
  b->SetParent(this);
  b->SetCaption(caption);
  Announce(b, caption);
  return b;
}

void TGalleryForm::BuildShineButtons(int& y) {
  AddLabel(kMargin, y, 400, "TShineSpeedButton", LabelKind::Heading);
  y += 24;
  constexpr int kRowLabel = 150;
  const int x0 = kMargin + kRowLabel;
  const auto rowLabel = [&](const std::string& text) { AddLabel(kMargin, y + 8, kRowLabel, text); };

  // Groups: radio buttons, and a group that may have none down.
  rowLabel("GroupIndex 1");
  const char* alignments[] = {"Left", "Centre", "Right"};
  for (int i = 0; i < 3; ++i) {
    auto* b = AddShine(x0 + i * 84, y, 80, alignments[i]);
    b->SetGroupIndex(1);
    if (i == 1) b->SetDown(true);
  }
  AddLabel(x0 + 3 * 84 + 24, y + 8, 160, "GroupIndex 2, AllowAllUp");
  const char* styles[] = {"Bold", "Italic"};
  for (int i = 0; i < 2; ++i) {
    auto* b = AddShine(x0 + 3 * 84 + 190 + i * 84, y, 80, styles[i]);
    b->SetGroupIndex(2);
    b->SetAllowAllUp(true);
    if (i == 0) b->SetDown(true);
  }
  y += 40;

  // Frame types (a flat frame shows only under the pointer) and faces.
  rowLabel("FrameType, faces");
  const struct {
    TFrameType Type;
    const char* Name;
  } frames[] = {{ftFlatFrame, "Flat"}, {ftNormalFrame, "Normal"}, {ftEnclosedFrame, "Enclosed"}};
  int x = x0;
  for (const auto& f : frames) {
    AddShine(x, y, 88, f.Name)->SetFrameType(f.Type);
    x += 92;
  }
  x += 20;
  auto* plain = AddShine(x, y, 100, "Colour");
  plain->Colors().SetColor(static_cast<TColor>(RGB(255, 232, 180)));
  plain->PressedColors().SetColor(static_cast<TColor>(RGB(230, 190, 110)));
  x += 104;
  auto* grad = AddShine(x, y, 100, "Gradient");
  showcase::GradientFace(*grad);
  grad->PressedColors().SetColor(static_cast<TColor>(RGB(90, 120, 200)));
  grad->PressedColors().SetGradColor(clWhite);
  grad->PressedColors().SetGradation(true);
  x += 104;
  showcase::VerticalGradientFace(*AddShine(x, y, 100, "Vertical"));
  y += 40;

  // The glyph while the pointer is over the button, one image type each.
  rowLabel("ActiveImage (point at)");
  const struct {
    TActiveImageType Type;
    const char* Name;
  } active[] = {{aiNormal, "Normal"},         {aiXorLight, "XorLight"},     {aiHalfLight, "HalfLight"},
                {aiQuaterLight, "QuaterLight"}, {aiAddLight, "AddLight"},   {aiFrameLight, "FrameLight"},
                {aiFrameLight2, "FrameLight2"}, {aiMaskLight, "MaskLight"}};
  for (int i = 0; i < 8; ++i) {
    auto* b = AddShine(x0 + (i % 4) * 170, y + (i / 4) * 34, 166, active[i].Name);
    b->SetGlyph(glyph_.get());
    b->SetActiveImage(active[i].Type);
  }
  y += 74;

  // The glyph of a disabled button, one image type each.
  rowLabel("DisabledImage");
  const struct {
    TDisabledImageType Type;
    const char* Name;
  } disabled[] = {{diDefault, "Default"},
                  {diGrayscale, "Grayscale"},
                  {diAlphaHalfTrans, "AlphaHalfTrans"},
                  {diAlphaQuaterTrans, "AlphaQuaterTrans"},
                  {diMaskTrans, "MaskTrans"}};
  for (int i = 0; i < 5; ++i) {
    auto* b = AddShine(x0 + i * 136, y, 132, disabled[i].Name);
    b->SetGlyph(glyph_.get());
    b->SetDisabledImage(disabled[i].Type);
    b->SetEnabled(false);
  }
  y += 40;
}

// Composes the window with the pointer on the hot-tracking button and saves
// it as path.
void SaveScreenshot(TGalleryForm& form, const std::string& path) {
  form.Show();
  showcase::Settle();
  const TPoint hot = form.HotSpot();
  desktop::MoveMouse(hot.X, hot.Y);
  showcase::Settle();
  FreeDeviceContexts();
  desktop::SaveWindowScreenshot(form.Handle(), path);
}

int Run(const std::optional<std::string>& screenshot) {
  // The first use of the window system picks the back-end from the environment.
  if (!screenshot && !DesktopBackend().HasOutsideInput()) {
    std::fprintf(stderr,
                 "gallery: there is no display to show the window on (the headless desktop);"
                 " give --screenshot OUT.png to save a picture of it\n%.*s",
                 static_cast<int>(kUsage.size()), kUsage.data());
    return 2;
  }
  Application.Initialize();
  Application.SetTitle("gallery");
  TGalleryForm* form = nullptr;
  Application.CreateForm(form);
  if (screenshot) {
    SaveScreenshot(*form, *screenshot);
    Application.Done();
    return 0;
  }
  Application.Run();
  Application.Done();
  return Application.ExitCode();
}

}  // namespace
}  // namespace bellcut

int main(int argc, char** argv) {
  std::optional<std::string> screenshot;
  if (argc == 3 && std::string_view(argv[1]) == "--screenshot") {
    screenshot = argv[2];
  } else if (argc != 1) {
    std::fprintf(stderr, "%.*s", static_cast<int>(bellcut::kUsage.size()), bellcut::kUsage.data());
    return 2;
  }
  try {
    return bellcut::Run(screenshot);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gallery: %s\n", e.what());
    return 1;
  }
}
