/*
 * Reads and writes the text form of a component tree. ParseFormText runs a recursive-descent
 * Parser over the text into TFormObject nodes of dotted property paths and child objects, and
 * FormatFormText writes such a tree back, indenting two spaces per level. Values are whole
 * integers (decimal or '$' hex), strings built from quoted runs and '#' codes, identifiers, sets
 * of identifiers, and binary data in '{}' hex; lists and collections are refused. Strings are held
 * as UTF-8 and written back as printable ASCII in quotes plus decimal codes, in a form the parser
 * reads back. EncodePictureData and DecodePictureData pack a graphic's class name and file bytes
 * into the binary value of a picture property.
 */
#include "platform/controls/StreamingText.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <limits>

#include "platform/base/CodePage.h"

namespace bellcut {
namespace {

// The casts to unsigned char keep bytes above 0x7F from reaching the <cctype> functions as
// negative values.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for a non-hex character; callers test for a negative result to stop a digit run.
constexpr int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// HexValue by table, for the long digit runs of binary data (the pictures of
// a form): -1 for every other character.
constexpr std::array<std::int8_t, 256> kHexTable = [] {
  std::array<std::int8_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = static_cast<std::int8_t>(HexValue(static_cast<char>(c)));
  return t;
}();

// Only the first argument is lowercased, so the keyword passed second must be lowercase; "END",
// "End" and "end" all match "end".
bool SameKeyword(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

// Encodes one code point as one to four UTF-8 bytes; U+00E9 becomes C3 A9. Callers pass only
// values up to 0x10FFFF that are not surrogates.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// A recursive-descent reader over the text with a line counter. Every
// failure is an EParserError naming the line.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // Blanks may surround the root object, but any other text after its end is an error.
  TFormObject ParseRoot() {
    SkipBlanks();
    TFormObject root = ParseObject(1);
    SkipBlanks();
    if (pos_ < text_.size()) Fail("End of text expected after the root object's end");
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const { throw EParserError(what, line_); }

  [[nodiscard]] bool AtEnd() const { return pos_ >= text_.size(); }
  [[nodiscard]] char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

  // Only '\n' advances the line count; '\r' is skipped like a space, so CRLF text counts each line
  // once.
  void SkipBlanks() {
    while (!AtEnd()) {
      char c = text_[pos_];
      if (c == '\n') {
        ++line_;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        break;
      }
      ++pos_;
    }
  }

  // Builds the "found" part of error messages. A control or non-ASCII byte is named by its numeric
  // code.
  std::string Describe() const {
    if (AtEnd()) return "end of text";
    char c = Peek();
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) return "a character code " + std::to_string(static_cast<unsigned char>(c));
    return std::string("'") + c + "'";
  }

  // Blanks before the identifier are skipped; the position is left right after its last character.
  std::string Ident(const char* what) {
    SkipBlanks();
    if (!IsIdentStart(Peek())) Fail(std::string(what) + " expected but " + Describe() + " found");
    std::size_t start = pos_;
    while (!AtEnd() && IsIdentChar(text_[pos_])) ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }

  void Expect(char c) {
    SkipBlanks();
    if (Peek() != c) Fail(std::string("'") + c + "' expected but " + Describe() + " found");
    ++pos_;
  }

  // depth is 1 for the root and grows by one per nested object; beyond MaxFormNesting the parse
  // stops instead of recursing further.
  TFormObject ParseObject(int depth) {
    if (depth > MaxFormNesting) Fail("Objects nested too deeply");
    SkipBlanks();
    TFormObject obj;
    obj.Line = line_;
    std::string keyword = Ident("'object'");
    // The keyword is checked after reading any identifier, so the error can quote the word that
    // was found.
    if (!SameKeyword(keyword, "object")) Fail("'object' expected but " + keyword + " found");
    std::string first = Ident("Component name");
    SkipBlanks();
    // "Name: Class" gives both; a single identifier is the class name of an unnamed object.
    if (Peek() == ':') {
      ++pos_;
      obj.Name = std::move(first);
      obj.ClassName = Ident("Class name");
    } else {
      obj.ClassName = std::move(first);
    }
    for (;;) {
      SkipBlanks();
      if (AtEnd()) Fail("'end' expected but end of text found");
      // The line is taken before the word, so a property records the line it starts on.
      int line = line_;
      std::string word = Ident("Property name, 'object' or 'end'");
      if (SameKeyword(word, "end")) return obj;
      if (SameKeyword(word, "object")) {
        // Steps back over the keyword so the nested ParseObject reads it itself. Ident left the
        // position right after the word, so the word's length is exact.
        pos_ -= word.size();
        obj.Children.push_back(ParseObject(depth + 1));
        continue;
      }
      TFormProperty prop;
      prop.Line = line;
      prop.Path = std::move(word);
      // Each part of a dotted path must follow its dot with no blanks in between, and the check
      // below also rejects a blank right after the dot.
      while (Peek() == '.') {
        ++pos_;
        prop.Path += '.';
        if (!IsIdentStart(Peek())) Fail("Property name expected after '.' but " + Describe() + " found");
        prop.Path += Ident("Property name");
      }
      Expect('=');
      prop.Value = ParseValue();
      obj.Properties.push_back(std::move(prop));
    }
  }

  TFormValue ParseValue() {
    SkipBlanks();
    TFormValue v;
    char c = Peek();
    // A sign, a digit or '$' starts an integer; a sign is not part of any other kind of value.
    if (c == '-' || c == '+' || IsDigit(c) || c == '$') {
      v.Type = TFormValueType::Integer;
      v.Int = ParseInteger();
    } else if (c == '\'' || c == '#') {
      v.Type = TFormValueType::String;
      v.Text = ParseString();
    } else if (IsIdentStart(c)) {
      v.Type = TFormValueType::Ident;
      v.Text = Ident("Value");
    } else if (c == '[') {
      v.Type = TFormValueType::Set;
      ++pos_;
      SkipBlanks();
      // An empty set "[]" gives no items. Otherwise elements are identifiers separated by commas,
      // with blanks allowed around them.
      if (Peek() != ']') {
        for (;;) {
          v.Items.push_back(Ident("Set element"));
          SkipBlanks();
          if (Peek() == ']') break;
          Expect(',');
        }
      }
      // Consumes the ']' that ended the loop.
      ++pos_;
    } else if (c == '{') {
      v.Type = TFormValueType::Binary;
      ++pos_;
      v.Bytes = ParseBinary();
    } else if (c == '(' || c == '<') {
      Fail("Lists and collections are not supported");
    } else {
      Fail("Property value expected but " + Describe() + " found");
    }
    return v;
  }

  // Signs and '$' are read with no blanks after them, so "- 5" fails.
  std::int64_t ParseInteger() {
    bool negative = false;
    if (Peek() == '-' || Peek() == '+') {
      negative = Peek() == '-';
      ++pos_;
    }
    std::uint64_t magnitude = 0;
    if (Peek() == '$') {
      ++pos_;
      int digits = 0;
      while (!AtEnd() && HexValue(text_[pos_]) >= 0) {
        // The count is checked before each digit is added, so at most 16 digits ever reach the
        // 64-bit magnitude.
        if (++digits > 16) Fail("Hexadecimal number too long");
        magnitude = magnitude * 16 + static_cast<unsigned>(HexValue(text_[pos_++]));
      }
      if (digits == 0) Fail("Hexadecimal digits expected after '$'");
      if (IsIdentChar(Peek()) || Peek() == '.') Fail("Invalid number");
      // Up to eight digits give a 32-bit pattern, as colours are written.
      std::int64_t value = digits <= 8 ? static_cast<std::int64_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude)))
                                       : static_cast<std::int64_t>(magnitude);
      // Only a 16-digit pattern such as $8000000000000000 can reach this minimum, and it has no
      // positive counterpart to negate.
      if (negative && value == std::numeric_limits<std::int64_t>::min()) Fail("Number out of range");
      return negative ? -value : value;
    }
    if (!IsDigit(Peek())) Fail("Number expected but " + Describe() + " found");
    // A negative number may reach 2^63, so -9223372036854775808 is accepted while the same digits
    // without a sign are out of range.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    while (!AtEnd() && IsDigit(text_[pos_])) {
      unsigned d = static_cast<unsigned>(text_[pos_++] - '0');
      // Checked before multiplying. With the positive limit and magnitude 922337203685477580,
      // digit 7 passes and gives the maximum, while digit 8 fails.
      if (magnitude > (limit - d) / 10) Fail("Number out of range");
      magnitude = magnitude * 10 + d;
    }
    if (Peek() == '.' || IsIdentChar(Peek())) Fail("Invalid number (only whole numbers are supported)");
    // -2^63 is returned directly, because negating it as a positive int64 would overflow.
    if (negative) return magnitude == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                                               : -static_cast<std::int64_t>(magnitude);
    return static_cast<std::int64_t>(magnitude);
  }

  // Segments and codes of one string, continued by '+' on following lines.
  std::string ParseString() {
    std::string out;
    for (;;) {
      SkipBlanks();
      char c = Peek();
      if (c == '\'') {
        ++pos_;
        for (;;) {
          // A quoted run ends on its own line; a line break inside it is an error.
          if (AtEnd() || text_[pos_] == '\n' || text_[pos_] == '\r') Fail("Unterminated string");
          if (text_[pos_] == '\'') {
            // A doubled quote inside a run stands for one quote character.
            if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
              out.push_back('\'');
              pos_ += 2;
              continue;
            }
            ++pos_;
            break;
          }
          // Multi-byte UTF-8 characters are copied whole. A byte at or above 0x80 that is one byte
          // long is not a valid lead byte.
          std::size_t len = CharLength(text_, pos_, CodePage::Utf8);
          if (len == 1 && static_cast<unsigned char>(text_[pos_]) >= 0x80) Fail("Invalid UTF-8 in string");
          out.append(text_.substr(pos_, len));
          pos_ += len;
        }
      } else if (c == '#') {
        // #n is decimal and #$n hex; 'ab'#13#10'cd' reads as ab, CR, LF, cd.
        ++pos_;
        std::uint32_t cp = 0;
        int digits = 0;
        if (Peek() == '$') {
          ++pos_;
          while (!AtEnd() && HexValue(text_[pos_]) >= 0) {
            cp = cp * 16 + static_cast<unsigned>(HexValue(text_[pos_++]));
            // The count is checked after adding, so a seventh hex digit fails; decimal allows up
            // to seven digits, and the range check below rejects anything above 0x10FFFF.
            if (++digits > 6) Fail("Character code too long");
          }
        } else {
          while (!AtEnd() && IsDigit(text_[pos_])) {
            cp = cp * 10 + static_cast<unsigned>(text_[pos_++] - '0');
            if (++digits > 7) Fail("Character code too long");
          }
        }
        if (digits == 0) Fail("Character code expected after '#'");
        // Surrogate halves and values above 0x10FFFF cannot be encoded as UTF-8 characters.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) Fail("Invalid character code #" + std::to_string(cp));
        AppendUtf8(out, static_cast<char32_t>(cp));
      } else {
        Fail("String expected but " + Describe() + " found");
      }
      // Adjacent segments join directly; '+' joins across blanks and lines.
      char next = Peek();
      if (next == '\'' || next == '#') continue;
      // If no '+' follows, the position and line count are restored, so the caller still sees the
      // blanks and line breaks after the string.
      std::size_t savePos = pos_;
      int saveLine = line_;
      SkipBlanks();
      if (Peek() == '+') {
        ++pos_;
        continue;
      }
      pos_ = savePos;
      line_ = saveLine;
      return out;
    }
  }

  // Called with the position just past '{'; reads hex digits until '}', allowing blanks and line
  // breaks anywhere between them.
  std::vector<std::uint8_t> ParseBinary() {
    // Room for every byte the digits up to the closing brace can give, so
    // the long runs of a picture's data are stored without growth checks.
    const std::size_t close = text_.find('}', pos_);
    // Each byte needs two characters before the first '}', so half that distance always suffices.
    // When no '}' follows, the vector starts empty and the missing brace fails later.
    std::vector<std::uint8_t> bytes(close == std::string_view::npos ? 0 : (close - pos_) / 2);
    std::size_t count = 0;
    // Only pairs that the fast loop cannot take, split by a blank or a line break, come through
    // add; it grows the vector only when the estimate was zero.
    const auto add = [&](int value) {
      if (count == bytes.size()) bytes.push_back(0);
      bytes[count++] = static_cast<std::uint8_t>(value);
    };
    // Holds the first digit of a pair whose second digit comes after a blank, so "A" then a line
    // break and "B" still gives 0xAB.
    int pending = -1;
    for (;;) {
      // Whole digit pairs between line breaks go straight in. Local
      // pointers: a byte store could alias the members, which the compiler
      // would then read again after each one.
      if (pending < 0) {
        const char* in = text_.data() + pos_;
        const char* const inEnd = text_.data() + text_.size();
        std::uint8_t* out = bytes.data() + count;
        std::uint8_t* const outEnd = bytes.data() + bytes.size();
        while (inEnd - in >= 2 && out < outEnd) {
          const int high = kHexTable[static_cast<unsigned char>(in[0])];
          const int low = kHexTable[static_cast<unsigned char>(in[1])];
          // A -1 entry makes the OR negative, so the loop stops at a blank, a line break, '}' or a
          // bad character and leaves it to the slower path below.
          if ((high | low) < 0) break;
          *out++ = static_cast<std::uint8_t>(high * 16 + low);
          in += 2;
        }
        pos_ = static_cast<std::size_t>(in - text_.data());
        count = static_cast<std::size_t>(out - bytes.data());
      }
      // The slower path skips blanks and takes one character: the closing brace, or a single
      // digit.
      SkipBlanks();
      if (AtEnd()) Fail("'}' expected but end of text found");
      char c = text_[pos_++];
      if (c == '}') break;
      int h = HexValue(c);
      if (h < 0) {
        // Steps back so Describe names the offending character.
        --pos_;
        Fail("Hexadecimal digit expected but " + Describe() + " found");
      }
      if (pending < 0) {
        pending = h;
      } else {
        add(pending * 16 + h);
        pending = -1;
      }
    }
    // A digit left waiting when the brace arrives means the digits did not pair up.
    if (pending >= 0) Fail("Binary data has an odd number of hexadecimal digits");
    // Trims the unused part of the estimate.
    bytes.resize(count);
    return bytes;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

// The rules the parser uses for an identifier: a letter or underscore first, then letters, digits
// or underscores.
bool IsIdentifier(std::string_view s) {
  if (s.empty() || !IsIdentStart(s[0])) return false;
  for (char c : s)
    if (!IsIdentChar(c)) return false;
  return true;
}

// Every dot-separated part must be an identifier, so "Font..Name", a leading dot and a trailing
// dot all fail on the empty part.
bool IsPath(std::string_view s) {
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = s.find('.', start);
    if (!IsIdentifier(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)))
      return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

// Quoted runs of printable ASCII and #n codes for the rest, split into
// pieces of about this many characters so that long texts wrap.
constexpr std::size_t StringPieceLength = 64;

// Splits the text into pieces that FormatValue joins with '+'. "a", a line feed and "b" become
// 'a'#10'b', and a quote inside a run is doubled.
std::vector<std::string> EncodeString(std::string_view utf8) {
  std::vector<std::string> pieces;
  std::string piece;
  bool inQuote = false;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t len = CharLength(utf8, i, CodePage::Utf8);
    auto c = static_cast<unsigned char>(utf8[i]);
    if (len == 1 && c >= 0x80) throw EWriteError("A string to be written is not valid UTF-8");
    // The code point comes from the lead byte's low bits plus six bits per continuation byte; C3
    // A9 gives (3 << 6) | 0x29 = 233, written #233.
    char32_t cp = c;
    if (len == 2) cp = c & 0x1F;
    if (len == 3) cp = c & 0x0F;
    if (len == 4) cp = c & 0x07;
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += len;
    // Only printable ASCII goes in quotes; everything else becomes a decimal code.
    if (cp >= 0x20 && cp < 0x7F) {
      if (!inQuote) piece.push_back('\'');
      inQuote = true;
      piece.push_back(static_cast<char>(cp));
      if (cp == '\'') piece.push_back('\'');
    } else {
      if (inQuote) piece.push_back('\'');
      inQuote = false;
      // Decimal codes are written even though the parser also accepts hex.
      piece += '#' + std::to_string(static_cast<std::uint32_t>(cp));
    }
    // The piece is cut only while more input remains, so no empty piece ends the list. In a
    // 100-character ASCII text the first piece holds 63 characters, because its opening quote also
    // counts.
    if (piece.size() >= StringPieceLength && i < utf8.size()) {
      if (inQuote) piece.push_back('\'');
      inQuote = false;
      pieces.push_back(std::move(piece));
      piece.clear();
    }
  }
  if (inQuote) piece.push_back('\'');
  // An empty string is written as '' so that a value always follows the '='.
  if (piece.empty()) piece = "''";
  pieces.push_back(std::move(piece));
  return pieces;
}

