#include <cstdio>  // jpeglib.h uses FILE without declaring it

#include <jpeglib.h>

#include <jerror.h>  // its codes depend on the configuration in jpeglib.h

#include <algorithm>
#include <span>
#include <utility>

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

// How many times `byte` stands at the end of `bytes`.
std::ptrdiff_t run_at_end(Bytes bytes, std::uint8_t byte) {
  const auto differs = [=](std::uint8_t other) { return other != byte; };
  return std::find_if(bytes.rbegin(), bytes.rend(), differs) - bytes.rbegin();
}

// Whether a progressive picture still lacks some bits of some coefficient.
bool awaits_scans(const jpeg_decompress_struct& jpeg) {
  if (jpeg.coef_bits == nullptr) return false;
  return std::any_of(jpeg.coef_bits, jpeg.coef_bits + jpeg.num_components,
                     [](const auto& bits) { return std::ranges::count(bits, 0) != DCTSIZE2; });
}

// Bytes left over after a scan or a restart interval mean that its decoding went astray, unless
// they look like the padding that some cameras write: a few bytes, or one byte repeated. They end
// `read`. Up to `carried` of libjpeg's count were left over from earlier intervals.
bool only_padding(const jpeg_decompress_struct& jpeg, Bytes read, std::ptrdiff_t carried) {
  constexpr int few = 16;
  if (jpeg.input_scan_number == 0) return true;
  const int count = jpeg.err->msg_parm.i[0];
  if (count - carried <= few) return true;
  if (jpeg.err->msg_parm.i[1] == JPEG_EOI && awaits_scans(jpeg)) return false;
  // A run much longer than the count reaches into what was decoded: it stands for wiped data.
  const std::ptrdiff_t run = run_at_end(read, read.back());
  return run > count - carried - few && run < count + few;
}

// Owns libjpeg's state, and answers its callbacks.
struct JpegReader {
  explicit JpegReader(Bytes bytes) : file(bytes) {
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
    if (warning && !of(jpeg).harmless_warning()) on_error(jpeg);
    if (jpeg->err->msg_code == JTRC_RST) of(jpeg).note_restart();
  }

  static void on_progress(j_common_ptr jpeg) {
    if (of(jpeg).jpeg.input_scan_number > max_scans) {
      of(jpeg).guard.fail(Failure::unsupported, "a JPEG with hundreds of scans");
    }
  }

  Bytes read_so_far() const { return file.first(file.size() - jpeg.src->bytes_in_buffer); }

  // After any other warning libjpeg goes on with pixels that it has made up.
  bool harmless_warning() {
    const int code = errors.msg_code;
    if (code == JWRN_EXTRANEOUS_DATA) {
      return only_padding(jpeg, read_so_far(), std::exchange(carried, 0));
    }
    return code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM || code == JWRN_NOT_SEQUENTIAL;
  }

  // If libjpeg meets a restart marker while reading ahead, it does not warn of the padding before
  // it, but adds that to the count of its next warning.
  void note_restart() {
    constexpr std::ptrdiff_t max_read_ahead = 8;
    const Bytes before = read_so_far().first(read_so_far().size() - 2);
    std::ptrdiff_t zeros = run_at_end(before, 0);
    if (zeros > 0 && before.rbegin()[zeros] == 0xff) --zeros;  // ff 00 is a byte of data
    carried += std::min(zeros, max_read_ahead);
  }

  void read_header() {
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

  Bytes file;
  std::ptrdiff_t carried = 0;  // zeros before the restart markers since the last count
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
  JpegReader reader(file);
  reader.guard.run([&] { reader.read_header(); });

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
