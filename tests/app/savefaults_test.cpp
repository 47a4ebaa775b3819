// The save under faults, driving the real program in child processes: the
// file-size limit reached during the save, a full file system, kills at
// random moments of many runs, and a folder that takes no new file. After
// each, the output is absent, the earlier one, or a complete JPEG, and the
// folder holds no other file.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/FileNames.h"
#include "platform/base/CodePage.h"
#include "platform/gdi/Dib.h"
#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/JpegCodec.h"

namespace bellcut::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Noise compresses badly, so the output of a 500 x 500 picture is some
// hundred kilobytes: far beyond the small limits below. (Below 1 MiB the BMP
// is read, not mapped.)
Bytes NoiseBmp() {
  Dib dib(500, 500, 24);
  std::mt19937 gen(7);
  for (int y = 0; y < 500; ++y)
    for (int x = 0; x < 500; ++x) dib.SetPixel(x, y, gen() & 0xFFFFFF);
  return EncodeBmp(dib);
}

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Whether bytes are a whole JPEG of the expected size (a cut-short file
// fails the decode).
bool CompleteJpeg(const Bytes& bytes, int side) {
  try {
    const Dib dib = DecodeJpeg(bytes);
    return dib.Width() == side && dib.Height() == side;
  } catch (...) {
    return false;
  }
}

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string err;  // standard error
};

// Starts the program on picture with standard error to errFile; prepare runs
// in the child before exec (limits, privileges).
pid_t StartProgram(const fs::path& picture, const fs::path& errFile, const std::function<void()>& prepare = {}) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (prepare) prepare();
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(err, 2);
    ::dup2(null, 1);
    ::execl(BELLCUT_PROGRAM, BELLCUT_PROGRAM, picture.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

RunResult RunProgram(const fs::path& picture, const std::function<void()>& prepare = {}) {
  const fs::path errFile = fs::temp_directory_path() / ("bellcut-faults-err-" + std::to_string(::getpid()));
  RunResult r;
  r.status = Wait(StartProgram(picture, errFile, prepare));
  const Bytes err = ReadBytes(errFile);
  r.err.assign(err.begin(), err.end());
  fs::remove(errFile);
  return r;
}

std::string CannotCreate(const fs::path& output) {
  return FromUtf8("ファイル ") + output.string() + FromUtf8(" を作成できません");
}

class SaveFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/bellcut-faults-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Others may pass (the read-only folder case runs unprivileged).
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                              fs::perms::group_read | fs::perms::others_read);
    picture_ = dir_ / "noise.bmp";
    WriteBytes(picture_, noise_);
    output_ = dir_ / (OutputPrefix() + "noise.jpg");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, ignored);
    fs::remove_all(dir_, ignored);
  }

  const Bytes noise_ = NoiseBmp();
  const Bytes old_{'o', 'l', 'd'};
  fs::path dir_, picture_, output_;
};

TEST_F(SaveFaultTest, FileSizeLimitGivesTheCreationErrorNotASignal) {
  // Used to die of SIGXFSZ (status 153) without a word, leaving a
  // .bellcut-XXXXXX file beside the output.
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "with an earlier output" : "without an earlier output");
    if (earlier) WriteBytes(output_, old_);
    const RunResult r = RunProgram(picture_, [] {
      const rlimit limit{8192, 8192};  // ulimit -f 8
      ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(CannotCreate(output_)), std::string::npos) << r.err;
    EXPECT_EQ(Listing(dir_), earlier ? (std::set<std::string>{"noise.bmp", output_.filename().string()})
                                     : std::set<std::string>{"noise.bmp"});
    if (earlier) {
      EXPECT_EQ(ReadBytes(output_), old_);
    }
  }
  // Without the limit the same run saves.
  EXPECT_EQ(RunProgram(picture_).status, 0);
  EXPECT_TRUE(CompleteJpeg(ReadBytes(output_), 500));
}

// Runs body in a child inside its own user and mount namespaces, where a
// small tmpfs can be mounted without privileges; the body's text comes back.
// Empty optional-like result: "" with skip set when namespaces are refused.
std::string InNamespace(const std::function<std::string()>& body, bool& skipped) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "pipe failed";
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    auto say = [&](const std::string& text) {
      [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], text.data(), text.size());
    };
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
      say("SKIP unshare: " + std::string(std::strerror(errno)));
      ::_exit(0);
    }
    auto put = [](const char* file, const std::string& text) {
      const int fd = ::open(file, O_WRONLY);
      const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      if (fd >= 0) ::close(fd);
      return ok;
    };
    put("/proc/self/setgroups", "deny");
    if (!put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      say("SKIP no identity map in the namespace");
      ::_exit(0);
    }
    say(body());
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  Wait(pid);
  skipped = text.rfind("SKIP ", 0) == 0;
  return text;
}

