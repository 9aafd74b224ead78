/*
 * Turns grown spaces into table rows and writes the finished table as the report. What a space
 * lacks is simply not stored, so the table grows no further than its known values.
 */
#include "detector/space_table.h"

#include <utility>

#include "runtime/file.h"

namespace stallscan {
namespace {

// The table's columns. Each pass has four in a row: left x, left y, right x, right y.
namespace space_row {
constexpr Index space_id = 1;
constexpr Index pos_left_x = 2;
constexpr Index neg_left_x = 6;
}  // namespace space_row

void store_corners(SpaceTable& parking_spaces, Index row, Index column, const Corners& corners) {
  for (const Index value : {corners.left_x, corners.left_y, corners.right_x, corners.right_y}) {
    parking_spaces.store(row, column++, value);
  }
}

}  // namespace

void store_space(SpaceTable& parking_spaces, Index space_id, const Space& space) {
  // The number and the corners are independent: a seed that is bright at offset 0 but dark at -1
  // has negative corners and no number.
  if (space.numbered) parking_spaces.store(space_id, space_row::space_id, space_id);
  if (space.positive) {
    store_corners(parking_spaces, space_id, space_row::pos_left_x, *space.positive);
  }
  if (space.negative) {
    store_corners(parking_spaces, space_id, space_row::neg_left_x, *space.negative);
  }
}

void write_report(const SpaceTable& parking_spaces, const Constants& constants) {
  File fid = File::fopen("report file", constants.report_file_name, constants.report_mode.c_str());
  fid.fprintf(constants.report_format, parking_spaces.elements());
  // Closing is an explicit last step, after all values have been handed over.
  std::move(fid).fclose();
}

}  // namespace stallscan
