// Screenshots of a shaped push button (TClearButton) in its four looks, taken
// from the headless desktop: resting (up), under the pointer (hot), held
// down (pressed) and disabled. The button is a star with a caption, on a
// white window; the pointer is driven by injected input, as a user would.
//
// Usage: clearshots OUTPUT-FOLDER
// writes clearbutton-up.png, clearbutton-hot.png, clearbutton-pressed.png and
// clearbutton-disabled.png (the README shows those kept under docs/).
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "clearctrl/ClearCtrl.h"
#include "platform/controls/Controls.h"
#include "platform/gdi/Gdi.h"
#include "platform/windowing/Desktop.h"
#include "platform/windowing/WinUser.h"

namespace {

using namespace bellcut;

// A borderless white window to hold the button.
class THostWindow : public TCustomControl {
 public:
  explicit THostWindow(TComponent* owner) : TCustomControl(owner) {
    SetVisible(false);
    SetColor(clWhite);
  }

 protected:
  void CreateParams(TCreateParams& p) override {
    TCustomControl::CreateParams(p);
    p.Style = WS_POPUP | WS_CLIPCHILDREN;
  }
};

// Whether (x, y) lies inside a five-pointed star centred at (cx, cy): the
// crossing count of a ray against its ten edges.
bool InStar(double x, double y, double cx, double cy, double outer, double inner) {
  constexpr double kPi = 3.14159265358979323846;
  double px[10], py[10];
  for (int i = 0; i < 10; ++i) {
    const double a = -kPi / 2 + i * kPi / 5;
    const double r = i % 2 == 0 ? outer : inner;
    px[i] = cx + r * std::cos(a);
    py[i] = cy + r * std::sin(a);
  }
  bool in = false;
  for (int i = 0, j = 9; i < 10; j = i++)
    if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i]) in = !in;
  return in;
}

void StarPicture(TPicture& picture, int side) {
  Dib pixels(side, side, 24);
  pixels.Fill(RGB(255, 0, 255));
  const double c = (side - 1) / 2.0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      if (InStar(x, y, c, c + side * 0.05, side * 0.5, side * 0.21)) {
        // Gold, a little darker towards the bottom.
        const int shade = 40 * y / side;
        pixels.SetPixel(x, y, RGB(250 - shade, 200 - shade, 40));
      }
  picture.Bitmap().SetSurface(std::move(pixels));
}

void Settle() {
  desktop::Pump();
  DoMouseIdle();
  desktop::Pump();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: clearshots OUTPUT-FOLDER\n");
    return 2;
  }
  try {
    const std::string folder = argv[1];
    ResetDesktop(DesktopOptions{400, 300, false});
    auto host = std::make_unique<THostWindow>(nullptr);
    host->SetBounds(40, 40, 140, 140);
    auto* button = TComponent::MakeOwned<TClearButton>(host.get());
    button->SetParent(host.get());
    TPicture star;
    StarPicture(star, 110);
    button->SetPicture(&star);  // keyed on its bottom-left pixel: fuchsia
    button->SetCaption("OK");
    button->SetBounds(13, 13, button->Width(), button->Height());  // auto-sized to the star
    host->Show();
    Settle();

    const TPoint centre = button->ClientOrigin() + Point(button->Width() / 2, button->Height() / 2);
    const auto shot = [&](const char* look) {
      Settle();
      FreeDeviceContexts();
      desktop::SaveWindowScreenshot(host->Handle(), folder + "/clearbutton-" + look + ".png");
    };
    desktop::MoveMouse(5, 5);
    shot("up");
    desktop::MoveMouse(centre.X, centre.Y);
    shot("hot");
    desktop::PressMouse(desktop::MouseButton::Left);
    shot("pressed");
    desktop::ReleaseMouse(desktop::MouseButton::Left);
    desktop::MoveMouse(5, 5);
    Settle();
    button->SetEnabled(false);
    shot("disabled");
    host.reset();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "clearshots: %s\n", e.what());
    return 1;
  }
  return 0;
}
