// The live handle counts the leak check reads: every kind is reported by
// name, a kind a layer above claims is named by that layer and cannot be
// claimed twice under another name, and a count pushed below zero (a double
// release) stops the checked build.
#include "platform/gdi/Handles.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/gdi/RegionApi.h"
#include "tests/support/HandleGuard.h"
#include "tests/support/LiveHandles.h"

namespace bellcut {
namespace {

class Handles : public test::GuardedTest {};

TEST_F(Handles, ChangesNameTheKindAndTheDirection) {
  const auto start = test::LiveHandles::Now();
  EXPECT_EQ(start.ChangesSince(), "");
  HRGN a = CreateRectRgn(0, 0, 1, 1);
  HRGN b = CreateRectRgn(0, 0, 2, 2);
  const std::string n = std::to_string(start.Of(HandleKind::Region));
  EXPECT_EQ(start.ChangesSince(), "region: " + n + " -> " + std::to_string(start.Of(HandleKind::Region) + 2) +
                                      " (2 leaked)");
  DeleteObject(a);
  DeleteObject(b);
  EXPECT_EQ(start.ChangesSince(), "");
  // A kind nobody named is reported by its number.
  const auto kind = static_cast<HandleKind>(15);
  AdjustLiveHandleCount(kind, +1);
  EXPECT_EQ(start.ChangesSince(), "kind 15: 0 -> 1 (1 leaked)");
  AdjustLiveHandleCount(kind, -1);
}

TEST_F(Handles, AKindIsClaimedUnderOneNameOnly) {
  const auto kind = static_cast<HandleKind>(14);
  EXPECT_EQ(HandleKindName(kind), nullptr);
  NameHandleKind(kind, "probe");
  NameHandleKind(kind, "probe");  // the same layer naming it again
  EXPECT_STREQ(HandleKindName(kind), "probe");
  EXPECT_THROW(NameHandleKind(kind, "other"), std::logic_error);
  EXPECT_STREQ(HandleKindName(HandleKind::Region), "region");
  EXPECT_EQ(HandleKindName(HandleKind::Count), nullptr);
}

#ifdef BELLCUT_CHECK_INVARIANTS
TEST(HandlesDeathTest, ACountBelowZeroStopsTheCheckedBuild) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(AdjustLiveHandleCount(static_cast<HandleKind>(13), -1), "live handle count went below zero");
}
#endif

}  // namespace
}  // namespace bellcut
