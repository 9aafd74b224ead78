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

// Turns an HDF4 file into an Image in three stages. Directory lists where each element lies,
// first_raster picks one picture and gathers its description, pixel bytes and palette into a
// RasterImage, and decompress makes samples of those bytes. decode_hdf runs the stages, then
// attaches the palette or puts the three channels of each pixel side by side. Pixels and palette
// stay slices of the file until the samples are written, so the file's bytes must outlive the
// RasterImage. Whatever storage is chosen, the later stages see only a compression tag and two
// run-length biases.
constexpr std::string_view signature = "\x0e\x03\x13\x01";

namespace tag {
// The first six name compressions.
constexpr std::uint16_t none = 0;
constexpr std::uint16_t null = 1;  // another word for none
constexpr std::uint16_t run_length = 11;
constexpr std::uint16_t imcomp = 12;
constexpr std::uint16_t colour_jpeg = 15;
constexpr std::uint16_t grey_jpeg = 16;
constexpr std::uint16_t coded_data = 40;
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
constexpr std::uint16_t general_group = 1965;
// Added to the tag of an element that is coded, linked, chunked or kept in another file.
constexpr std::uint16_t special = 0x4000;
}  // namespace tag

// The values are those stored in the file: read_description compares the raw number with them, so
// their order must stay.
enum Interlace : unsigned { by_pixel, by_row, by_plane };

struct Name {
  std::uint16_t tag;
  std::uint16_t reference;

  bool operator==(const Name&) const = default;
};

Name read_name(ByteReader& reader) {
  // The braces matter: they fix evaluation from left to right, so the tag is read before the
  // reference. Arguments in parentheses would have no fixed order.
  return {reader.u16(), reader.u16()};
}

// Works on its own copy, so the caller's name keeps its plain tag. Tag 302, or 0x12e, becomes
// 0x412e.
Name special(Name name) {
  name.tag |= tag::special;
  return name;
}

DecodeError unsupported_storage() {
  return unsupported("an HDF raster in deflated, chunked, linked or other special storage");
}

class Directory {
 public:
  // Walks the linked blocks, the first of which follows the signature. Each block holds a count,
  // the offset of the next block and then its entries; an offset of 0 ends the chain.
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
        // The file size less what is left after the entries is the end of this block. A block at 4
        // with one entry takes 2 + 4 + 12 bytes and ends at 22, so the next may start at 22 or
        // later. Offsets thus keep growing and the walk must end.
        throw corrupt("its directory leads back into itself");
      }
    }
  }

  // The names with any of these tags, in the directory's order.
  std::vector<Name> all_of(std::initializer_list<std::uint16_t> tags) const {
    std::vector<Name> names;
    for (const Entry& entry : entries_) {
      if (std::ranges::count(tags, entry.name.tag) > 0) names.push_back(entry.name);
    }
    return names;
  }

  bool has(Name name) const { return std::ranges::count(entries_, name, &Entry::name) > 0; }

  // The first entry wins if a name occurs twice. The plain name is tried before the special one,
  // so that an element present only in special storage is reported as unsupported and not as
  // missing.
  ByteReader read(Name name) const {
    const auto entry = std::ranges::find(entries_, name, &Entry::name);
    if (entry != entries_.end()) return {from(entry->offset).take(entry->size), std::endian::big};
    if (has(special(name))) throw unsupported_storage();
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

// The defaults describe an old raster, for which only the dimensions and perhaps the compression
// are filled in. The order of the members matters too, because decompress unpacks them by
// position.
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
  // Set only when the description has one channel, so decode_hdf never has both a palette to
  // attach and channels to interleave.
  std::optional<Bytes> palette;
  // What the counts of the run-length coding are short by, for a repeat and for literal bytes.
  unsigned repeat_bias = 0;
  unsigned literal_bias = 0;
};

