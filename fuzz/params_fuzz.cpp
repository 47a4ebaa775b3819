// The run-time library's parameter, path and code-page functions, with
// their round-trip properties, under both code pages and both path
// conventions. The first byte chooses the code page and convention, the
// rest is the text (split in two at the first NUL where two texts are used).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Params.h"
#include "platform/base/SysUtils.h"

using namespace bellcut;

namespace {

bool IsSeparator(char c) { return c >= 1 && c <= 32; }

// A text of whole characters: converting it to UTF-8 and back changes nothing.
bool Clean(std::string_view text) { return FromUtf8(ToUtf8(text)) == text; }

void CheckPaths(std::string_view name, PathConvention convention) {
  const std::string path = ExtractFilePath(name, convention), file = ExtractFileName(name, convention);
  if (path + file != name) fuzz::Fail("ExtractFilePath + ExtractFileName is not the name");
  const std::string ext = ExtractFileExt(name, convention);
  if (name.size() < ext.size() || name.substr(name.size() - ext.size()) != ext) fuzz::Fail("the extension is not a suffix");
  if (!ext.empty() && ext[0] != '.') fuzz::Fail("an extension that does not start with a dot");
  if (ext.size() > file.size()) fuzz::Fail("the extension reaches into the folder part");
  if (ChangeFileExt(name, ext, convention) != name) fuzz::Fail("ChangeFileExt with the own extension changes the name");
  if (!ext.empty() && ChangeFileExt(name, "", convention) + ext != name)
    fuzz::Fail("removing the extension does not just cut it off");
  if (Clean(name)) {
    const std::string jpg = ChangeFileExt(name, ".jpg", convention);
    if (ExtractFileExt(jpg, convention) != ".jpg") fuzz::Fail("ChangeFileExt(.jpg) gives another extension");
    if (ExtractFilePath(jpg, convention) != path) fuzz::Fail("ChangeFileExt moves the folder part");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  SetActiveCodePage(data[0] & 1 ? CodePage::Cp932 : CodePage::Utf8);
  const PathConvention convention = data[0] & 2 ? PathConvention::Windows : PathConvention::Posix;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t nul = text.find('\0');
  const std::string_view a = text.substr(0, nul), b = nul == std::string_view::npos ? "" : text.substr(nul + 1);

  CheckPaths(text, convention);
  CheckPaths(a, convention);

  // Code pages: converting is idempotent after the first pass (texts with
  // several spellings of a character settle on one).
  const std::string utf8 = ToUtf8(text);
  if (ToUtf8(FromUtf8(utf8)) != ToUtf8(FromUtf8(ToUtf8(FromUtf8(utf8))))) fuzz::Fail("UTF-8 round trip does not settle");
  const std::string ansi = FromUtf8(text);
  if (FromUtf8(ToUtf8(ansi)) != FromUtf8(ToUtf8(FromUtf8(ToUtf8(ansi))))) fuzz::Fail("ANSI round trip does not settle");

  // Case: comparison is symmetric, ignores the case it folds, and upper and
  // lower case are idempotent.
  if (AnsiCompareText(a, b) != -AnsiCompareText(b, a)) fuzz::Fail("AnsiCompareText is not antisymmetric");
  if (AnsiCompareText(a, a) != 0) fuzz::Fail("a text differs from itself");
  const std::string upper = AnsiUpperCase(a), lower = AnsiLowerCase(a);
  if (AnsiCompareText(a, upper) != 0 || AnsiCompareText(a, lower) != 0) fuzz::Fail("case change is not ignored");
  if (AnsiUpperCase(upper) != upper || AnsiLowerCase(lower) != lower) fuzz::Fail("case change is not idempotent");
  if (AnsiUpperCase(lower) != upper && Clean(a)) fuzz::Fail("upper case of lower case differs from upper case");

  // Numbers: whatever parses prints and parses back to the same value.
  try {
    const std::int32_t v = StrToInt(a);
    if (StrToInt(IntToStr(v)) != v) fuzz::Fail("StrToInt(IntToStr(v)) != v");
  } catch (const EConvertError&) {
  }

  // Command line: every item is non-empty and holds no quote; the items,
  // each quoted and joined by blanks, split into the same items; items with
  // no separator in them need no quotes.
  const std::vector<std::string> items = SplitCommandLine(text);
  std::string quoted, plain;
  bool separators = false;
  for (const std::string& item : items) {
    if (item.empty()) fuzz::Fail("an empty command-line item");
    if (item.find('"') != std::string::npos) fuzz::Fail("a quote left in an item");
    for (char c : item) separators = separators || IsSeparator(c);
    quoted += "\"" + item + "\" ";
    plain += item + " ";
  }
  if (SplitCommandLine(quoted) != items) fuzz::Fail("quoted items split differently");
  if (!separators && SplitCommandLine(plain) != items) fuzz::Fail("plain items split differently");
  return 0;
}
