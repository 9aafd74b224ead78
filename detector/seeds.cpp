/*
 * Scans the segment at offset 0 and turns the start of each dark run into a seed.
 */
#include "detector/seeds.h"

namespace stallscan {

std::vector<Index> find_seeds(const Path& path, const Constants& constants) {
  std::vector<Index> arry_pt_start;
  bool first = true;  // the next dark position starts a run
  for (Index pt = path.lo(); pt <= path.hi(); ++pt) {
    const bool dark = path.dark(pt, 0);
    if (dark && first) {
      arry_pt_start.push_back(arry_pt_start.empty() ? pt : pt + constants.seed_shift);
    }
    first = !dark;
  }
  // A lone run loses its start as seed here, since first and last are then the same.
  if (!arry_pt_start.empty()) arry_pt_start.back() = path.hi();
  return arry_pt_start;
}

}  // namespace stallscan
