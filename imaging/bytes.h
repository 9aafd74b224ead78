#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "imaging/decode_error.h"

namespace stallscan {

using Bytes = std::span<const std::uint8_t>;

inline bool starts_with(Bytes bytes, std::string_view signature) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())
      .starts_with(signature);
}

// Value number `index` of a row packed with values of 1, 2, 4, 8, 16, 24 or 32 bits. In big-endian
// order the most significant part comes first: a value's high byte, or a byte's high bits. The
// caller has checked that the row is long enough.
inline std::uint32_t unpack(Bytes row, std::size_t index, unsigned bits,
                            std::endian order = std::endian::big) {
  const std::size_t first = index * bits / 8;
  if (bits < 8) {
    const auto offset = static_cast<unsigned>(index * bits % 8);
    const unsigned shift = order == std::endian::big ? 8 - bits - offset : offset;
    return std::uint32_t{row[first]} >> shift & ((1u << bits) - 1);
  }
  std::uint32_t value = 0;
  for (unsigned count = bits / 8, i = 0; i < count; ++i) {
    value = value << 8 | row[first + (order == std::endian::big ? i : count - 1 - i)];
  }
  return value;
}

// A cursor over the bytes of a file. Going past their end throws cut_short().
class ByteReader {
 public:
  ByteReader(Bytes bytes, std::endian order) : rest_(bytes), order_(order) {}

  Bytes rest() const { return rest_; }

  Bytes take(std::uint64_t count) {
    if (count > rest_.size()) throw cut_short();
    const Bytes taken = rest_.first(count);
    rest_ = rest_.subspan(count);
    return taken;
  }

  ByteReader& skip(std::uint64_t count) {
    take(count);
    return *this;
  }

  std::uint8_t u8() { return take(1)[0]; }
  std::uint16_t u16() { return static_cast<std::uint16_t>(unpack(take(2), 0, 16, order_)); }
  std::uint32_t u32() { return unpack(take(4), 0, 32, order_); }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  std::uint64_t u64() {
    const std::uint64_t first = u32(), second = u32();
    return order_ == std::endian::big ? first << 32 | second : second << 32 | first;
  }

 private:
  Bytes rest_;
  std::endian order_;
};

// Throws cut_short() unless `stored` bytes, each of which can stand for at most `expansion`, are
// enough for `needed`. This stops a small file that claims a huge picture before any memory is
// used.
inline void check_enough_data(std::uint64_t stored, std::uint64_t expansion, std::uint64_t needed) {
  if (stored < needed / expansion) throw cut_short();
}

}  // namespace stallscan
