#pragma once

#include <optional>

#include "detector/constants.h"
#include "detector/path.h"

namespace stallscan {

// How far a pass got: the outermost positions of its walks, and its last offset without a leak.
struct Extents {
  Index max_idx_left;
  Index max_idx_right;
  Index last_fill;

  bool operator==(const Extents&) const = default;
};

enum class Pass { positive, negative };

// Grows a space away from the path, over the offsets 0, 1, 2, ... or -1, -2, ... At each offset a
// left and a right walk from the seed find the ends of the dark run that holds it. The pass ends
// where the seed's own pixel is bright, where a walk leaks out of the space, or at the limit of the
// strip. Gives nothing if it completes no offset.
std::optional<Extents> grow_pass(const Path& path, Index pt_start, Pass pass,
                                 const Constants& constants);

// The two corners at the far end of a pass.
struct Corners {
  Index left_x, left_y, right_x, right_y;
};

// What is reported of a space.
struct Space {
  bool numbered = false;  // the seed lies on a dark pixel
  std::optional<Corners> positive;
  std::optional<Corners> negative;
};

// Only a space on a horizontal path gets corners.
Space grow_space(const Path& path, Index pt_start, const Constants& constants);

}  // namespace stallscan