// Writes the value after "Name =" and ends the line. indent is the property's own indentation,
// used when a value spills onto further lines.
void FormatValue(std::string& out, const TFormValue& v, const std::string& indent) {
  switch (v.Type) {
    case TFormValueType::Integer:
      out += ' ' + std::to_string(v.Int) + '\n';
      return;
    case TFormValueType::Ident:
      if (!IsIdentifier(v.Text)) throw EWriteError("'" + v.Text + "' is not an identifier");
      out += ' ' + v.Text + '\n';
      return;
    case TFormValueType::Set: {
      out += " [";
      for (std::size_t i = 0; i < v.Items.size(); ++i) {
        if (!IsIdentifier(v.Items[i])) throw EWriteError("'" + v.Items[i] + "' is not an identifier");
        if (i > 0) out += ", ";
        out += v.Items[i];
      }
      out += "]\n";
      return;
    }
    case TFormValueType::String: {
      // A short string stays on the property's line; a longer one starts on the next line, two
      // spaces deeper, with " +" ending every piece but the last.
      auto pieces = EncodeString(v.Text);
      if (pieces.size() == 1) {
        out += ' ' + pieces[0] + '\n';
        return;
      }
      out += '\n';
      // The layout matches what ParseString accepts: blanks and line breaks, then '+', join the
      // pieces.
      for (std::size_t i = 0; i < pieces.size(); ++i)
        out += indent + "  " + pieces[i] + (i + 1 < pieces.size() ? " +\n" : "\n");
      return;
    }
    case TFormValueType::Binary: {
      static const char* hex = "0123456789ABCDEF";
      out += " {";
      for (std::size_t i = 0; i < v.Bytes.size(); ++i) {
        // Every 32 bytes, the first included, start a new indented line of uppercase hex; empty
        // data is written as "{}".
        if (i % 32 == 0) out += '\n' + indent + "  ";
        out += hex[v.Bytes[i] >> 4];
        out += hex[v.Bytes[i] & 15];
      }
      out += "}\n";
      return;
    }
  }
}

