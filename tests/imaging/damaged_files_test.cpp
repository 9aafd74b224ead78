/*
 * Tests that damaged or unsupported picture files end in a DecodeError of the right kind, not in a
 * wrong picture or a huge allocation. The helpers build small files or alter fixtures, and the
 * tests pass the bytes to decode. One table pairs kinds of damage with the start of the message.
 * The other tests cut files at successive lengths, flip single bits, and claim enormous sizes
 * while watching the peak memory of the process.
 */
#include <sys/resource.h>
#include <zlib.h>

#include "tests/imaging/fixtures.h"

namespace stallscan {
namespace {

using testing::StartsWith;

std::string png_chunk(const std::string& type, const std::string& data) {
  // The CRC covers the type and the data, while the length before them counts the data alone.
  const std::string body = type + data;
  const uLong crc = crc32_z(0, reinterpret_cast<const Bytef*>(body.data()), body.size());
  return u32(data.size(), std::endian::big) + body + u32(crc, std::endian::big);
}

// An 8-bit PNG whose first row, if it is grey, is the one pixel 0x80.
std::string png(unsigned width, unsigned height, const char* type, const char* adler = "00820081") {
  const std::string size = u32(width, std::endian::big) + u32(height, std::endian::big);
  // The compressed stream is split over two IDAT chunks, so its checksum can be replaced
  // separately. For the row's bytes 00 80, Adler-32 has the sums 1 + 0x80 = 0x81 and 1 + 0x81 =
  // 0x82, hence the default 00820081. The row count in the header does not change the data, so a
  // height of 2 leaves a row missing.
  return hex("89504e470d0a1a0a") + png_chunk("IHDR", size + hex(concat("08", type, "000000"))) +
         png_chunk("IDAT", hex("7801 01 0200 fdff 0080")) + png_chunk("IDAT", hex(adler)) +
         png_chunk("IEND", "");
}

// The JPEG fixture with its last scan left out, but still with its end mark.
std::string without_last_scan(const std::string& name) {
  const std::string file = fixture(name);
  // Within a scan's coded data a byte ff is followed by 00 or a restart marker, so the last ff da
  // is the start of a scan and not part of its data.
  return file.substr(0, file.rfind("\xff\xda")) + "\xff\xd9";
}

// The JPEG fixture with nothing but zeros from `offset` up to its end mark.
std::string wiped_from(const std::string& name, std::size_t offset) {
  // With the end mark in place the file does not look cut off, so the damage has to show in the
  // data itself.
  return fixture(name).substr(0, offset) + std::string(1000, '\0') + "\xff\xd9";
}

std::string with_last_scan_repeated(const std::string& name, int count) {
  std::string file = fixture(name);
  // The scan reaches from its marker to just before the two-byte end mark. Copies go in ahead of
  // it, so `start` stays valid, and a count of 600 makes 601 scans in a row.
  const std::size_t start = file.rfind("\xff\xda");
  const std::string scan = file.substr(start, file.size() - 2 - start);
  while (count-- > 0) file.insert(start, scan);
  return file;
}

// TIFF tag numbers for use with retagged, which changes entries the fixture already has. A tag
// that the fixture lacks is skipped without notice.
constexpr std::uint16_t width_tag = 256, height_tag = 257, compression_tag = 259,
                        photometric_tag = 262, offsets_tag = 273, samples_tag = 277,
                        rows_per_strip_tag = 278, byte_counts_tag = 279, colour_map_tag = 320,
                        tile_width_tag = 322;

TEST(DamagedFiles, AreRefusedWithTheKindOfDamage) {
  // The helper's undamaged picture has to decode, or the PNG cases below would prove nothing about
  // their damage.
  ASSERT_NO_THROW(decode(png(1, 1, "00")));
  // Only the start of a message is compared, so a bare "is corrupt" accepts any detail after it.
  // Among the BMP cases, INT32_MIN is a height with no positive counterpart in 32 bits, and the
  // run 0501 puts five pixels into a row of two.
  const std::pair<std::string, const char*> cases[] = {
      {"", "is empty"},
      {"P6 1 1 255 abc", "is not an image"},

      {png(1, 2, "00"), "is cut short"},
      {png(1, 1, "00", "00820082"), "is corrupt: IDAT: incorrect data check"},
      {patched("mono-1.png", 18, "01"), "is corrupt: IHDR: CRC error"},
      {png(32768, 32769, "00"), "is unsupported: it is too large"},

      {fixture("lossy-baseline.jpg").substr(0, 800) + "\xff\xd9", "is cut short"},
      {jpeg_with_scan_trailer("the rest of a scan that was decoded astray"), "is corrupt"},
      {jpeg_with_interval_trailers("the rest of an interval that was decoded astray"),
       "is corrupt"},
      {wiped_from("lossy-baseline.jpg", 800), "is corrupt"},
      {wiped_from("lossy-progressive.jpg", 800), "is corrupt"},
      {patched("lossy-baseline.jpg", 960, "ff00 ff00 ff00 ff00"),
       "is corrupt: Corrupt JPEG data: bad Huffman code"},
      {patched("lossygrey-restarts.jpg", fixture("lossygrey-restarts.jpg").find("\xff\xd0"),
               "ffd4"),
       "is corrupt: Corrupt JPEG data: found marker 0xd4 instead of RST0"},
      // From the fuzzer: a progressive header alone had gigabytes set aside.
      {hex("ffd8 ffc2 000b 08 8000 8000 01 011100 ffda 0008 01 0100 000000"), "is cut short"},
      {without_last_scan("lossy-three-scans.jpg"), "is cut short"},
      {with_last_scan_repeated("lossy-three-scans.jpg", 600), "is unsupported"},
      {patched("lossy-baseline.jpg", 162, "0c"), "is unsupported"},  // 12 bits
      {fixture("refused-cmyk.jpg"), "is unsupported: it is a four-colour (CMYK) image"},
      {fixture("refused-arithmetic.jpg"), "is unsupported"},

      {retagged("lossy-ycbcr.tif", {{byte_counts_tag, 200}}), "is cut short"},
      // The same with zeros for the scan's parameters, which draw libjpeg's first warning.
      {retagged("lossy-ycbcr.tif", {{byte_counts_tag, 200}}).replace(40, 3, hex("000000")),
       "is corrupt"},
      {retagged("lossy-ycbcr.tif", {{width_tag, 40}}), "is corrupt"},
      {retagged("mono-g4.tif", {{height_tag, 30}, {rows_per_strip_tag, 30}}), "is cut short"},
      {retagged("mono-g4.tif", {{offsets_tag, 0}}), "is corrupt"},
      {retagged("mono-g4.tif", {{offsets_tag, 0}, {byte_counts_tag, 0}}),
       "is unsupported: a sparse"},
      {retagged("colour-lzw.tif", {{height_tag, 30}}), "is corrupt"},  // too few strips
      {retagged("mono-g3-tiles.tif", {{height_tag, 40}}), "is corrupt"},
      {retagged("grey-2-white-is-zero.tif", {{compression_tag, 32766}}),
       "is unsupported: TIFF with NeXT"},
      {retagged("mono-g4.tif", {{compression_tag, 1234}}), "is unsupported"},
      {retagged("colour-lzw.tif", {{photometric_tag, 6}}), "is unsupported: TIFF in YCbCr"},
      {retagged("colour-lzw.tif", {{photometric_tag, 8}}), "is unsupported: TIFF in Lab"},
      {retagged("colour-lzw.tif", {{photometric_tag, 4}}), "is unsupported"},
      {retagged("colour-lzw.tif", {{samples_tag, 1}}), "is corrupt: it has too few samples"},
      {retagged("colour-palette.tif", {{colour_map_tag, 0}}), "is corrupt"},
      {retagged("mono-g3-tiles.tif", {{tile_width_tag, 1 << 30}}), "is unsupported"},
      // From the fuzzer: so many samples made a strip of gigabytes out of a small picture.
      {retagged("mono-g4.tif", {{samples_tag, 65281}}), "is unsupported"},
      {patched("mono-jbig.tif", 12, "ffffffff ffffffff"), "is corrupt: its JBIG data"},
      {fixture("refused-cmyk.tif"), "is unsupported: it is a four-colour (CMYK) image"},
      {fixture("refused-float.tif"), "is unsupported"},

      {bitmap(0, 1, 8, 0, ""), "is corrupt"},
      {bitmap(1, INT32_MIN, 8, 0, ""), "is unsupported: it is too large"},
      {bitmap(1, 1, 8, 0, "03000000"), "is corrupt: it uses colour 3 of a palette with 3"},
      {bitmap(2, 1, 8, 1, "0501 0001"), "is corrupt: a run"},
      {bitmap(2, 1, 8, 1, "0002 0002"), "is corrupt: a jump"},
      {bitmap(2, 2, 8, 1, "0201 0000"), "is cut short"},
      {bitmap(1, 1, 24, 4, "00000000"), "is unsupported"},
      {patched("pure-565.bmp", 54, "00fc"), "is corrupt: its colour masks"},
      {patched("pure-565.bmp", 54, "00e8"), "is corrupt: a colour mask has a gap"},

      {patched("colour-24.pcx", 66, "1200"), "is corrupt: its rows are too short"},
      {patched("grey-2-packed.pcx", 16, "000000 600000 000000 000000"), "is unsupported"},
      {patched("colour-24.pcx", 65, "02"), "is unsupported"},

      {patched("colour-8.xwd", 48, "00000000"), "is corrupt: its rows are too short"},
      {patched("colour-8.xwd", 8, "00000001"), "is unsupported"},
      {patched("colour-8.xwd", 76, "00000000"), "is unsupported"},

      {patched("grey-raw.hdf", 6, "00000004"), "is corrupt: its directory leads back"},
      {patched("grey-raw.hdf", 22, "412e"), "is unsupported"},  // special storage
      {patched("grey-raw.hdf", 618, "14"), "is unsupported"},   // signed samples
      {patched("grey-raw.hdf", 628, "12"), "is cut short"},     // one more row
      {patched("lossy-jpeg.hdf", 1291, "12"), "is corrupt"},
      {patched("colour-run-length.hdf", 1302, "01"), "is corrupt: a run"},
  };
  for (int number = 0; const auto& test : cases) {
    // The number is the failing case's place in the table, counted from 1.
    SCOPED_TRACE(++number);
    EXPECT_THAT(error_of([&] { decode(test.first); }), StartsWith(test.second));
  }
}

TEST(DamagedFiles, AreNeverTakenForAPictureWhereverTheyAreCut) {
  for (const std::string& name : encodings()) {
    const std::string file = fixture(name);
    const auto whole = colours_of(decode(file));
    // Lengths run from 16 bytes to one short of the whole file. A cut may still give the complete
    // picture if only later bytes are lost; otherwise the message has to be exactly "is cut
    // short", without further detail.
    for (std::size_t size = 16; size < file.size(); ++size) {
      try {
        // What follows the first picture is not missed.
        ASSERT_EQ(colours_of(decode(file.substr(0, size))), whole) << name << " cut at " << size;
      } catch (const DecodeError& error) {
        ASSERT_STREQ(error.what(), "is cut short") << name << " cut at " << size;
      }
    }
  }
}

TEST(DamagedFiles, NeverGetWrongPixelsPastADeflateChecksum) {
  const std::string file = fixture("colour-deflate-reversed-bits.tif");
  const auto whole = colours_of(decode(file));
  // The range starts after the 8-byte TIFF header, which no checksum covers, and ends before byte
  // 150.
  for (std::size_t bit = 8 * 8; bit < 8 * 150; ++bit) {  // within the first strip
    std::string damaged = file;
    // Bit 77, for example, is bit 5 of byte 9, as 77 / 8 is 9 with 5 left over.
    damaged[bit / 8] ^= static_cast<char>(1 << bit % 8);
    try {
      // A flipped bit may leave the picture as it was or be refused, but it must not change a
      // colour.
      ASSERT_EQ(colours_of(decode(damaged)), whole) << "bit " << bit;
    } catch (const DecodeError&) {
    }
  }
}

long peak_kibibytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux reports this in KiB. It is the highest use so far and does not fall when memory is
  // freed.
  return usage.ru_maxrss;
}

TEST(DamagedFiles, ThatClaimAHugePictureFailWithoutUsingItsMemory) {
  // With as many rows per strip as there are rows, a single strip has to hold the whole picture.
  const std::map<std::uint16_t, std::uint32_t> one_huge_strip = {
      {width_tag, 32768}, {height_tag, 32768}, {rows_per_strip_tag, 32768}};
  std::string huge_jpeg_in_tiff = retagged("lossy-ycbcr.tif", one_huge_strip);
  // The JPEG data inside the TIFF states its own size, which has to agree with the tags, or the
  // mismatch could be refused before the size matters. Height and width follow the marker (2
  // bytes), the segment length (2) and the sample precision (1), hence the 5.
  huge_jpeg_in_tiff.replace(huge_jpeg_in_tiff.find("\xff\xc0") + 5, 4, hex("8000 8000"));

  const std::string files[] = {
      png(32768, 32768, "02"),
      png(1 << 30, 1, "06"),
      patched("lossy-baseline.jpg", 163, "8000 8000") + std::string(1 << 20, '\0'),
      patched("lossy-progressive.jpg", 163, "8000 8000") + std::string(1 << 20, '\0'),
      retagged("colour-lzw.tif", one_huge_strip),
      retagged("mono-g4.tif", one_huge_strip),
      retagged("mono-g4.tif", {{width_tag, 1 << 28}, {height_tag, 1}}),
      huge_jpeg_in_tiff,
      retagged("mono-g3-tiles.tif", {{width_tag, 32768}, {height_tag, 32768}}),
      bitmap(32768, 32768, 24, 0, "00"),
      bitmap(32768, 32768, 8, 1, "0001"),
      patched("colour-24.pcx", 8, "ff7f ff7f").replace(66, 2, hex("0080")),
      patched("colour-8.xwd", 16, "00000013 03000000"),
      patched("colour-run-length.hdf", 1299, "00008000 00008000"),
  };
  // Taken once the files are built, so that their own memory is not counted as growth.
  const long before = peak_kibibytes();
  for (int number = 0; const std::string& file : files) {
    SCOPED_TRACE(++number);
    EXPECT_THROW(decode(file), DecodeError);
    // A picture would take 1 to 3 GiB. AddressSanitizer's book-keeping takes an eighth of that.
    ASSERT_LT(peak_kibibytes() - before, 900 * 1024);
  }
}

}  // namespace
}  // namespace stallscan
