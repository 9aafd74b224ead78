#pragma once

#include <cstdint>

#include "detector/guide_lines.h"
#include "imaging/im2bw.h"
#include "runtime/matrix.h"

namespace stallscan {

// A guide line drawn out across the whole image, and the image as seen from it.
//
// Position p on the path is column p of a horizontal line and row p of a vertical one. Offset
// `fill` leads straight down from a horizontal path and straight to the right from a vertical one,
// whatever the slope. Beyond the guide line's end points the path may leave the image.
class Path {
 public:
  // Throws an Error if an end point is outside the image or the two coincide. `im_bw` must outlive
  // the path.
  Path(const GuideLine& guide_line, const TwoLevelImage& im_bw);

  bool horizontal() const { return horizontal_; }

  // The image's size along the path, which is the last position, and across it.
  Index length() const { return cross_.columns(); }
  Index breadth() const { return horizontal_ ? im_bw_.rows() : im_bw_.columns(); }

  // The segment: the positions of the two end points, lo < hi.
  Index lo() const { return lo_; }
  Index hi() const { return hi_; }

  // The column and the row of a position from 1 to length().
  Index xx(Index p) const { return horizontal_ ? p : cross_(1, p); }
  Index yy(Index p) const { return horizontal_ ? cross_(1, p) : p; }

  // Whatever lies outside the image or off the path's ends is not dark.
  bool dark(Index p, Index fill) const {
    if (!cross_.contains(1, p)) return false;
    const Index across = cross_(1, p) + fill;
    const Index row = horizontal_ ? across : p;
    const Index column = horizontal_ ? p : across;
    return im_bw_.contains(row, column) && im_bw_(row, column) == 0;
  }

 private:
  const TwoLevelImage& im_bw_;
  bool horizontal_;
  Index lo_ = 0;
  Index hi_ = 0;
  Matrix<std::int32_t> cross_;  // for each position, the coordinate that the position is not
};

}  // namespace stallscan
