/*
 * Tests the region handle API against a pixel mask oracle: regions are created from rectangles,
 * queried, combined, offset and deleted, and each returned class and pixel set is checked against
 * what the mask says. Handles live in a table shared by all tests, so each test deletes what it
 * makes, and the handle test compares live counts against a baseline taken at its start. Random
 * cases use fixed seeds, so a failure can be reproduced. The dispatch test changes the
 * process-wide deleter for pens and puts the previous one back before it ends.
 */
#include "platform/gdi/RegionApi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gdi/region_oracle.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Handles.h"
#include "tests/support/HandleGuard.h"

namespace bellcut {
namespace {

using test::MaskOf;
using test::PixelMask;

// Shape() is used directly as an index, so it must return 0, 1 or 2, in the order empty, single
// rectangle, anything else.
int ClassOf(const PixelMask& m) {
  static constexpr int classes[] = {NULLREGION, SIMPLEREGION, COMPLEXREGION};
  return classes[m.Shape()];
}

// Every test must release what it creates.
class RegionApi : public test::GuardedTest {};

TEST_F(RegionApi, RectangleRegionsAndTheirBoxes) {
  struct Case {
    TRect args;
    TRect box;
    int cls;
  };
  // An empty region must report the all-zero box, whatever corners it was made from: {3, 3, 3, 9}
  // has zero width, so it is NULLREGION with box {}.
  const Case cases[] = {
      {{0, 0, 0, 0}, {}, NULLREGION},
      {{1, 2, 5, 7}, {1, 2, 5, 7}, SIMPLEREGION},
      {{5, 7, 1, 2}, {1, 2, 5, 7}, SIMPLEREGION},  // corners put in order
      {{5, 2, 1, 7}, {1, 2, 5, 7}, SIMPLEREGION},
      {{3, 3, 3, 9}, {}, NULLREGION},
      {{-3000, -3000, -2999, -2999}, {-3000, -3000, -2999, -2999}, SIMPLEREGION},
  };
  for (const Case& c : cases) {
    const HRGN rgn = CreateRectRgnIndirect(c.args);
    ASSERT_NE(rgn, nullptr);
    // Preset to nonzero values so that the check proves GetRgnBox wrote the box, even for empty
    // regions.
    TRect box{9, 9, 9, 9};
    EXPECT_EQ(GetRgnBox(rgn, &box), c.cls);
    EXPECT_EQ(box, c.box);
    // The class of the underlying Region must agree with the class GetRgnBox reports for its
    // handle.
    EXPECT_EQ(ClassOfRegion(*RegionFromHandle(rgn)), c.cls);
    EXPECT_TRUE(DeleteObject(rgn));
  }

  const HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  // Reversed corners are reordered here just as on creation: (10, 20, 4, 2) becomes {4, 2, 10,
  // 20}.
  EXPECT_TRUE(SetRectRgn(rgn, 10, 20, 4, 2));
  TRect box;
  EXPECT_EQ(GetRgnBox(rgn, &box), SIMPLEREGION);
  EXPECT_EQ(box, (TRect{4, 2, 10, 20}));
  // Right and bottom edges are exclusive: (4, 2) is inside, but (10, 2) and (4, 20) are not.
  EXPECT_TRUE(PtInRegion(rgn, 4, 2));
  EXPECT_FALSE(PtInRegion(rgn, 10, 2));
  EXPECT_FALSE(PtInRegion(rgn, 4, 20));
  const TRect edge{10, 2, 12, 20};
  const TRect inside{9, 19, 12, 25};
  // RectInRegion reports any overlap, not containment: edge begins on the exclusive right edge and
  // touches nothing, while inside shares only the pixel (9, 19).
  EXPECT_FALSE(RectInRegion(rgn, &edge));
  EXPECT_TRUE(RectInRegion(rgn, &inside));
  EXPECT_TRUE(SetRectRgn(rgn, 0, 0, 0, 0));
  EXPECT_EQ(GetRgnBox(rgn, &box), NULLREGION);
  EXPECT_EQ(box, TRect{});
  EXPECT_TRUE(DeleteRgn(rgn));
}

// Pairs a combine mode with the per-pixel rule the oracle applies to build the expected mask; name
// only labels failures.
struct ModeCase {
  const char* name;
  int mode;
  bool (*pixel)(bool, bool);
};

constexpr ModeCase kModes[] = {
    {"RGN_AND", RGN_AND, [](bool a, bool b) { return a && b; }},
    {"RGN_OR", RGN_OR, [](bool a, bool b) { return a || b; }},
    {"RGN_XOR", RGN_XOR, [](bool a, bool b) { return a != b; }},
    {"RGN_DIFF", RGN_DIFF, [](bool a, bool b) { return a && !b; }},
    {"RGN_COPY", RGN_COPY, [](bool a, bool) { return a; }},
};

// Where the result goes: a third region, or over one of the sources.
enum class Target { Separate, First, Second };

// Each random pair of sources is combined in every mode, with the result written to a new region
// or over either source, so aliasing of destination and source is covered.
TEST_F(RegionApi, CombineModesMatchPixelOracleWhereverTheResultGoes) {
  const TRect window{-4, -4, 20, 18};
  std::mt19937 gen(31337u);
  // Zero is a possible count, so empty sources are part of the mix.
  std::uniform_int_distribution<int> count(0, 8);
  for (int round = 0; round < 60; ++round) {
    const auto rectsA = test::RandomRects(gen, window, count(gen));
    const auto rectsB = test::RandomRects(gen, window, count(gen));
    PixelMask ma(window), mb(window);
    for (const TRect& r : rectsA) ma.Fill(r);
    for (const TRect& r : rectsB) mb.Fill(r);
    for (const ModeCase& m : kModes) {
      for (Target target : {Target::Separate, Target::First, Target::Second}) {
        SCOPED_TRACE(std::string(m.name) + " round " + std::to_string(round) + " target " +
                     std::to_string(static_cast<int>(target)));
        const HRGN a = CreateRegionFromRects(rectsA);
        const HRGN b = CreateRegionFromRects(rectsB);
        // The separate destination starts non-empty, so stale contents would show up in the pixel
        // comparison.
        const HRGN dst = target == Target::Separate ? CreateRectRgn(1, 1, 3, 3)
                         : target == Target::First  ? a
                                                    : b;
        const int cls = CombineRgn(dst, a, b, m.mode);
        const PixelMask expected = ma.Combine(mb, m.pixel);
        EXPECT_EQ(cls, ClassOf(expected));
        EXPECT_EQ(MaskOf(*RegionFromHandle(dst), window).Bits, expected.Bits);
        // The source that is not the target is left alone.
        if (target != Target::First) {
          EXPECT_EQ(MaskOf(*RegionFromHandle(a), window).Bits, ma.Bits);
        }
        if (target != Target::Second) {
          EXPECT_EQ(MaskOf(*RegionFromHandle(b), window).Bits, mb.Bits);
        }
        // When dst is a or b it is released by the lines below; deleting it here as well would
        // release the same handle twice.
        if (target == Target::Separate) DeleteObject(dst);
        DeleteObject(a);
        DeleteObject(b);
      }
    }
  }
}

TEST_F(RegionApi, CopyIgnoresTheSecondSource) {
  const HRGN src = CreateRectRgn(0, 0, 4, 4);
  const HRGN dst = CreateRectRgn(10, 10, 20, 20);
  // With RGN_COPY the second source is not used and may be null.
  EXPECT_EQ(CombineRgn(dst, src, nullptr, RGN_COPY), SIMPLEREGION);
  EXPECT_TRUE(EqualRgn(dst, src));
  // Copying a region onto itself keeps it unchanged.
  EXPECT_EQ(CombineRgn(dst, dst, nullptr, RGN_COPY), SIMPLEREGION);
  // Any mode other than RGN_COPY needs both sources, so a null second source gives ERROR.
  EXPECT_EQ(CombineRgn(dst, src, nullptr, RGN_OR), ERROR);
  DeleteObject(src);
  DeleteObject(dst);
}

// The way a shaped control traces a mask: one scratch region set to each run
// and united into the accumulator, reading the class after every call.
TEST_F(RegionApi, RunByRunTraceMatchesMaskAndRectListBuild) {
  const TRect window{0, 0, 53, 37};
  std::mt19937 gen(2024u);
  for (int density : {3, 50, 97}) {
    // Both orders put acc in a source slot as well as the destination, so union with an aliased
    // first or second source is exercised.
    for (bool accFirst : {true, false}) {
      SCOPED_TRACE("density " + std::to_string(density) + (accFirst ? " acc,acc,scratch" : " acc,scratch,acc"));
      const PixelMask mask = test::RandomMask(gen, window, density);
      const auto runs = mask.Runs();
      const HRGN acc = CreateRectRgn(0, 0, 0, 0);
      const HRGN scratch = CreateRectRgn(0, 0, 0, 0);
      PixelMask sofar(window);
      for (std::size_t i = 0; i < runs.size(); ++i) {
        const TRect& run = runs[i];
        // ASSERT rather than EXPECT, so the first wrong step stops the loop instead of cascading
        // through every later run.
        ASSERT_TRUE(SetRectRgn(scratch, run.Left, run.Top, run.Right, run.Bottom));
        const int cls = accFirst ? CombineRgn(acc, acc, scratch, RGN_OR) : CombineRgn(acc, scratch, acc, RGN_OR);
        sofar.Fill(run);
        // The class is checked after every run against a mask filled with the runs so far, not
        // only at the end.
        ASSERT_EQ(cls, ClassOf(sofar)) << "after run " << i;
      }
      // Building from the whole run list in one call must yield the same region as the
      // step-by-step unions.
      const HRGN built = CreateRegionFromRects(runs);
      EXPECT_TRUE(EqualRgn(acc, built));
      EXPECT_EQ(MaskOf(*RegionFromHandle(acc), window).Bits, mask.Bits);
      TRect box;
      GetRgnBox(acc, &box);
      TRect expectedBox;
      GetRgnBox(built, &expectedBox);
      EXPECT_EQ(box, expectedBox);
      for (HRGN h : {acc, scratch, built}) EXPECT_TRUE(DeleteObject(h));
    }
  }
}

TEST_F(RegionApi, OffsetAndEquality) {
  // A 3 x 3 square missing its centre pixel (1, 1): top row, two middle pieces, bottom row.
  const std::vector<TRect> ring = {{0, 0, 3, 1}, {0, 1, 1, 2}, {2, 1, 3, 2}, {0, 2, 3, 3}};
  const HRGN a = CreateRegionFromRects(ring);
  const HRGN b = CreateRegionFromRects(ring);
  EXPECT_TRUE(EqualRgn(a, b));
  // Offsetting by (5, -2) moves the corner (0, 0) to (5, -2) and the hole to (6, -1).
  EXPECT_EQ(OffsetRgn(a, 5, -2), COMPLEXREGION);
  EXPECT_FALSE(EqualRgn(a, b));
  EXPECT_TRUE(PtInRegion(a, 5, -2));
  EXPECT_FALSE(PtInRegion(a, 6, -1));  // the hole moved along
  TRect box;
  EXPECT_EQ(GetRgnBox(a, &box), COMPLEXREGION);
  // {0, 0, 3, 3} shifted by (5, -2) gives {5, -2, 8, 1}.
  EXPECT_EQ(box, (TRect{5, -2, 8, 1}));
  EXPECT_EQ(OffsetRgn(a, 2147483647, 0), ERROR);  // beyond the coordinate range: unchanged
  EXPECT_EQ(GetRgnBox(a, &box), COMPLEXREGION);
  EXPECT_EQ(box, (TRect{5, -2, 8, 1}));
  // Moving back by the opposite amount restores equality with the untouched copy.
  EXPECT_EQ(OffsetRgn(a, -5, 2), COMPLEXREGION);
  EXPECT_TRUE(EqualRgn(a, b));
  const HRGN empty1 = CreateRectRgn(0, 0, 0, 0);
  const HRGN empty2 = CreateRectRgn(7, 7, 7, 9);
  // Empty regions compare equal whatever corners they were created from.
  EXPECT_TRUE(EqualRgn(empty1, empty2));
  EXPECT_EQ(OffsetRgn(empty1, 4, 4), NULLREGION);
  for (HRGN h : {a, b, empty1, empty2}) DeleteObject(h);
}

TEST_F(RegionApi, HandlesAreCountedAndReleasedOnce) {
  // A baseline, because other handles may already be live when the test starts.
  const std::size_t before = LiveHandleCount(HandleKind::Region);
  const HRGN a = CreateRectRgn(0, 0, 1, 1);
  const HRGN b = CreateRgnFromRegion(Region(TRect{0, 0, 2, 2}));
  EXPECT_EQ(LiveHandleCount(HandleKind::Region), before + 2);
  EXPECT_NE(a, b);
  EXPECT_EQ(GdiObjectKind(a), HandleKind::Region);
  EXPECT_TRUE(DeleteObject(a));
  EXPECT_FALSE(DeleteObject(a));  // already released
  EXPECT_FALSE(DeleteRgn(a));
  // Taking the Region out releases the handle as well: a second take fails, DeleteObject fails and
  // the live count drops back to the baseline.
  std::optional<Region> taken = TakeRegionFromHandle(b);
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->Bounds(), (TRect{0, 0, 2, 2}));
  EXPECT_FALSE(TakeRegionFromHandle(b).has_value());
  EXPECT_FALSE(DeleteObject(b));
  EXPECT_EQ(LiveHandleCount(HandleKind::Region), before);
}

TEST_F(RegionApi, BadHandlesFailWithoutHarm) {
  const HRGN live = CreateRectRgn(0, 0, 4, 4);
  const HRGN deleted = CreateRectRgn(0, 0, 4, 4);
  DeleteObject(deleted);
  // Values that are no live region: null, released, a handle value of another
  // kind, a value no table ever gave out, and an odd pointer value.
  const HRGN bad[] = {nullptr, deleted, reinterpret_cast<HRGN>((std::uintptr_t{1} << 4) | 2),
                      reinterpret_cast<HRGN>(std::uintptr_t{0x7fff0} | 0), reinterpret_cast<HRGN>(std::uintptr_t{0xF}),
                      reinterpret_cast<HRGN>(std::uintptr_t{0x123457})};
  // Preset so that a failing GetRgnBox can be seen to leave the box untouched.
  TRect box{1, 2, 3, 4};
  const TRect probe{0, 0, 1, 1};
  for (HRGN h : bad) {
    SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(h));
    EXPECT_FALSE(SetRectRgn(h, 0, 0, 1, 1));
    for (int mode : {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY}) {
      // A bad destination or first source fails in every mode, RGN_COPY included.
      EXPECT_EQ(CombineRgn(h, live, live, mode), ERROR);
      EXPECT_EQ(CombineRgn(live, h, live, mode), ERROR);
    }
    EXPECT_EQ(CombineRgn(live, live, h, RGN_OR), ERROR);
    EXPECT_EQ(OffsetRgn(h, 1, 1), ERROR);
    EXPECT_EQ(GetRgnBox(h, &box), ERROR);
    EXPECT_EQ(box, (TRect{1, 2, 3, 4}));
    EXPECT_FALSE(PtInRegion(h, 0, 0));
    EXPECT_FALSE(RectInRegion(h, &probe));
    EXPECT_FALSE(EqualRgn(h, live));
    EXPECT_FALSE(EqualRgn(live, h));
    EXPECT_EQ(RegionFromHandle(h), nullptr);
    EXPECT_FALSE(DeleteObject(h));
  }
  // Mode values outside the five accepted ones give ERROR even when all handles are live.
  for (int mode : {0, 6, -1}) EXPECT_EQ(CombineRgn(live, live, live, mode), ERROR);
  // A null output pointer fails rather than being written through.
  EXPECT_EQ(GetRgnBox(live, nullptr), ERROR);
  EXPECT_FALSE(RectInRegion(live, nullptr));
  // None of the failures touched the live region.
  EXPECT_EQ(GetRgnBox(live, &box), SIMPLEREGION);
  EXPECT_EQ(box, (TRect{0, 0, 4, 4}));
  DeleteObject(live);
}

