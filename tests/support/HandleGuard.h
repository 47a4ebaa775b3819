// The one leak check of the suites. A HandleGuard remembers the live handle
// counts of every kind when it starts; Unchanged() says which kinds differ.
// GuardedTest is the fixture base: it starts the guard at the end of SetUp
// and checks it at the end of TearDown, so a fixture that builds a desktop
// first and frees its caches before checking calls the base at those points:
//
//   void SetUp() override { ResetDesktop(...); GuardedTest::SetUp(); }
//   void TearDown() override { Application.Reset(); GuardedTest::TearDown(); }
//
// A suite with no set-up of its own makes its suite name a fixture:
//   class CanvasTest : public test::GuardedTest {};
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/LiveHandles.h"

namespace bellcut::test {

class HandleGuard {
 public:
  HandleGuard() : start_(LiveHandles::Now()) {}
  void Restart() { start_ = LiveHandles::Now(); }
  [[nodiscard]] const LiveHandles& Start() const { return start_; }

  [[nodiscard]] ::testing::AssertionResult Unchanged() const {
    const std::string changes = start_.ChangesSince();
    if (changes.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "live handles changed: " << changes;
  }

 private:
  LiveHandles start_;
};

class GuardedTest : public ::testing::Test {
 protected:
  void SetUp() override { handles_.Restart(); }
  void TearDown() override { EXPECT_TRUE(handles_.Unchanged()); }

  // The counts when the test started (for tests asserting a count in between).
  [[nodiscard]] const LiveHandles& HandlesAtStart() const { return handles_.Start(); }

 private:
  HandleGuard handles_;
};

// The same for parameterised suites.
template <class Param>
class GuardedTestWithParam : public GuardedTest, public ::testing::WithParamInterface<Param> {};

}  // namespace bellcut::test
