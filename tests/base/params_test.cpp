/*
 * Checks how a raw command line is split into arguments and how ParamCount and ParamStr answer
 * from either a command line string or an argument vector. SplitCommandLine is checked directly
 * against a table of inputs and expected pieces. The fixture tests set process-wide parameter
 * state, so TearDown puts back a one-entry vector after each test; the next test then starts with
 * no parameters.
 */
#include "platform/base/Params.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace bellcut {
namespace {

using Items = std::vector<std::string>;

// The table pins the splitting rules. A quote toggles quoting without splitting, so a"b c"d is one
// piece. An empty piece, such as "", is dropped. Every byte up to 0x20 separates, and a NUL ends
// the input, so "a b\0c d" gives only a and b.
TEST(SplitCommandLine, PlatformRules) {
  const std::pair<std::string, Items> cases[] = {
      // A path with single blanks arrives in pieces; the program joins them again.
      {R"(C:\My Pictures\a.jpg)", {R"(C:\My)", R"(Pictures\a.jpg)"}},
      {R"("C:\My Pictures\a.JPEG")", {R"(C:\My Pictures\a.JPEG)"}},
      {"a   b \t\tc", {"a", "b", "c"}},
      {"\x01" "a\x1F" "b\x20", {"a", "b"}},
      {R"(a"b c"d)", {"ab cd"}},
      {R"("" a "" b "")", {"a", "b"}},
      {R"(a"")", {"a"}},
      {R"(" ")", {" "}},
      {R"("a  b)", {"a  b"}},  // an unclosed quote runs to the end
      {R"(x.bmp "y z.jpg" w.jpeg)", {"x.bmp", "y z.jpg", "w.jpeg"}},
      {std::string("a b\0c d", 7), {"a", "b"}},
      {"", {}},
      {"   \t ", {}},
      {"\x95\x5C \xE8\xA1\xA8", {"\x95\x5C", "\xE8\xA1\xA8"}},  // bytes of 0x80 and up are ordinary
  };
  // The raw input is streamed after the check so that a failure names the case.
  for (const auto& [raw, items] : cases) EXPECT_EQ(SplitCommandLine(raw), items) << raw;
}

class Parameters : public ::testing::Test {
 protected:
  // A vector holding only a program name leaves ParamCount at 0. The next test therefore does not
  // see the arguments this one set.
  void TearDown() override {
    const char* none[] = {"/x"};
    SetProcessArguments(1, none);
  }
};

// The first command-line item is the program name, so it is skipped. ParamStr(0) comes from
// SetProgramFileName instead. Three blanks collapse into one split, so rejoining with single
// blanks gives the path with one blank.
TEST_F(Parameters, CommandLineSkipsTheProgramNameAndJoinsBackToThePath) {
  SetProgramFileName("/opt/tools/viewer");
  SetCommandLine(R"("C:\tools\viewer.exe" C:\My   Pictures\a.jpg)");
  ASSERT_EQ(ParamCount(), 2);
  EXPECT_EQ(ParamStr(0), "/opt/tools/viewer");
  std::string joined;
  for (int i = 1; i <= ParamCount(); ++i) joined += ParamStr(i) + " ";
  EXPECT_EQ(joined, "C:\\My Pictures\\a.jpg ");
  // ParamCount is 2 here, so index 3 lies past the end and -1 before the start; both give an empty
  // string.
  EXPECT_EQ(ParamStr(3), "");
  EXPECT_EQ(ParamStr(-1), "");

  SetCommandLine("viewer.exe");
  EXPECT_EQ(ParamCount(), 0);
  SetCommandLine("");
  EXPECT_EQ(ParamCount(), 0);
}

// The argument vector and the splitter agree: an empty argument is an empty
// pair of quotes, skipped; blanks inside an argument stay.
TEST_F(Parameters, ProcessArgumentsSkipEmptyOnesAsTheSplitterDoes) {
  // Six entries, three of them empty. The empty ones are dropped, leaving two parameters after the
  // program name.
  const char* argv[] = {"/usr/bin/bellcut", "", "a b.jpg", "", "c", ""};
  SetProcessArguments(6, argv);
  EXPECT_EQ(ParamCount(), 2);
  EXPECT_EQ(ParamStr(0), "/usr/bin/bellcut");
  EXPECT_EQ(ParamStr(1), "a b.jpg");
  EXPECT_EQ(ParamStr(2), "c");
  SetCommandLine(R"(bellcut "" "a b.jpg" "" c "")");
  EXPECT_EQ(ParamCount(), 2);
  EXPECT_EQ(ParamStr(1), "a b.jpg");
  EXPECT_EQ(ParamStr(2), "c");

  const char* onlyEmpty[] = {"/usr/bin/bellcut", "", ""};
  SetProcessArguments(3, onlyEmpty);
  EXPECT_EQ(ParamCount(), 0);
}

TEST_F(Parameters, RelativeProgramNameResolvesToTheRunningFile) {
  const char* argv[] = {"./bellcut", "x"};
  SetProcessArguments(2, argv);
  const std::string self = ParamStr(0);
  EXPECT_EQ(self.front(), '/');
  // The path is compared as the same file, not as the same text, because the resolved name may
  // differ in spelling.
  EXPECT_TRUE(std::filesystem::equivalent(self, "/proc/self/exe"));
  EXPECT_EQ(ParamCount(), 1);

  // With no vector at all, ParamStr(0) still resolves to the running executable.
  SetProcessArguments(0, nullptr);
  EXPECT_EQ(ParamCount(), 0);
  EXPECT_TRUE(std::filesystem::equivalent(ParamStr(0), "/proc/self/exe"));
}

}  // namespace
}  // namespace bellcut