// Accepts any non-null object, so a successful delete of a made-up pen value shows that this
// deleter was the one called.
bool CountingDeleter(HGDIOBJ object) { return object != nullptr; }

TEST_F(RegionApi, DeleteObjectDispatchesByKind) {
  // A kind that registers its deleter receives its handles; others are refused.
  const GdiObjectDeleter previous = RegisterGdiObjectKind(HandleKind::Pen, &CountingDeleter);
  // A pen value that no table handed out: Pen in the low four bits and 7 above them; only its kind
  // decides which deleter receives it.
  const auto penValue = reinterpret_cast<HGDIOBJ>((std::uintptr_t{7} << 4) | static_cast<std::uintptr_t>(HandleKind::Pen));
  EXPECT_TRUE(DeleteObject(penValue));
  // Registering returns the deleter it replaces, and a null deleter leaves pens with none, so the
  // next delete fails.
  EXPECT_EQ(RegisterGdiObjectKind(HandleKind::Pen, nullptr), &CountingDeleter);
  EXPECT_FALSE(DeleteObject(penValue));
  RegisterGdiObjectKind(HandleKind::Pen, previous);
  // A kind claimed by a layer above (windows) has no deleter here.
  const auto windowValue =
      reinterpret_cast<HGDIOBJ>((std::uintptr_t{7} << 4) | static_cast<std::uintptr_t>(kFirstOpenHandleKind));
  EXPECT_FALSE(DeleteObject(windowValue));
  // HandleKind::Count stands for "no kind" when the handle is null.
  EXPECT_EQ(GdiObjectKind(nullptr), HandleKind::Count);
}

}  // namespace
}  // namespace bellcut
