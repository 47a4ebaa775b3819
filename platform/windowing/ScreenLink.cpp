// The window system's side of its back-end: the scene it presents, and what
// it does when the back-end reports that its display is gone.
#include <cstdio>
#include <cstdlib>

#include "platform/windowing/WindowSystem.h"

namespace bellcut {
namespace windowing {

ScreenScene WindowSystem::Scene() const {
  ScreenScene scene;
  for (const Window* top : root_.Children) {
    if ((top->Style & WS_VISIBLE) == 0 || !top->Surface) continue;
    scene.Windows.push_back(ScreenWindow{top->Handle, top->Rect, top->WindowRgn ? &*top->WindowRgn : nullptr,
                                         (top->ExStyle & WS_EX_TOPMOST) != 0,
                                         (top->Style & WS_CAPTION) == WS_CAPTION && !top->WindowRgn &&
                                             (top->ExStyle & WS_EX_TOOLWINDOW) == 0,
                                         top->Text});
  }
  scene.Compose = [this](const TRect& area) { return Compose(area); };
  return scene;
}

void WindowSystem::PresentScreen() {
  if (!backend_->ShowsPixels()) return;
  Check(backend_->Present(Scene()));
}

void WindowSystem::WaitScreen(std::optional<std::uint64_t> deadline) {
  // A display shows the state the loop settled in before it sleeps.
  PresentScreen();
  Check(backend_->Wait(deadline));
}

void WindowSystem::Check(const ScreenStatus& status) {
  if (!status.Lost) return;
  // Nothing can be shown or answered any more, and every later wait would
  // fail the same way: the process ends here, before anything else is
  // written. Files are only ever written whole (a save replaces its target
  // once complete), so none is left half-written.
  std::fflush(stdout);
  std::fprintf(stderr, "The connection to the display was lost (%s); ending.\n", status.Detail.c_str());
  std::fflush(stderr);
  std::_Exit(kDisplayLostExitCode);
}

}  // namespace windowing

void DesktopWait(std::optional<std::uint64_t> deadline) { windowing::WS().WaitScreen(deadline); }

}  // namespace bellcut
