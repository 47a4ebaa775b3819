// Region checks for the suites: a region compared pixel by pixel with a
// predicate, and a window's region read back as a handle the test owns.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/windowing/WinUser.h"

namespace bellcut::test {

// Checks every pixel of area against inside(x, y); reports the first few
// differences with their coordinates.
inline ::testing::AssertionResult RegionMatches(HRGN rgn, TRect area, const std::function<bool(int, int)>& inside) {
  if (rgn == nullptr) return ::testing::AssertionFailure() << "no region";
  int bad = 0;
  std::string report;
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x)
      if (PtInRegion(rgn, x, y) != inside(x, y)) {
        if (++bad <= 5)
          report += " (" + std::to_string(x) + "," + std::to_string(y) + (inside(x, y) ? " missing)" : " extra)");
      }
  if (bad == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << bad << " pixels differ:" << report;
}

// The region a window holds now (a copy the caller deletes), or null.
inline HRGN WindowRegion(HWND hwnd) {
  ScopedGdiObject<HRGN> rgn(CreateRectRgn(0, 0, 0, 0));
  if (GetWindowRgn(hwnd, rgn.get()) == 0) return nullptr;
  return rgn.release();
}

// Owns a region handle a test got (from WindowRegion, say).
struct RgnHolder {
  HRGN rgn;
  explicit RgnHolder(HRGN r) : rgn(r) {}
  RgnHolder(const RgnHolder&) = delete;
  RgnHolder& operator=(const RgnHolder&) = delete;
  ~RgnHolder() {
    if (rgn != nullptr) DeleteObject(rgn);
  }
};

}  // namespace bellcut::test
