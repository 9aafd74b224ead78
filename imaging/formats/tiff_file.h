#pragma once

#include <tiffio.h>

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <span>

#include "imaging/bytes.h"

namespace stallscan {

// libtiff on a file in memory, at its first page. Whatever the library has to say stays here: it
// becomes an exception if it bears on the pixels, and is dropped if not.
class TiffFile {
 public:
  explicit TiffFile(Bytes file);
  TiffFile(const TiffFile&) = delete;
  TiffFile& operator=(const TiffFile&) = delete;

  TIFF* get() const { return tiff_.get(); }

  // A tag's value or its default. `Value` must be the very type that libtiff has for the tag.
  template <class Value>
  Value field(std::uint32_t tag) const {
    Value value{};
    if (!TIFFGetFieldDefaulted(get(), tag, &value)) throw corrupt("it lacks TIFF tag ", tag);
    return value;
  }

  // The coded bytes of a strip or a tile. Throws a DecodeError if they are not in the file.
  Bytes stored_block(std::uint32_t index) const;

  // Decodes a strip or a tile, which fills `out` with rows of `stride` bytes.
  void read_block(std::uint32_t index, std::span<std::uint8_t> out, std::size_t stride);

 private:
  static int on_error(TIFF*, void* self, const char*, const char* format, std::va_list arguments);
  static int on_warning(TIFF*, void* self, const char*, const char* format, std::va_list arguments);
  void note(bool error, const char* format, std::va_list arguments);
  [[noreturn]] void fail() const;
  void decode(std::uint32_t index, std::span<std::uint8_t> out);

  Bytes file_;
  std::uint64_t position_ = 0;
  char complaint_[200] = "";  // the first sign of damage, or else the first error
  bool damaged_ = false;
  std::unique_ptr<TIFF, void (*)(TIFF*)> tiff_{nullptr, TIFFClose};
};

}  // namespace stallscan
