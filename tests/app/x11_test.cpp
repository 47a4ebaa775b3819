// The program and the window system on a real X server (Xvfb, started here):
// the flight as the server shows it, the shape on the screen, the same file
// as on the headless desktop, dialogs answered with XTEST input, a shaped
// push button pressed with XTEST input, big and empty shapes, and the end of
// a run whose server goes away.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "app/FileNames.h"
#include "app/Mainwindow1.h"
#include "clearctrl/ClearCtrl.h"
#include "platform/gdi/RegionApi.h"
#include "platform/windowing/WinUser.h"
#include "platform/windowing/X11Screen.h"
#include "support/ChildProcess.h"
#include "support/Controls.h"
#include "support/XvfbServer.h"
#include "tests/app/AppFixture.h"


namespace bellcut::test {
namespace {

constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;
constexpr COLORREF kRootColour = RGB(255, 0, 255);

// One server for the suite; tests that end a server start their own.
class X11Test : public AppTest {
 protected:
  static void SetUpTestSuite() { server_ = new XvfbServer(kScreenW, kScreenH); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    AppTest::SetUp();
    if (server_->Display().empty()) GTEST_SKIP() << server_->Why();
    client = std::make_unique<XClient>(server_->Display());
    ASSERT_TRUE(client->Ok());
    client->SetRootColour(kRootColour);
  }

  void TearDown() override {
    client.reset();
    AppTest::TearDown();  // back on the headless desktop: the X11 screen disconnects
  }

  [[nodiscard]] static std::unique_ptr<X11Screen> Connect() {
    std::string why;
    auto screen = X11Screen::Connect(server_->Display().c_str(), &why);
    EXPECT_NE(screen, nullptr) << why;
    return screen;
  }

  // X windows at the top of the root's stacking order that are mapped.
  [[nodiscard]] std::vector<xcb_window_t> Shown() const {
    std::vector<xcb_window_t> out;
    auto* tree = xcb_query_tree_reply(client->Conn(), xcb_query_tree(client->Conn(), client->Root()), nullptr);
    if (tree == nullptr) return out;
    const xcb_window_t* kids = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
      auto* a = xcb_get_window_attributes_reply(client->Conn(), xcb_get_window_attributes(client->Conn(), kids[i]),
                                                nullptr);
      if (a != nullptr && a->map_state == XCB_MAP_STATE_VIEWABLE) out.push_back(kids[i]);
      std::free(a);
    }
    std::free(tree);
    return out;
  }

  static XvfbServer* server_;
  std::unique_ptr<XClient> client;
};

XvfbServer* X11Test::server_ = nullptr;

// Wraps the X11 screen and looks at the server after each frame it shows:
// where the X window of the flying window is, and (once) the screen's pixels
// over it when it has arrived at the centre.
class WatchedScreen final : public ScreenBackend {
 public:
  WatchedScreen(std::unique_ptr<X11Screen> screen, XClient& client, TRect centre)
      : screen_(std::move(screen)), client_(client), centre_(centre) {}
  [[nodiscard]] int Width() const override { return screen_->Width(); }
  [[nodiscard]] int Height() const override { return screen_->Height(); }
  [[nodiscard]] Clock& GetClock() override { return screen_->GetClock(); }
  [[nodiscard]] bool ShowsPixels() const override { return true; }
  [[nodiscard]] bool HasOutsideInput() const override { return true; }
  [[nodiscard]] ScreenStatus Wait(std::optional<std::uint64_t> deadline) override { return screen_->Wait(deadline); }
  void Beep() override { screen_->Beep(); }

  [[nodiscard]] ScreenStatus Present(const ScreenScene& scene) override {
    ScreenStatus status = screen_->Present(scene);
    for (const ScreenWindow& w : scene.Windows) {
      if (w.Listed) continue;  // the bell window is the one tool window
      Ours.push_back(w.Rect);
      Theirs.push_back(client_.Geometry(screen_->XWindowOf(w.Handle)));
      // What the screen shows of it is the composition, also in the rows
      // the window brings in from beyond the screen's edge.
      const TRect visible = w.Rect.Intersect({0, 0, kScreenW, kScreenH});
      int wrong = 0;
      if (!visible.IsEmpty()) {
        const Dib seen = client_.Read(visible);
        const Dib composed = scene.Compose(visible);
        for (int y = 0; y < visible.Height(); ++y) {
          int x = 0;
          while (x < visible.Width() && seen.GetPixel(x, y) == composed.GetPixel(x, y)) ++x;
          wrong += x < visible.Width() ? 1 : 0;
        }
      }
      WrongRows.push_back(wrong);
      if (w.Rect == centre_ && OnScreen.Empty()) {
        OnScreen = client_.Read(w.Rect);
        Expected = scene.Compose(w.Rect);
      }
    }
    return status;
  }