TEST_F(SaveFaultTest, FullFileSystemGivesTheCreationErrorAndKeepsTheEarlierOutput) {
  const fs::path mnt = dir_ / "full";
  fs::create_directory(mnt);
  const fs::path picture = mnt / "noise.bmp";
  const fs::path output = mnt / output_.filename();
  bool skipped = false;
  const std::string report = InNamespace(
      [&]() -> std::string {
        if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=2m") != 0)
          return "SKIP cannot mount a tmpfs: " + std::string(std::strerror(errno));
        std::string out;
        for (const bool earlier : {false, true}) {
          WriteBytes(picture, noise_);
          if (earlier) WriteBytes(output, old_);
          // Fill what is left.
          {
            const int fd = ::open((mnt / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const std::vector<char> block(4096, 'f');
            while (::write(fd, block.data(), block.size()) > 0) {
            }
            ::close(fd);
          }
          const RunResult r = RunProgram(picture);
          out += "status " + std::to_string(r.status) + "; ";
          out += r.err.find(CannotCreate(output)) != std::string::npos ? "message; " : "no message: " + r.err + "; ";
          for (const std::string& name : Listing(mnt)) out += name + " ";
          out += earlier ? (ReadBytes(output) == old_ ? "earlier kept\n" : "earlier changed\n") : "\n";
          fs::remove(mnt / "filler");
          fs::remove(output);
        }
        return out;
      },
      skipped);
  if (skipped) GTEST_SKIP() << "no unprivileged full file system here: " << report;
  const std::string name = output_.filename().string();
  EXPECT_EQ(report, "status 1; message; filler noise.bmp \n"
                    "status 1; message; filler noise.bmp " + name + " earlier kept\n");
}

TEST_F(SaveFaultTest, KillsAtRandomMomentsLeaveNoStrayFileAndNoDamagedOutput) {
  // Used to leave a .bellcut-XXXXXX file in about two kills of three that
  // landed inside the save.
  //
  // A third of the kills fall at a random moment of the run; the others come
  // a random moment (up to 4 ms) after a name first appears in the folder,
  // which is when the save is under way. The link and rename of a
  // replacement are made by a helper process that a kill of the program does
  // not stop: this process adopts such orphans and waits for them before
  // looking at the folder.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(RunProgram(picture_).status, 0);
  const double full = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  fs::remove(output_);
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, dir_.c_str(), IN_CREATE | IN_MOVED_TO), 0);
  auto drain = [&] {
    char events[4096];
    while (::read(watch, events, sizeof events) > 0) {
    }
  };

  std::mt19937 gen(20261211);
  std::uniform_real_distribution<double> anywhere(0, full * 1.05), soon(0, 0.004);
  const fs::path errFile = fs::temp_directory_path() / ("bellcut-faults-kill-" + std::to_string(::getpid()));
  int absent = 0, kept = 0, saved = 0, onSight = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int run = 0; run < 60 && std::chrono::steady_clock::now() < deadline; ++run) {
    const bool earlier = run % 2 == 1;
    if (earlier) WriteBytes(output_, old_);
    drain();
    double delay = 0;
    const pid_t pid = StartProgram(picture_, errFile);
    if (run % 3 == 0) {
      delay = anywhere(gen);
      std::this_thread::sleep_for(std::chrono::duration<double>(delay));
    } else {
      pollfd p{watch, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(full * 3000)) == 1) ++onSight;
      delay = soon(gen);
      std::this_thread::sleep_for(std::chrono::duration<double>(delay));
    }
    ::kill(pid, SIGKILL);
    Wait(pid);
    while (::waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
    }

    const std::set<std::string> listing = Listing(dir_);
    std::set<std::string> expected{"noise.bmp"};
    if (fs::exists(output_)) {
      expected.insert(output_.filename().string());
      const Bytes out = ReadBytes(output_);
      if (earlier && out == old_) {
        ++kept;
      } else {
        EXPECT_TRUE(CompleteJpeg(out, 500)) << "run " << run << ": damaged output";
        ++saved;
      }
    } else {
      EXPECT_FALSE(earlier) << "run " << run << ": the earlier output vanished";
      ++absent;
    }
    EXPECT_EQ(listing, expected) << "run " << run << ": stray file after a kill";
    for (const std::string& name : listing)
      if (name != "noise.bmp") fs::remove(dir_ / name);
  }
  ::close(watch);
  fs::remove(errFile);
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  std::printf("kills: %d left no output, %d the earlier one, %d a new one; %d came after a name appeared; "
              "a run takes %.3f s\n",
              absent, kept, saved, onSight, full);
}

TEST_F(SaveFaultTest, FolderThatTakesNoNewFileOverwritesAWritableEarlierOutput) {
  // Used to refuse: the save went only through a new file in the folder.
  // The program runs without privileges (as nobody when the test is root,
  // since permission bits do not stop root), in a folder it may not write.
  struct Case {
    const char* what;
    bool earlier;
    fs::perms earlierPerms;
    int status;
    bool replaced;
  };
  const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                       fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
  const fs::perms ro = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const Case cases[] = {
      {"writable earlier output: overwritten in place", true, rw, 0, true},
      {"read-only earlier output: refused, kept", true, ro, 1, false},
      {"no earlier output: refused", false, rw, 1, false},
  };
  const bool root = ::geteuid() == 0;
  const uid_t nobody = 65534;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove(output_);
    if (c.earlier) {
      WriteBytes(output_, old_);
      fs::permissions(output_, c.earlierPerms);
    }
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const RunResult r = RunProgram(picture_, [&] {
      if (root && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) ::_exit(77);
    });
    if (r.status == 77) GTEST_SKIP() << "cannot drop privileges to run the program as nobody";
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(Listing(dir_), c.earlier ? (std::set<std::string>{"noise.bmp", output_.filename().string()})
                                       : std::set<std::string>{"noise.bmp"});
    if (c.replaced) {
      EXPECT_TRUE(CompleteJpeg(ReadBytes(output_), 500));
      EXPECT_EQ(fs::status(output_).permissions(), c.earlierPerms) << "the earlier file's permissions are kept";
    } else {
      EXPECT_NE(r.err.find(CannotCreate(output_)), std::string::npos) << r.err;
      if (c.earlier) {
        EXPECT_EQ(ReadBytes(output_), old_);
      }
    }
  }
}

}  // namespace
}  // namespace bellcut::test
