/*
 * Tests how a path extends a guide line over the full width or height of an image, giving a
 * rounded point for each position along its main axis, and how exact halves are rounded.
 */
#include "detector/path.h"

#include "tests/support.h"

namespace stallscan {
namespace {

TEST(Path, FollowsItsGuideLineAcrossTheWholeImage) {
  const struct {
    GuideLine line;
    bool horizontal;
    // The line's ends along the main axis, in ascending order whichever end is given first.
    Index lo, hi;
    std::vector<std::pair<Index, Index>> points;  // x, y
  } cases[] = {
      {{1, 12, 40, 630, 52}, true, 12, 630, {{1, 40}, {320, 46}, {640, 52}}},
      {{2, 630, 52, 12, 40}, true, 12, 630, {{1, 40}, {320, 46}, {640, 52}}},
      {{3, 101, 199, 201, 100}, true, 101, 201, {{201, 100}, {640, -335}}},
      {{4, 10, 20, 11, 58}, false, 20, 58, {{10, 1}, {10, 20}, {11, 58}, {15, 210}, {22, 480}}},
      {{5, 11, 58, 10, 20}, false, 20, 58, {{10, 20}, {11, 58}, {22, 480}}},
      {{6, 11, 20, 10, 58}, false, 20, 58, {{11, 20}, {10, 58}, {-1, 457}, {-1, 480}}},
      {{7, 100, 100, 150, 150}, false, 100, 150, {{1, 1}, {480, 480}}},
      // Upright and very steep lines.
      {{8, 200, 50, 200, 90}, false, 50, 90, {{200, 1}, {200, 480}}},
      {{9, 200, 90, 200, 50}, false, 50, 90, {{200, 1}, {200, 480}}},
      {{10, 300, 100, 301, 200}, false, 100, 200, {{300, 100}, {301, 200}}},
      {{11, 2, 10, 3, 400}, false, 10, 400, {{2, 10}, {3, 400}}},
  };
  const TwoLevelImage image(480, 640);
  for (const auto& [line, horizontal, lo, hi, points] : cases) {
    SCOPED_TRACE(line.number);
    const Path path(line, image);
    EXPECT_EQ(path.horizontal(), horizontal);
    EXPECT_EQ(path.length(), horizontal ? 640 : 480);
    EXPECT_EQ(std::pair(path.lo(), path.hi()), std::pair(lo, hi));
    for (const auto& point : points) {
      // A path is indexed by x if horizontal, otherwise by y. The other coordinate is not clipped,
      // so it may lie outside the image.
      const Index p = horizontal ? point.first : point.second;
      EXPECT_EQ(std::pair(path.xx(p), path.yy(p)), point);
    }
  }
}

TEST(Path, SettlesHalvesByTheExactFormOfItsFormulas) {
  const TwoLevelImage image(40, 40);
  // The exact value is 1 + 5 * 0.7 = 4.5. Floating-point error leaves it just below the half, so
  // rearranging the arithmetic can change the row.
  EXPECT_EQ(Path({1, 1, 1, 11, 8}, image).yy(6), 4);  // 5 with a fused multiply-add
  // Here the exact value is 1 + 4 * 5 / 8 = 3.5.
  EXPECT_EQ(Path({1, 1, 1, 6, 9}, image).xx(5), 3);   // 4 from x1 + (p - y1) / slope
}

}  // namespace
}  // namespace stallscan
