// The live handle counts of every kind at one moment, and what changed since:
// the leak check every suite and benchmark shares. It walks all kinds a
// handle value can carry, so a kind a layer adds (windows, timers) is checked
// without anyone listing it here. Needs only the graphics device interface
// layer and no test framework, so benchmarks use it too.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "platform/gdi/Handles.h"

namespace bellcut::test {

class LiveHandles {
 public:
  [[nodiscard]] static LiveHandles Now() {
    LiveHandles now;
    for (std::size_t k = 0; k < kKinds; ++k) now.counts_[k] = LiveHandleCount(static_cast<HandleKind>(k));
    return now;
  }

  [[nodiscard]] std::size_t Of(HandleKind kind) const { return counts_.at(static_cast<std::size_t>(kind)); }

  // The kinds whose count differs now from this snapshot, as
  // "window: 0 -> 2 (2 leaked), DC: 3 -> 2 (1 released too many)"; empty
  // when every count is as it was.
  [[nodiscard]] std::string ChangesSince() const {
    const LiveHandles now = Now();
    std::string out;
    for (std::size_t k = 0; k < kKinds; ++k) {
      const std::size_t was = counts_[k], is = now.counts_[k];
      if (was == is) continue;
      const char* name = HandleKindName(static_cast<HandleKind>(k));
      if (!out.empty()) out += ", ";
      out += name != nullptr ? std::string(name) : "kind " + std::to_string(k);
      out += ": " + std::to_string(was) + " -> " + std::to_string(is);
      out += is > was ? " (" + std::to_string(is - was) + " leaked)"
                      : " (" + std::to_string(was - is) + " released too many)";
    }
    return out;
  }

 private:
  static constexpr std::size_t kKinds = static_cast<std::size_t>(HandleKind::Count);
  std::array<std::size_t, kKinds> counts_{};
};

}  // namespace bellcut::test
