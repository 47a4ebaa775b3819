#include "platform/base/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/base/Exceptions.h"

namespace bellcut {

std::int64_t TStream::Size() {
  const std::int64_t pos = Position();
  const std::int64_t size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, std::size_t count) {
  if (Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
  if (Write(buffer, count) != count) throw EWriteError("Stream write error");
}

std::vector<std::uint8_t> TStream::ReadRest() {
  const std::int64_t pos = Position();
  const std::int64_t size = Size();
  std::vector<std::uint8_t> out(static_cast<std::size_t>(std::max<std::int64_t>(0, size - pos)));
  if (!out.empty()) out.resize(Read(out.data(), out.size()));
  return out;
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
  const std::size_t n = pos_ >= data_.size() ? 0 : std::min(count, data_.size() - pos_);
  if (n > 0) std::memcpy(buffer, data_.data() + pos_, n);
  pos_ += n;
  return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
  if (count == 0) return 0;
  // A position sought far past the end must not wrap the size around.
  if (count > data_.max_size() || pos_ > data_.max_size() - count) throw EWriteError("Stream write error");
  if (pos_ + count > data_.size()) data_.resize(pos_ + count);
  std::memcpy(data_.data() + pos_, buffer, count);
  pos_ += count;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  std::int64_t base = 0;
  if (origin == soCurrent) base = static_cast<std::int64_t>(pos_);
  if (origin == soEnd) base = static_cast<std::int64_t>(data_.size());
  // Saturate instead of overflowing; a position before the start is the start.
  std::int64_t target = 0;
  if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : INT64_MAX;
  pos_ = static_cast<std::size_t>(std::max<std::int64_t>(0, target));
  return static_cast<std::int64_t>(pos_);
}

TFileStream::TFileStream(const std::string& path) {
  const auto fail = [&](const char* why) { return EFOpenError("Cannot open file \"" + path + "\". " + why); };
  // A NUL would cut the name short and open another file.
  if (path.empty() || path.find('\0') != std::string::npos) throw fail("Invalid file name");
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) throw fail(std::strerror(errno));
  // Opening a directory for reading succeeds on Linux; only reading fails.
  struct stat st {};
  if (::fstat(::fileno(file_), &st) != 0 || S_ISDIR(st.st_mode)) {
    std::fclose(file_);
    file_ = nullptr;
    throw fail("Is a directory");
  }
}

TFileStream::~TFileStream() {
  if (file_ != nullptr) std::fclose(file_);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
  const std::size_t n = std::fread(buffer, 1, count, file_);
  // A short read is the end of the file unless the device said otherwise;
  // an error must not pass for a shorter file.
  if (n < count && std::ferror(file_)) throw EReadError("Stream read error");
  return n;
}

std::size_t TFileStream::Write(const void*, std::size_t) { return 0; }

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  if (::fseeko(file_, static_cast<off_t>(offset), whence) != 0) return -1;
  return static_cast<std::int64_t>(::ftello(file_));
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  TFileStream stream(path);
  // The size the file has now, read in one go into a block of that size; a
  // file that grows meanwhile is read on to its end below.
  const auto size = static_cast<std::size_t>(std::max<std::int64_t>(stream.Size(), 0));
  std::vector<std::uint8_t> data;
  data.resize(size);
  const std::size_t got = data.empty() ? 0 : stream.Read(data.data(), data.size());
  const bool whole = got == data.size();
  data.resize(got);
  if (!whole) return data;
  std::uint8_t chunk[1 << 16];
  for (;;) {
    const std::size_t n = stream.Read(chunk, sizeof chunk);
    data.insert(data.end(), chunk, chunk + n);
    if (n < sizeof chunk) break;
  }
  return data;
}

}  // namespace bellcut
