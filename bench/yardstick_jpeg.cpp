// The plainest decode of an RGB JPEG file into one buffer.

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

int main(int, char** argv) {
  jpeg_decompress_struct jpeg;
  jpeg_error_mgr errors;
  // The standard handler exits with a failure status on a fatal error, which the benchmark
  // notices.
  jpeg.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&jpeg);
  jpeg_stdio_src(&jpeg, std::fopen(argv[1], "rb"));
  jpeg_read_header(&jpeg, TRUE);
  jpeg_start_decompress(&jpeg);
  // The output size is valid only once decompression has started.
  const std::size_t stride = std::size_t{3} * jpeg.output_width;
  auto* const pixels = static_cast<JSAMPLE*>(std::malloc(stride * jpeg.output_height));
  // jpeg_read_scanlines advances output_scanline itself, which moves the row pointer and ends the
  // loop.
  while (jpeg.output_scanline < jpeg.output_height) {
    JSAMPROW row = pixels + stride * jpeg.output_scanline;
    jpeg_read_scanlines(&jpeg, &row, 1);
  }
}
