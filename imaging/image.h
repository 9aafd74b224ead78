#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/palette.h"
#include "runtime/buffer.h"

namespace stallscan {

// Throws a DecodeError unless the picture has from 1 to 2^30 pixels.
void check_dimensions(std::uint64_t width, std::uint64_t height);

// A decoded picture: rows from the top, counted from 0 and without padding. A pixel is three
// samples (red, green, blue) or one: a grey level or, if there is a palette, an index into it. A
// sample has 8 bits, or 16 in the processor's byte order.
class Image {
 public:
  // Checks the dimensions before it allocates. All samples start as 0.
  Image(std::uint64_t width, std::uint64_t height, unsigned channels, unsigned depth);

  std::size_t width() const { return width_; }
  std::size_t height() const { return height_; }
  unsigned channels() const { return channels_; }
  unsigned depth() const { return depth_; }
  const Palette& palette() const { return palette_; }

  // Makes indices of the samples of a one-channel image, once they are all in place. Throws a
  // DecodeError if one of them is not in the palette.
  void set_palette(Palette palette);

  // `Sample` is the type that depth() calls for, or std::uint8_t for the bytes of either.
  template <class Sample = std::uint8_t>
  std::span<Sample> samples() {
    return {reinterpret_cast<Sample*>(bytes_.span().data()), bytes_.size() / sizeof(Sample)};
  }

  template <class Sample = std::uint8_t>
  std::span<const Sample> samples() const {
    return {reinterpret_cast<const Sample*>(bytes_.span().data()), bytes_.size() / sizeof(Sample)};
  }

  std::span<std::uint8_t> row(std::size_t y) {
    const std::size_t size = width_ * channels_ * (depth_ / 8);
    return bytes_.span().subspan(y * size, size);
  }

  void set(std::size_t x, std::size_t y, unsigned channel, std::uint32_t sample) {
    const std::size_t index = (y * width_ + x) * channels_ + channel;
    if (depth_ == 8) {
      samples()[index] = static_cast<std::uint8_t>(sample);
    } else {
      samples<std::uint16_t>()[index] = static_cast<std::uint16_t>(sample);
    }
  }

 private:
  std::size_t width_;
  std::size_t height_;
  unsigned channels_;
  unsigned depth_;
  Palette palette_;
  Buffer<std::uint8_t> bytes_;
};

}  // namespace stallscan
