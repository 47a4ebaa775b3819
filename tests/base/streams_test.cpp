/*
 * Checks the byte streams and the whole-file helpers: a growable memory stream, a read-only file
 * stream, ReadWholeFile and WriteFileReplacing. The FileTest fixture builds a fresh folder for
 * each test, holding a subfolder, a 10-byte old.jpg and a 1-byte file named plain. It also saves
 * the active code page, which TearDown restores before removing everything. Listing snapshots
 * every path under that folder; comparing snapshots taken before and after a call shows that no
 * stray or temporary file was left. The mid-write failure test runs in a forked child so that its
 * file size limit stays out of the test runner.
 */
#include "platform/base/Streams.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"

namespace bellcut {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Byte i is i*131 mod 256 plus i/256, so each 256-byte block is shifted by its block number. For
// example, byte 1 is 131 and byte 256 is 1. A chunk copied to the wrong offset therefore shows up
// as a mismatch.
Bytes Pattern(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 131 + i / 256) & 0xFF);
  return b;
}

// Reads with the standard library rather than the streams under test, so the result checks them
// independently.
Bytes Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

TEST(MemoryStream, ReadsWritesAndSeeksLikeAFile) {
  TMemoryStream s;
  const Bytes abc{1, 2, 3};
  s.WriteBuffer(abc.data(), abc.size());
  // Seeking 2 past the end of the 3 bytes lands at 5. Writing 1 byte there grows the stream to 6
  // and fills offsets 3 and 4 with zeros.
  EXPECT_EQ(s.Position(), 3);
  EXPECT_EQ(s.Seek(2, soEnd), 5);  // past the end: a later write fills the gap with zeros
  s.WriteBuffer(abc.data(), 1);
  EXPECT_EQ(s.Data(), (Bytes{1, 2, 3, 0, 0, 1}));
  EXPECT_EQ(s.Size(), 6);
  // A seek before the start is clamped to 0 rather than failing.
  EXPECT_EQ(s.Seek(-100, soCurrent), 0);
  s.SetPosition(1);
  std::uint8_t two[2];
  s.ReadBuffer(two, 2);
  EXPECT_EQ(two[0], 2);
  EXPECT_EQ(two[1], 3);
  EXPECT_EQ(s.ReadRest(), (Bytes{0, 0, 1}));
  // Read reports 0 bytes at the end, while ReadBuffer throws because it must fill the whole
  // buffer.
  EXPECT_EQ(s.Read(two, 2), 0u);
  EXPECT_THROW(s.ReadBuffer(two, 1), EReadError);
}

TEST(MemoryStream, ExtremePositionsNeitherOverflowNorWriteOutOfBounds) {
  TMemoryStream s(Bytes{9, 9});
  // Positions saturate. INT64_MAX plus INT64_MAX stays INT64_MAX, and INT64_MIN from the 2-byte
  // end clamps to 0.
  EXPECT_EQ(s.Seek(INT64_MAX, soBeginning), INT64_MAX);
  EXPECT_EQ(s.Seek(INT64_MAX, soCurrent), INT64_MAX);
  EXPECT_EQ(s.Seek(INT64_MIN, soEnd), 0);
  s.Seek(INT64_MAX, soBeginning);
  std::uint8_t b[4] = {};
  EXPECT_EQ(s.Read(b, 4), 0u);
  // A write at such a position throws, and the data keeps its 2 bytes.
  EXPECT_THROW(s.WriteBuffer(b, 4), EStreamError);
  EXPECT_EQ(s.Data(), (Bytes{9, 9}));
}

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps parallel test processes apart. remove_all clears
    // whatever an earlier run left behind.
    dir_ = fs::temp_directory_path() / ("bellcut-streams-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "folder");
    Put(dir_ / "old.jpg", old_);
    Put(dir_ / "plain", Bytes{7});
    page_ = ActiveCodePage();
  }
  void TearDown() override {
    SetActiveCodePage(page_);
    fs::remove_all(dir_);
  }
  [[nodiscard]] std::string P(const std::string& rest) const { return (dir_ / rest).string(); }
  [[nodiscard]] std::set<std::string> Listing() const {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) names.insert(e.path().string());
    return names;
  }
  fs::path dir_;
  const Bytes old_ = Pattern(10);
  CodePage page_{};
};

TEST_F(FileTest, FileStreamReadsAndRefusesFoldersAndMissingFiles) {
  const Bytes data = Pattern(1000);
  Put(dir_ / "data", data);
  TFileStream s(P("data"));
  EXPECT_EQ(s.Size(), 1000);
  s.SetPosition(990);
  // From position 990 of 1000 bytes, ReadRest returns the last 10 bytes.
  EXPECT_EQ(s.ReadRest(), Bytes(data.begin() + 990, data.end()));
  std::uint8_t b = 0;
  EXPECT_THROW(s.WriteBuffer(&b, 1), EWriteError);

  // The bad names are a directory, a missing file, a path through a regular file, an empty name,
  // and a name whose text before the NUL is an existing file. That last one must not open the
  // file.
  const std::string bad[] = {P("folder"), P("missing"), P("plain/x"), "", P("data") + std::string(1, '\0')};
  for (const auto& name : bad) EXPECT_THROW(TFileStream{name}, EFOpenError) << name;
}

