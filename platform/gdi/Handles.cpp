/*
 * Keeps the live handle counts and kind names that Handles.h declares, in function-local statics,
 * so tables filled during static initialisation find them ready. HandleTable::Add and Take move
 * the counts through AdjustLiveHandleCount; each kind's name is claimed at most once.
 */
#include "platform/gdi/Handles.h"

#include "platform/base/Invariant.h"

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

namespace bellcut {
namespace {

constexpr std::size_t kKinds = static_cast<std::size_t>(HandleKind::Count);

std::array<std::size_t, kKinds>& Counts() {
  static std::array<std::size_t, kKinds> counts{};
  return counts;
}

std::array<const char*, kKinds>& Names() {
  // Only the first six kinds are named here; the other ten slots start null until a layer above
  // claims them.
  static std::array<const char*, kKinds> names{"region", "DC", "bitmap", "font", "brush", "pen"};
  return names;
}

}  // namespace

std::size_t LiveHandleCount(HandleKind kind) {
  const auto k = static_cast<std::size_t>(kind);
  // A kind of Count or beyond reads zero here, while AdjustLiveHandleCount's at() throws
  // std::out_of_range for it.
  return k < kKinds ? Counts()[k] : 0;
}

void AdjustLiveHandleCount(HandleKind kind, int delta) {
  auto& n = Counts().at(static_cast<std::size_t>(kind));
  // A count going below zero means a handle was released twice or a release
  // was counted without its creation: every later leak check would lie.
  BELLCUT_INVARIANT(delta >= 0 || n >= static_cast<std::size_t>(-static_cast<long>(delta)),
                    "a live handle count went below zero");
  n = static_cast<std::size_t>(static_cast<long>(n) + delta);
}

const char* HandleKindName(HandleKind kind) noexcept {
  const auto k = static_cast<std::size_t>(kind);
  return k < kKinds ? Names()[k] : nullptr;
}

void NameHandleKind(HandleKind kind, const char* name) {
  const char*& slot = Names().at(static_cast<std::size_t>(kind));
  // Naming a kind again with the same text is allowed: strcmp compares the text, not the pointers.
  if (slot != nullptr && std::strcmp(slot, name) != 0)
    throw std::logic_error(std::string("handle kind ") + std::to_string(static_cast<int>(kind)) + " is both \"" +
                           slot + "\" and \"" + name + "\"");
  slot = name;
}

}  // namespace bellcut
