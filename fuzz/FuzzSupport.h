// Shared pieces of the fuzz targets: drawing parameters read from the input's
// tail (so a picture file of the starting corpus stays a whole file and its
// last bytes steer the draws), a size bound that keeps each run short, and a
// stop that makes libFuzzer record the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/gdi/Types.h"
#include "tests/support/LiveHandles.h"

namespace bellcut::fuzz {

// Reads small integers from the end of the data backwards; zeros once the
// data is used up.
class TailReader {
 public:
  explicit TailReader(std::span<const std::uint8_t> data) : data_(data) {}
  [[nodiscard]] int Byte() { return used_ < data_.size() ? data_[data_.size() - ++used_] : 0; }
  // A value in [lo, hi].
  [[nodiscard]] int Range(int lo, int hi) {
    const unsigned v = static_cast<unsigned>(Byte()) | static_cast<unsigned>(Byte()) << 8;
    return lo + static_cast<int>(v % static_cast<unsigned>(hi - lo + 1));
  }
  [[nodiscard]] TRect Rect(int lo, int hi) {
    const int l = Range(lo, hi), t = Range(lo, hi);
    return TRect{l, t, Range(lo, hi), Range(lo, hi)};
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t used_ = 0;
};

// Pictures above this many pixels are skipped before they are decoded: a
// small file may declare a huge picture (compressed data), and filling it
// would make single runs take seconds. Refusing sizes beyond the platform's
// limit is cheap and covered by the unit tests.
inline constexpr long long kMaxFuzzPixels = 1 << 22;

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// Every handle a run makes must be gone at its end: the suites' live-handle
// check, failing as the fuzzer expects.
class HandleBalance {
 public:
  void Check() const {
    const std::string changes = start_.ChangesSince();
    if (!changes.empty()) Fail(("a handle outlived the run: " + changes).c_str());
  }

 private:
  test::LiveHandles start_ = test::LiveHandles::Now();
};

}  // namespace bellcut::fuzz
