#include "platform/graphics/FontMatchCache.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/gdi/FontObjects.h"
#include "platform/graphics/FontEngine.h"

namespace bellcut {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedEnv() { Set(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Set(const std::optional<std::string>& value) {
    if (value)
      ::setenv(name_, value->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  const char* name_;
  std::optional<std::string> old_;
};

struct Request {
  const char* family;
  int weight;
  bool italic;
  std::uint8_t charSet;
};

// A platform name through our aliases, a bold and an italic request, and a
// name nobody knows (fontconfig's default, Japanese for its charset).
constexpr Request kRequests[] = {{"ＭＳ Ｐゴシック", 400, false, SHIFTJIS_CHARSET},
                                 {"Arial", 700, false, DEFAULT_CHARSET},
                                 {"DejaVu Sans", 400, true, DEFAULT_CHARSET},
                                 {"No Such Face", 400, false, SHIFTJIS_CHARSET}};

void ExpectSame(const FaceMatch& a, const FaceMatch& b) {
  EXPECT_EQ(a.File, b.File);
  EXPECT_EQ(a.Index, b.Index);
  EXPECT_EQ(a.Family, b.Family);
  EXPECT_EQ(a.SyntheticBold, b.SyntheticBold);
  EXPECT_EQ(a.SyntheticItalic, b.SyntheticItalic);
}

FaceMatch MatchOf(const FontEngine& engine, const Request& r) {
  return engine.Match(r.family, r.weight, r.italic, r.charSet);
}

// A folder of its own with a fontconfig configuration that takes the
// system's and adds a font folder; the environment points fontconfig and
// the user's configuration there.
class FontMatchCacheTest : public testing::Test {
 protected:
  FontMatchCacheTest()
      : dir_(fs::temp_directory_path() / ("bellcut_fontmatch_" + std::to_string(::getpid()))),
        config_(dir_ / "fonts.conf"),
        record_((dir_ / "cache" / "record").string()) {
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "fonts");
    fs::create_directories(dir_ / "config");
    std::ofstream(config_) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                           << "<fontconfig>\n  <include>/etc/fonts/fonts.conf</include>\n  <dir>"
                           << (dir_ / "fonts").string() << "</dir>\n</fontconfig>\n";
    file_.emplace("FONTCONFIG_FILE", config_.string());
    configHome_.emplace("XDG_CONFIG_HOME", (dir_ / "config").string());
    lang_.emplace("LANG", "C.UTF-8");
  }
  ~FontMatchCacheTest() override {
    lang_.reset();
    configHome_.reset();
    file_.reset();
    fs::remove_all(dir_);
  }

  fs::path dir_;
  fs::path config_;
  std::string record_;
  std::optional<ScopedEnv> file_, configHome_, lang_;
};

TEST_F(FontMatchCacheTest, EarlierMatchesAnswerWithoutTheConfiguration) {
  const auto first = FontEngine::WithMatchRecord(record_);
  std::vector<FaceMatch> found;
  for (const Request& r : kRequests) found.push_back(MatchOf(*first, r));
  EXPECT_TRUE(first->ConfigurationLoaded());
  ASSERT_TRUE(fs::exists(record_));

  const auto second = FontEngine::WithMatchRecord(record_);
  for (std::size_t i = 0; i < std::size(kRequests); ++i) {
    SCOPED_TRACE(kRequests[i].family);
    ExpectSame(MatchOf(*second, kRequests[i]), found[i]);
  }
  EXPECT_FALSE(second->ConfigurationLoaded());

  // A request not recorded yet is asked of fontconfig, as without a record.
  const Request other{"Courier New", 700, true, DEFAULT_CHARSET};
  ExpectSame(MatchOf(*second, other), MatchOf(*FontEngine::WithMatchRecord(""), other));
  EXPECT_TRUE(second->ConfigurationLoaded());
  EXPECT_TRUE(FontMatchCache(record_).Find({"Courier New", true, true, false}).has_value())
      << "the new answer is recorded too";
}

// Whatever fontconfig's answer depends on that changed since the record was
// written makes the record count for nothing; the answers then come from
// fontconfig again, and are the same where nothing that matters changed.
TEST_F(FontMatchCacheTest, ARecordOutOfDateIsIgnoredWhole) {
  const auto touch = [](const fs::path& p) {
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
  };
  struct Case {
    const char* name;
    std::function<void()> change;
    bool stillValid;
  };
  std::optional<ScopedEnv> otherLang;
  const Case cases[] = {
      {"nothing changed", [] {}, true},
      {"the configuration file changed", [&] { touch(config_); }, false},
      {"a file came into a font folder", [&] { std::ofstream(dir_ / "fonts" / "new.txt") << "x"; }, false},
      {"the user's configuration appeared",
       [&] {
         fs::create_directories(dir_ / "config" / "fontconfig");
         std::ofstream(dir_ / "config" / "fontconfig" / "fonts.conf") << "<fontconfig/>\n";
       },
       false},
      {"the locale changed", [&] { otherLang.emplace("LANG", "ja_JP.UTF-8"); }, false},
      {"the record is damaged", [&] { std::ofstream(record_, std::ios::app) << "match\tbroken\n"; }, false},
      {"the record is of another format", [&] { std::ofstream(record_) << "bellcut font matches 0\n"; }, false},
      {"the record is a FIFO",  // would block a read forever
       [&] {
         fs::remove(record_);
         ASSERT_EQ(::mkfifo(record_.c_str(), 0600), 0);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(record_);
    fs::remove_all(dir_ / "config" / "fontconfig");
    fs::remove(dir_ / "fonts" / "new.txt");
    otherLang.reset();
    std::vector<FaceMatch> found;
    {
      const auto writer = FontEngine::WithMatchRecord(record_);
      for (const Request& r : kRequests) found.push_back(MatchOf(*writer, r));
    }
    c.change();
    const auto reader = FontEngine::WithMatchRecord(record_);
    ExpectSame(MatchOf(*reader, kRequests[0]), found[0]);
    EXPECT_EQ(reader->ConfigurationLoaded(), !c.stillValid);
  }
}

// A record that cannot be written (its folder cannot be made) costs only
// the time: every answer is fontconfig's.
TEST_F(FontMatchCacheTest, AnUnwritableRecordOnlyMeansAskingAgain) {
  std::ofstream(dir_ / "blocker") << "a file where the folder would go";
  const std::string record = (dir_ / "blocker" / "record").string();
  for (int run = 0; run < 2; ++run) {
    const auto engine = FontEngine::WithMatchRecord(record);
    ExpectSame(MatchOf(*engine, kRequests[0]), MatchOf(*FontEngine::WithMatchRecord(""), kRequests[0]));
    EXPECT_TRUE(engine->ConfigurationLoaded());
  }
  EXPECT_FALSE(fs::exists(record));
}

}  // namespace
}  // namespace bellcut
