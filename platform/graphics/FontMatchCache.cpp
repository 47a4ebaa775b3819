#include "platform/graphics/FontMatchCache.h"

#include <errno.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"

namespace bellcut {
namespace {

constexpr std::string_view kFormat = "bellcut font matches 1";

// What fontconfig reads from the environment: where its configuration is,
// the locale (the default language of every match), and the folders its
// configuration names through "~" and the XDG prefixes.
constexpr std::array<const char*, 12> kEnvironment{
    "FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "FC_LANG",         "LC_ALL",          "LC_CTYPE",
    "LANG",            "LANGUAGE",        "HOME",               "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};

std::string EnvLine(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string("env ") + name : std::string("env ") + name + "=" + value;
}

// fontconfig's configuration may treat programs differently (its
// "prgname"), so a match holds for the program that asked only.
std::string Program() { return program_invocation_short_name; }

std::string VersionLine() { return "fontconfig " + std::to_string(FcGetVersion()); }

// A file or folder as it is now: "-" when absent.
std::string StateOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? "-" : "?";
  return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
         std::to_string(st.st_size) + ":" + std::to_string(st.st_ino);
}

std::string PathLine(const std::string& path) { return "path " + StateOf(path) + " " + path; }

// True when line, a dependency of the record, still holds.
bool StillHolds(std::string_view line) {
  if (line.starts_with("env ")) {
    const std::size_t eq = line.find('=');
    const std::string name(line.substr(4, eq == std::string_view::npos ? std::string_view::npos : eq - 4));
    return EnvLine(name.c_str()) == line;
  }
  if (line.starts_with("fontconfig ")) return VersionLine() == line;
  if (line.starts_with("path ")) {
    const std::size_t space = line.find(' ', 5);
    if (space == std::string_view::npos) return false;
    const std::string_view state = line.substr(5, space - 5);
    return state != "?" && StateOf(std::string(line.substr(space + 1))) == state;
  }
  return false;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

bool Plain(std::string_view field) { return field.find_first_of("\t\n") == std::string_view::npos; }

std::string MatchLine(const std::string& program, const FontMatchRequest& r, const FaceMatch& m) {
  const auto flag = [](bool b) { return b ? "1" : "0"; };
  return std::string("match\t") + program + "\t" + r.Family + "\t" + flag(r.Bold) + "\t" + flag(r.Italic) + "\t" + flag(r.Japanese) +
         "\t" + m.File + "\t" + std::to_string(m.Index) + "\t" + m.Family + "\t" + flag(m.SyntheticBold) + "\t" +
         flag(m.SyntheticItalic);
}

bool ParseMatch(std::string_view line, std::string& program, FontMatchRequest& r, FaceMatch& m) {
  std::vector<std::string_view> f = Split(line, '\t');
  if (f.size() != 11 || f[0] != "match") return false;
  program = f[1];
  f.erase(f.begin() + 1);
  const auto flag = [](std::string_view s, bool& out) {
    if (s != "0" && s != "1") return false;
    out = s == "1";
    return true;
  };
  r.Family = f[1];
  m.File = f[5];
  m.Family = f[7];
  if (m.File.empty() || f[6].empty() || f[6].size() > 6 || f[6].find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  m.Index = std::stoi(std::string(f[6]));
  return flag(f[2], r.Bold) && flag(f[3], r.Italic) && flag(f[4], r.Japanese) && flag(f[8], m.SyntheticBold) &&
         flag(f[9], m.SyntheticItalic);
}

void AddAll(std::set<std::string>& paths, FcStrList* list) {
  if (list == nullptr) return;
  while (FcChar8* s = FcStrListNext(list)) paths.insert(reinterpret_cast<const char*>(s));
  FcStrListDone(list);
}

}  // namespace

FontMatchCache::FontMatchCache(std::string path) : path_(std::move(path)) {
  // A record is a few kilobytes; anything that is not a plain file of a
  // modest size (a device, a FIFO someone put there) is not read at all.
  constexpr off_t kLargest = off_t{1} << 20;
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLargest) return;
  std::vector<std::uint8_t> bytes;
  try {
    bytes = ReadWholeFile(path_);
  } catch (const Exception&) {
    return;  // no record yet, or none to be read: fontconfig answers
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::vector<std::string_view> lines = Split(text, '\n');
  if (lines.empty() || lines.front() != kFormat) return;
  std::map<std::pair<std::string, FontMatchRequest>, FaceMatch> matches;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.empty()) continue;
    if (line.starts_with("match\t")) {
      std::string program;
      FontMatchRequest request;
      FaceMatch match;
      if (!ParseMatch(line, program, request, match)) return;
      matches[{std::move(program), std::move(request)}] = match;
    } else if (!StillHolds(line)) {
      return;  // out of date: ignored whole
    }
  }
  matches_ = std::move(matches);
}

std::string FontMatchCache::DefaultPath() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') return std::string(cache) + "/bellcut/font-matches";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.cache/bellcut/font-matches";
  return {};
}

