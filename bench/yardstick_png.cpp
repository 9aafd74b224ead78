// The plainest decode of an RGB PNG file into one buffer.

#include <png.h>

#include <cstdio>
#include <cstdlib>

int main(int, char** argv) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, std::fopen(argv[1], "rb"));
  png_read_info(png, info);
  // No transformation is requested, so a row keeps the file's layout: 18,000 bytes for 6000 RGB
  // pixels of 8 bits.
  const std::size_t stride = png_get_rowbytes(png, info);
  const std::size_t height = png_get_image_height(png, info);
  auto* const pixels = static_cast<png_bytep>(std::malloc(stride * height));
  // One pass over the rows is enough because the picture is not interlaced.
  for (std::size_t y = 0; y < height; ++y) png_read_row(png, pixels + stride * y, nullptr);
}
