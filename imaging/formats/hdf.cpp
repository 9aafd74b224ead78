// HDF4. A file is a heap of elements, each known by a tag and a reference number. A raster image
// is a group of them: its description, its pixels and perhaps a palette.

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "imaging/formats/formats.h"

namespace stallscan {
namespace {

constexpr std::string_view signature = "\x0e\x03\x13\x01";

namespace tag {
// The first five name compressions.
constexpr std::uint16_t none = 0;
constexpr std::uint16_t run_length = 11;
constexpr std::uint16_t imcomp = 12;
constexpr std::uint16_t colour_jpeg = 15;
constexpr std::uint16_t grey_jpeg = 16;
constexpr std::uint16_t number_type = 106;
// Files from before there were groups tie these together by their reference number.
constexpr std::uint16_t old_dimensions = 200;
constexpr std::uint16_t old_palette = 201;
constexpr std::uint16_t old_raw_pixels = 202;
constexpr std::uint16_t old_run_length_pixels = 203;
constexpr std::uint16_t old_imcomp_pixels = 204;
constexpr std::uint16_t description = 300;
constexpr std::uint16_t palette = 301;
constexpr std::uint16_t raw_pixels = 302;
constexpr std::uint16_t compressed_pixels = 303;
constexpr std::uint16_t group = 306;
constexpr std::uint16_t palette_description = 307;
// Added to the tag of an element that is linked, chunked, deflated or kept in another file.
constexpr std::uint16_t special = 0x4000;
}  // namespace tag

enum Interlace : unsigned { by_pixel, by_row, by_plane };

struct Name {
  std::uint16_t tag;
  std::uint16_t reference;

  bool operator==(const Name&) const = default;
};

Name read_name(ByteReader& reader) {
  return {reader.u16(), reader.u16()};
}

class Directory {
 public:
  explicit Directory(Bytes file) : file_(file) {
    for (std::size_t offset = signature.size(); offset != 0;) {
      ByteReader block = from(offset);
      const unsigned count = block.u16();
      offset = block.u32();
      for (unsigned i = 0; i < count; ++i) {
        entries_.push_back({read_name(block), block.u32(), block.u32()});
      }
      // Blocks are only ever appended, so a link that leads back would be a loop.
      if (offset != 0 && offset < file.size() - block.rest().size()) {
        throw corrupt("its directory leads back into itself");
      }
    }
  }

  std::optional<Name> first_of(std::initializer_list<std::uint16_t> tags) const {
    for (const Entry& entry : entries_) {
      if (std::ranges::count(tags, entry.name.tag) > 0) return entry.name;
    }
    return std::nullopt;
  }

  bool has(Name name) const { return std::ranges::count(entries_, name, &Entry::name) > 0; }

  ByteReader read(Name name) const {
    const auto entry = std::ranges::find(entries_, name, &Entry::name);
    if (entry != entries_.end()) return {from(entry->offset).take(entry->size), std::endian::big};
    name.tag |= tag::special;
    if (has(name)) throw unsupported("an HDF raster in chunked, linked or other special storage");
    throw corrupt("a part of its raster image is missing");
  }

 private:
  struct Entry {
    Name name;
    std::uint32_t offset;
    std::uint32_t size;
  };

  ByteReader from(std::size_t offset) const {
    return ByteReader(file_, std::endian::big).skip(offset);
  }

