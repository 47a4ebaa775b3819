// The control gallery run as a person runs it, in a child process: on the
// headless desktop it saves a PNG of its window, whatever the screen's size;
// without the option it says why it cannot show the window instead of
// waiting for nobody; a screenshot it cannot write is a failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/graphics/Png.h"

extern char** environ;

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

  // Runs the gallery with args and env (added to this process's environment
  // less DISPLAY and BELLCUT_ variables); its exit status and standard error.
  Outcome Run(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<std::string> all{BELLCUT_GALLERY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string s = *e;
      if (s.rfind("DISPLAY=", 0) != 0 && s.rfind("BELLCUT_", 0) != 0) envStrings.push_back(s);
    }
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    const fs::path err = dir / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Outcome out;
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    if (spawned != 0) return out;
    int status = 0;
    waitpid(pid, &status, 0);
    out.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    out.Err = ReadText(err);
    return out;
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

}  // namespace
}  // namespace bellcut::test
