/*
 * Makes the benchmark's inputs: one picture in three file formats, and the guide-line file to go
 * with it. draw() computes the picture and hands each row, with its number, to a callback from the
 * writer, which passes it on to the codec library. The writers therefore differ just in how they
 * set up and finish their library. The guide lines are derived from the same Lot, so they run
 * through the spaces that draw() has ruled.
 */
#include "bench/lot.h"

#include <cstdio>  // jpeglib.h uses FILE without declaring it

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace bench {
namespace {

// Row by row, because the peak memory of the benchmark is counted into that of what it starts.
template <class WriteRow>
void draw(const Lot& lot, const WriteRow& write_row) {
  constexpr std::uint32_t marking = 4;
  // The default seed gives the same sequence on each call, so all three formats start from
  // identical pixels and repeated benchmarks decode the same picture.
  std::mt19937 random;
  std::vector<std::uint8_t> row(3 * lot.width);
  for (std::uint32_t y = 0; y < lot.height; ++y) {
    for (std::uint32_t x = 0; x < lot.width; ++x) {
      const bool white = x % lot.space_width < marking || y % lot.space_height < marking;
      // With the channel noise added below, asphalt lies between 55 and 82 and markings between
      // 215 and 242, so the cast to a byte loses nothing.
      const auto grey = (white ? 215 : 55) + random() % 25;
      for (std::uint32_t c = 0; c < 3; ++c) {
        row[3 * x + c] = static_cast<std::uint8_t>(grey + random() % 4);
      }
    }
    write_row(row.data(), y);
  }
}

std::unique_ptr<std::FILE, int (*)(std::FILE*)> create(const std::string& name) {
  std::FILE* const file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot create " + name);
  return {file, std::fclose};
}

}  // namespace

void write_jpeg(const Lot& lot, const std::string& name) {
  const auto file = create(name);
  jpeg_compress_struct jpeg;
  jpeg_error_mgr errors;
  jpeg.err = jpeg_std_error(&errors);
  jpeg_create_compress(&jpeg);
  jpeg_stdio_dest(&jpeg, file.get());
  jpeg.image_width = lot.width;
  jpeg.image_height = lot.height;
  jpeg.input_components = 3;
  jpeg.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first. They also set a quality,
  // so the wanted one has to follow.
  jpeg_set_defaults(&jpeg);
  jpeg_set_quality(&jpeg, 90, TRUE);
  jpeg_start_compress(&jpeg, TRUE);
  draw(lot, [&](std::uint8_t* row, std::uint32_t) { jpeg_write_scanlines(&jpeg, &row, 1); });
  // Writes out what the library still buffers, which must happen before `file` closes on return.
  jpeg_finish_compress(&jpeg);
  jpeg_destroy_compress(&jpeg);
}

void write_png(const Lot& lot, const std::string& name) {
  const auto file = create(name);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file.get());
  png_set_IHDR(png, info, lot.width, lot.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  draw(lot, [&](std::uint8_t* row, std::uint32_t) { png_write_row(png, row); });
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

void write_tiff(const Lot& lot, const std::string& name) {
  TIFF* const tiff = TIFFOpen(name.c_str(), "w");
  if (tiff == nullptr) throw std::runtime_error("cannot create " + name);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, lot.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, lot.height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
  // Strips are compressed as a whole, so the rows have to arrive in order, as draw() delivers
  // them.
  draw(lot, [&](std::uint8_t* row, std::uint32_t y) { TIFFWriteScanline(tiff, row, y, 0); });
  TIFFClose(tiff);
}

void write_guide_lines(const Lot& lot, const std::string& image_name, std::uint32_t count) {
  std::ofstream file("lines_for_stallscan.txt");
  file << image_name << '\n';
  for (std::uint32_t n = 0; n < count; ++n) {
    // Aims at the middle of a row of spaces. In the benchmark's lot, n = 0 gives 100, n = 19 gives
    // 3900, and n = 20 wraps around to 100 again.
    const std::uint32_t y = (n * lot.space_height + lot.space_height / 2) % lot.height;
    file << lot.space_width / 2 << ' ' << y << ' ' << lot.width - lot.space_width / 2 << ' '
         << y + lot.space_height / 10 << '\n';
  }
}

}  // namespace bench
