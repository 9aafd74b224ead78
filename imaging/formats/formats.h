#pragma once

// Each format has a test of its signature and a decoder. A test takes the file's first
// `signature_size` bytes, or all of a shorter file. A decoder takes a whole file that has passed
// the test, and either returns every pixel or throws a DecodeError or std::bad_alloc.

#include <cstddef>

#include "imaging/bytes.h"
#include "imaging/image.h"

namespace stallscan {

constexpr std::size_t signature_size = 16;

bool is_bmp(Bytes head);
Image decode_bmp(Bytes file);

bool is_hdf(Bytes head);
Image decode_hdf(Bytes file);

bool is_icon(Bytes head);
Image decode_icon(Bytes file);

bool is_jpeg(Bytes head);
Image decode_jpeg(Bytes file);

bool is_pcx(Bytes head);
Image decode_pcx(Bytes file);

bool is_png(Bytes head);
Image decode_png(Bytes file);

bool is_tiff(Bytes head);
Image decode_tiff(Bytes file);

bool is_xwd(Bytes head);
Image decode_xwd(Bytes file);

// The bitmap in an icon: a BMP without the file header, and with a mask after its pixels.
Image decode_icon_bitmap(Bytes entry);

}  // namespace stallscan
