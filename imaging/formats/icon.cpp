// Icons and cursors, which differ only in a number of their header.

#include <bit>

#include "imaging/formats/formats.h"

namespace stallscan {

bool is_icon(Bytes head) {
  if (head.size() < 6) return false;
  ByteReader reader(head, std::endian::little);
  const unsigned reserved = reader.u16();
  const unsigned type = reader.u16();
  const unsigned entry_count = reader.u16();
  return reserved == 0 && (type == 1 || type == 2) && entry_count > 0;
}

Image decode_icon(Bytes file) {
  // What the directory says of the first picture, the picture's own header says better.
  ByteReader directory(file, std::endian::little);
  const std::uint32_t size = directory.skip(14).u32();
  const std::uint32_t offset = directory.u32();
  // Some writers leave the header or the mask out of the size, so it is only a least size.
  const Bytes entry = ByteReader(file, std::endian::little).skip(offset).rest();
  if (entry.size() < size) throw cut_short();
  return is_png(entry) ? decode_png(entry) : decode_icon_bitmap(entry);
}

}  // namespace stallscan
