// The leak check for benchmarks: a run that leaves handles behind is
// reported as an error, naming what leaked.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "tests/support/LiveHandles.h"

namespace bellcut::test {

// Call when everything the benchmark made is gone again.
inline void CheckNoLeaks(benchmark::State& state, const LiveHandles& start) {
  const std::string changes = start.ChangesSince();
  if (changes.empty()) return;
  // The benchmark library keeps the pointer until it reports; benchmarks run
  // one at a time.
  static std::string message;
  message = "live handles changed: " + changes;
  state.SkipWithError(message.c_str());
}

}  // namespace bellcut::test