  Bytes file_;
  std::vector<Entry> entries_;
};

struct Description {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  unsigned channels = 1;
  unsigned interlace = by_pixel;
  std::uint16_t compression = tag::none;
};

struct RasterImage {
  Description description;
  Bytes pixels;
  std::optional<Bytes> palette;
};

void check_number_type(ByteReader fields) {
  constexpr unsigned byte_types[] = {3, 4, 21};  // unsigned and plain character, unsigned 8 bits
  if (std::ranges::count(byte_types, fields.skip(1).u8()) == 0) {
    throw unsupported("an HDF raster whose samples are not unsigned bytes");
  }
}

Description read_description(const Directory& directory, Name name) {
  ByteReader fields = directory.read(name);
  Description description;
  description.width = fields.u32();
  description.height = fields.u32();
  const Name number_type = read_name(fields);
  if (number_type.tag == tag::number_type) check_number_type(directory.read(number_type));
  description.channels = fields.u16();
  description.interlace = fields.u16();
  description.compression = fields.u16();
  if (description.channels != 1 && description.channels != 3) {
    throw unsupported("an HDF raster with ", description.channels, " samples to a pixel");
  }
  if (description.interlace > by_plane) throw corrupt("its interlace is unknown");
  return description;
}

RasterImage read_group(const Directory& directory, Name group) {
  std::optional<Name> description, pixels, palette, palette_description;
  for (ByteReader members = directory.read(group); !members.rest().empty();) {
    const Name member = read_name(members);
    if (member.tag == tag::description) description = member;
    if (member.tag == tag::raw_pixels || member.tag == tag::compressed_pixels) pixels = member;
    if (member.tag == tag::palette) palette = member;
    if (member.tag == tag::palette_description) palette_description = member;
  }
  if (!description || !pixels) throw corrupt("its raster image has no description or no pixels");

  RasterImage raster = {read_description(directory, *description), directory.read(*pixels).rest(),
                        std::nullopt};
  if (palette && raster.description.channels == 1) {
    if (palette_description) {
      const Description layout = read_description(directory, *palette_description);
      if (layout.channels != 3 || layout.interlace != by_pixel || layout.compression != tag::none) {
        throw unsupported("an HDF palette that is not a list of red, green and blue");
      }
    }
    raster.palette = directory.read(*palette).rest();
  }
  return raster;
}

RasterImage read_old_raster(const Directory& directory, Name pixels) {
  RasterImage raster = {{}, directory.read(pixels).rest(), std::nullopt};
  ByteReader dimensions = directory.read({tag::old_dimensions, pixels.reference});
  raster.description.width = dimensions.u16();
  raster.description.height = dimensions.u16();
  if (pixels.tag == tag::old_run_length_pixels) raster.description.compression = tag::run_length;
  if (pixels.tag == tag::old_imcomp_pixels) raster.description.compression = tag::imcomp;
  const Name palette = {tag::old_palette, pixels.reference};
  if (directory.has(palette)) raster.palette = directory.read(palette).rest();
  return raster;
}

RasterImage first_raster(const Directory& directory) {
  if (const auto group = directory.first_of({tag::group})) return read_group(directory, *group);
  if (const auto pixels = directory.first_of(
          {tag::old_raw_pixels, tag::old_run_length_pixels, tag::old_imcomp_pixels})) {
    return read_old_raster(directory, *pixels);
  }
  throw unsupported("an HDF file without a raster image of 8 or 24 bits");
}

void expand_runs(ByteReader reader, std::span<std::uint8_t> samples) {
  while (!samples.empty()) {
    const unsigned code = reader.u8();
    const unsigned count = code & 0x7f;
    if (count > samples.size()) throw corrupt("a run goes past the end of the picture");
    if (code & 0x80) {
      std::ranges::fill(samples.first(count), reader.u8());
    } else {
      std::ranges::copy(reader.take(count), samples.begin());
    }
    samples = samples.subspan(count);
  }
}

// The samples in the order in which they are stored.
Image decompress(const Description& description, Bytes data) {
  const auto [width, height, channels, interlace, compression] = description;
  check_dimensions(width, height);
  if (compression == tag::colour_jpeg || compression == tag::grey_jpeg) {
    Image image = decode_jpeg(data);
    if (image.width() != width || image.height() != height || image.channels() != channels) {
      throw corrupt("its JPEG data do not match their description");
    }
    return image;
  }
  if (compression != tag::none && compression != tag::run_length) {
    throw unsupported("HDF compression ", compression);
  }
  constexpr std::uint64_t max_run_expansion = 64;
  check_enough_data(data.size(), compression == tag::none ? 1 : max_run_expansion,
                    std::uint64_t{width} * height * channels);
  Image image(width, height, channels, 8);
  ByteReader reader(data, std::endian::big);
  if (compression == tag::none) {
    std::ranges::copy(reader.take(image.samples().size()), image.samples().begin());
  } else {
    expand_runs(reader, image.samples());
  }
  return image;
}

Image interleave(const Image& stored, unsigned interlace) {
  const std::size_t width = stored.width();
  const std::size_t height = stored.height();
  Image image(width, height, 3, 8);
  for (std::size_t y = 0; y < height; ++y) {
    for (unsigned channel = 0; channel < 3; ++channel) {
      const std::size_t line = interlace == by_row ? y * 3 + channel : channel * height + y;
      const Bytes samples = stored.samples().subspan(line * width, width);
      for (std::size_t x = 0; x < width; ++x) image.set(x, y, channel, samples[x]);
    }
  }
  return image;
}

}  // namespace

bool is_hdf(Bytes head) {
  return starts_with(head, signature);
}

Image decode_hdf(Bytes file) {
  const auto [description, pixels, palette] = first_raster(Directory(file));
  Image image = decompress(description, pixels);
  if (palette) image.set_palette(palette_from_triples(*palette));
  if (description.channels == 3 && description.interlace != by_pixel) {
    return interleave(image, description.interlace);
  }
  return image;
}

}  // namespace stallscan
