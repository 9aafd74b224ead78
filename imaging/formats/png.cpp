/*
 * Recognises PNG files by their signature and decodes them through libpng into an Image.
 * `decode_png` works in two guarded steps: `read_header` sets libpng up and reads as far as the
 * pixels, then `read_pixels` fills the image. The size checks come between them, so no room is
 * made for pixels until the header has been judged. Samples of fewer than 8 bits stay unscaled and
 * get a palette that gives them their meaning.
 */
#include <png.h>

#include <algorithm>
#include <bit>
#include <new>
#include <string_view>
#include <utility>

#include "imaging/formats/formats.h"
#include "imaging/formats/library_guard.h"

namespace stallscan {
namespace {

using Failure = LibraryGuard::Failure;

// The most that deflate can expand: a match of 258 bytes takes at least two bits, one each for
// length and distance, so a byte yields up to 4 * 258.
constexpr std::uint64_t max_deflate_expansion = 1032;

// Owns libpng's state, and answers its callbacks.
struct PngReader {
  explicit PngReader(Bytes file) : rest(file) {}
  // libpng keeps the address of this object as its error pointer, so the reader must stay where it
  // is.
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
  ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }

  static PngReader& of(png_structp png) { return *static_cast<PngReader*>(png_get_error_ptr(png)); }

  static void on_read(png_structp png, png_bytep out, std::size_t count) {
    PngReader& reader = of(png);
    // libpng counts on getting all that it asks for, so a short read has to end in `fail`, before
    // the copy could run past the end.
    if (count > reader.rest.size()) reader.guard.fail(Failure::cut_short);
    std::copy_n(reader.rest.begin(), count, out);
    reader.rest = reader.rest.subspan(count);
  }

  static void on_error(png_structp png, png_const_charp message) {
    const std::string_view text = message;
    of(png).guard.fail(text == "Not enough image data" ? Failure::cut_short
                       : text.ends_with("memory")      ? Failure::out_of_memory
                                                       : Failure::corrupt,
                       message);
  }

  // libpng only warns about a wrong checksum of the pixels if it comes to it after the last row.
  static void on_warning(png_structp png, png_const_charp message) {
    if (std::string_view(message).ends_with("incorrect data check")) on_error(png, message);
  }

  void read_header() {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, on_error, on_warning);
    // Given a null `png`, this returns null too, so the one check below covers both calls.
    info = png_create_info_struct(png);
    if (info == nullptr) throw std::bad_alloc();
    png_set_read_fn(png, nullptr, on_read);
    // Our own limit on the size holds. Ancillary chunks change no sample, so they are skipped.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_chunk_malloc_max(png, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_option(png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);  // some writers understate it
    png_read_info(png, info);
  }

  void read_pixels(Image& image) {
    // Gives each sample of 1, 2 or 4 bits a byte of its own without scaling it: a 2-bit grey
    // arrives as 0 to 3.
    png_set_packing(png);
    png_set_strip_alpha(png);
    if (std::endian::native == std::endian::little) png_set_swap(png);
    // Seven passes for an interlaced file, otherwise one. Each pass adds pixels to what the
    // earlier ones left, so it must be given the same rows again.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    for (int pass = 0; pass < passes; ++pass) {
      for (std::size_t y = 0; y < image.height(); ++y) {
        png_read_row(png, image.row(y).data(), nullptr);
      }
    }
    png_read_end(png, nullptr);
  }

  Palette palette() const {
    png_colorp entries = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &entries, &count);
    Palette colours;
    for (const png_color& entry : std::span(entries, static_cast<std::size_t>(count))) {
      colours.push_back(colour_from_bytes(entry.red, entry.green, entry.blue));
    }
    return colours;
  }

  Bytes rest;
  LibraryGuard guard;
  png_structp png = nullptr;
  png_infop info = nullptr;
};

}  // namespace

bool is_png(Bytes head) {
  return starts_with(head, "\x89PNG\r\n\x1a\n");
}

Image decode_png(Bytes file) {
  PngReader reader(file);
  reader.guard.run([&] { reader.read_header(); });

  const std::uint64_t width = png_get_image_width(reader.png, reader.info);
  const std::uint64_t height = png_get_image_height(reader.png, reader.info);
  const unsigned bits = png_get_bit_depth(reader.png, reader.info);
  const int type = png_get_color_type(reader.png, reader.info);
  check_dimensions(width, height);
  // No transformation is set yet, so rows are counted as the file packs them: 1000 one-bit pixels
  // are 125 bytes.
  check_enough_data(reader.rest.size(), max_deflate_expansion,
                    height * png_get_rowbytes(reader.png, reader.info));

  const bool true_colour = type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_RGB_ALPHA;
  Image image(width, height, true_colour ? 3 : 1, std::max(bits, 8u));
  reader.guard.run([&] { reader.read_pixels(image); });
  if (type == PNG_COLOR_TYPE_PALETTE) {
    image.set_palette(reader.palette());
  } else if (bits < 8) {
    image.set_palette(grey_ramp(bits));
  }
  return image;
}

}  // namespace stallscan
