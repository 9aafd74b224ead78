#include <zlib.h>

#include "tests/imaging/fixtures.h"

namespace stallscan {
namespace {

using Encodings = InTemporaryFolder;

std::vector<Colour> colours_of_ppm(const std::string& name) {
  std::istringstream file(fixture(name));
  std::string magic;
  std::size_t width, height, full_scale;
  (file >> magic >> width >> height >> full_scale).get();
  std::vector<Colour> colours(width * height);
  for (Colour& colour : colours) {
    for (std::uint16_t& sample : colour) {
      const int high = file.get();
      sample = static_cast<std::uint16_t>(high << 8 | (full_scale == 255 ? high : file.get()));
    }
  }
  return colours;
}

TEST_F(Encodings, AllGiveThePictureThatWasSavedWhateverTheFileIsCalled) {
  ASSERT_FALSE(encodings().empty());
  for (const std::string& name : encodings()) {
    SCOPED_TRACE(name);
    const auto expected = colours_of_ppm(name.substr(0, name.find('-')) + ".ppm");
    for (const std::string& saved_as : {name, {"picture"}, {"picture.XWD"}, {"picture.ico"}}) {
      write_file(saved_as, fixture(name));
      const Image image = imread(saved_as);
      EXPECT_EQ(image.width(), 19u);
      EXPECT_EQ(colours_of(image), expected);
    }
  }
}

TEST_F(Encodings, HarmlessOdditiesChangeNothingAndPrintNothing) {
  const std::pair<const char*, std::string> cases[] = {
      {"mono-1.png", fixture("mono-1.png").insert(33, hex("00000001 69434350 00 00000000"))},
      {"mono-1.png", fixture("mono-1.png") + "trailing text"},
      {"lossy-baseline.jpg", fixture("lossy-baseline.jpg").insert(20, "padding")},
      {"lossy-baseline.jpg", jpeg_with_scan_trailer(std::string(100, '\0'))},
      {"lossygrey-restarts.jpg", jpeg_with_interval_trailers(hex("00000000"))},
      {"colour-8.pcx", fixture("colour-8.pcx") + "\x1a"},
      {"colour-4.cur", patched("colour-4.cur", 14, "cc00")},  // the size of the pixels alone
      {"lossy-baseline.jpg", patched("lossy-baseline.jpg", 11, "02")},  // JFIF version 2
      {"colour-lzw.tif", patched("colour-lzw.tif", 578, "feca")},       // an unknown tag
      {"colour-lzw.tif", retagged("colour-lzw.tif", {{296, 99}})},      // an unknown unit
      {"mono-1.pcx", patched("mono-1.pcx", 16, "000000 000000")},       // a blank palette
  };
  for (const auto& [name, file] : cases) {
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(EXPECT_EQ(colours_of(decode(file)), colours_of(decode(fixture(name))))) << name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

// One row with units of 16 bits. The map gives the colours of pixel values 0, 1, ...
std::string window_dump(unsigned width, unsigned bits, std::endian byte_order,
                        std::endian bit_order, unsigned visual_class,
                        const std::vector<std::string>& map, const std::string& row,
                        std::endian header_order = std::endian::big) {
  const std::size_t big_bytes = byte_order == std::endian::big;
  const std::size_t big_bits = bit_order == std::endian::big;
  std::string file;
  // clang-format off
  for (const std::size_t field : std::initializer_list<std::size_t>{
           100, 7, 2, bits, width, 1, 0, big_bytes, 16, big_bits, 8, bits, hex(row).size(),
           visual_class, 4, 2, 1, 8, map.size(), map.size(), 0, 0, 0, 0, 0}) {
    file += u32(field, header_order);
  }
  // clang-format on
  for (std::size_t i = 0; i < map.size(); ++i) file += u32(i, header_order) + hex(map[i] + "0700");
  return file + hex(row);
}

// None of the encoders at hand writes these, so they are assembled from the formats' definitions.
TEST_F(Encodings, RareLayoutsGiveTheirPixels) {
  constexpr auto big = std::endian::big, little = std::endian::little;
  const std::string black = "000000000000", white = "ffffffffffff", red = "ffff00000000";
  const std::pair<std::string, std::string> cases[] = {
      // BMP: top-down; RLE4 with a run and a padded literal; RLE8 with a jump and an early end.
      {bitmap(2, -2, 8, 0, "0102 0000  0001 0000"), "#r.#"},
      {bitmap(8, 1, 4, 2, "0312 0005 22102000 0001"), "#r#rr#.r"},
      {bitmap(3, 4, 8, 1, "0101 0002 0101 0102 0000 0201 0001"), "...##...r#.."},
      // Without masks, 16 bits are five to a colour and a spare one.
      {bitmap(4, 1, 16, 0, "007c ff7f 0080 00fc"), "r#.r"},
      // Window dumps: single bits in all four orders, nibbles in both.
      {window_dump(10, 1, big, big, 0, {black, white}, "c040"), "##.......#"},
      {window_dump(10, 1, little, big, 0, {black, white}, "40c0"), "##.......#"},
      {window_dump(10, 1, little, little, 0, {black, white}, "0302"), "##.......#"},
      {window_dump(10, 1, big, little, 0, {black, white}, "0203"), "##.......#"},
      {window_dump(3, 4, big, little, 3, {black, white, red}, "1220"), "#rr"},
      {window_dump(3, 4, little, big, 3, {black, white, red}, "2102", little), "#rr"},
      // Direct colour through a map that inverts, and 16-bit indices.
      {window_dump(3, 8, big, big, 5, {white, black}, "000307"), "#r."},
      {window_dump(2, 16, little, big, 3, {black, white, red}, "0200 0100"), "r#"},
      // PCX: a grey picture with no palette, and the longest run, from one row into the next.
      {hex("0a050108 0000 0000 1f00 0100") + std::string(53, '\0') + hex("01 2000 0200") +
           std::string(58, '\0') + hex("ffff 00"),
       std::string(63, '#') + '.'},
      // HDF: the longest repeat and a long literal, and a palette that starts black, white, red.
      {patched("colour-run-length.hdf", 294, "ff01 45" + std::string(2 * 69, '0') + "ff02")
           .replace(527, 9, hex("000000 ffffff ff0000")),
       std::string(127, '#') + std::string(69, '.') + std::string(127, 'r')},
  };
  const std::map<Colour, char> letters = {
      {{0, 0, 0}, '.'}, {{65535, 65535, 65535}, '#'}, {{65535, 0, 0}, 'r'}};
  for (const auto& [file, expected] : cases) {
    std::string pixels;
    for (const Colour& colour : colours_of(decode(file))) pixels += letters.at(colour);
    EXPECT_EQ(pixels, expected);
  }
}

TEST_F(Encodings, ADeflatedLastStripMayBePadded) {
  auto expected = colours_of_ppm("colour.ppm");
  expected.resize(19 * 15);
  EXPECT_EQ(colours_of(decode(retagged("colour-deflate-reversed-bits.tif", {{257, 15}}))),
            expected);
}

TEST_F(Encodings, ADeflatedStripMayBeLong) {
  std::vector<Bytef> samples(19 * 3 * 2000), strip(2 * samples.size());
  std::ranges::generate(samples, [i = 0]() mutable { return static_cast<Bytef>(++i % 251); });
  uLongf size = strip.size();
  ASSERT_EQ(compress2(strip.data(), &size, samples.data(), samples.size(), Z_NO_COMPRESSION), Z_OK);
  // One Deflate strip of 2,000 rows, after the end of the fixture.
  const auto offset = static_cast<std::uint32_t>(fixture("colour-lzw.tif").size());
  std::string file =
      retagged("colour-lzw.tif", {{257, 2000}, {259, 8}, {273, offset}, {278, 2000}, {279, size}});
  file.append(reinterpret_cast<const char*>(strip.data()), size);
  const Image image = decode(file);
  EXPECT_TRUE(std::ranges::equal(image.samples(), samples));
}

TEST_F(Encodings, BitFieldsScaleToTheNearestLevelAndWideOnesKeep16Bits) {
  // Red, green and blue are 3 of 31, 11 of 63 and 28 of 31.
  EXPECT_EQ(colours_of(decode(patched("pure-565.bmp", 138 + 16 * 40, "7c19")))[0],
            colour_from_bytes(25, 45, 230));
  // Without masks they are 3, 11 and 28 of 31.
  EXPECT_EQ(colours_of(decode(bitmap(1, 1, 16, 0, "7c0d 0000")))[0],
            colour_from_bytes(25, 90, 230));
  // Ten bits each, with the values 511, 512 and 1023; the masks take the palette's place.
  const std::string masks = hex("0000f03f 00fc0f00 ff030000");
  EXPECT_EQ(colours_of(decode(bitmap(1, 1, 32, 3, "ff03f81f").replace(54, 12, masks)))[0],
            (Colour{32735, 32800, 65535}));
}

}  // namespace
}  // namespace stallscan
