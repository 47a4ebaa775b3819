// A file mapped into memory copy-on-write: its bytes are read from the file
// only when touched, and writes through the mapping stay private to the
// process (the file never changes).
//
// A mapped file may be cut short by someone else while it is mapped; the
// pages past its new end then no longer exist, and touching one would kill
// the process with SIGBUS. Our mappings never do that: a fault inside one of
// them is caught, the page is replaced by a page of zeros (so the access
// completes and reads zeros) and the mapping's CutShort flag is set. Whoever
// reads from the mapping checks the flag afterwards and reports the file as
// damaged; faults anywhere else go on to the handler that was there before.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace bellcut {

struct MappedFile {
  std::span<std::uint8_t> Bytes;
  // Keeps the mapping alive; the mapping goes when the last copy goes.
  std::shared_ptr<void> Holder;
  // True once a page of the mapping was found beyond the file's end: what
  // was read from the mapping since it was made may not be the file's. Also
  // keeps the mapping alive.
  std::shared_ptr<const std::atomic<bool>> CutShort;
  // True when Bytes are the file's pages (false when the file was read into
  // private memory instead).
  bool FileBacked = false;
};

// Maps the regular file at path. EFOpenError when it cannot be opened, is
// not a regular file or cannot be mapped. An empty file gives an empty span.
// When too many mappings are alive at once to guard another one, the file is
// read into private memory instead (the same bytes, never cut short).
[[nodiscard]] MappedFile MapFileCopyOnWrite(const std::string& path);

// Gives the pages of a file mapping that have been read back to the system:
// the process no longer holds them, and the next read of one brings it back
// from the file (through the page cache, without reading the disk again
// while the system keeps it there). A file read into private memory keeps
// its pages, since dropped private pages would come back as zeros.
// The range form gives back the whole pages inside [from, to) only.
void ReleaseResidentPages(const MappedFile& file) noexcept;
void ReleaseResidentPages(const MappedFile& file, std::size_t from, std::size_t to) noexcept;

}  // namespace bellcut
