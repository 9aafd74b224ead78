#include "detector/growing.h"

#include <algorithm>

namespace stallscan {
namespace {

constexpr Index leftwards = -1;
constexpr Index rightwards = +1;

struct WalkEnd {
  Index position;
  bool leaked;
};

// Walks from a dark seed to the end of its run. The walk steps onto a position before it looks at
// the pixel there. So it takes the path's first and last position for dark, and it leaks as soon as
// the run reaches `leak_margin` beyond the `previous` end, whatever comes next.
WalkEnd walk(const Path& path, Index pt_start, Index fill, Index step,
             std::optional<Index> previous, Index leak_margin) {
  const Index edge = step == leftwards ? 1 : path.length();
  for (Index position = pt_start; position != edge;) {
    if (!path.dark(position, fill)) return {position - step, false};
    position += step;
    if (previous && (position - *previous) * step > leak_margin) {
      return {position - step * leak_margin, true};
    }
  }
  return {edge, false};
}

std::optional<Corners> corners(const Path& path, const std::optional<Extents>& extents) {
  if (!extents || extents->max_idx_left == path.length()) return std::nullopt;
  const auto [max_idx_left, max_idx_right, last_fill] = *extents;
  // The + 1 and - 1 are lopsided, but they are what readers of the report rely on.
  return Corners{path.xx(max_idx_left) + 1, path.yy(max_idx_left) + last_fill - 1,
                 path.xx(max_idx_right), path.yy(max_idx_right) + last_fill - 1};
}

}  // namespace

std::optional<Extents> grow_pass(const Path& path, Index pt_start, Pass pass,
                                 const Constants& constants) {
  const Index step = pass == Pass::positive ? 1 : -1;
  const Index fillup_from = pass == Pass::positive ? 0 : -1;
  // Rounded up, because the strip holds every offset below the exact quotient.
  const Index fillup_to =
      step * ((path.breadth() + constants.strip_divisor - 1) / constants.strip_divisor);

  std::optional<Extents> extents;
  std::optional<Index> pv_idx_left;
  std::optional<Index> pv_idx_right;
  for (Index fill = fillup_from; fill != fillup_to && path.dark(pt_start, fill); fill += step) {
    // A leak on the left discards its offset; one on the right still widens the extents.
    const auto [idx_left, left_leak] =
        walk(path, pt_start, fill, leftwards, pv_idx_left, constants.leak_margin);
    if (left_leak) break;
    const auto [idx_right, right_leak] =
        walk(path, pt_start, fill, rightwards, pv_idx_right, constants.leak_margin);

    if (!extents) extents = Extents{idx_left, idx_right, fill};
    extents->max_idx_left = std::min(extents->max_idx_left, idx_left);
    extents->max_idx_right = std::max(extents->max_idx_right, idx_right);
    if (right_leak) break;

    extents->last_fill = fill;
    pv_idx_left = idx_left;
    pv_idx_right = idx_right;
  }
  return extents;
}

Space grow_space(const Path& path, Index pt_start, const Constants& constants) {
  const auto positive = grow_pass(path, pt_start, Pass::positive, constants);
  const auto negative = grow_pass(path, pt_start, Pass::negative, constants);
  Space space;
  space.numbered = positive.has_value();
  if (path.horizontal()) {
    space.positive = corners(path, positive);
    space.negative = corners(path, negative);
  }
  return space;
}

}  // namespace stallscan
