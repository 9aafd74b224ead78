#include "imaging/im2bw.h"

#include <algorithm>
#include <limits>
#include <span>
#include <type_traits>
#include <vector>

#include "runtime/tuning.h"

namespace stallscan {
namespace {

// The first row of the inverse of [1 0.956 0.621; 1 -0.272 -0.647; 1 -1.106 1.703], as exact
// fractions of their sum. The familiar 0.299, 0.587 and 0.114 misjudge 621 of the 8-bit colours.
constexpr std::uint32_t red_weight = 589399;
constexpr std::uint32_t green_weight = 1157447;
constexpr std::uint32_t blue_weight = 224810;
constexpr std::uint32_t weight_sum = red_weight + green_weight + blue_weight;

template <class Sample>
constexpr Sample full_scale = std::numeric_limits<Sample>::max();

// Full scale is odd, so a luminance rounds to more than half of it just when it is at least half of
// it before rounding. That leaves nothing to divide or round.
template <class Sample>
bool bright(Sample red, Sample green, Sample blue) {
  using Sum = std::conditional_t<sizeof(Sample) == 1, std::uint32_t, std::uint64_t>;
  return Sum{red_weight} * red + Sum{green_weight} * green + Sum{blue_weight} * blue >=
         Sum{weight_sum / 2} * full_scale<Sample>;
}

template <class Sample>
STALLSCAN_WITH_BYTE_SHUFFLES void threshold_colours(std::span<const Sample> samples,
                                                    std::span<std::uint8_t> levels) {
  for (std::size_t i = 0; i < levels.size(); ++i) {
    levels[i] = bright(samples[3 * i], samples[3 * i + 1], samples[3 * i + 2]);
  }
}

template <class Sample>
void threshold(const Image& image, std::span<std::uint8_t> levels) {
  const std::span<const Sample> samples = image.samples<Sample>();
  if (image.channels() == 3) {
    threshold_colours(samples, levels);
  } else if (image.palette().empty()) {
    std::ranges::transform(samples, levels.begin(),
                           [](Sample grey) { return grey > full_scale<Sample> / 2; });
  } else {
    std::vector<std::uint8_t> table;
    for (const auto& [red, green, blue] : image.palette())
      table.push_back(bright(red, green, blue));
    std::ranges::transform(samples, levels.begin(), [&](Sample index) { return table[index]; });
  }
}

}  // namespace

TwoLevelImage im2bw(const Image& im_org) {
  TwoLevelImage im_bw(static_cast<Index>(im_org.height()), static_cast<Index>(im_org.width()));
  if (im_org.depth() == 8) {
    threshold<std::uint8_t>(im_org, im_bw.elements());
  } else {
    threshold<std::uint16_t>(im_org, im_bw.elements());
  }
  return im_bw;
}

}  // namespace stallscan