void check_number_type(ByteReader fields) {
  constexpr unsigned byte_types[] = {3, 4, 21};  // unsigned and plain character, unsigned 8 bits
  if (std::ranges::count(byte_types, fields.skip(1).u8()) == 0) {
    throw unsupported("an HDF raster whose samples are not unsigned bytes");
  }
}

// Serves pictures and palettes alike, since both kinds of description have the same fields. If the
// third field is not the name of a number type, the samples are taken to be bytes without a check.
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
  // With the two words for no compression made one, later code need compare only with none.
  if (description.compression == tag::null) description.compression = tag::none;
  // Later steps rely on this: interleave assumes exactly three channels, and a palette is used
  // only with one.
  if (description.channels != 1 && description.channels != 3) {
    throw unsupported("an HDF raster with ", description.channels, " samples to a pixel");
  }
  if (description.interlace > by_plane) throw corrupt("its interlace is unknown");
  return description;
}

// A raster group lists whole names; a general one first all the tags, then all the references.
std::vector<Name> members_of(const Directory& directory, Name group) {
  ByteReader list = directory.read(group);
  std::vector<Name> members;
  if (group.tag == tag::group) {
    while (!list.rest().empty()) members.push_back(read_name(list));
  } else {
    // The count has 16 bits, so at most 65535 names are allocated before the list proves long
    // enough. The numbers 2, 300, 302, 5, 6 give the names (300, 5) and (302, 6), which is why the
    // tags need a pass of their own.
    members.resize(list.u16());
    for (Name& member : members) member.tag = list.u16();
    for (Name& member : members) member.reference = list.u16();
  }
  return members;
}

// Any element can be kept in a coding of its own. One of these is a second kind of run-length.
void find_coded_pixels(const Directory& directory, Name pixels, RasterImage& raster) {
  constexpr unsigned coded = 3, run_length_coder = 1;
  ByteReader header = directory.read(special(pixels));
  // Pixels that are coded here and also compressed by their description would need two expansions,
  // and decompress makes only one.
  if (header.u16() != coded || raster.description.compression != tag::none) {
    throw unsupported_storage();
  }
  // The reference at bytes 8 and 9 of this header leads to the element with the coded bytes; the
  // coder's number is at bytes 12 and 13.
  const Name data = {tag::coded_data, header.skip(6).u16()};
  if (header.skip(2).u16() != run_length_coder) throw unsupported_storage();
  raster.pixels = directory.read(data).rest();
  // From here on the pixels pass for ordinary run-length data, and only the biases tell
  // expand_runs of the difference.
  raster.description.compression = tag::run_length;
  raster.repeat_bias = 3;
  raster.literal_bias = 1;
}

