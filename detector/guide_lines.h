#pragma once

#include <cmath>
#include <string>

#include "detector/constants.h"
#include "runtime/matrix.h"

namespace stallscan {

struct GuideLineFile {
  std::string im_filename;
  Matrix<double> xy_from_file;  // one guide line to a row: x1, y1, x2, y2 as read
};

// Throws an Error if the file cannot be read, names no image or ends inside a guide line.
GuideLineFile read_guide_line_file(const Constants& constants);

// A guide line's rounded end points, in file order. They are not checked yet: each may be far
// outside the image, infinite or NaN.
struct GuideLine {
  Index number;
  double x1, y1, x2, y2;

  double slope() const { return (y1 - y2) / (x1 - x2); }

  // Every other line is vertical: the diagonals, and those whose slope is infinite or NaN.
  bool horizontal() const { return std::abs(slope()) < 1; }
};

// Guide line `n`, counted from 1. Halves are rounded away from zero.
GuideLine rounded_guide_line(const Matrix<double>& xy_from_file, Index n);

}  // namespace stallscan
