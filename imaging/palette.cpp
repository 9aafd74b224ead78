/*
 * Brings colours and grey levels of various depths to 16-bit samples, all through one rounding
 * division.
 */
#include "imaging/palette.h"

namespace stallscan {
namespace {

std::uint32_t rescale(std::uint32_t level, std::uint64_t from_max, std::uint64_t to_max) {
  // Adding half the divisor rounds to nearest: level 10 of 5 bits gives (10 * 255 + 15) / 31 = 82,
  // which full_range widens to 21074.
  return static_cast<std::uint32_t>((level * to_max + from_max / 2) / from_max);
}

}  // namespace

std::uint16_t full_range(std::uint32_t level, unsigned bits) {
  const std::uint32_t max = (1u << bits) - 1;
  return static_cast<std::uint16_t>(bits <= 8 ? 257 * rescale(level, max, 255)
                                              : rescale(level, max, 65535));
}

Colour colour_from_bytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return {full_range(red, 8), full_range(green, 8), full_range(blue, 8)};
}

Palette palette_from_triples(Bytes triples) {
  Palette palette;
  // One or two bytes left over at the end are ignored.
  for (; triples.size() >= 3; triples = triples.subspan(3)) {
    palette.push_back(colour_from_bytes(triples[0], triples[1], triples[2]));
  }
  return palette;
}

Palette grey_ramp(unsigned bits) {
  Palette palette(std::size_t{1} << bits);
  for (std::uint32_t level = 0; Colour & colour : palette) colour.fill(full_range(level++, bits));
  return palette;
}

void restore_8_bit_colours(Palette& palette) {
  for (const auto& [red, green, blue] : palette) {
    // A single nonzero low byte proves real 16-bit colours, so nothing has been changed yet.
    if ((red | green | blue) & 0xff) return;
  }
  for (Colour& colour : palette) {
    // 0x8000 becomes 128 and then 0x8080.
    for (std::uint16_t& sample : colour) sample = full_range(sample / 256u, 8);
  }
}

}  // namespace stallscan
