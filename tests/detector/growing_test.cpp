/*
 * Tests how a pass grows from a seed over successive offsets from a path, and where it stops.
 * Drawn scenes give the result of the positive pass, and mirroring them gives that of the negative
 * one. The other tests use blank images, where only the image's limits end a pass or a walk.
 */
#include "detector/growing.h"

#include "tests/support.h"

namespace stallscan {

// GoogleTest finds this by argument-dependent lookup, which ignores unnamed namespaces, so it has
// to stay outside the one below.
void PrintTo(const Extents& extents, std::ostream* out) {
  *out << extents.max_idx_left << ".." << extents.max_idx_right << " to " << extents.last_fill;
}

namespace {

// A scene's first row is the first offset of a pass. Beyond the scene all is bright.
struct PassCase {
  const char* name;
  Scene scene;
  Index seed;
  // A leak is judged by the edge, the bright position or path end where a walk stops, against the
  // previous offset's last dark position on that side. Six away is a leak, five is not: from 8,
  // dark up to 13 puts the edge at 14 and leaks, but a path that ends at 13 does not.
  std::optional<Extents> positive;
};

// clang-format off
const PassCase pass_cases[] = {
    {"a bright seed completes nothing",
     {"#..#..#",
      "#.....#"}, 4, std::nullopt},
    {"a seed off the path completes nothing",
     {"......."}, 8, std::nullopt},
    {"the extents are the widest of all offsets",
     {"####...####",
      "##.....####",
      "#####....##",
      "##...#...##",
      "##.......##"}, 6, Extents{3, 9, 2}},
    {"each end may widen by four at every offset",
     {"##########..##########",
      "######..........######",
      "##..................##"}, 11, Extents{3, 20, 2}},
    {"a left leak discards its offset",
     {"#######...#####",
      "##..........###",
      "#######...#####"}, 9, Extents{8, 10, 0}},
    {"a right leak widens the extents but keeps the last offset",
     {"#####...#######",
      "###..........##",
      "##......#######"}, 7, Extents{4, 9, 0}},
    {"a leak is measured from the previous offset, not the widest",
     {"##...........##",
      "##..###########",
      "##.......######"}, 3, Extents{3, 13, 1}},
    {"so is a leak on the left",
     {"##...........##",
      "###########..##",
      "######.......##"}, 13, Extents{3, 13, 1}},
    {"the first and last position go untested",
     {"#.....#"}, 4, Extents{1, 7, 0}},
    {"an edge five away is no leak",
     {"#####...#####",
      "............."}, 7, Extents{1, 13, 1}},
    {"the left edge six away is a leak",
     {"######..##",
      "........##"}, 7, Extents{7, 8, 0}},
    {"the right edge six away is a leak",
     {"##..######",
      "##........"}, 3, Extents{3, 5, 0}},
    {"a walk from the first position ends there",
     {"...##",
      "...##"}, 1, Extents{1, 3, 1}},
    {"a walk from the last position ends there",
     {"##...",
      "##..."}, 5, Extents{3, 5, 1}},
};
// clang-format on

TEST(Growing, APassIsTheSameInBothDirectionsAndOrientations) {
  for (auto [name, scene, seed, positive] : pass_cases) {
    SCOPED_TRACE(name);
    // Bright rows end a pass before its limit, a quarter of these 40 rows, can.
    scene.resize(40, std::string(scene[0].size(), '#'));
    Scene mirrored(scene.rbegin(), scene.rend());
    // The extra row carries the guide line. A negative pass starts at offset -1, so the scene's
    // first row lies just before the line, and offset 2 becomes -3.
    mirrored.push_back(scene.back());
    const auto last = static_cast<double>(mirrored.size());
    auto negative = positive;
    if (negative) negative->last_fill = -1 - negative->last_fill;

    const auto grow = [pt_start = seed](const Scene& drawn, const GuideLine& line, Pass pass) {
      const TwoLevelImage image = two_level(drawn);
      return grow_pass(Path(line, image), pt_start, pass, {});
    };
    EXPECT_EQ(grow(scene, {1, 1, 1, 2, 1}, Pass::positive), positive);
    EXPECT_EQ(grow(transposed(scene), {1, 1, 1, 1, 2}, Pass::positive), positive);
    EXPECT_EQ(grow(mirrored, {1, 1, last, 2, last}, Pass::negative), negative);
    EXPECT_EQ(grow(transposed(mirrored), {1, last, 1, last, 2}, Pass::negative), negative);
  }
}

// The last offset stays below a quarter of the height, so 480 gives 119 and 481 gives 120. Near
// the border the image runs out first: from row 478 of 480 only offsets 0 to 2 exist.
TEST(Growing, StopsShortOfAQuarterOfTheImageOrAtItsEdge) {
  const struct {
    Index height;
    double row;
    std::optional<Index> positive, negative;
  } cases[] = {
      {480, 240, 119, -119}, {481, 240, 120, -120}, {4, 2, 0, {}},     {5, 3, 1, -1},
      {480, 478, 2, -119},   {480, 480, 0, -119},   {480, 3, 119, -2}, {480, 1, 119, {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(concat("row ", test.row, " of ", test.height));
    const TwoLevelImage flat(test.height, 9);
    const TwoLevelImage upright(9, test.height);
    for (const Path& path : {Path({1, 2, test.row, 8, test.row}, flat),
                             Path({1, test.row, 2, test.row, 8}, upright)}) {
      const auto last_fill = [&](Pass pass) {
        const auto extents = grow_pass(path, 5, pass, {});
        return extents ? std::optional(extents->last_fill) : std::nullopt;
      };
      EXPECT_EQ(last_fill(Pass::positive), test.positive);
      EXPECT_EQ(last_fill(Pass::negative), test.negative);
    }
  }
}

TEST(Growing, AWalkEndsWhereASlopedPathLeavesTheImage) {
  // The row at column x is 1 + (x - 10) / 2. Column 8 falls on row 0 and column 17 on 4.5, rounded
  // to 5, both outside.
  const TwoLevelImage image(4, 30);
  // The rows are 1 at columns 9 and 10, and 4 at columns 15 and 16.
  EXPECT_EQ(grow_pass(Path({1, 10, 1, 16, 4}, image), 12, Pass::positive, {}), (Extents{9, 16, 0}));
}

}  // namespace
}  // namespace stallscan
