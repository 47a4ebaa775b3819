// Entering a JPEG's entropy-coded data at a restart marker.
//
// A file written with restart markers (many cameras write them; cjpeg
// -restart) resets the decoder's state at the start of every restart
// interval, so decoding can begin at any interval without reading what comes
// before it. A window far down a large photo then costs only its own rows
// instead of Huffman-decoding every row above it.
//
// The entry is a stand-in picture: the file's own segments up to the scan
// header, with the frame's height shortened to the rows from the entry row
// down, followed by the original entropy-coded data from the chosen interval
// on, entered after a multiple of eight intervals so that its restart
// markers carry the numbers a decode of the stand-in expects.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace bellcut {

struct JpegRestartEntry {
  // SOI up to and including the SOS segment, the frame height shortened.
  std::vector<std::uint8_t> Head;
  // The entropy-coded data from the entry interval to the end of the file.
  std::span<const std::uint8_t> Tail;
  // The picture row that is row 0 of the stand-in picture (a multiple of
  // the MCU height, above 0).
  int FirstRow = 0;
  // Number of the restart marker that ended the interval before the entry
  // plus one, modulo 8: the stand-in's marker n arrives as (n + Shift) & 7.
  // Entries are chosen after a multiple of eight intervals, so it is 0 and
  // libjpeg's own check of the markers' order applies unchanged.
  int Shift = 0;
};

// The entry for a decode whose first needed picture row is firstRow, or
// nothing when the file offers none: no restart markers, a frame other than
// sequential Huffman-coded with one interleaved scan, no interval boundary
// at the start of an MCU row above firstRow, or anything unexpected in the
// markers up to the entry (missing, out of order or past the end). The
// ordinary decode then runs and finds any fault itself, so an entry never
// changes what is raised for a damaged file.
//
// firstRow must be the first row whose pixels depend on nothing above it:
// with fancy upsampling that is one row above the first row wanted (the
// chroma row above is blended into it), which is what the caller passes.
[[nodiscard]] std::optional<JpegRestartEntry> FindRestartEntry(std::span<const std::uint8_t> data, int firstRow);

}  // namespace bellcut
