#include "app/Program.h"

#include <malloc.h>

#include <cstdio>
#include <string_view>

#include "app/FileNames.h"
#include "app/Mainwindow1.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Params.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/FontEngine.h"

#ifndef BELLCUT_VERSION
#define BELLCUT_VERSION "0.0.0"
#endif

namespace bellcut {
namespace {

constexpr std::string_view kHelp =
    "Usage: bellcut PICTURE\n"
    "\n"
    "Shows PICTURE (.bmp, .jpg or .jpeg) through a bell-shaped window, flies the\n"
    "window to the centre of the screen, and saves what it shows as a quality-80\n"
    "JPEG named \"\xE3\x82\xBF\xE3\x83\xAB\xE3\x83\x8D\xE3\x83\xA2 \xEF\xBD\x9E <name>.jpg\" beside PICTURE.\n"
    "Every parameter is part of the path (a path with blanks may come split).\n"
    "Without parameters it explains its use and offers the information page.\n"
    "\n"
    "Environment:\n"
    "  BELLCUT_BACKEND=x11|headless  where to show windows (default: X11 when\n"
    "                       DISPLAY is set and can be opened, else headless)\n"
    "  BELLCUT_SCREEN=WxH   size of the headless screen (default 1920x1080)\n"
    "  BELLCUT_ANSWER=yes|no  answer to the question when stdin is no terminal\n"
    "  BELLCUT_OPEN=PROGRAM program that opens the information page (xdg-open)\n"
    "\n"
    "Exit status: 0, 1 when an error was displayed, 2 when the display was lost.\n";

}  // namespace

int RunApplication() {
  try {
    Application.Initialize();
    Application.SetTitle(ApplicationTitle());
    Application.CreateForm(MainForm1);
    Application.Run();
  } catch (const Exception& e) {
    Application.ShowException(e);
  } catch (...) {
    Application.ShowException(Exception(""));
  }
  return Application.ExitCode();
}

int BellcutMain(int argc, const char* const* argv) {
  // A run allocates and frees surfaces of the window's size again and again
  // (face images, composition buffers, copies); by default each large block
  // is a fresh mapping whose pages the kernel faults in one by one. Kept in
  // the heap, freed blocks are reused warm. A run is short, so memory given
  // back early would gain nothing.
  (void)::mallopt(M_MMAP_THRESHOLD, 256 << 20);
  (void)::mallopt(M_TRIM_THRESHOLD, 512 << 20);
  SetProcessArguments(argc, argv);
  // A single --help or --version is an option only when no file has that name.
  if (argc == 2 && !FileExists(argv[1])) {
    const std::string_view arg = argv[1];
    if (arg == "--help") {
      std::fwrite(kHelp.data(), 1, kHelp.size(), stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("bellcut %s\n", BELLCUT_VERSION);
      return 0;
    }
  }
  Application.SetCloseWhenIdle(true);
  // The window's caption needs the fonts, whose configuration takes a while
  // to load: that happens on the second core while the form is read and the
  // picture decoded.
  FontEngine::PrepareInBackground();
  return RunApplication();
}

}  // namespace bellcut
