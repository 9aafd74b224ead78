// The plainest decode of an RGB TIFF file into one buffer.

#include <tiffio.h>

#include <cstdint>
#include <cstdlib>

int main(int, char** argv) {
  TIFF* const tiff = TIFFOpen(argv[1], "r");
  const std::uint32_t strips = TIFFNumberOfStrips(tiff);
  const std::size_t size = TIFFStripSize64(tiff);
  auto* const pixels = static_cast<char*>(std::malloc(size * strips));
  for (std::uint32_t strip = 0; strip < strips; ++strip) {
    if (TIFFReadEncodedStrip(tiff, strip, pixels + size * strip, -1) < 0) return 1;
  }
}
