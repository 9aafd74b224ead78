#include <cstdio>  // jpeglib.h uses FILE without declaring it

#include <jpeglib.h>

#include <jerror.h>  // its codes depend on the configuration in jpeglib.h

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

// After any other warning libjpeg goes on with pixels that it has made up.
bool harmless(int message_code) {
  return message_code == JWRN_EXTRANEOUS_DATA || message_code == JWRN_JFIF_MAJOR ||
         message_code == JWRN_ADOBE_XFORM || message_code == JWRN_NOT_SEQUENTIAL;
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
    if (warning && !harmless(jpeg->err->msg_code)) on_error(jpeg);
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

  Image image(jpeg.image_width, jpeg.image_height, channels, 8);
  reader.guard.run([&] { reader.read_pixels(image); });
  return image;
}

}  // namespace stallscan
