#include <algorithm>
#include <bit>
#include <string_view>
#include <utility>

#include "imaging/formats/formats.h"
#include "imaging/formats/tiff_file.h"

namespace stallscan {
namespace {

// The picture is stored in blocks: tiles, or strips as wide as the picture. A planar file has a
// separate set of blocks for each sample of a pixel.
struct Layout {
  std::uint32_t width;
  std::uint32_t height;
  unsigned photometric;
  unsigned bits;
  unsigned channels;  // the samples that are kept; any after them are alpha and the like
  unsigned planes;
  unsigned block_samples;  // to a pixel
  bool tiled;
  std::uint32_t block_width;
  std::uint32_t block_height;

  std::size_t stride() const { return (std::uint64_t{block_width} * block_samples * bits + 7) / 8; }
};

// Has the JPEG codec turn YCbCr into RGB, and returns what the samples will then mean.
unsigned select_colours(const TiffFile& tiff, bool planar) {
  const auto compression = tiff.field<std::uint16_t>(TIFFTAG_COMPRESSION);
  if (compression == COMPRESSION_OJPEG) throw unsupported("TIFF with old-style JPEG compression");
  // Its codec does not notice missing rows.
  if (compression == COMPRESSION_NEXT) throw unsupported("TIFF with NeXT compression");
  if (!TIFFIsCODECConfigured(compression)) throw unsupported("TIFF compression ", compression);

  const auto photometric = tiff.field<std::uint16_t>(TIFFTAG_PHOTOMETRIC);
  if (photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG && !planar) {
    TIFFSetField(tiff.get(), TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    return PHOTOMETRIC_RGB;
  }
  if (photometric == PHOTOMETRIC_YCBCR) {
    throw unsupported("TIFF in YCbCr that is ", planar ? "planar" : "not JPEG-coded");
  }
  if (photometric >= PHOTOMETRIC_CIELAB && photometric <= PHOTOMETRIC_ITULAB) {
    throw unsupported("TIFF in Lab colours");
  }
  if (photometric == PHOTOMETRIC_SEPARATED) throw unsupported_cmyk();
  if (photometric > PHOTOMETRIC_PALETTE) throw unsupported("TIFF colour model ", photometric);
  return photometric;
}

Layout read_layout(const TiffFile& tiff) {
  Layout layout{};
  layout.width = tiff.field<std::uint32_t>(TIFFTAG_IMAGEWIDTH);
  layout.height = tiff.field<std::uint32_t>(TIFFTAG_IMAGELENGTH);
  check_dimensions(layout.width, layout.height);

  const bool planar = tiff.field<std::uint16_t>(TIFFTAG_PLANARCONFIG) == PLANARCONFIG_SEPARATE;
  layout.photometric = select_colours(tiff, planar);
  const auto format = tiff.field<std::uint16_t>(TIFFTAG_SAMPLEFORMAT);
  if (format != SAMPLEFORMAT_UINT && format != SAMPLEFORMAT_VOID) {
    throw unsupported("TIFF with signed or floating-point samples");
  }
  layout.channels = layout.photometric == PHOTOMETRIC_RGB ? 3 : 1;
  layout.bits = tiff.field<std::uint16_t>(TIFFTAG_BITSPERSAMPLE);
  if (!std::has_single_bit(layout.bits) || layout.bits > 16 ||
      (layout.channels == 3 && layout.bits < 8)) {
    throw unsupported("TIFF with samples of ", layout.bits, " bits");
  }
  const unsigned samples = tiff.field<std::uint16_t>(TIFFTAG_SAMPLESPERPIXEL);
  if (samples < layout.channels) throw corrupt("it has too few samples to a pixel");
  if (samples > 16) throw unsupported("TIFF with ", samples, " samples to a pixel");
  layout.planes = planar ? layout.channels : 1;
  layout.block_samples = planar ? 1 : samples;

  layout.tiled = TIFFIsTiled(tiff.get());
  if (layout.tiled) {
    layout.block_width = tiff.field<std::uint32_t>(TIFFTAG_TILEWIDTH);
    layout.block_height = tiff.field<std::uint32_t>(TIFFTAG_TILELENGTH);
  } else {
    layout.block_width = layout.width;
    layout.block_height = std::min(tiff.field<std::uint32_t>(TIFFTAG_ROWSPERSTRIP), layout.height);
  }
  check_dimensions(layout.block_width, layout.block_height);
  // Blocks can share their data, so the file's size is no bound on the work of decoding them.
  constexpr std::uint64_t max_bytes = std::uint64_t{1} << 34;
  const std::uint64_t blocks = (layout.tiled ? TIFFNumberOfTiles : TIFFNumberOfStrips)(tiff.get());
  if (blocks > max_bytes / (layout.stride() * layout.block_height)) {
    throw unsupported("it is too large; its strips or tiles come to more than 16 GiB");
  }
  // A block that is not there is found now, before the others have filled the memory.
  for (std::uint32_t index = 0; index < blocks; ++index) tiff.stored_block(index);
  return layout;
}

// Copies the kept samples of a block to the part of the image that it covers.
void scatter(Bytes block, const Layout& layout, std::size_t left, std::size_t top, unsigned plane,
             Image& image) {
  const std::size_t columns = std::min<std::size_t>(layout.block_width, layout.width - left);
  const std::size_t rows = std::min<std::size_t>(layout.block_height, layout.height - top);
  const unsigned kept = layout.channels / layout.planes;
  const std::endian order = layout.bits == 16 ? std::endian::native : std::endian::big;
  for (std::size_t y = 0; y < rows; ++y) {
    const Bytes row = block.subspan(y * layout.stride(), layout.stride());
    for (std::size_t x = 0; x < columns; ++x) {
      for (unsigned sample = 0; sample < kept; ++sample) {
        image.set(left + x, top + y, plane + sample,
                  unpack(row, x * layout.block_samples + sample, layout.bits, order));
      }
    }
  }
}

void read_pixels(TiffFile& tiff, const Layout& layout, Image& image) {
  const std::size_t stride = layout.stride();
  const bool in_place =
      !layout.tiled && layout.bits >= 8 && layout.block_samples == layout.channels;
  Buffer<std::uint8_t> block(in_place ? 0 : stride * layout.block_height);
  for (std::uint16_t plane = 0; plane < layout.planes; ++plane) {
    for (std::uint32_t top = 0; top < layout.height; top += layout.block_height) {
      for (std::uint32_t left = 0; left < layout.width; left += layout.block_width) {
        // Tiles are padded to their full size; the last strip is not.
        const std::size_t rows =
            layout.tiled ? layout.block_height : std::min(layout.block_height, layout.height - top);
        const std::uint32_t index = layout.tiled ? TIFFComputeTile(tiff.get(), left, top, 0, plane)
                                                 : TIFFComputeStrip(tiff.get(), top, plane);
        const auto out = in_place ? image.samples().subspan(top * stride) : block.span();
        tiff.read_block(index, out.first(rows * stride), stride);
        if (!in_place) scatter(out, layout, left, top, plane, image);
      }
    }
  }
}

Palette read_colour_map(const TiffFile& tiff, unsigned bits) {
  std::uint16_t *red, *green, *blue;
  if (!TIFFGetField(tiff.get(), TIFFTAG_COLORMAP, &red, &green, &blue)) {
    throw corrupt("its palette is missing");
  }
  Palette palette;
  for (std::size_t i = 0; i < std::size_t{1} << bits; ++i) {
    palette.push_back({red[i], green[i], blue[i]});
  }
  // Early writers stored 8-bit colours as they were, in the low bytes.
  if (std::ranges::all_of(palette, [](Colour colour) { return std::ranges::max(colour) < 256; })) {
    for (Colour& colour : palette) {
      for (std::uint16_t& sample : colour) sample = full_range(sample, 8);
    }
  }
  restore_8_bit_colours(palette);
  return palette;
}

}  // namespace

bool is_tiff(Bytes head) {
  using namespace std::string_view_literals;
  return starts_with(head, "II*\0"sv) || starts_with(head, "MM\0*"sv) ||  // and BigTIFF:
         starts_with(head, "II+\0"sv) || starts_with(head, "MM\0+"sv);
}

Image decode_tiff(Bytes file) {
  TiffFile tiff(file);
  const Layout layout = read_layout(tiff);
  Image image(layout.width, layout.height, layout.channels, std::max(layout.bits, 8u));
  read_pixels(tiff, layout, image);

  if (layout.photometric == PHOTOMETRIC_PALETTE) {
    image.set_palette(read_colour_map(tiff, layout.bits));
  } else if (layout.photometric == PHOTOMETRIC_MINISWHITE || layout.bits < 8) {
    Palette greys = grey_ramp(layout.bits);
    if (layout.photometric == PHOTOMETRIC_MINISWHITE) std::ranges::reverse(greys);
    image.set_palette(std::move(greys));
  }
  return image;
}

}  // namespace stallscan