TEST_F(FileTest, ReadWholeFileReturnsEveryByteAndReportsReadErrors) {
  // The block shift in Pattern makes a misplaced chunk visible.
  const Bytes big = Pattern(200000);  // more than one internal chunk
  Put(dir_ / "big", big);
  EXPECT_EQ(ReadWholeFile(P("big")), big);
  Put(dir_ / "empty", {});
  EXPECT_TRUE(ReadWholeFile(P("empty")).empty());
  EXPECT_THROW((void)ReadWholeFile(P("missing")), EFOpenError);
  // Reading the process's memory at address 0 fails with an I/O error: it
  // must not pass for an empty file.
  EXPECT_THROW((void)ReadWholeFile("/proc/self/mem"), EReadError);
}

TEST_F(FileTest, ReplacingWritesExactBytesWithNormalPermissions) {
  // With umask 027, a new file gets 0666 with the 027 bits cleared, which is 0640.
  const mode_t oldMask = ::umask(027);
  const Bytes data = Pattern(70000);
  WriteFileReplacing(P("new.jpg"), data);
  EXPECT_EQ(Slurp(dir_ / "new.jpg"), data);
  struct stat st {};
  ASSERT_EQ(::stat(P("new.jpg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  ::chmod(P("old.jpg").c_str(), 0604);
  // An existing file keeps its own mode, 0604, rather than one taken from the umask.
  WriteFileReplacing(P("old.jpg"), Bytes{1, 2});
  EXPECT_EQ(Slurp(dir_ / "old.jpg"), (Bytes{1, 2}));
  ASSERT_EQ(::stat(P("old.jpg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);

  WriteFileReplacing(P("old.jpg"), {});
  EXPECT_TRUE(Slurp(dir_ / "old.jpg").empty());
  ::umask(oldMask);
  // Only the four original and new names remain, so no temporary file survived.
  EXPECT_EQ(Listing(), (std::set<std::string>{P("folder"), P("old.jpg"), P("plain"), P("new.jpg")}));
}

TEST_F(FileTest, ReplacingThroughASymbolicLinkKeepsTheLink) {
  // Writing through the link replaces the target's contents and leaves the link a link.
  fs::create_symlink(dir_ / "old.jpg", dir_ / "link.jpg");
  WriteFileReplacing(P("link.jpg"), Bytes{5});
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.jpg"));
  EXPECT_EQ(Slurp(dir_ / "old.jpg"), (Bytes{5}));
}

TEST_F(FileTest, FailuresRaiseTheCreationErrorAndLeaveEverythingAsItWas) {
  const std::string targets[] = {P("missing/a.jpg"), P("folder"), P("plain/a.jpg"), P("folder/"), ""};
  // Each code page is tried because the message text is converted into the active one.
  for (CodePage page : {CodePage::Utf8, CodePage::Cp932}) {
    SetActiveCodePage(page);
    for (const auto& target : targets) {
      const auto before = Listing();
      try {
        WriteFileReplacing(target, Pattern(100));
        ADD_FAILURE() << "wrote " << target;
      } catch (const EFCreateError& e) {
        // The message wraps the target exactly as given inside the two converted fragments.
        EXPECT_EQ(e.Message(), FromUtf8("ファイル ") + target + FromUtf8(" を作成できません"));
      }
      EXPECT_EQ(Listing(), before) << target;
    }
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  EXPECT_EQ(Slurp(dir_ / "plain"), (Bytes{7}));
}

TEST_F(FileTest, FailureMidWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
  const auto before = Listing();
  // The size limit and the exit happen in the child only. The parent reads the outcome from the
  // exit status.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The file size limit stops the write part-way. Its signal, at its
    // default action, used to end the process before the error could be
    // reported (status 153, a temporary file left behind).
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Exit code 1 means the write succeeded despite the 4096-byte limit, and 2 means some other
    // exception was raised.
    int code = 1;
    try {
      WriteFileReplacing(P("old.jpg"), Pattern(100000));
    } catch (const EFCreateError&) {
      code = 0;
    } catch (...) {
      code = 2;
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A normal exit shows the child was not ended by a signal before it could report.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The old 10 bytes are intact and nothing was added to the folder.
  EXPECT_EQ(Slurp(dir_ / "old.jpg"), old_);
  EXPECT_EQ(Listing(), before);
}

}  // namespace
}  // namespace bellcut
