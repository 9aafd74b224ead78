#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "imaging/bytes.h"

namespace stallscan {

// Red, green and blue in 16 bits. An 8-bit colour is held as 257 times itself, which maps 127.5 to
// 32767.5, so that it is judged exactly as it would be in an 8-bit image.
using Colour = std::array<std::uint16_t, 3>;
using Palette = std::vector<Colour>;

// A level of 1 to 16 bits as a 16-bit sample. Fewer than 8 bits go to the nearest 8-bit level
// first.
std::uint16_t full_range(std::uint32_t level, unsigned bits);

Colour colour_from_bytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// From triples of bytes: red, green, blue.
Palette palette_from_triples(Bytes triples);

// The levels of a grey image with `bits` to a pixel, from black to white.
Palette grey_ramp(unsigned bits);

// Some programs widen an 8-bit palette by leaving all low bytes 0, which darkens it enough to tip
// colours near the threshold. Gives such a palette its colours back; leaves any other as it is.
void restore_8_bit_colours(Palette& palette);

}  // namespace stallscan
