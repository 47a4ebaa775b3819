// The control gallery run as a person runs it, in a child process: on the
// headless desktop it saves a PNG of its window, whatever the screen's size;
// without the option it says why it cannot show the window instead of
// waiting for nobody; a screenshot it cannot write is a failure. On an X
// server (Xvfb, started here) it is a live window: dragging its panel with
// XTEST input moves it, and closing it ends the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/Png.h"
#include "support/ChildProcess.h"
#include "support/XvfbServer.h"


namespace bellcut::test {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class GalleryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/bellcut-gallery-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  struct Outcome {
    int Status = -1;
    std::string Err;
  };

  // Starts the gallery with args and env (see SpawnProgram), standard
  // error going to a file; its process id, or -1.
  pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    const pid_t pid = SpawnProgram(BELLCUT_GALLERY, args, env, dir / "stderr");
    EXPECT_NE(pid, -1) << "the gallery did not start";
    return pid;
  }

  // Waits up to seconds for the gallery to end (then kills it): its exit
  // status (-1 when it had to be killed) and standard error.
  Outcome Finish(pid_t pid, int seconds = 60) {
    Outcome out;
    if (pid < 0) return out;
    out.Status = WaitForProgram(pid, seconds);
    out.Err = ReadText(dir / "stderr");
    return out;
  }

  Outcome Run(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    return Finish(Start(args, env));
  }

  fs::path dir;
};

// The window: a client area of 864 x 589 inside a single frame (3 pixels)
// with its caption bar (19 more at the top).
constexpr int kWindowW = 864 + 6;
constexpr int kWindowH = 589 + 6 + 19;

TEST_F(GalleryTest, HeadlessScreenshotIsTheWindowWhateverTheScreen) {
  const std::string big = (dir / "big.png").string();
  const std::string small = (dir / "small.png").string();
  Outcome o = Run({"--screenshot", big}, {"BELLCUT_BACKEND=headless"});
  ASSERT_EQ(o.Status, 0) << o.Err;
  const Dib shot = ReadPng(big);
  EXPECT_EQ(shot.Width(), kWindowW);
  EXPECT_EQ(shot.Height(), kWindowH);
  // A screen smaller than the window (which then reaches beyond its edges)
  // changes nothing in the picture of the window.
  o = Run({"--screenshot", small}, {"BELLCUT_BACKEND=headless", "BELLCUT_SCREEN=640x480"});
  ASSERT_EQ(o.Status, 0) << o.Err;
  EXPECT_EQ(ReadText(small), ReadText(big));
}

TEST_F(GalleryTest, WithoutADisplayOrWithBadArgumentsItExplainsAndFails) {
  struct Case {
    std::vector<std::string> Args;
    const char* Said;
  };
  const std::string png = (dir / "g.png").string();
  const Case cases[] = {
      {{}, "no display to show the window on"},
      {{"--screenshot"}, "usage: gallery"},
      {{"--bogus", png}, "usage: gallery"},
      {{"--screenshot", png, "extra"}, "usage: gallery"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Said);
    const Outcome o = Run(c.Args, {"BELLCUT_BACKEND=headless"});
    EXPECT_EQ(o.Status, 2);
    EXPECT_NE(o.Err.find(c.Said), std::string::npos) << o.Err;
  }
  EXPECT_FALSE(fs::exists(png));
}

TEST_F(GalleryTest, ScreenshotThatCannotBeWrittenIsAFailure) {
  const fs::path out = dir / "missing-folder" / "g.png";
  const Outcome o = Run({"--screenshot", out.string()}, {"BELLCUT_BACKEND=headless"});
  EXPECT_EQ(o.Status, 1);
  EXPECT_NE(o.Err.find("gallery: "), std::string::npos) << o.Err;
  EXPECT_FALSE(fs::exists(out));
}

// On an X server the gallery is a window a person uses: its panel, dragged
// with XTEST input, carries the whole window along by the pointer's motion;
// the window manager's close request ends the program normally.
TEST_F(GalleryTest, LiveOnXDraggedByItsPanelAndClosed) {
  XvfbServer server(1280, 900);
  if (server.Display().empty()) GTEST_SKIP() << server.Why();
  XClient client(server.Display());
  ASSERT_TRUE(client.Ok());
  const pid_t pid = Start({}, {"DISPLAY=" + server.Display()});
  ASSERT_GT(pid, 0);

  // The gallery's window: the shown top-level window of its size.
  const auto find = [&]() -> xcb_window_t {
    auto* tree = xcb_query_tree_reply(client.Conn(), xcb_query_tree(client.Conn(), client.Root()), nullptr);
    if (tree == nullptr) return 0;
    xcb_window_t found = 0;
    const xcb_window_t* kids = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && found == 0; ++i) {
      auto* a = xcb_get_window_attributes_reply(client.Conn(), xcb_get_window_attributes(client.Conn(), kids[i]),
                                                nullptr);
      const TRect g = client.Geometry(kids[i]);
      if (a != nullptr && a->map_state == XCB_MAP_STATE_VIEWABLE && g.Width() == kWindowW && g.Height() == kWindowH)
        found = kids[i];
      std::free(a);
    }
    std::free(tree);
    return found;
  };
  const auto waitFor = [](const auto& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
  };
  xcb_window_t window = 0;
  ASSERT_TRUE(waitFor([&] { return (window = find()) != 0; })) << "no gallery window; " << ReadText(dir / "stderr");
  const TRect before = client.Geometry(window);
  EXPECT_EQ(before.Left, (1280 - kWindowW) / 2) << "centred on the screen";
  EXPECT_EQ(before.Top, (900 - kWindowH) / 2);

  // The panel is the slate bar (red 70, blue 130) in the window's left half;
  // its top row's first pixel is where the rounded end meets the straight part.
  TPoint bar{-1, -1};
  ASSERT_TRUE(waitFor([&] {
    const Dib seen = client.Read(before);
    for (int y = 0; y < seen.Height() && bar.X < 0; ++y)
      for (int x = 0; x < seen.Width() / 2 && bar.X < 0; ++x) {
        const COLORREF c = seen.GetPixel(x, y);
        if (GetRValue(c) == 70 && GetBValue(c) == 130) bar = {before.Left + x, before.Top + y};
      }
    return bar.X >= 0;
  })) << "no panel on the screen";
  const TPoint grab{bar.X + 40, bar.Y + 20};
  client.MoveTo(grab.X, grab.Y);
  client.Button(true);
  for (int step = 1; step <= 4; ++step) {
    client.MoveTo(grab.X + 15 * step, grab.Y + 10 * step);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  const TRect moved = before.Offset(60, 40);
  EXPECT_TRUE(waitFor([&] { return client.Geometry(window) == moved; }))
      << "the window stands at " << client.Geometry(window).Left << "," << client.Geometry(window).Top;
  client.Button(false);

  // The window manager's close request.
  client.RequestClose(window);
  const Outcome o = Finish(pid, 30);
  EXPECT_EQ(o.Status, 0) << o.Err;
}

}  // namespace
}  // namespace bellcut::test