// Names, class names and property paths are checked before writing, so the text produced can be
// parsed back; an empty name writes an unnamed object.
void FormatObject(std::string& out, const TFormObject& obj, const std::string& indent) {
  if (!obj.Name.empty() && !IsIdentifier(obj.Name)) throw EWriteError("'" + obj.Name + "' is not a component name");
  if (!IsIdentifier(obj.ClassName)) throw EWriteError("'" + obj.ClassName + "' is not a class name");
  out += indent + "object ";
  if (!obj.Name.empty()) out += obj.Name + ": ";
  out += obj.ClassName + '\n';
  const std::string inner = indent + "  ";
  for (const auto& p : obj.Properties) {
    if (!IsPath(p.Path)) throw EWriteError("'" + p.Path + "' is not a property name");
    out += inner + p.Path + " =";
    FormatValue(out, p.Value, inner);
  }
  // Children come after all properties, two spaces deeper than this object.
  for (const auto& child : obj.Children) FormatObject(out, child, inner);
  out += indent + "end\n";
}

}  // namespace

// The line number is added to the message text and also kept on its own.
EParserError::EParserError(const std::string& message, int line)
    : EReadError(message + " on line " + std::to_string(line)), line_(line) {}

TFormObject ParseFormText(std::string_view text) { return Parser(text).ParseRoot(); }