  std::vector<TRect> Ours, Theirs;
  std::vector<int> WrongRows;  // per frame, rows of the window on screen that differ from the composition
  Dib OnScreen, Expected;

 private:
  std::unique_ptr<X11Screen> screen_;
  XClient& client_;
  TRect centre_;
};

// The flight on the server, tick by tick where the loop showed a frame; the
// bell-shaped window over the root's colour once it arrives (inside the bell
// the window's own pixels, outside it what lies beneath); and the file
// written, byte for byte the headless one.
TEST_F(X11Test, FlightShapeAndTheSameFileAsHeadless) {
  WriteBytes(dir / "p.bmp", EncodeBmp(Pattern(700, 520)));
  ASSERT_EQ(Run({(dir / "p.bmp").string()}), 0);
  const auto headless = ReadBytes(OutputFor("p.jpg"));
  ASSERT_FALSE(headless.empty());
  fs::remove(OutputFor("p.jpg"));
  ASSERT_NE(MainForm1, nullptr);
  const TRect centre = MainForm1->BoundsRect();  // where the flight ends
  Application.Reset();

  auto x11 = Connect();
  ASSERT_NE(x11, nullptr);
  auto watched = std::make_unique<WatchedScreen>(std::move(x11), *client, centre);
  WatchedScreen* watch = watched.get();
  ResetDesktop(std::move(watched));
  ASSERT_EQ(Run({(dir / "p.bmp").string()}), 0);
  EXPECT_EQ(ReadBytes(OutputFor("p.jpg")), headless);

  ASSERT_GE(watch->Ours.size(), 5u) << "frames of the flight";
  EXPECT_EQ(watch->Ours, watch->Theirs) << "the X window stands where the window system puts it";
  EXPECT_EQ(watch->WrongRows, std::vector<int>(watch->Ours.size(), 0)) << "frames showing stale pixels";
  EXPECT_EQ(watch->Ours.back(), centre);
  // From the right (minute 12): leftwards in whole steps.
  for (std::size_t i = 1; i < watch->Ours.size(); ++i) {
    if (watch->Ours[i].Width() != watch->Ours[i - 1].Width()) continue;  // the first tick's resize
    const int moved = watch->Ours[i - 1].Left - watch->Ours[i].Left;
    EXPECT_TRUE(moved >= 0 && moved % 32 == 0) << "frame " << i << " moved " << moved;
  }

  // On the screen at the centre: exactly the composed window; in its client
  // area the picture inside the bell, and outside the bell one colour, what
  // lies beneath the bell panel.
  ASSERT_FALSE(watch->OnScreen.Empty()) << "no frame at the centre";
  for (int y = 0; y < centre.Height(); ++y)
    for (int x = 0; x < centre.Width(); ++x)
      ASSERT_EQ(watch->OnScreen.GetPixel(x, y), watch->Expected.GetPixel(x, y)) << x << "," << y;
  constexpr int kSide = 520;
  constexpr TPoint kClient{3, 20};  // a tool window's frame and caption
  ASSERT_EQ(centre.Width(), kSide + 6);
  const std::vector<bool> bell = BellMask(CompiledBell(), kSide);
  const Dib picture = Pattern(700, 520);
  const COLORREF beneath = watch->OnScreen.GetPixel(kClient.X, kClient.Y);  // a corner, outside the bell
  int inside = 0, outside = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const COLORREF seen = watch->OnScreen.GetPixel(kClient.X + x, kClient.Y + y);
      if (bell[static_cast<std::size_t>(y) * kSide + x]) {
        ++inside;
        ASSERT_EQ(seen, picture.GetPixel(x + (700 - kSide) / 2, y)) << x << "," << y;
      } else {
        ++outside;
        ASSERT_EQ(seen, beneath) << x << "," << y;
      }
    }
  EXPECT_GT(inside, 100'000);
  EXPECT_GT(outside, 10'000);
}

// Windows the X way round: a 4000 x 4000 window (larger than the screen)
// shaped by a noise region of hundreds of thousands of rectangles, an empty
// region, and pointer input for a window destroyed meanwhile. The connection
// survives all of it, and the screen shows each shape.
TEST_F(X11Test, NoiseEmptyAndVanishedWindows) {
  auto x11 = Connect();
  ASSERT_NE(x11, nullptr);
  X11Screen* screen = x11.get();
  ResetDesktop(std::move(x11));

  const auto topLevel = [](TRect r, COLORREF colour) {
    CreateParams p;
    p.Style = WS_POPUP | WS_VISIBLE;
    p.X = r.Left;
    p.Y = r.Top;
    p.Width = r.Width();
    p.Height = r.Height();
    p.Background = colour;
    return CreateWindowEx(p);
  };
  // Noise: each row a run of random lengths on and off (fixed generator state).
  std::mt19937 random(1234);
  std::vector<TRect> rects;
  for (int y = 0; y < 4000; ++y)
    for (int x = 0; x < 4000;) {
      const int on = 1 + static_cast<int>(random() % 6);
      const int off = 1 + static_cast<int>(random() % 6);
      if (y % 2 == 0 || x % 3 == 0) rects.push_back({x, y, std::min(x + on, 4000), y + 1});
      x += on + off;
    }
  const Region noise = Region::FromRects(rects);
  ASSERT_GT(noise.RectCount(), 200'000);
  const HWND big = topLevel({0, 0, 4000, 4000}, RGB(0, 0, 255));
  SetWindowRgn(big, CreateRgnFromRegion(noise), TRUE);
  const HWND empty = topLevel({700, 500, 900, 700}, RGB(0, 255, 0));
  SetWindowRgn(empty, CreateRectRgn(0, 0, 0, 0), TRUE);
  desktop::RunFor(30);
  ASSERT_NE(screen->XWindowOf(big), 0u);
  const Dib seen = client->Read({0, 0, 1000, 720});
  for (int y = 0; y < 720; y += 7)
    for (int x = 0; x < 1000; x += 5) {
      // The empty-shaped window above shows nothing: what is beneath it is seen.
      ASSERT_EQ(seen.GetPixel(x, y), noise.Contains(x, y) ? RGB(0, 0, 255) : kRootColour) << x << "," << y;
    }

  DestroyWindow(big);
  DestroyWindow(empty);

  // A press arrives for a window the window system has destroyed before the
  // next frame: it is dropped, nothing breaks.
  const HWND gone = topLevel({100, 100, 50, 50}, RGB(0, 0, 0));
  desktop::RunFor(30);
  client->MoveTo(120, 120);
  client->Button(true);
  DestroyWindow(gone);
  desktop::RunFor(30);
  client->Button(false);
  desktop::RunFor(30);
  EXPECT_EQ(screen->XWindowOf(gone), 0u);
  EXPECT_EQ(client->Read({0, 0, 1, 1}).GetPixel(0, 0), kRootColour);
}

// A side x side disc on the fuchsia key, as a shaped button's picture.
void DiscPicture(TPicture& picture, int side, COLORREF colour) {
  Dib pixels(side, side, 24);
  pixels.Fill(RGB(255, 0, 255));
  const int r = side / 2;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      if ((x - r) * (x - r) + (y - r) * (y - r) < r * r) pixels.SetPixel(x, y, colour);
  picture.Bitmap().SetSurface(std::move(pixels));
}

// A shaped push button whose window gives its shape to the top-level window
// (FormTrans), so that the X window is cut to the button, pressed and
// released with XTEST input: while it is held the server shows the down face
// through the down shape; after the release the up face through the up shape
// again, and the click has arrived once.
TEST_F(X11Test, ShapedPushButtonPressedWithRealInput) {
  constexpr COLORREF kBeneath = RGB(0, 160, 160);  // in no face: the root shows through
  client->SetRootColour(kBeneath);
  auto x11 = Connect();
  ASSERT_NE(x11, nullptr);
  X11Screen* screen = x11.get();
  ResetDesktop(std::move(x11));

  const TRect hostRect{200, 150, 360, 310};
  auto host = std::make_unique<THost>(nullptr);
  host->SetBounds(hostRect.Left, hostRect.Top, hostRect.Width(), hostRect.Height());
  auto* button = TComponent::MakeOwned<TClearButton>(host.get());
  button->SetParent(host.get());
  TPicture disc;
  DiscPicture(disc, 100, RGB(220, 60, 40));
  button->SetPicture(&disc);
  button->SetHotTrack(false);  // at rest the up face shows, wherever the pointer is
  button->SetFormTrans(true);
  const TPoint at{20, 24};
  button->SetBounds(at.X, at.Y, button->Width(), button->Height());
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  host->Show();

  // A base region placed in the host window, where the X shape has it.
  const auto placed = [&](HRGN base) {
    Region r = *RegionFromHandle(base);
    r.Offset(at.X, at.Y);
    return r;
  };
  ASSERT_TRUE(button->Options().Contains(sioBorderAndShadow));
  const Region up = placed(button->UpRgn());
  const Region down = placed(button->DownRgn());
  ASSERT_FALSE(up == down) << "up and down must differ for the test to tell them apart";

  // What the server shows of the host: its X shape, and over the host's
  // rectangle the face inside that shape and the root outside it.
  const auto shown = [&](const Region& shape, const TBitmap& face) -> ::testing::AssertionResult {
    const xcb_window_t window = screen->XWindowOf(host->Handle());
    if (window == 0) return ::testing::AssertionFailure() << "no X window";
    if (!(client->Shape(window) == shape)) return ::testing::AssertionFailure() << "the X shape differs";
    const Dib seen = client->Read(hostRect);
    int wrong = 0;
    for (int y = 0; y < hostRect.Height(); ++y)
      for (int x = 0; x < hostRect.Width(); ++x) {
        const COLORREF expected = shape.Contains(x, y) ? PixelOf(face, x - at.X, y - at.Y) : kBeneath;
        wrong += seen.GetPixel(x, y) != expected ? 1 : 0;
      }
    if (wrong != 0) return ::testing::AssertionFailure() << wrong << " pixels differ from the face";
    return ::testing::AssertionSuccess();
  };
  // The loop runs on the real clock; the server shows a state a few frames later.
  const auto settles = [&](const Region& shape, const TBitmap& face) {
    ::testing::AssertionResult result = shown(shape, face);
    for (int i = 0; i < 150 && !result; ++i) {
      desktop::RunFor(20);
      result = shown(shape, face);
    }
    return result;
  };

  EXPECT_TRUE(settles(up, *button->UpImage())) << "at rest";
  const TPoint middle{hostRect.Left + at.X + button->Width() / 2, hostRect.Top + at.Y + button->Height() / 2};
  client->MoveTo(middle.X, middle.Y);
  desktop::RunFor(40);
  client->Button(true);
  EXPECT_TRUE(settles(down, *button->DownImage())) << "held";
  EXPECT_TRUE(button->Pressed());
  EXPECT_EQ(clicks, 0);
  client->Button(false);
  EXPECT_TRUE(settles(up, *button->UpImage())) << "released";
  desktop::RunFor(60);
  EXPECT_FALSE(button->Pressed());
  EXPECT_EQ(clicks, 1);
  host.reset();
  desktop::RunFor(20);
}

// Only what changed travels: a window's first frame sends it whole, moving
// it sends nothing (the server keeps its contents), a repainted corner sends
// that corner.
TEST_F(X11Test, OnlyChangedPixelsAreSent) {
  auto x11 = Connect();
  ASSERT_NE(x11, nullptr);
  X11Screen* screen = x11.get();
  ResetDesktop(std::move(x11));
  CreateParams p;
  p.Style = WS_POPUP | WS_VISIBLE;
  p.X = 10;
  p.Y = 10;
  p.Width = 200;
  p.Height = 100;
  p.Background = RGB(0, 128, 0);
  const HWND h = CreateWindowEx(p);
  desktop::RunFor(20);
  const std::uint64_t first = screen->PixelsSent();
  EXPECT_EQ(first, 200u * 100u);
  SetWindowPos(h, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  desktop::RunFor(20);
  EXPECT_EQ(screen->PixelsSent(), first);
  EXPECT_EQ(client->Read({300, 200, 500, 300}).GetPixel(199, 99), RGB(0, 128, 0));
  {
    HDC dc = GetDC(h);
    const TRect corner{0, 0, 8, 5};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, corner, red);
    DeleteObject(red);
    ReleaseDC(h, dc);
  }
  desktop::RunFor(20);
  EXPECT_EQ(screen->PixelsSent(), first + 8u * 5u);
  EXPECT_EQ(client->Read({300, 200, 310, 210}).GetPixel(7, 4), RGB(255, 0, 0));
  EXPECT_EQ(client->Read({300, 200, 310, 210}).GetPixel(8, 4), RGB(0, 128, 0));
  DestroyWindow(h);
}

// A captioned window is the window manager's: it asks for no decoration
// (our frame is drawn), for staying on top when it does, and both its own
// close button (pressed with XTEST) and the manager's close request arrive
// as WM_CLOSE.
TEST_F(X11Test, ListedWindowsAndTheirCloseRequests) {
  auto x11 = Connect();
  ASSERT_NE(x11, nullptr);
  X11Screen* screen = x11.get();
  ResetDesktop(std::move(x11));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), kScreenW);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), kScreenH);
  int closes = 0;
  CreateParams p;
  p.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  p.ExStyle = WS_EX_TOPMOST;
  p.X = 100;
  p.Y = 100;
  p.Width = 300;
  p.Height = 200;
  p.Caption = "Listed";
  p.WndProc = [&](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_CLOSE) {
      ++closes;
      return 0;  // kept open
    }
    return DefWindowProc(h, msg, w, l);
  };
  const HWND h = CreateWindowEx(p);
  desktop::RunFor(20);
  const xcb_window_t x = screen->XWindowOf(h);
  ASSERT_NE(x, 0u);
  xcb_connection_t* c = client->Conn();
  const auto atom = [&](const char* name) { return client->Atom(name); };
  const auto property = [&](xcb_atom_t name) {
    std::vector<std::uint32_t> out;
    auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, x, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    if (r == nullptr) return out;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
    out.assign(v, v + xcb_get_property_value_length(r) / 4);
    std::free(r);
    return out;
  };
  EXPECT_EQ(property(atom("_NET_WM_STATE")), std::vector<std::uint32_t>{atom("_NET_WM_STATE_ABOVE")});
  EXPECT_EQ(property(atom("_MOTIF_WM_HINTS")), (std::vector<std::uint32_t>{2, 0, 0, 0, 0}));
  EXPECT_EQ(property(atom("WM_PROTOCOLS")), std::vector<std::uint32_t>{atom("WM_DELETE_WINDOW")});

  // The close button: frame 3, caption 19, a 15-pixel box 2 from the edges.
  client->ClickAt(100 + 300 - 12, 100 + 12);
  for (int i = 0; i < 100 && closes < 1; ++i) desktop::RunFor(20);
  EXPECT_EQ(closes, 1);

  client->RequestClose(x);
  for (int i = 0; i < 100 && closes < 2; ++i) desktop::RunFor(20);
  EXPECT_EQ(closes, 2);
  DestroyWindow(h);
}

