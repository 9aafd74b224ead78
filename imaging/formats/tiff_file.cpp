#include "imaging/formats/tiff_file.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <initializer_list>
#include <new>
#include <string_view>

#include "imaging/image.h"
#include "runtime/buffer.h"

namespace stallscan {
namespace {

constexpr std::uint64_t mebibyte = 1 << 20;

// libtiff's messages have no codes, so they are told apart by their words.
bool mentions(std::string_view message, std::initializer_list<std::string_view> phrases) {
  return std::ranges::any_of(
      phrases, [&](std::string_view phrase) { return message.find(phrase) != message.npos; });
}

bool means_cut_short(std::string_view message) {
  return mentions(message, {"IO error", "Not enough data", "Premature EO", "remature end"});
}

// Of the complaints about a directory that it can still use, few matter. Without its palette
// libtiff passes off the indices as greys, and it fills up a short list of blocks as if they were
// sparse.
bool harmless_in_directory(std::string_view message) {
  return !means_cut_short(message) &&
         !mentions(message, {"ColorMap", "count for \"StripOffsets", "count for \"TileOffsets"});
}

// Most warnings from the codecs mean that they have made up pixels, or left some out. Of
// libjpeg's only the first is passed on, so even a harmless one could hide another.
bool harmless_in_pixels(std::string_view message) {
  return mentions(message, {"Old-style LZW", "exceeds expected dimensions", "progressive mode"});
}

// Throws cut_short() unless the header and the first directory's entries lie within the file.
// libtiff's words for that differ from release to release.
void check_directory_is_whole(Bytes file) {
  const std::endian order = starts_with(file, "II") ? std::endian::little : std::endian::big;
  ByteReader header(file, order);
  const bool big_tiff = header.skip(2).u16() == TIFF_VERSION_BIG;
  const std::uint64_t offset = big_tiff ? header.skip(4).u64() : header.u32();
  if (offset == 0) return;  // there is no directory
  ByteReader directory = ByteReader(file, order).skip(offset);
  const std::uint64_t entries = big_tiff ? directory.u64() : directory.u16();
  if (entries > directory.rest().size() / (big_tiff ? 20 : 12)) throw cut_short();
}

// Takes the next bytes of a block as its codec will see them, into `piece`.
std::span<std::uint8_t> take_piece(Bytes& stored, bool reverse_bits,
                                   std::span<std::uint8_t> piece) {
  piece = piece.first(std::min(piece.size(), stored.size()));
  std::ranges::copy(stored.first(piece.size()), piece.begin());
  stored = stored.subspan(piece.size());
  if (reverse_bits) TIFFReverseBits(piece.data(), std::ssize(piece));
  return piece;
}

// The JBIG library goes by the size in its own header, and aborts the program if that is too much.
void check_jbig_header(Bytes stored, bool reverse_bits, std::size_t stride, std::size_t rows) {
  std::uint8_t header[12];
  ByteReader fields(take_piece(stored, reverse_bits, header), std::endian::big);
  const unsigned planes = fields.skip(2).u8();
  const std::uint64_t width = fields.skip(1).u32();
  const std::uint64_t height = fields.u32();
  if (planes != 1 || (width + 7) / 8 != stride || height != rows) {
    throw corrupt("its JBIG data do not match their description");
  }
  check_dimensions(width, height);
  const Buffer<std::uint8_t> room(2 * stride * rows);  // runs out of memory in its stead
}

// libtiff stops inflating when it has enough bytes. Damage that makes a stream longer thus never
// meets the checksum at the stream's end, unless we go there ourselves.
std::uint64_t checked_inflated_size(Bytes stored, bool reverse_bits, std::uint64_t limit) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw std::bad_alloc();
  const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&stream, inflateEnd);
  std::uint8_t in[1 << 14], discarded[1 << 16];
  for (std::uint64_t size = 0; size <= limit;) {
    if (stream.avail_in == 0) {
      stream.next_in = in;
      stream.avail_in = static_cast<uInt>(take_piece(stored, reverse_bits, in).size());
    }
    stream.next_out = discarded;
    stream.avail_out = sizeof discarded;
    const int status = inflate(&stream, Z_NO_FLUSH);
    size += sizeof discarded - stream.avail_out;
    if (status == Z_STREAM_END) return size;
    if (status == Z_BUF_ERROR) throw cut_short();
    if (status == Z_MEM_ERROR) throw std::bad_alloc();
    if (status != Z_OK) break;
  }
  throw corrupt("its deflated pixels are damaged");
}

}  // namespace

