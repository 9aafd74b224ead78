#pragma once

#include <cstdint>
#include <string>

namespace bench {

// A picture of grainy asphalt, ruled all over into spaces by white markings.
struct Lot {
  std::uint32_t width, height;
  std::uint32_t space_width, space_height;  // with their markings

  std::uint32_t spaces_to_a_line() const { return width / space_width; }
};

void write_jpeg(const Lot& lot, const std::string& name);  // of quality 90
void write_png(const Lot& lot, const std::string& name);
void write_tiff(const Lot& lot, const std::string& name);  // LZW

// The guide lines slope a little, like any drawn by hand. They take the rows of spaces in turn.
void write_guide_lines(const Lot& lot, const std::string& image_name, std::uint32_t count);

}  // namespace bench
