/*
 * Unpacks rows of packed pixel values into an Image, keeping each value as a palette index or
 * splitting it into channels by masks. Both readers call `check` first, because `for_each_value`
 * slices the rows out of the data on the strength of it. Rows are handed on from the top down,
 * however they are stored.
 */
#include "imaging/formats/raster.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace stallscan {
namespace {

void check(const Raster& raster) {
  check_dimensions(raster.width, raster.height);
  // Ten pixels of 24 bits need a stride of at least 30. This also turns away a stride of 0, by
  // which the next line would divide, as long as width and bits are not 0.
  if (raster.stride * 8 < raster.width * raster.bits) throw corrupt("its rows are too short");
  if (raster.data.size() / raster.stride < raster.height) throw cut_short();
}

template <class Store>
void for_each_value(const Raster& raster, const Store& store) {
  for (std::size_t y = 0; y < raster.height; ++y) {
    const std::size_t stored_y = raster.bottom_up ? raster.height - 1 - y : y;
    const Bytes row = raster.data.subspan(stored_y * raster.stride, raster.stride);
    for (std::size_t x = 0; x < raster.width; ++x) {
      store(x, y, unpack(row, x, raster.bits, raster.order));
    }
  }
}

// Where one channel lies in a pixel value, and the 16-bit sample for each of its levels.
class Channel {
 public:
  Channel(const ChannelMasks& masks, std::size_t channel, const Palette& colour_map) {
    const std::uint32_t mask = masks[channel];
    if (mask == 0) return;  // a channel that is not stored is black
    const int width = std::popcount(mask);
    // Only an unbroken run of ones makes the three counts add up to 32: 0x7C00 gives 17 + 5 + 10,
    // but 0xF0F0 gives 16 + 8 + 4.
    if (std::countl_zero(mask) + width + std::countr_zero(mask) != 32) {
      throw corrupt("a colour mask has a gap");
    }
    // Only the top 16 bits of a wider channel count, which keeps the table to 65536 entries. A
    // 20-bit mask at bit 0 gets a shift of 4.
    const int kept = std::min(width, 16);
    shift_ = std::countr_zero(mask) + width - kept;
    samples_.resize(std::size_t{1} << kept);
    if (!colour_map.empty() && colour_map.size() < samples_.size()) {
      throw corrupt("its colour map is too short");
    }
    for (std::uint32_t level = 0; level < samples_.size(); ++level) {
      samples_[level] = colour_map.empty() ? full_range(level, static_cast<unsigned>(kept))
                                           : colour_map[level][channel];
    }
  }

  bool fits_8_bits() const {
    // An 8-bit sample v is v * 257 in 16 bits, as 0xAB becomes 0xABAB, so such samples lose
    // nothing when the low byte is dropped.
    return std::ranges::all_of(samples_, [](std::uint16_t sample) { return sample % 257 == 0; });
  }

  std::uint32_t sample(std::uint32_t value) const {
    // The table's size is a power of two, so size - 1 masks off the other channels. For a channel
    // that is not stored it is 1, and the index is always 0.
    return samples_[value >> shift_ & (samples_.size() - 1)];
  }

 private:
  int shift_ = 0;
  std::vector<std::uint16_t> samples_ = {0};
};

}  // namespace

Image read_indexed(const Raster& raster, unsigned index_bits, Palette palette) {
  check(raster);
  Image image(raster.width, raster.height, 1, index_bits <= 8 ? 8 : 16);
  const std::uint32_t mask = (1u << index_bits) - 1;
  for_each_value(raster, [&](std::size_t x, std::size_t y, std::uint32_t value) {
    image.set(x, y, 0, value & mask);
  });
  image.set_palette(std::move(palette));
  return image;
}

Image read_masked(const Raster& raster, const ChannelMasks& masks, const Palette& colour_map) {
  check(raster);
  const auto [red, green, blue] = masks;
  const std::uint64_t all = red | green | blue;
  // The sum equals the union only if no two masks share a bit: 3 and 1 add up to 4, but their
  // union is 3. In 64 bits the sum cannot overflow, and a shift by 32 is defined.
  if (all == 0 || all >> raster.bits != 0 || all != std::uint64_t{red} + green + blue) {
    throw corrupt("its colour masks are empty, overlap or lie outside the pixel");
  }
  const Channel channels[] = {
      {masks, 0, colour_map}, {masks, 1, colour_map}, {masks, 2, colour_map}};
  const unsigned depth = std::ranges::all_of(channels, &Channel::fits_8_bits) ? 8 : 16;
  Image image(raster.width, raster.height, 3, depth);
  for_each_value(raster, [&](std::size_t x, std::size_t y, std::uint32_t value) {
    for (unsigned channel = 0; channel < 3; ++channel) {
      image.set(x, y, channel, channels[channel].sample(value) >> (16 - depth));
    }
  });
  return image;
}

}  // namespace stallscan