// Nothing if the group is not that of a raster image.
std::optional<RasterImage> read_group(const Directory& directory, Name group) {
  // If a group lists several members of a kind, the last one is used.
  std::optional<Name> description, pixels, palette, palette_description;
  for (const Name member : members_of(directory, group)) {
    if (member.tag == tag::description) description = member;
    if (member.tag == tag::raw_pixels || member.tag == tag::compressed_pixels) pixels = member;
    if (member.tag == tag::palette) palette = member;
    if (member.tag == tag::palette_description) palette_description = member;
  }
  // An empty result lets first_raster try the next general group. A failure after this point
  // throws, and so ends the search.
  if (!description || !pixels) return std::nullopt;

  RasterImage raster = {read_description(directory, *description), {}, std::nullopt};
  // This must come before the plain read, which would refuse pixels that exist only under their
  // special tag.
  if (directory.has(special(*pixels))) {
    find_coded_pixels(directory, *pixels, raster);
  } else {
    raster.pixels = directory.read(*pixels).rest();
  }
  if (palette && raster.description.channels == 1) {
    // A palette without a description is taken to be a list of triples.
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

// The reference of the pixels also finds their dimensions, which must exist, and their palette,
// which need not.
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

// The order sets the precedence: raster groups, then old rasters, then general groups. A raster
// group must hold a picture, so an incomplete first one is an error. A general group may hold
// anything, so one without a picture is passed over.
RasterImage first_raster(const Directory& directory) {
  if (const auto groups = directory.all_of({tag::group}); !groups.empty()) {
    if (const auto raster = read_group(directory, groups.front())) return *raster;
    throw corrupt("its raster image has no description or no pixels");
  }
  const auto old_rasters =
      directory.all_of({tag::old_raw_pixels, tag::old_run_length_pixels, tag::old_imcomp_pixels});
  if (!old_rasters.empty()) return read_old_raster(directory, old_rasters.front());

  // A look at a group is a search of the directory, so the number of looks is bounded.
  constexpr std::size_t max_groups = 1000;
  auto groups = directory.all_of({tag::general_group});
  groups.resize(std::min(groups.size(), max_groups));
  for (const Name group : groups) {
    if (const auto raster = read_group(directory, group)) return *raster;
  }
  throw unsupported("an HDF file in which no raster image is found");
}

// The top bit of a code marks a repeat and the other seven give the count before the bias. Without
// bias, 0x85 0x07 writes five sevens and 0x03 copies three bytes; with the biases 3 and 1 these
// codes stand for eight and four. Runs may cross rows, and a count of zero writes nothing but
// still uses up its code byte.
void expand_runs(const RasterImage& raster, std::span<std::uint8_t> samples) {
  ByteReader reader(raster.pixels, std::endian::big);
  while (!samples.empty()) {
    const unsigned code = reader.u8();
    const bool repeat = code >= 0x80;
    const unsigned count = code % 0x80 + (repeat ? raster.repeat_bias : raster.literal_bias);
    // This must precede the writes, because first() and subspan() do not check their bounds.
    if (count > samples.size()) throw corrupt("a run goes past the end of the picture");
    if (repeat) {
      std::ranges::fill(samples.first(count), reader.u8());
    } else {
      std::ranges::copy(reader.take(count), samples.begin());
    }
    samples = samples.subspan(count);
  }
}

// The samples in the order in which they are stored.
Image decompress(const RasterImage& raster) {
  const auto [width, height, channels, interlace, compression] = raster.description;
  const Bytes data = raster.pixels;
  check_dimensions(width, height);
  if (compression == tag::colour_jpeg || compression == tag::grey_jpeg) {
    Image image = decode_jpeg(data);
    if (image.width() != width || image.height() != height || image.channels() != channels) {
      throw corrupt("its JPEG data do not match their description");
    }
    return image;
  }
  // An old raster in IMCOMP coding is found and described like the others, and is turned down only
  // here.
  if (compression != tag::none && compression != tag::run_length) {
    throw unsupported("HDF compression ", compression);
  }
  // The longest repeat, 0xff with a bias of 3, makes 127 + 3 = 130 samples from two bytes, or 65
  // from each. A change to the biases must be carried over to this number.
  constexpr std::uint64_t max_run_expansion = 65;
  // Comes before the image is allocated, and with a factor of 1 it also keeps the first() below
  // within the data. The width is widened before the product, as 65536 by 65536 would wrap to 0 in
  // 32 bits.
  check_enough_data(data.size(), compression == tag::none ? 1 : max_run_expansion,
                    std::uint64_t{width} * height * channels);
  Image image(width, height, channels, 8);
  if (compression == tag::none) {
    std::ranges::copy(data.first(image.samples().size()), image.samples().begin());
  } else {
    expand_runs(raster, image.samples());
  }
  return image;
}

// For three channels stored by row or by plane; anything but by_row is treated as by plane.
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
  const RasterImage raster = first_raster(Directory(file));
  const Description& description = raster.description;
  Image image = decompress(raster);
  if (raster.palette) image.set_palette(palette_from_triples(*raster.palette));
  // With a single channel the three interlaces mean the same order, so the samples are already in
  // place.
  if (description.channels == 3 && description.interlace != by_pixel) {
    return interleave(image, description.interlace);
  }
  return image;
}

}  // namespace stallscan
