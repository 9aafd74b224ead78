#pragma once

#include "detector/constants.h"
#include "detector/growing.h"
#include "runtime/matrix.h"

namespace stallscan {

// Row r belongs to space r. The table is only as large as its stores have made it: it has 0, 1, 5
// or 9 columns, and ends with the last space of which anything is known.
using SpaceTable = Matrix<Index>;

void store_space(SpaceTable& parking_spaces, Index space_id, const Space& space);

// Writes the table's values row by row, nine to a line however many columns it has. Throws an Error
// unless all of them reach the file.
void write_report(const SpaceTable& parking_spaces, const Constants& constants);

}  // namespace stallscan
