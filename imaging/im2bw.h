#pragma once

#include <cstdint>

#include "imaging/image.h"
#include "runtime/matrix.h"

namespace stallscan {

// 0 is dark and 1 is bright.
using TwoLevelImage = Matrix<std::uint8_t>;

// A pixel is bright if its luminance, rounded to the nearest sample, is at least half of full
// scale: 128 of 8 bits, 32768 of 16. A palette image is judged by its colours.
TwoLevelImage im2bw(const Image& im_org);

}  // namespace stallscan
