// X Window dumps.

#include <algorithm>
#include <bit>
#include <optional>
#include <utility>
#include <vector>

#include "imaging/formats/formats.h"
#include "imaging/formats/raster.h"

namespace stallscan {
namespace {

constexpr std::uint32_t fixed_header_size = 100;
constexpr std::uint32_t z_pixmap = 2;

// The order matters: classes are compared with < and > to tell greys from colours, and palettes
// from masks.
enum VisualClass : std::uint32_t {
  static_grey,
  grey_scale,
  static_colour,
  pseudo_colour,
  true_colour,
  direct_colour
};

struct Header {
  std::uint32_t size;  // the window's name included
  std::uint32_t depth;
  std::uint32_t width;
  std::uint32_t height;
  std::endian byte_order;
  std::uint32_t bitmap_unit;
  std::endian bit_order;
  std::uint32_t bits;
  std::uint32_t stride;
  std::uint32_t visual_class;
  ChannelMasks masks;
  std::uint32_t colour_count;
};

// The byte order of the header and the colour map: the one in which their start makes sense.
std::optional<std::endian> header_order(Bytes head) {
  if (head.size() < 16) return std::nullopt;
  // At most one order can fit, since a version of 7 reads as 0x07000000 in the other.
  for (const std::endian order : {std::endian::big, std::endian::little}) {
    ByteReader fields(head, order);
    const std::uint32_t size = fields.u32();
    const std::uint32_t version = fields.u32();
    const std::uint32_t format = fields.u32();
    const std::uint32_t depth = fields.u32();
    if (size >= fixed_header_size && version == 7 && format <= z_pixmap && depth <= 32)
      return order;
  }
  return std::nullopt;
}

std::endian read_order(ByteReader& fields) {
  const std::uint32_t order = fields.u32();
  if (order > 1) throw corrupt("its byte or bit order is ", order);
  return order == 0 ? std::endian::little : std::endian::big;
}

// Leaves `fields` at the colour map.
Header read_header(ByteReader& fields) {
  Header header{};
  header.size = fields.u32();
  // The four bytes skipped are the version, which `header_order` has already checked.
  if (fields.skip(4).u32() != z_pixmap) throw unsupported("a window dump in separate bit planes");
  header.depth = fields.u32();
  header.width = fields.u32();
  header.height = fields.u32();
  if (fields.u32() != 0) throw unsupported("a window dump whose rows start at an offset");
  header.byte_order = read_order(fields);
  header.bitmap_unit = fields.u32();
  header.bit_order = read_order(fields);
  header.bits = fields.skip(4).u32();
  header.stride = fields.u32();
  header.visual_class = fields.u32();
  for (std::uint32_t& mask : header.masks) mask = fields.u32();
  header.colour_count = fields.skip(8).u32();
  // The fields so far take 80 bytes. `header_order` accepts no size below 100, so the subtraction
  // cannot wrap; the skip passes the other fields and the window's name.
  fields.skip(header.size - 80);

  // This leaves 1, 2, 4, 8, 16, 24 and 32. Zero has no single bit set, so it is refused as well.
  if (header.bits > 32 || !(std::has_single_bit(header.bits) || header.bits == 24)) {
    throw unsupported("a window dump with ", header.bits, " bits to a pixel");
  }
  if (header.depth == 0 || header.depth > header.bits) throw corrupt("its depth is ", header.depth);
  if (header.visual_class > direct_colour) throw corrupt("its visual class is unknown");
  return header;
}

// An entry of a palette names its index; those of the three maps of direct colour just follow on.
Palette read_colour_map(ByteReader& reader, const Header& header) {
  Palette map;
  for (std::uint32_t entry = 0; entry < header.colour_count; ++entry) {
    const std::uint32_t pixel = reader.u32();
    const std::uint32_t index = header.visual_class >= true_colour ? entry : pixel;
    // Keeps the map to 65536 entries, whatever index the file names. Entries may come in any
    // order, and a later one replaces an earlier one with the same index.
    if (index > 0xffff) throw corrupt("its colour map has an entry ", index);
    if (index >= map.size()) map.resize(index + 1);
    // Braces fix the order of evaluation, so the three reads take red, green and blue as they are
    // stored.
    map[index] = {reader.u16(), reader.u16(), reader.u16()};
    reader.skip(2);
  }
  restore_8_bit_colours(map);
  return map;
}

// Single bits are numbered within units of 1, 2 or 4 bytes. Reversing each unit's bytes makes the
// byte order the same as the bit order.
std::vector<std::uint8_t> with_units_reversed(Bytes data, const Header& header) {
  const std::uint32_t unit = header.bitmap_unit / 8;
  // A unit of 0 is refused before the remainder is taken, which would divide by it.
  if ((unit != 1 && unit != 2 && unit != 4) || header.stride % unit != 0) {
    throw corrupt("its rows are not made of units of ", header.bitmap_unit, " bits");
  }
  std::vector<std::uint8_t> bytes(data.begin(), data.end());
  // With units of 32 bits, bytes 0 1 2 3 become 3 2 1 0. A tail shorter than a unit stays as it
  // is.
  for (auto rest = std::span(bytes); rest.size() >= unit; rest = rest.subspan(unit)) {
    std::ranges::reverse(rest.first(unit));
  }
  return bytes;
}

}  // namespace

bool is_xwd(Bytes head) {
  return header_order(head).has_value();
}

Image decode_xwd(Bytes file) {
  // Call this only on a file that `is_xwd` accepts; for others `value()` throws
  // std::bad_optional_access, which tells the user nothing about the file.
  ByteReader reader(file, header_order(file).value());
  const Header header = read_header(reader);
  // Read for every visual class, even true colour, which has no use for it, because the pixels
  // start where the map ends.
  Palette map = read_colour_map(reader, header);

  const std::endian order = header.bits == 1 ? header.bit_order : header.byte_order;
  Raster raster = {reader.rest(), header.width, header.height, header.stride,
                   header.bits,   order,        false};
  // Owns the bytes that `raster.data` may point to, so it has to live until the pixels are read.
  std::vector<std::uint8_t> reordered;
  // Can hold only for single bits, as wider pixels take the byte order itself.
  if (order != header.byte_order) {
    reordered = with_units_reversed(raster.data, header);
    raster.data = reordered;
  }

  if (header.visual_class == true_colour) return read_masked(raster, header.masks);
  if (header.visual_class == direct_colour) return read_masked(raster, header.masks, map);
  // `read_indexed` takes indices of 16 bits at most.
  if (header.depth > 16) throw unsupported("a window dump with indices of ", header.depth, " bits");
  if (map.empty()) {
    // Grey levels can be made up from the depth alone, but the colours of a missing palette
    // cannot.
    if (header.visual_class > grey_scale)
      throw unsupported("a palette picture without its palette");
    map = grey_ramp(header.depth);
    if (header.depth == 1) std::ranges::reverse(map);  // in a bare bitmap, a set bit is ink
  }
  return read_indexed(raster, header.depth, std::move(map));
}

}  // namespace stallscan
