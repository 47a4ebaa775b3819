// A soak: thousands of face rebuilds and region compositions of the bell
// panel and full headless runs of the program (pictures that load, one that
// is damaged, one that is missing), all in one process. Prints the live
// handles of each kind and the resident memory at the start, after each
// phase and at the end; exits 1 when a handle count has grown.
//
//   soak [FACES [COMPOSITIONS [RUNS]]]     (default 3000 3000 1000)
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Mainwindow1.h"
#include "app/Program.h"
#include "bench/BenchPictures.h"
#include "platform/base/Params.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/gdi/Handles.h"
#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/windowing/Desktop.h"

namespace {

namespace fs = std::filesystem;
using namespace bellcut;

class SilentResponder final : public DialogResponder {
 public:
  [[nodiscard]] DialogAnswer Respond(const DialogRequest& r) override { return {0, r.DefaultResult}; }
};

using Counts = std::array<std::size_t, static_cast<std::size_t>(HandleKind::Count)>;

Counts Handles() {
  Counts c{};
  for (std::size_t k = 0; k < c.size(); ++k) c[k] = LiveHandleCount(static_cast<HandleKind>(k));
  return c;
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

void Report(const char* when) {
  static const char* names[] = {"regions", "DCs", "bitmaps", "fonts", "brushes", "pens", "windows"};
  const Counts c = Handles();
  std::printf("%-22s", when);
  for (std::size_t k = 0; k < c.size(); ++k) std::printf(" %s %zu", names[k], c[k]);
  std::printf("; resident %ld KiB\n", ResidentKiB());
  std::fflush(stdout);
}

void Write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

int Count(int argc, char** argv, int index, int fallback) {
  return argc > index ? std::max(0, std::atoi(argv[index])) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const int faces = Count(argc, argv, 1, 3000), compositions = Count(argc, argv, 2, 3000),
            runs = Count(argc, argv, 3, 1000);
  const auto previous = SetDialogResponder(std::make_shared<SilentResponder>());
  const fs::path dir = fs::temp_directory_path() / ("bellcut-soak-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const Dib photo = bench::MakePhoto(900, 700);
  const std::vector<std::uint8_t> jpeg = EncodeJpeg(photo, 90);
  Write(dir / "photo.jpg", jpeg);
  Write(dir / "photo.bmp", EncodeBmp(photo));
  // Damage in the entropy-coded data: found when the picture is first drawn.
  std::vector<std::uint8_t> damaged = jpeg;
  for (std::size_t i = damaged.size() / 3; i < damaged.size() / 3 + 64; ++i) damaged[i] = 0xFF;
  Write(dir / "damaged.jpg", damaged);

  ResetDesktop(DesktopOptions{1920, 1080, false});
  Application.Reset();
  Report("start");
  const Counts start = Handles();

  {
    // The bell panel of the main window, with no picture, resized between
    // two sizes so every rebuild allocates anew.
    const std::string missing = (dir / "missing.bmp").string();
    const char* args[] = {"/opt/bellcut/bellcut", missing.c_str()};
    SetProcessArguments(2, args);
    Application.CreateForm(MainForm1);
    TMainForm1& form = *MainForm1;
    form.Timer1->SetEnabled(false);
    form.Show();
    desktop::Pump();
    for (int i = 0; i < faces; ++i) {
      const int side = i % 2 == 0 ? 600 : 480;
      form.SetClientWidth(side);
      form.SetClientHeight(side);
      form.ClearPanel1->MakeBtnImageAndRgn();
    }
    Report("after face rebuilds");
    for (int i = 0; i < compositions; ++i) form.ClearPanel1->WinRgnSet(false);
    Report("after compositions");
    Application.Reset();
  }

  const std::string inputs[] = {(dir / "photo.jpg").string(), (dir / "photo.bmp").string(),
                                (dir / "damaged.jpg").string(), (dir / "missing.jpg").string()};
  std::array<int, 2> statuses{};
  for (int i = 0; i < runs; ++i) {
    ResetDesktop(DesktopOptions{1920, 1080, false});
    Application.Reset();
    const std::string& input = inputs[static_cast<std::size_t>(i) % std::size(inputs)];
    const char* args[] = {"/opt/bellcut/bellcut", input.c_str()};
    ++statuses[BellcutMain(2, args) == 0 ? 0 : 1];
    if (i == runs / 2) Report("halfway through runs");
  }
  Application.Reset();
  FreeDeviceContexts();
  Report("end");
  std::printf("runs: %d ended 0, %d ended with an error display\n", statuses[0], statuses[1]);

  SetDialogResponder(previous);
  fs::remove_all(dir);
  const Counts end = Handles();
  for (std::size_t k = 0; k < end.size(); ++k)
    if (end[k] > start[k]) {
      std::printf("handles of kind %zu grew from %zu to %zu\n", k, start[k], end[k]);
      return 1;
    }
  return 0;
}