// The back-end is chosen in one place: BELLCUT_BACKEND, else DISPLAY; a
// display that cannot be opened is reported and the headless desktop used.
TEST_F(X11Test, BackEndChoice) {
  struct Case {
    const char* Backend;
    std::string Display;
    bool X11;
    const char* Said;
  };
  const auto saved = [](const char* name) { return std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt; };
  const auto backendBefore = saved("BELLCUT_BACKEND");
  const auto displayBefore = saved("DISPLAY");
  const Case cases[] = {
      {nullptr, server_->Display(), true, ""},
      {"x11", server_->Display(), true, ""},
      {"headless", server_->Display(), false, ""},
      {nullptr, "", false, ""},
      {nullptr, ":9999", false, "cannot open display \":9999\""},
      {"x11", "", false, "cannot open display"},
      {"wayland", server_->Display(), true, "BELLCUT_BACKEND=\"wayland\" is neither"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Backend ? c.Backend : "(unset)") + " on \"" + c.Display + "\"");
    if (c.Backend) setenv("BELLCUT_BACKEND", c.Backend, 1); else unsetenv("BELLCUT_BACKEND");
    if (c.Display.empty()) unsetenv("DISPLAY"); else setenv("DISPLAY", c.Display.c_str(), 1);
    std::ostringstream said;
    const auto backend = ScreenBackendFromEnvironment(said);
    EXPECT_EQ(dynamic_cast<X11Screen*>(backend.get()) != nullptr, c.X11);
    EXPECT_NE(said.str().find(c.Said), std::string::npos) << said.str();
    if (*c.Said == 0) {
      EXPECT_EQ(said.str(), "");
    }
  }
  const auto restore = [](const char* name, const std::optional<std::string>& value) {
    if (value) setenv(name, value->c_str(), 1); else unsetenv(name);
  };
  restore("BELLCUT_BACKEND", backendBefore);
  restore("DISPLAY", displayBefore);
}

