/*
 * Decodes BMP files and the bitmaps inside icons, which lack the file header. Both entry points
 * let read_header() take the fields, refuse unsupported encodings and leave the reader at the
 * palette. They then cut out the palette and pass the rest to read_pixels(), which chooses between
 * colour masks, palette indices and run-length codes. The order matters, because the header
 * decides how long the palette is and whether masks come before it. Header fields and run-length
 * codes are read through ByteReader, so a file that ends among them throws.
 */
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <utility>

#include "imaging/formats/formats.h"
#include "imaging/formats/raster.h"

namespace stallscan {
namespace {

constexpr std::uint32_t file_header_size = 14;
constexpr std::uint32_t os2_header_size = 12;
constexpr std::uint32_t windows_header_sizes[] = {40, 52, 56, 108, 124};

enum Compression : std::uint32_t { none, rle8, rle4, bit_fields, alpha_bit_fields = 6 };

struct Header {
  bool os2 = false;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  bool bottom_up = true;
  unsigned bits = 0;
  std::uint32_t compression = none;
  std::uint32_t colours_used = 0;
  ChannelMasks masks{};

  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits fill 15 bytes and take (120 +
  // 31) / 32 * 4 = 16.
  std::uint64_t stride() const { return (width * bits + 31) / 32 * 4; }
  bool has_masks() const { return compression == bit_fields || compression == alpha_bit_fields; }
};

void check_encoding(const Header& header) {
  const unsigned bits = header.bits;
  // A single set bit up to 32 means 1, 2, 4, 8, 16 or 32 bits. Zero has none, so it is refused,
  // and later divisions by `bits` rely on that.
  const bool plain = header.compression == none && (std::has_single_bit(bits) || bits == 24);
  const bool masked = header.has_masks() && (bits == 16 || bits == 32);
  const bool run_length =
      (header.compression == rle8 && bits == 8) || (header.compression == rle4 && bits == 4);
  if (bits > 32 || !(plain || masked || run_length)) {
    throw unsupported("BMP compression ", header.compression, " with ", bits, " bits to a pixel");
  }
  if (run_length && !header.bottom_up) throw corrupt("it is both run-length coded and top-down");
}

// Leaves `reader` at the palette.
Header read_header(ByteReader& reader) {
  const std::uint32_t size = reader.u32();
  Header header;
  header.os2 = size == os2_header_size;
  if (!header.os2 && std::ranges::count(windows_header_sizes, size) == 0) {
    throw unsupported("a BMP header of ", size, " bytes");
  }
  // The size counts its own 4 bytes. Reading from a separate cursor keeps the fields from running
  // on into the palette.
  ByteReader fields(reader.take(size - 4), std::endian::little);
  const std::int64_t width = header.os2 ? fields.u16() : fields.i32();
  const std::int64_t height = header.os2 ? fields.u16() : fields.i32();
  if (width < 0) throw corrupt("its width is negative");
  if (fields.u16() > 1) throw corrupt("it has more than one plane");
  header.width = static_cast<std::uint64_t>(width);
  // The height is held in 64 bits, so even -2147483648 has an absolute value. A negative height
  // marks a top-down picture.
  header.height = static_cast<std::uint64_t>(std::abs(height));
  header.bottom_up = height > 0;
  header.bits = fields.u16();
  if (!header.os2) {
    header.compression = fields.u32();
    header.colours_used = fields.skip(12).u32();  // after the data's size and the resolution
    // This completes the first 40 bytes. A longer header has its masks next, while a 40-byte one
    // leaves `fields` empty.
    fields.skip(4);
  }
  check_encoding(header);

  header.masks = header.bits == 16 ? ChannelMasks{0x7c00, 0x03e0, 0x001f}
                                   : ChannelMasks{0xff0000, 0x00ff00, 0x0000ff};
  if (header.has_masks()) {
    // The oldest Windows header has no room for the masks, so they follow it.
    const bool follow = fields.rest().empty();
    for (std::uint32_t& mask : header.masks) mask = (follow ? reader : fields).u32();
    // The alpha mask is not used, but it has to be stepped over to reach the palette.
    if (follow && header.compression == alpha_bit_fields) reader.skip(4);
  }
  return header;
}

unsigned palette_entry_size(const Header& header) {
  return header.os2 ? 3 : 4;
}

// A true-colour bitmap may have a palette too, as a hint for displays.
std::uint64_t palette_size(const Header& header) {
  // No stated count means a full palette at 8 bits or fewer: 8 bits give 256 entries of 4 bytes,
  // 1024 in all. At 24 bits it means no palette.
  const bool full = header.colours_used == 0 && header.bits <= 8;
  return (full ? std::uint64_t{1} << header.bits : header.colours_used) *
         palette_entry_size(header);
}

Palette read_palette(const Header& header, Bytes entries) {
  const unsigned size = palette_entry_size(header);
  Palette palette;
  // An incomplete last entry is dropped, and so is whatever follows entry 256, which no index of 8
  // bits can reach.
  for (; entries.size() >= size && palette.size() < 256; entries = entries.subspan(size)) {
    palette.push_back(colour_from_bytes(entries[2], entries[1], entries[0]));
  }
  return palette;
}

// Pixels that the coding steps over keep colour 0. But a picture that consists of millions more
// than its runs could fill is taken to have lost its data.
Image read_run_length(const Header& header, Bytes data, Palette palette) {
  enum Escape { end_of_line, end_of_bitmap, delta };
  // A run takes two bytes and gives at most 255 pixels, just under 128 to a byte. The grace lets
  // up to about 4.2 million pixels through without any data.
  constexpr std::uint64_t max_pixels_per_byte = 128;
  constexpr std::uint64_t grace_bytes = 1 << 15;
  check_dimensions(header.width, header.height);
  check_enough_data(data.size() + grace_bytes, max_pixels_per_byte, header.width * header.height);
  Image image(header.width, header.height, 1, 8);

  // Some encoders code a row's padding along with its pixels.
  const std::uint64_t padded_width = header.stride() * 8 / header.bits;
  std::uint64_t x = 0;
  std::uint64_t rows_done = 0;
  const auto put = [&](unsigned count, Bytes pattern) {
    // At 4 bits, a row 5 pixels wide is padded to 8. A run may reach column 8, but the columns
    // past 5 are dropped below.
    if (x + count > padded_width) throw corrupt("a run goes past the end of its row");
    // A run's single byte holds two pixels at 4 bits, which alternate. A literal stretch has at
    // least `count` pixels in its pattern, so there nothing repeats.
    const std::size_t period = pattern.size() * 8 / header.bits;
    for (unsigned i = 0; i < count; ++i, ++x) {
      if (x >= header.width) continue;
      // Run-length coded pictures are bottom-up, so row 0 of the coding is the last row of the
      // image.
      image.set(x, header.height - 1 - rows_done, 0, unpack(pattern, i % period, header.bits));
    }
  };

  ByteReader reader(data, std::endian::little);
  // Stops once all rows are done, so a missing end-of-bitmap code does no harm after the last end
  // of line.
  while (rows_done < header.height) {
    if (const unsigned count = reader.u8(); count > 0) {
      put(count, reader.take(1));
    } else if (const unsigned code = reader.u8(); code == end_of_line) {
      x = 0;
      ++rows_done;
    } else if (code == end_of_bitmap) {
      break;
    } else if (code == delta) {
      x += reader.u8();
      rows_done += reader.u8();
      // A jump may land exactly on the row's padded end or just past the last row. In the second
      // case the loop ends before anything is drawn there.
      if (x > padded_width || rows_done > header.height) throw corrupt("a jump leaves the picture");
    } else {
      // Codes from 3 up count literal pixels, padded to 16 bits: 3 pixels of 8 bits take (24 + 15)
      // / 16 * 2 = 4 bytes.
      put(code, reader.take((code * header.bits + 15) / 16 * 2));
    }
  }
  image.set_palette(std::move(palette));
  return image;
}

Image read_pixels(const Header& header, Bytes palette_entries, Bytes data) {
  const Raster raster = {data,
                         header.width,
                         header.height,
                         header.stride(),
                         header.bits,
                         header.bits < 8 ? std::endian::big : std::endian::little,
                         header.bottom_up};
  // Run-length coding has passed check_encoding() with 4 or 8 bits only, so it cannot end up here.
  if (header.bits > 8) return read_masked(raster, header.masks);
  Palette palette = read_palette(header, palette_entries);
  return header.compression == none ? read_indexed(raster, header.bits, std::move(palette))
                                    : read_run_length(header, data, std::move(palette));
}

}  // namespace

bool is_bmp(Bytes head) {
  return starts_with(head, "BM");
}

Image decode_bmp(Bytes file) {
  ByteReader reader(file, std::endian::little);
  // The offset of the pixels is the last 4 bytes of the 14-byte file header.
  const std::uint32_t data_offset = reader.skip(file_header_size - 4).u32();
  const Header header = read_header(reader);
  const std::size_t palette_offset = file.size() - reader.rest().size();
  // Without this check the unsigned subtraction below would wrap around to a huge count.
  if (data_offset < palette_offset) throw corrupt("its pixels start inside its header");
  // The palette ends where the pixels start, even if the header promises more.
  const Bytes gap = reader.take(data_offset - palette_offset);
  return read_pixels(header, gap.first(std::min<std::uint64_t>(gap.size(), palette_size(header))),
                     reader.rest());
}

Image decode_icon_bitmap(Bytes entry) {
  ByteReader reader(entry, std::endian::little);
  // An icon states no pixel offset, so the pixels are taken to start right after the palette,
  // whose full size must be present.
  Header header = read_header(reader);
  header.height /= 2;  // the other half is the transparency mask
  const Bytes palette_entries = reader.take(palette_size(header));
  return read_pixels(header, palette_entries, reader.rest());
}

}  // namespace stallscan
