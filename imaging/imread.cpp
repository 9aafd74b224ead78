/*
 * Picks a decoder by the leading bytes and hands it the whole file. For a named file, the head and
 * then the rest go into one buffer, and decoding failures become errors that carry the file's
 * title. Bytes already in memory take the same choice of decoder, without an extension as a hint.
 */
#include "imaging/imread.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <new>

#include "imaging/decode_error.h"
#include "imaging/formats/formats.h"
#include "runtime/file.h"

namespace stallscan {
namespace {

struct Format {
  std::array<std::string_view, 2> extensions;
  bool (*has_signature)(Bytes head);
  Image (*decode)(Bytes file);
};

constexpr Format formats[] = {
    {{".bmp"}, is_bmp, decode_bmp},
    {{".png"}, is_png, decode_png},
    {{".jpg", ".jpeg"}, is_jpeg, decode_jpeg},
    {{".tif", ".tiff"}, is_tiff, decode_tiff},
    {{".pcx"}, is_pcx, decode_pcx},
    {{".xwd"}, is_xwd, decode_xwd},
    {{".hdf"}, is_hdf, decode_hdf},
    {{".ico", ".cur"}, is_icon, decode_icon},
};

std::string lower_case_extension(const std::string& filename) {
  std::string extension = std::filesystem::path(filename).extension().string();
  for (char& letter : extension) {
    // A plain char may be negative, which std::tolower does not accept, hence the cast.
    letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  }
  return extension;
}

// The extension only chooses which signature is tried first.
const Format& recognise(Bytes head, std::string_view extension = {}) {
  if (head.empty()) throw DecodeError("is empty, not an image");
  for (const Format& format : formats) {
    // Formats with one extension leave their second slot empty, and a file without an extension
    // would match that.
    const bool named = !extension.empty() && std::ranges::count(format.extensions, extension) > 0;
    if (named && format.has_signature(head)) return format;
  }
  // Here the order of the table decides if several signatures match.
  for (const Format& format : formats) {
    if (format.has_signature(head)) return format;
  }
  throw DecodeError("is not an image in any known format");
}

}  // namespace

Image imread(const std::string& filename) {
  File file = File::fopen("image file", filename);
  try {
    // What is no image may have no end either, so the rest waits for a signature.
    Buffer<std::uint8_t> bytes;
    file.fread(bytes, signature_size);
    const Format& format = recognise(bytes.span(), lower_case_extension(filename));
    file.fread(bytes);
    // Reading the rest may have moved the buffer, so its span is taken afresh; the format lies in
    // a static table and stays valid.
    return format.decode(bytes.span());
  } catch (const DecodeError& error) {
    throw Error(file.title(), ' ', error.what());
  } catch (const std::bad_alloc&) {
    throw Error("cannot read ", file.title(), ": out of memory");
  }
}

Image decode_image(Bytes file) {
  return recognise(file).decode(file);
}

}  // namespace stallscan
