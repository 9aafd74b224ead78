/*
 * Tests the reduction of images to two levels: grey, colour and palette pixels become bright from
 * half of full scale upwards. Small rows probe the threshold at both sample depths, and one large
 * image compares all 8-bit colours with a floating-point calculation.
 */
#include "imaging/im2bw.h"

#include <cmath>

#include "tests/support.h"

namespace stallscan {
namespace {

std::string levels_of(const Image& image) {
  const TwoLevelImage im_bw = im2bw(image);
  std::string levels;
  for (const std::uint8_t level : im_bw.elements()) levels += ".#"[level];
  return levels;
}

template <class Sample>
Image row_of(unsigned channels, const std::vector<Sample>& samples) {
  // The image is a single row, and the sample type sets its depth.
  Image image(samples.size() / channels, 1, channels, 8 * sizeof(Sample));
  std::ranges::copy(samples, image.samples<Sample>().begin());
  return image;
}

TEST(Im2bw, IsRightForEvery8BitColour) {
  // The weights are the cofactors of the first column of the matrix from luminance to colour.
  const double red = -0.272 * 1.703 - -0.647 * -1.106;
  const double green = -(0.956 * 1.703 - 0.621 * -1.106);
  const double blue = 0.956 * -0.647 - 0.621 * -0.272;

  Image image(1 << 12, 1 << 12, 3, 8);
  const auto samples = image.samples();
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Pixel number i / 3 is itself the colour, one byte to a channel. For i = 769, pixel 256 has
    // 256 >> 8 = 1 as its green sample.
    samples[i] = static_cast<std::uint8_t>(i / 3 >> i % 3 * 8);
  }
  const TwoLevelImage im_bw = im2bw(image);
  int wrong = 0;
  for (std::size_t i = 0; const std::uint8_t level : im_bw.elements()) {
    const double sum = red * samples[i] + green * samples[i + 1] + blue * samples[i + 2];
    // Dividing by the sum of the weights makes white exactly full scale. Mismatches are counted,
    // as 16 million separate expectations would be slow.
    wrong += level != (std::round(sum / (red + green + blue)) >= 127.5);
    i += 3;
  }
  EXPECT_EQ(wrong, 0);
}

TEST(Im2bw, IsBrightFromHalfOfFullScale) {
  EXPECT_EQ(levels_of(row_of<std::uint8_t>(1, {0, 127, 128, 255})), "..##");
  EXPECT_EQ(levels_of(row_of<std::uint16_t>(1, {255, 32767, 32768, 65535})), "..##");
  // Luminances of 32767.41, 32767.59 and 65535.
  EXPECT_EQ(levels_of(row_of<std::uint16_t>(
                3, {32768, 32767, 32768, 32767, 32768, 32767, 65535, 65535, 65535})),
            ".##");
}

TEST(Im2bw, JudgesAPaletteImageByItsColours) {
  // Index 200 would be bright as a grey level, but its palette entry is left black.
  Image image = row_of<std::uint8_t>(1, {0, 1, 2, 3, 200});
  Palette palette(256);
  palette[0] = colour_from_bytes(255, 255, 255);
  palette[2] = colour_from_bytes(0, 217, 1);  // 127.502
  palette[3] = colour_from_bytes(0, 217, 0);  // 127.388
  image.set_palette(palette);
  EXPECT_EQ(levels_of(image), "#.#..");
}

}  // namespace
}  // namespace stallscan
