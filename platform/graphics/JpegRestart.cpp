#include "platform/graphics/JpegRestart.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <numeric>

namespace bellcut {
namespace {

constexpr std::uint8_t kSOI = 0xD8, kSOF0 = 0xC0, kSOF1 = 0xC1, kDHT = 0xC4, kDQT = 0xDB, kDRI = 0xDD,
                       kSOS = 0xDA, kCOM = 0xFE;

bool IsApp(std::uint8_t m) { return m >= 0xE0 && m <= 0xEF; }
bool IsRestart(std::uint8_t m) { return m >= 0xD0 && m <= 0xD7; }

struct Frame {
  std::size_t heightAt = 0;  // offset of the frame header's 16-bit height
  int width = 0;
  int height = 0;
  int components = 0;
  int hMax = 0;
  int vMax = 0;
};

// What the segments ahead of the scan say.
struct ScanHeader {
  Frame frame;
  int interval = 0;           // MCUs per restart interval, 0 for none
  std::size_t scanStart = 0;  // offset of the entropy-coded data
};

// Reads a baseline or extended sequential frame header (size bytes at s,
// whose segment starts at pos) into frame; false for anything else.
bool ReadFrame(const std::uint8_t* s, std::size_t size, std::size_t pos, Frame& frame) {
  if (frame.components != 0 || size < 6 || s[0] != 8) return false;
  frame.heightAt = pos + 5;
  frame.height = (s[1] << 8) | s[2];
  frame.width = (s[3] << 8) | s[4];
  frame.components = s[5];
  if (frame.components < 1 || frame.components > 4 || size != 6 + 3 * std::size_t(frame.components)) return false;
  for (int i = 0; i < frame.components; ++i) {
    const int h = s[7 + 3 * i] >> 4, v = s[7 + 3 * i] & 15;
    if (h < 1 || h > 4 || v < 1 || v > 4) return false;
    frame.hMax = std::max(frame.hMax, h);
    frame.vMax = std::max(frame.vMax, v);
  }
  return true;
}

// The segments before the scan. Only what a plain sequential file holds is
// walked; anything else is left to the ordinary decode.
std::optional<ScanHeader> WalkSegments(std::span<const std::uint8_t> data) {
  const std::size_t n = data.size();
  ScanHeader header;
  std::size_t pos = 2;
  while (header.scanStart == 0) {
    if (pos + 4 > n || data[pos] != 0xFF) return std::nullopt;
    const std::uint8_t marker = data[pos + 1];
    const std::size_t length = (std::size_t{data[pos + 2]} << 8) | data[pos + 3];
    if (length < 2 || n - pos - 2 < length) return std::nullopt;
    const std::uint8_t* s = data.data() + pos + 4;  // the segment's content
    const std::size_t size = length - 2;
    if (marker == kSOF0 || marker == kSOF1) {
      if (!ReadFrame(s, size, pos, header.frame)) return std::nullopt;
    } else if (marker == kDRI) {
      if (size != 2) return std::nullopt;
      header.interval = (s[0] << 8) | s[1];
    } else if (marker == kSOS) {
      // One scan holding every component: the MCUs below are the frame's.
      if (header.frame.components == 0 || size < 1 || s[0] != header.frame.components) return std::nullopt;
      header.scanStart = pos + 2 + length;
    } else if (!(marker == kDHT || marker == kDQT || marker == kCOM || IsApp(marker))) {
      return std::nullopt;
    }
    pos += 2 + length;
  }
  return header;
}

// The offset just past the wanted-th restart marker of the entropy-coded
// data from scanStart. Any other marker before it, or one out of order,
// leaves the file to the ordinary decode, which reports it as it always has.
std::optional<std::size_t> SkipRestartMarkers(std::span<const std::uint8_t> data, std::size_t scanStart,
                                              long long wanted) {
  const std::size_t n = data.size();
  long long seen = 0;
  std::size_t pos = scanStart;
  while (seen < wanted) {
    const void* ff = std::memchr(data.data() + pos, 0xFF, n - pos);
    if (ff == nullptr) return std::nullopt;
    pos = static_cast<std::size_t>(static_cast<const std::uint8_t*>(ff) - data.data()) + 1;
    while (pos < n && data[pos] == 0xFF) ++pos;  // fill bytes
    if (pos >= n) return std::nullopt;
    const std::uint8_t code = data[pos++];
    if (code == 0x00) continue;  // a stuffed 0xFF data byte
    if (!IsRestart(code) || code - 0xD0 != seen % 8) return std::nullopt;
    ++seen;
  }
  return pos;
}

}  // namespace

std::optional<JpegRestartEntry> FindRestartEntry(std::span<const std::uint8_t> data, int firstRow) {
  if (firstRow <= 0 || data.size() < 4 || data[0] != 0xFF || data[1] != kSOI) return std::nullopt;
  const std::optional<ScanHeader> header = WalkSegments(data);
  if (!header) return std::nullopt;
  const Frame& frame = header->frame;
  const int interval = header->interval;
  // A height of 0 is given later by a DNL marker: no rows to count on.
  if (interval == 0 || frame.height == 0 || frame.width == 0 || firstRow >= frame.height) return std::nullopt;

  // A single component is coded in 8 x 8 blocks, several in MCUs of the
  // largest sampling factors.
  const int mcuWidth = frame.components == 1 ? 8 : 8 * frame.hMax;
  const int mcuHeight = frame.components == 1 ? 8 : 8 * frame.vMax;
  const long long perRow = (frame.width + mcuWidth - 1) / mcuWidth;
  // The lowest MCU row at or above firstRow whose first MCU starts an
  // interval after a multiple of eight intervals: the stand-in then numbers
  // its markers as the file does, so libjpeg's own order check applies to
  // every marker it meets.
  const long long eight = 8LL * interval;
  const long long period = eight / std::gcd(perRow, eight);
  long long mcuRow = firstRow / mcuHeight;
  mcuRow -= mcuRow % period;
  if (mcuRow <= 0) return std::nullopt;
  const long long wanted = mcuRow * perRow / interval;  // restart markers before the entry
  const std::optional<std::size_t> tailStart = SkipRestartMarkers(data, header->scanStart, wanted);
  if (!tailStart) return std::nullopt;

  JpegRestartEntry entry;
  entry.Head.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(header->scanStart));
  const int rows = frame.height - static_cast<int>(mcuRow * mcuHeight);
  entry.Head[frame.heightAt] = static_cast<std::uint8_t>(rows >> 8);
  entry.Head[frame.heightAt + 1] = static_cast<std::uint8_t>(rows & 0xFF);
  entry.Tail = data.subspan(*tailStart);
  entry.FirstRow = static_cast<int>(mcuRow * mcuHeight);
  entry.Shift = static_cast<int>(wanted % 8);
  return entry;
}

}  // namespace bellcut
