#include "detector/path.h"

#include <algorithm>
#include <cmath>

#include "runtime/error.h"

namespace stallscan {
namespace {

void check_end_points(const GuideLine& guide_line, Index width, Index height) {
  const auto& [number, x1, y1, x2, y2] = guide_line;
  const auto check = [&](const char* verb, double x, double y) {
    // Written so that NaN is outside.
    if (x >= 1 && x <= static_cast<double>(width) && y >= 1 && y <= static_cast<double>(height)) {
      return;
    }
    throw Error("guide line ", guide_line.number, ' ', verb, " at (", x, ", ", y, "), outside the ",
                width, " x ", height, " image");
  };
  check("starts", x1, y1);
  check("ends", x2, y2);
  if (x1 == x2 && y1 == y2) {
    throw Error("guide line ", number, " starts and ends at the same point, (", x1, ", ", y1, ")");
  }
}

}  // namespace

Path::Path(const GuideLine& guide_line, const TwoLevelImage& im_bw)
    : im_bw_(im_bw), horizontal_(guide_line.horizontal()) {
  const Index height = im_bw.rows();
  const Index width = im_bw.columns();
  check_end_points(guide_line, width, height);

  const auto& [number, x1, y1, x2, y2] = guide_line;
  lo_ = static_cast<Index>(horizontal_ ? std::min(x1, x2) : std::min(y1, y2));
  hi_ = static_cast<Index>(horizontal_ ? std::max(x1, x2) : std::max(y1, y2));

  // Where the line passes midway between two pixels, the last bit of these expressions picks one.
  // So their form is part of the results: b comes from the first end point in file order, and the
  // build forbids fused multiply-adds.
  const double slope = guide_line.slope();
  const double b = y1 - slope * x1;
  cross_ = Matrix<std::int32_t>(1, horizontal_ ? width : height);
  double p = 1;
  for (std::int32_t& cross : cross_.elements()) {
    const double exact = horizontal_ ? slope * p + b : x1 == x2 ? x1 : (p - b) / slope;
    cross = static_cast<std::int32_t>(std::round(exact));  // never beyond width + height
    ++p;
  }
}

}  // namespace stallscan
