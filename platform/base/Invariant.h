// Checks of internal invariants that a bug elsewhere could break without any
// visible failure (a region's band order, a handle table's bookkeeping),
// compiled in where BELLCUT_CHECK_INVARIANTS is defined (the sanitizer and
// test builds) and to nothing otherwise. A broken invariant is a programming
// error, not bad input: it stops the process at once with the place and the
// condition, before the corruption spreads or an exception handler hides it.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace bellcut::detail {

[[noreturn]] inline void InvariantBroken(const char* condition, const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s (%s)\n", file, line, what, condition);
  std::abort();
}

}  // namespace bellcut::detail

#ifdef BELLCUT_CHECK_INVARIANTS
#define BELLCUT_INVARIANT(condition, what) \
  ((condition) ? static_cast<void>(0) : ::bellcut::detail::InvariantBroken(#condition, what, __FILE__, __LINE__))
#else
// The condition stays an unevaluated operand, so what only the check reads
// is still used (no unused-variable warnings) and costs nothing.
#define BELLCUT_INVARIANT(condition, what) static_cast<void>(sizeof((condition) ? 1 : 0))
#endif
