/*
 * Tests which seeds the dark runs within a guide line's segment give, for a flat path and for an
 * upright one whose line is drawn from its far end.
 */
#include "detector/seeds.h"

#include "tests/support.h"

namespace stallscan {
namespace {

TEST(Seeds, AreTheFirstRunsStartThenShiftedStartsThenTheSegmentsEnd) {
  // The last run adds only the segment's end. Runs from 10, 22 and 47 give 10, 22 + 15 = 37 and
  // 60. A shifted start may pass the end, as 54 + 15 = 69 does.
  const std::pair<std::string, std::vector<Index>> cases[] = {
      // The segment runs from 10 to 60.
      //        10        20        30        40        50        60
      {"##############....................................############", {60}},
      {"....................###.......................................", {10, 60}},
      {"....................#........................#................", {10, 37, 60}},
      {"..............................................................", {60}},
      {"###########.#########################################.#.######", {12, 69, 60}},
      {".........###################################################..", {}},
  };
  for (const auto& [row, seeds] : cases) {
    const TwoLevelImage flat = two_level({row});
    const TwoLevelImage upright = two_level(transposed({row}));
    EXPECT_EQ(find_seeds(Path({1, 10, 1, 60, 1}, flat), {}), seeds) << row;
    EXPECT_EQ(find_seeds(Path({1, 1, 60, 1, 10}, upright), {}), seeds) << row;
  }
}

}  // namespace
}  // namespace stallscan