std::optional<FaceMatch> FontMatchCache::Find(const FontMatchRequest& request) const {
  const auto it = matches_.find(std::pair(Program(), request));
  if (it == matches_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::vector<std::string>> FontMatchCache::Dependencies(::_FcConfig* config) const {
  std::vector<std::string> lines{VersionLine()};
  for (const char* name : kEnvironment) lines.push_back(EnvLine(name));
  std::set<std::string> paths;
  AddAll(paths, FcConfigGetConfigFiles(config));
  AddAll(paths, FcConfigGetConfigDirs(config));
  AddAll(paths, FcConfigGetFontDirs(config));
  // The folders holding the configuration files: a file added beside them
  // (a local.conf, another file in conf.d) changes them.
  std::set<std::string> parents;
  for (const std::string& p : paths)
    if (const std::size_t slash = p.rfind('/'); slash != std::string::npos && slash > 0) parents.insert(p.substr(0, slash));
  paths.merge(parents);
  // The places a user's own configuration may appear later, which the
  // system's configuration includes only when they exist.
  const char* home = std::getenv("HOME");
  const char* xdgConfig = std::getenv("XDG_CONFIG_HOME");
  std::string configHome;
  if (xdgConfig != nullptr && xdgConfig[0] == '/')
    configHome = xdgConfig;
  else if (home != nullptr)
    configHome = std::string(home) + "/.config";
  if (!configHome.empty())
    for (const char* name : {"/fontconfig", "/fontconfig/fonts.conf", "/fontconfig/conf.d"}) paths.insert(configHome + name);
  if (home != nullptr)
    for (const char* name : {"/.fonts.conf", "/.fonts.conf.d"}) paths.insert(std::string(home) + name);
  for (const auto& [request, match] : matches_) paths.insert(match.File);
  for (const std::string& p : paths) {
    if (!Plain(p)) return std::nullopt;
    lines.push_back(PathLine(p));
  }
  // A value that cannot be written down cannot be checked later.
  for (const std::string& line : lines)
    if (line.find('\n') != std::string::npos) return std::nullopt;
  return lines;
}

void FontMatchCache::Add(const FontMatchRequest& request, const FaceMatch& match, ::_FcConfig* config) {
  const std::string program = Program();
  if (!Plain(program) || !Plain(request.Family) || !Plain(match.File) || !Plain(match.Family) || path_.empty()) return;
  matches_[{program, request}] = match;
  const std::optional<std::vector<std::string>> dependencies = Dependencies(config);
  if (!dependencies) return;
  std::string text(kFormat);
  text += '\n';
  for (const std::string& line : *dependencies) {
    text += line;
    text += '\n';
  }
  for (const auto& [key, m] : matches_) {
    text += MatchLine(key.first, key.second, m);
    text += '\n';
  }
  try {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ignored);
    WriteFileReplacing(path_, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  } catch (const Exception&) {
    // Not written: the next run asks fontconfig again.
  }
}

}  // namespace bellcut