// --- the program as a person runs it --------------------------------------

struct Process {
  pid_t Pid = -1;
  // Waits up to seconds for the end; the exit status, or -1 (then killed).
  int Wait(int seconds) { return WaitForProgram(Pid, seconds); }
};

Process Start(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& err) {
  Process p{SpawnProgram(BELLCUT_PROGRAM, args, env, err)};
  EXPECT_NE(p.Pid, -1) << "the program did not start";
  return p;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Started without a picture: the hint is answered with Enter, the question
// by clicking Yes (or with Escape: No), and Yes opens the page through
// BELLCUT_OPEN.
TEST_F(X11Test, NoParameterDialogsAnsweredWithTheKeyboardAndThePointer) {
  const fs::path recorder = dir / "open";
  const fs::path opened = dir / "opened";
  {
    std::ofstream script(recorder);
    script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
  }
  fs::permissions(recorder, fs::perms::owner_all);
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    fs::remove(opened);
    Process p = Start({}, {"DISPLAY=" + server_->Display(), "BELLCUT_OPEN=" + recorder.string()}, dir / "err");
    // A dialog is the captioned window in the middle of the screen.
    xcb_window_t last = 0;
    const auto nextDialog = [&](xcb_window_t previous) -> TRect {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (std::chrono::steady_clock::now() < end) {
        for (xcb_window_t w : Shown()) {
          const TRect g = client->Geometry(w);
          if (w != previous && g.Width() < 600 && g.Left > 0 && g.Top > 0) {
            last = w;
            return g;
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      return {};
    };
    const TRect hint = nextDialog(0);
    ASSERT_FALSE(hint.IsEmpty()) << "no hint dialog; stderr: " << ReadText(dir / "err");
    client->Key(36);  // Return: the default button
    const TRect question = nextDialog(last);
    ASSERT_FALSE(question.IsEmpty()) << "no question dialog";
    if (yes) {
      // Yes is the left of the two buttons centred at the bottom of the
      // client area (frame 3, caption 19; buttons 75 wide, 8 apart, 25 high,
      // 12 from the bottom).
      const int clientW = question.Width() - 6;
      const int clientH = question.Height() - 25;
      client->ClickAt(question.Left + 3 + (clientW - 158) / 2 + 37, question.Top + 22 + clientH - 12 - 12);
    } else {
      client->Key(9);  // Escape
    }
    EXPECT_EQ(p.Wait(30), 0) << ReadText(dir / "err");
    EXPECT_EQ(ReadText(opened), yes ? "http://example.com/info.php?pf=w&sn=bellcut\n" : "");
  }
}

// The server goes away in the middle of the flight: the program ends at
// once with a message and status 2, leaving no output, whole or partial.
TEST_F(X11Test, LostServerEndsTheRunCleanly) {
  // A flight of about 30 ticks from every edge. The direction follows the
  // minute, and a window no wider than a third of the screen less 620 pixels
  // arrives on its first tick from the right (a 306-pixel window on a
  // 3000-pixel screen did, and saved before the server went away).
  XvfbServer doomed(1300, 800);
  ASSERT_FALSE(doomed.Display().empty()) << doomed.Why();
  WriteBytes(dir / "p.bmp", EncodeBmp(Pattern(600, 600)));
  Process p = Start({(dir / "p.bmp").string()}, {"DISPLAY=" + doomed.Display()}, dir / "err");
  {
    XClient watcher(doomed.Display());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() < end) {
      auto* tree = xcb_query_tree_reply(watcher.Conn(), xcb_query_tree(watcher.Conn(), watcher.Root()), nullptr);
      seen = tree != nullptr && xcb_query_tree_children_length(tree) > 0;
      std::free(tree);
      if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(seen) << "the window never came";
  }
  doomed.Kill();
  EXPECT_EQ(p.Wait(30), kDisplayLostExitCode);
  EXPECT_NE(ReadText(dir / "err").find("connection to the display was lost"), std::string::npos)
      << ReadText(dir / "err");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"err", "p.bmp"}));
}

}  // namespace
}  // namespace bellcut::test
