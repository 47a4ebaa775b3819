// FontMatchCache: the fonts earlier runs matched, kept in a file so that a
// run can skip loading the fontconfig configuration.
//
// Loading the configuration (parsing some forty XML files) costs more than
// everything else a small picture's run does before its window shows, yet
// its answer to a family name changes only when the configuration, the
// fonts or the locale do. So each answer is written down together with
// what it depended on: fontconfig's version; the environment fontconfig
// reads (its own variables, the locale, the home and XDG folders); and the
// state (modification time, size, inode) of every configuration file and
// folder it read, of the configuration files a user may add later, of
// every font folder it scanned and of every matched font file, or the fact
// that one of them was absent. A record any part of which differs from the
// system now is ignored whole, and the next answer rewrites it. Answers are
// kept per program, since a configuration may treat programs apart.
//
// The file is $XDG_CACHE_HOME/bellcut/font-matches (~/.cache when unset).
// Reading or writing it never fails a run: an unreadable, damaged or
// unwritable record only means fontconfig is asked again.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/graphics/FontEngine.h"

namespace bellcut {

// What a match was asked for.
struct FontMatchRequest {
  std::string Family;  // UTF-8
  bool Bold = false;
  bool Italic = false;
  bool Japanese = false;  // the charset asks for Japanese glyphs
  auto operator<=>(const FontMatchRequest&) const = default;
};

class FontMatchCache {
 public:
  // Reads the record at path (nothing when it is missing or out of date).
  explicit FontMatchCache(std::string path);

  // The record's default place; empty when neither XDG_CACHE_HOME nor HOME
  // names a folder.
  [[nodiscard]] static std::string DefaultPath();

  [[nodiscard]] std::optional<FaceMatch> Find(const FontMatchRequest& request) const;

  // Adds a match that config gave and writes the record, which from now on
  // depends on config's files and folders too.
  void Add(const FontMatchRequest& request, const FaceMatch& match, ::_FcConfig* config);

  [[nodiscard]] bool Empty() const { return matches_.empty(); }

 private:
  // The lines that say what the record depends on, as the system is now;
  // nothing when one of them cannot be written down (a name with a line
  // break in it).
  [[nodiscard]] std::optional<std::vector<std::string>> Dependencies(::_FcConfig* config) const;

  std::string path_;
  // Per program (see Program in the source) and request.
  std::map<std::pair<std::string, FontMatchRequest>, FaceMatch> matches_;
};

}  // namespace bellcut
