#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "imaging/imread.h"
#include "tests/support.h"

namespace stallscan {

inline const std::filesystem::path fixture_folder = source_folder / "tests/imaging/fixtures";

inline std::string fixture(const std::string& name) {
  return read_file(fixture_folder / name);
}

// The names of all fixtures that hold a picture that is read; see make-fixtures.
inline std::vector<std::string> encodings() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(fixture_folder)) {
    const std::string name = entry.path().filename();
    if (!name.ends_with(".ppm") && !name.starts_with("refused")) names.push_back(name);
  }
  return names;
}

// Decodes from a block of just the file's size, so that the sanitizer sees any read past its end.
inline Image decode(const std::string& file) {
  return decode_image(std::vector<std::uint8_t>(file.begin(), file.end()));
}

// The colours of all pixels, row by row.
inline std::vector<Colour> colours_of(const Image& image) {
  const auto sample = [&](std::size_t i) -> std::uint16_t {
    return image.depth() == 8 ? image.samples()[i] : image.samples<std::uint16_t>()[i];
  };
  std::vector<Colour> colours(image.width() * image.height());
  for (std::size_t i = 0; i < colours.size(); ++i) {
    for (unsigned c = 0; c < 3; ++c) {
      const std::uint16_t value = sample(image.channels() == 3 ? 3 * i + c : i);
      colours[i][c] = !image.palette().empty() ? image.palette()[value][c]
                      : image.depth() == 8     ? static_cast<std::uint16_t>(257 * value)
                                               : value;
    }
  }
  return colours;
}

// The bytes of pairs of hexadecimal digits, which blanks may group.
inline std::string hex(std::string digits) {
  std::erase(digits, ' ');
  std::string bytes;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// A fixture with some bytes written over.
inline std::string patched(const std::string& name, std::size_t offset, const std::string& digits) {
  const std::string bytes = hex(digits);
  return fixture(name).replace(offset, bytes.size(), bytes);
}

// The baseline JPEG with some bytes between its scan and its end mark.
inline std::string jpeg_with_scan_trailer(const std::string& bytes) {
  std::string file = fixture("lossy-baseline.jpg");
  return file.insert(file.size() - 2, bytes);
}

// The JPEG with restart intervals, with some bytes before each of its restart markers.
inline std::string jpeg_with_interval_trailers(const std::string& bytes) {
  std::string file;
  for (const char byte : fixture("lossygrey-restarts.jpg")) {
    if (file.ends_with('\xff') && (byte & 0xf8) == 0xd0) file.insert(file.size() - 1, bytes);
    file += byte;
  }
  return file;
}

inline std::string u32(std::size_t value, std::endian order = std::endian::little) {
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(value >> shift);
  if (order == std::endian::big) std::ranges::reverse(bytes);
  return bytes;
}

// A little-endian TIFF fixture in which some tags have a new, single value.
inline std::string retagged(const std::string& name,
                            const std::map<std::uint16_t, std::uint32_t>& values) {
  std::string file = fixture(name);
  const Bytes bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
  ByteReader directory(bytes, std::endian::little);
  directory.skip(unpack(bytes, 1, 32, std::endian::little));
  for (unsigned count = directory.u16(); count > 0; --count, directory.skip(10)) {
    const auto value = values.find(directory.u16());
    if (value == values.end()) continue;
    file.replace(file.size() - directory.rest().size(), 10,
                 hex("0400 01000000") + u32(value->second));
  }
  return file;
}

// A BMP with the palette black, white, red.
inline std::string bitmap(std::uint32_t width, std::int32_t height, unsigned bits,
                          unsigned compression, const std::string& data) {
  return "BM" + u32(0) + u32(0) + u32(66) + u32(40) + u32(width) +
         u32(static_cast<std::uint32_t>(height)) + u32(bits << 16 | 1) + u32(compression) +
         std::string(12, '\0') + u32(3) + u32(0) + hex("00000000 ffffff00 0000ff00" + data);
}

}  // namespace stallscan
