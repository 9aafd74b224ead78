#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "imaging/bytes.h"
#include "imaging/image.h"
#include "imaging/palette.h"

namespace stallscan {

// Uncompressed rows of packed pixel values, as a file holds them. Both readers below throw a
// DecodeError if `data` does not hold them all.
struct Raster {
  Bytes data;
  std::uint64_t width;
  std::uint64_t height;
  std::uint64_t stride;  // bytes from one row to the next
  unsigned bits;         // to a pixel; see unpack() for this and for `order`
  std::endian order;
  bool bottom_up;
};

// The low `index_bits` of each value, 16 at most, are an index into `palette`.
Image read_indexed(const Raster& raster, unsigned index_bits, Palette palette);

// The bits of a value that hold red, green and blue.
using ChannelMasks = std::array<std::uint32_t, 3>;

// Each channel is scaled to full range or, if there is a `colour_map`, looked up in it.
Image read_masked(const Raster& raster, const ChannelMasks& masks, const Palette& colour_map = {});

}  // namespace stallscan
