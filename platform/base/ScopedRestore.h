// Scoped state changes that undo themselves: a flag, a counter or a state
// bit set for the duration of a call and put back however the call ends,
// including by an exception. One idiom instead of a try/catch per flag.
//
//   ScopedRestore busy(drawing_, true);             // drawing_ back to its old value at the end
//   ScopedRestore level(alignLevel_, alignLevel_ + 1);
//   ScopedInclude reading(controlState_, csReadingState);
//
// Commit() keeps the new value when the scope ends normally, so that only an
// exception puts the old one back:
//   ScopedRestore hidden(showing_, false);
//   Perform(CM_SHOWINGCHANGED, 0, 0);  // throws: showing_ is true again
//   hidden.Commit();
#pragma once

#include <utility>

namespace bellcut {

template <class T>
class [[nodiscard]] ScopedRestore {
 public:
  ScopedRestore(T& variable, T value) : variable_(variable), old_(std::exchange(variable, std::move(value))) {}
  ScopedRestore(const ScopedRestore&) = delete;
  ScopedRestore& operator=(const ScopedRestore&) = delete;
  ~ScopedRestore() {
    if (!committed_) variable_ = std::move(old_);
  }
  void Commit() { committed_ = true; }

 private:
  T& variable_;
  T old_;
  bool committed_ = false;
};

// Includes one element in a set (a TSet of state bits) for a scope; at the
// end the element's membership is what it was before, the rest of the set
// as the scope left it.
template <class Set, class E>
class [[nodiscard]] ScopedInclude {
 public:
  ScopedInclude(Set& set, E element) : set_(set), element_(element), was_(set.Contains(element)) {
    set_.Include(element_);
  }
  ScopedInclude(const ScopedInclude&) = delete;
  ScopedInclude& operator=(const ScopedInclude&) = delete;
  ~ScopedInclude() {
    if (!was_) set_.Exclude(element_);
  }

 private:
  Set& set_;
  E element_;
  bool was_;
};

}  // namespace bellcut
