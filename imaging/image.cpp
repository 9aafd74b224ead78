/*
 * Rejects impossible sizes before memory is taken for a picture, and palettes too short for the
 * samples already stored in it.
 */
#include "imaging/image.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "imaging/decode_error.h"

namespace stallscan {

void check_dimensions(std::uint64_t width, std::uint64_t height) {
  constexpr std::uint64_t max_pixels = 1 << 30;
  if (width == 0 || height == 0) throw corrupt("its size is ", width, " x ", height);
  // Dividing instead of multiplying rules out overflow: at height 3, 2^30 / 3 allows widths up to
  // 357913941.
  if (width > max_pixels / height) {
    throw unsupported("it is too large; ", width, " x ", height, " is more than 2^30 pixels");
  }
}

Image::Image(std::uint64_t width, std::uint64_t height, unsigned channels, unsigned depth)
    : width_(width), height_(height), channels_(channels), depth_(depth) {
  check_dimensions(width, height);
  const std::uint64_t size = width * height * channels * (depth / 8);
  if (size > std::numeric_limits<std::size_t>::max()) throw std::bad_alloc();
  bytes_.grow(size);
}

void Image::set_palette(Palette palette) {
  // A palette with a colour for each value of the depth, 256 for 8 bits, cannot be exceeded, so
  // the scan is skipped.
  if (palette.size() < std::size_t{1} << depth_) {
    const std::size_t highest =
        depth_ == 8 ? std::ranges::max(samples()) : std::ranges::max(samples<std::uint16_t>());
    if (highest >= palette.size()) {
      throw corrupt("it uses colour ", highest, " of a palette with ", palette.size());
    }
  }
  palette_ = std::move(palette);
}

}  // namespace stallscan
