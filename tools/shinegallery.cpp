// Draws rows of shine speed buttons on the headless desktop and saves the
// window as a PNG (the README's picture of them):
//
//   shinegallery OUTPUT.png
//
// Row 1: the five draw states with the default (normal) frame. Row 2: the
// flat and enclosed frames, up and down, and a flat one under the pointer. Row 3: gradient faces, caption copies and
// active glyph images.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "platform/controls/Controls.h"
#include "platform/gdi/Gdi.h"
#include "platform/windowing/Desktop.h"
#include "platform/windowing/WinUser.h"
#include "shinespdbtn/ShineSpeedButton.h"
#include "tools/showcase/Showcase.h"

namespace bellcut {
namespace {

// A button shown in a chosen state, as the pointer and the group would
// leave it.
class TShowcaseButton : public TShineSpeedButton {
 public:
  using TShineSpeedButton::TShineSpeedButton;
  void Show(TShineDrawState s) {
    FState = s;
    Invalidate();
  }
};

int Run(const std::string& output) {
  ResetDesktop(DesktopOptions{800, 600, false});
  auto host = std::make_unique<showcase::THostWindow>(nullptr, clBtnFace);
  host->SetBounds(0, 0, 600, 150);
  const std::unique_ptr<TBitmap> glyph = showcase::DiamondGlyph();
  const auto make = [&](int col, int row, const char* caption) {
    auto* b = TComponent::MakeOwned<TShowcaseButton>(host.get());
    b->SetBounds(10 + col * 116, 10 + row * 46, 106, 34);
    b->SetParent(host.get());
    b->SetCaption(caption);
    b->SetGlyph(glyph.get());
    return b;
  };

  // Row 1: the states.
  make(0, 0, "Up");
  make(1, 0, "Active")->Show(dsActiveUp);
  make(2, 0, "Pressed")->Show(dsActiveDown);
  make(3, 0, "Down")->Show(dsDown);
  make(4, 0, "Disabled")->SetEnabled(false);

  // Row 2: flat, normal and enclosed frames, up then down.
  const struct {
    TFrameType type;
    const char* name;
  } frames[] = {{ftFlatFrame, "Flat"}, {ftEnclosedFrame, "Enclosed"}};
  int col = 0;
  for (const auto& f : frames) {
    auto* up = make(col++, 1, f.name);
    up->SetFrameType(f.type);
    auto* down = make(col++, 1, f.name);
    down->SetFrameType(f.type);
    down->Show(dsDown);
  }
  auto* flatActive = make(col++, 1, "Flat");
  flatActive->SetFrameType(ftFlatFrame);
  flatActive->SetActiveImage(aiFrameLight2);
  flatActive->Show(dsActiveUp);

  // Row 3: gradients, caption copies, active image types.
  showcase::GradientFace(*make(0, 2, "Gradient"));
  showcase::VerticalGradientFace(*make(1, 2, "Vertical"));
  auto* pressedGrad = make(2, 2, "Pressed");
  pressedGrad->PressedColors().SetColor(static_cast<TColor>(RGB(90, 120, 200)));
  pressedGrad->PressedColors().SetGradColor(clWhite);
  pressedGrad->PressedColors().SetGradation(true);
  pressedGrad->Show(dsActiveDown);
  auto* xorLight = make(3, 2, "XorLight");
  xorLight->SetActiveImage(aiXorLight);
  xorLight->Show(dsActiveUp);
  auto* gray = make(4, 2, "Grayscale");
  gray->SetDisabledImage(diGrayscale);
  gray->SetEnabled(false);

  host->SetBounds(0, 0, 10 + 5 * 116, 10 + 3 * 46);
  host->Show();
  desktop::Pump();
  desktop::SaveWindowScreenshot(host->Handle(), output);
  return 0;
}

}  // namespace
}  // namespace bellcut

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: shinegallery OUTPUT.png\n");
    return 2;
  }
  try {
    return bellcut::Run(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "shinegallery: %s\n", e.what());
    return 1;
  }
}
