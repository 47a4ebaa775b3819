// Screenshots of a shaped push button (TClearButton) in its four looks, taken
// from the headless desktop: resting (up), under the pointer (hot), held
// down (pressed) and disabled. The button is a star with a caption, on a
// white window; the pointer is driven by injected input, as a user would.
//
// Usage: clearshots OUTPUT-FOLDER
// writes clearbutton-up.png, clearbutton-hot.png, clearbutton-pressed.png and
// clearbutton-disabled.png (the README shows those kept under docs/).
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "clearctrl/ClearCtrl.h"
#include "platform/controls/Controls.h"
#include "platform/gdi/Gdi.h"
#include "platform/windowing/Desktop.h"
#include "platform/windowing/WinUser.h"
#include "tools/showcase/Showcase.h"

int main(int argc, char** argv) {
  using namespace bellcut;
  using namespace bellcut::showcase;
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
