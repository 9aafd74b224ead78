#pragma once

#include <vector>

#include "detector/constants.h"
#include "detector/path.h"

namespace stallscan {

// The positions from which spaces are grown, one for each dark run on the path's segment. The first
// is the start of its run, the last is the segment's end, and those between lie `seed_shift` past
// the start of their run. So a seed may be on a bright pixel, or off the path's end.
std::vector<Index> find_seeds(const Path& path, const Constants& constants);

}  // namespace stallscan