TiffFile::TiffFile(Bytes file) : file_(file) {
  check_directory_is_whole(file);

  static constexpr auto of = [](thandle_t self) { return static_cast<TiffFile*>(self); };
  const auto read = [](thandle_t self, void* out, tmsize_t size) {
    const Bytes rest = of(self)->file_.subspan(
        std::min<std::uint64_t>(of(self)->position_, of(self)->file_.size()));
    const std::size_t count = std::min(rest.size(), static_cast<std::size_t>(size));
    std::copy_n(rest.begin(), count, static_cast<std::uint8_t*>(out));
    of(self)->position_ += count;
    return static_cast<tmsize_t>(count);
  };
  const auto write = [](thandle_t, void*, tmsize_t) { return tmsize_t{-1}; };
  const auto seek = [](thandle_t self, toff_t offset, int origin) -> toff_t {
    if (origin == SEEK_CUR) offset += of(self)->position_;
    if (origin == SEEK_END) offset += of(self)->file_.size();
    return of(self)->position_ = offset;
  };
  const auto close = [](thandle_t) { return 0; };
  const auto size = [](thandle_t self) -> toff_t { return of(self)->file_.size(); };
  // With the file "mapped", the codecs read it where it is. They never write to it.
  const auto map = [](thandle_t self, void** base, toff_t* length) {
    *base = const_cast<std::uint8_t*>(of(self)->file_.data());
    *length = of(self)->file_.size();
    return 1;
  };
  const auto unmap = [](thandle_t, void*, toff_t) {};

  const std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                             TIFFOpenOptionsFree);
  if (!options) throw std::bad_alloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), on_error, this);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), on_warning, this);
  // Some codecs set up work space for whatever size the file claims.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(),
                                      static_cast<tmsize_t>(128 * mebibyte + 1024 * file.size()));
  tiff_.reset(TIFFClientOpenExt("TIFF", "r", this, read, write, seek, close, size, map, unmap,
                                options.get()));
  if (!tiff_ || damaged_) fail();
  complaint_[0] = '\0';
}

Bytes TiffFile::stored_block(std::uint32_t index) const {
  const std::uint64_t offset = TIFFGetStrileOffset(get(), index);
  const std::uint64_t size = TIFFGetStrileByteCount(get(), index);
  if (offset == 0 && size == 0) throw unsupported("a sparse TIFF, with strips or tiles left out");
  if (offset == 0 || size == 0) throw corrupt("a strip or tile is missing");
  return ByteReader(file_, std::endian::native).skip(offset).take(size);
}

void TiffFile::read_block(std::uint32_t index, std::span<std::uint8_t> out, std::size_t stride) {
  const Bytes stored = stored_block(index);
  const auto compression = field<std::uint16_t>(TIFFTAG_COMPRESSION);
  const bool lsb_first = field<std::uint16_t>(TIFFTAG_FILLORDER) == FILLORDER_LSB2MSB;
  const std::size_t rows = out.size() / stride;
  if (compression == COMPRESSION_JBIG) {
    check_jbig_header(stored, !lsb_first, stride, rows);
  } else if (compression == COMPRESSION_ADOBE_DEFLATE || compression == COMPRESSION_DEFLATE) {
    // Some writers pad the last strip, and of libtiff's two inflaters only zlib copes with that.
    const std::uint64_t padded = TIFFIsTiled(get()) ? out.size() : TIFFStripSize64(get());
    const std::uint64_t size = checked_inflated_size(stored, lsb_first, padded);
    if (size < out.size()) throw cut_short();
    if (size > out.size()) TIFFSetField(get(), TIFFTAG_DEFLATE_SUBCODEC, DEFLATE_SUBCODEC_ZLIB);
  } else {
    // A codec that runs out of data may fill all the rest before we hear of it. So a block far
    // larger than its data has to prove itself first, on ever longer parts.
    const std::size_t plausible = 16 * mebibyte + 32 * stored.size();
    for (std::size_t part = plausible / stride + 1; part < rows; part *= 4) {
      decode(index, out.first(part * stride));
    }
  }
  decode(index, out);
}

void TiffFile::decode(std::uint32_t index, std::span<std::uint8_t> out) {
  const auto size = static_cast<tmsize_t>(out.size());
  const auto read = TIFFIsTiled(get()) ? TIFFReadEncodedTile : TIFFReadEncodedStrip;
  if (read(get(), index, out.data(), size) != size || damaged_) fail();
}

int TiffFile::on_error(TIFF*, void* self, const char*, const char* format, std::va_list arguments) {
  static_cast<TiffFile*>(self)->note(true, format, arguments);
  return 1;  // keeps libtiff from printing it
}

int TiffFile::on_warning(TIFF*, void* self, const char*, const char* format,
                         std::va_list arguments) {
  static_cast<TiffFile*>(self)->note(false, format, arguments);
  return 1;
}

void TiffFile::note(bool error, const char* format, std::va_list arguments) {
  if (damaged_) return;
  char message[sizeof complaint_] = "";
  std::vsnprintf(message, sizeof message, format, arguments);
  damaged_ = tiff_ ? error || !harmless_in_pixels(message) : !harmless_in_directory(message);
  if (damaged_ || (error && complaint_[0] == '\0')) std::ranges::copy(message, complaint_);
}

void TiffFile::fail() const {
  if (means_cut_short(complaint_)) throw cut_short();
  if (mentions(complaint_, {"beyond the"})) throw corrupt("it is too small for what it claims");
  if (mentions(complaint_, {"No space", "of memory", "llocat"})) throw std::bad_alloc();
  throw corrupt(complaint_[0] != '\0' ? complaint_ : "its pixels cannot be decoded");
}

}  // namespace stallscan