std::string FormatFormText(const TFormObject& root) {
  std::string out;
  FormatObject(out, root, "");
  return out;
}

// Layout: one byte of name length, the name, the file length as four little-endian bytes, then the
// file. A 3-letter name and a 300-byte file give 3, the name, 2C 01 00 00 and the 300 bytes: 308
// in all.
std::vector<std::uint8_t> EncodePictureData(std::string_view className, std::span<const std::uint8_t> file) {
  if (className.empty() || className.size() > 255) throw EWriteError("Invalid graphic class name");
  if (file.size() > 0xFFFFFFFFu) throw EWriteError("Picture too large for a form resource");
  std::vector<std::uint8_t> out;
  out.reserve(1 + className.size() + 4 + file.size());
  out.push_back(static_cast<std::uint8_t>(className.size()));
  out.insert(out.end(), className.begin(), className.end());
  const auto n = static_cast<std::uint32_t>(file.size());
  // The least significant byte comes first.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(n >> shift));
  out.insert(out.end(), file.begin(), file.end());
  return out;
}

// Reverses EncodePictureData and checks the lengths it wrote.
TPictureData DecodePictureData(std::span<const std::uint8_t> data) {
  if (data.empty()) throw EReadError("Picture data is empty");
  const std::size_t nameLength = data[0];
  // The name must be non-empty, and the name and the four length bytes must all be present before
  // the length is read.
  if (nameLength == 0 || data.size() < 1 + nameLength + 4) throw EReadError("Picture data is truncated");
  TPictureData out;
  out.ClassName.assign(data.begin() + 1, data.begin() + 1 + static_cast<std::ptrdiff_t>(nameLength));
  std::size_t at = 1 + nameLength;
  std::uint32_t length = 0;
  // Reads the four bytes from last to first, so the first byte ends up least significant, matching
  // the writer.
  for (int k = 3; k >= 0; --k) length = (length << 8) | data[at + static_cast<std::size_t>(k)];
  at += 4;
  // The file length must match exactly: extra bytes and missing bytes both fail.
  if (data.size() - at != length)
    throw EReadError("Picture data holds " + std::to_string(data.size() - at) + " bytes where its header says " +
                     std::to_string(length));
  out.File.assign(data.begin() + static_cast<std::ptrdiff_t>(at), data.end());
  return out;
}

}  // namespace bellcut
