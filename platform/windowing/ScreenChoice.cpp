// The one place that picks the desktop's back-end from the environment.
#include <cstdlib>
#include <ostream>
#include <string_view>

#include "platform/windowing/Desktop.h"
#include "platform/windowing/X11Screen.h"

namespace bellcut {

std::unique_ptr<ScreenBackend> ScreenBackendFromEnvironment(std::ostream& diagnostics) {
  const auto headless = [&] {
    const DesktopOptions options = DesktopOptionsFromEnvironment(diagnostics);
    return std::make_unique<HeadlessScreen>(options.Width, options.Height, options.RealClock);
  };
  const char* chosen = std::getenv("BELLCUT_BACKEND");
  const std::string_view choice = chosen != nullptr ? chosen : "";
  if (choice == "headless") return headless();
  if (!choice.empty() && choice != "x11")
    diagnostics << "BELLCUT_BACKEND=\"" << choice << "\" is neither x11 nor headless; choosing by DISPLAY\n";
  const char* display = std::getenv("DISPLAY");
  if (choice != "x11" && (display == nullptr || *display == '\0')) return headless();
  std::string why;
  if (auto x11 = X11Screen::Connect(nullptr, &why)) return x11;
  // The program still does its work (the picture is saved) on the headless
  // desktop; the person learns why nothing was shown.
  diagnostics << why << "; using the headless desktop\n";
  return headless();
}

}  // namespace bellcut
