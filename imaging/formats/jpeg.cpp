#include <cstdio>  // jpeglib.h uses FILE without declaring it

#include <jpeglib.h>

#include <jerror.h>  // its codes depend on the configuration in jpeglib.h

#include <algorithm>
#include <span>

#include "imaging/formats/formats.h"
#include "imaging/formats/library_guard.h"

namespace stallscan {
namespace {

using Failure = LibraryGuard::Failure;

// A scan of a few bytes can cost a sweep of the whole picture. Encoders write about ten.
constexpr int max_scans = 500;

Failure failure_of(int message_code) {
  switch (message_code) {
    case JERR_INPUT_EMPTY:
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
      return Failure::cut_short;
    case JERR_BAD_PRECISION:
    case JERR_SOF_UNSUPPORTED:
    case JERR_FRACT_SAMPLE_NOTIMPL:
    case JERR_EMPTY_IMAGE:
    case JERR_IMAGE_TOO_BIG:
      return Failure::unsupported;
    case JERR_OUT_OF_MEMORY:
      return Failure::out_of_memory;
    default:
      return Failure::corrupt;
  }
}

// Bytes left over after a scan mean that its decoding went astray, unless they look like the
// padding that some cameras write: a few bytes, or one byte repeated.
bool only_padding(const jpeg_decompress_struct& jpeg) {
  constexpr int few = 16;
  if (jpeg.input_scan_number == 0 || jpeg.err->msg_parm.i[0] <= few) return true;
  const JOCTET* const end = jpeg.src->next_input_byte;
  return std::count(end - few, end, end[-1]) == few;
}

// After any other warning libjpeg goes on with pixels that it has made up.
bool harmless_warning(const jpeg_decompress_struct& jpeg) {
  const int code = jpeg.err->msg_code;
  return code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM || code == JWRN_NOT_SEQUENTIAL ||
         (code == JWRN_EXTRANEOUS_DATA && only_padding(jpeg));
}

// Owns libjpeg's state, and answers its callbacks.
struct JpegReader {
  JpegReader() {
    jpeg.client_data = this;
    jpeg.err = jpeg_std_error(&errors);
    errors.error_exit = on_error;
    errors.emit_message = on_message;
    progress.progress_monitor = on_progress;
  }
  JpegReader(const JpegReader&) = delete;
  JpegReader& operator=(const JpegReader&) = delete;
  ~JpegReader() { jpeg_destroy_decompress(&jpeg); }

  static JpegReader& of(j_common_ptr jpeg) { return *static_cast<JpegReader*>(jpeg->client_data); }

  static void on_error(j_common_ptr jpeg) {
    char message[JMSG_LENGTH_MAX];
    jpeg->err->format_message(jpeg, message);
    of(jpeg).guard.fail(failure_of(jpeg->err->msg_code), message);
  }

  static void on_message(j_common_ptr jpeg, int level) {
    const bool warning = level < 0;
    if (warning && !harmless_warning(of(jpeg).jpeg)) on_error(jpeg);
  }

  static void on_progress(j_common_ptr jpeg) {
    if (of(jpeg).jpeg.input_scan_number > max_scans) {
      of(jpeg).guard.fail(Failure::unsupported, "a JPEG with hundreds of scans");
    }
  }

  void read_header(Bytes file) {
    jpeg_create_decompress(&jpeg);
    jpeg.progress = &progress;
    jpeg_mem_src(&jpeg, file.data(), file.size());
    jpeg_read_header(&jpeg, TRUE);
  }

  void read_pixels(Image& image) {
    jpeg_start_decompress(&jpeg);
    // A component gets its table with its first scan. libjpeg paints one that had none grey.
    for (const jpeg_component_info& component : std::span(jpeg.comp_info, image.channels())) {
      if (component.quant_table == nullptr) throw cut_short();
    }
    while (jpeg.output_scanline < jpeg.output_height) {
      JSAMPROW row = image.row(jpeg.output_scanline).data();
      jpeg_read_scanlines(&jpeg, &row, 1);
    }
    jpeg_finish_decompress(&jpeg);
  }

  LibraryGuard guard;
  jpeg_decompress_struct jpeg{};
  jpeg_error_mgr errors{};
  jpeg_progress_mgr progress{};
};

}  // namespace

bool is_jpeg(Bytes head) {
  return starts_with(head, "\xff\xd8\xff");
}

Image decode_jpeg(Bytes file) {
  JpegReader reader;
  reader.guard.run([&] { reader.read_header(file); });

  const jpeg_decompress_struct& jpeg = reader.jpeg;
  const auto channels = static_cast<unsigned>(jpeg.num_components);
  if (channels == 4) throw unsupported_cmyk();
  if (channels != 1 && channels != 3) throw unsupported("a JPEG with ", channels, " components");
  // Arithmetic coding lets the data end at any point, so a loss of pixels could not be noticed.
  if (jpeg.arith_code) throw unsupported("a JPEG with arithmetic coding");

  // Every block of 64 samples takes at least a bit, and subsampling leaves half as many or more.
  constexpr std::uint64_t max_pixels_per_byte = 64 * 8 * 2;
  check_dimensions(jpeg.image_width, jpeg.image_height);
  check_enough_data(file.size(), max_pixels_per_byte,
                    std::uint64_t{jpeg.image_width} * jpeg.image_height);

  Image image(jpeg.image_width, jpeg.image_height, channels, 8);
  reader.guard.run([&] { reader.read_pixels(image); });
  return image;
}

}  // namespace stallscan
