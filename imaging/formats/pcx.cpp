#include <algorithm>
#include <bit>
#include <span>

#include "imaging/formats/formats.h"

namespace stallscan {
namespace {

constexpr std::size_t header_size = 128;

struct Header {
  unsigned version;
  bool run_length;
  unsigned bits;  // to a pixel in each plane
  std::uint64_t width;
  std::uint64_t height;
  Bytes palette;
  unsigned planes;
  std::size_t stride;  // of one plane's part of a row
  bool grey;
};

Header read_header(Bytes bytes) {
  ByteReader fields(bytes, std::endian::little);
  Header header{};
  header.version = fields.skip(1).u8();
  header.run_length = fields.u8() == 1;
  header.bits = fields.u8();
  const unsigned left = fields.u16();
  const unsigned top = fields.u16();
  const unsigned right = fields.u16();
  const unsigned bottom = fields.u16();
  header.palette = fields.skip(4).take(48);
  header.planes = fields.skip(1).u8();
  header.stride = fields.u16();
  header.grey = fields.u16() == 2;

  // The corners may be signed or not; their difference is the same in 16 bits.
  header.width = static_cast<std::uint16_t>(right - left) + 1u;
  header.height = static_cast<std::uint16_t>(bottom - top) + 1u;
  const bool bit_planes = header.bits == 1 && header.planes >= 2 && header.planes <= 4;
  const bool true_colour = header.bits == 8 && (header.planes == 3 || header.planes == 4);
  if (header.planes != 1 && !bit_planes && !true_colour) {
    throw unsupported("PCX with ", header.planes, " planes of ", header.bits, " bits");
  }
  if (header.stride * 8 < header.width * header.bits) throw corrupt("its rows are too short");
  return header;
}

// Expands the rows one by one. A run may go on from one row into the next.
class RowReader {
 public:
  static constexpr std::uint64_t max_expansion = 32;

  RowReader(Bytes data, bool run_length)
      : reader_(data, std::endian::little), run_length_(run_length) {}

  Bytes rest() const { return reader_.rest(); }

  void read(std::span<std::uint8_t> row) {
    for (std::uint8_t& byte : row) {
      while (repeats_ == 0) {
        value_ = reader_.u8();
        repeats_ = 1;
        if (run_length_ && value_ >= 0xc0) {
          repeats_ = value_ & 0x3fu;
          value_ = reader_.u8();
        }
      }
      byte = value_;
      --repeats_;
    }
  }

 private:
  ByteReader reader_;
  bool run_length_;
  std::uint8_t value_ = 0;
  unsigned repeats_ = 0;
};

// The sixteen colours of the EGA: a bit each for blue, green, red and intensity.
Palette standard_palette() {
  Palette palette;
  for (unsigned index = 0; index < 16; ++index) {
    const auto level = [=](unsigned bit) {
      return full_range((index >> bit & 1) * 2 + index / 8, 2);
    };
    palette.push_back({level(2), level(1), level(0)});
  }
  palette[6][1] = full_range(1, 2);  // brown in place of dark yellow
  return palette;
}

Palette palette_in_header(const Header& header) {
  const unsigned colours = 1u << header.bits * header.planes;
  const auto zeros = [&](std::size_t from, std::size_t count) {
    return std::ranges::max(header.palette.subspan(from, count)) == 0;
  };
  const Palette palette = palette_from_triples(header.palette);
  const bool stored = header.version != 0 && header.version != 3;
  // A palette that was left blank stands for the usual one.
  if (colours == 2 && (!stored || palette[0] == palette[1])) return grey_ramp(1);
  if (colours == 16 && (!stored || zeros(0, 48))) return standard_palette();
  // For the CGA, the high bits of bytes 0 and 3 hold the settings of the display instead.
  const bool settings = header.bits == 2 && header.palette[3] % 32 == 0 && zeros(4, 8);
  if (!stored || settings) throw unsupported("PCX with ", colours, " colours and no palette");
  return palette;
}

// The 256 colours come after a marker byte. There may be padding before it or after them.
Palette palette_in_trailer(const Header& header, Bytes trailer) {
  constexpr std::size_t size = 1 + 256 * 3;
  constexpr std::uint8_t marker = 12;
  // Only a picture that claims no colours can do without; any other has lost its end.
  if (trailer.empty() && (header.grey || header.version < 5)) return grey_ramp(8);
  if (trailer.size() < size) throw cut_short();
  for (const Bytes place : {trailer.first(size), trailer.last(size)}) {
    if (place[0] == marker) return palette_from_triples(place.subspan(1));
  }
  throw corrupt("no palette follows its pixels");
}

}  // namespace

bool is_pcx(Bytes head) {
  return head.size() >= 4 && head[0] == 10 && head[1] <= 5 && head[2] <= 1 &&
         std::has_single_bit(head[3]) && head[3] <= 8;
}

Image decode_pcx(Bytes file) {
  ByteReader reader(file, std::endian::little);
  const Header header = read_header(reader.take(header_size));
  check_dimensions(header.width, header.height);
  Buffer<std::uint8_t> row(header.planes * header.stride);
  check_enough_data(reader.rest().size(), RowReader::max_expansion, header.height * row.size());

  const bool true_colour = header.bits == 8 && header.planes > 1;
  Image image(header.width, header.height, true_colour ? 3 : 1, 8);
  RowReader rows(reader.rest(), header.run_length);
  for (std::size_t y = 0; y < header.height; ++y) {
    rows.read(row.span());
    for (std::size_t x = 0; x < header.width; ++x) {
      const auto value = [&](unsigned plane) {
        return unpack(row.span().subspan(plane * header.stride), x, header.bits);
      };
      if (true_colour) {
        for (unsigned channel = 0; channel < 3; ++channel) image.set(x, y, channel, value(channel));
      } else {
        std::uint32_t index = 0;
        for (unsigned plane = 0; plane < header.planes; ++plane) index |= value(plane) << plane;
        image.set(x, y, 0, index);
      }
    }
  }
  if (!true_colour) {
    image.set_palette(header.bits == 8 ? palette_in_trailer(header, rows.rest())
                                       : palette_in_header(header));
  }
  return image;
}

}  // namespace stallscan
