#pragma once

// Each format has a test of its signature and a decoder. A test takes the file's first
// `signature_size` bytes, or all of a shorter file. A decoder takes a whole file that has passed
// the test, and either returns every pixel or throws a DecodeError or std::bad_alloc.

#include <cstddef>

#include "imaging/bytes.h"
#include "imaging/image.h"

namespace stallscan {

constexpr std::size_t signature_size = 16;

bool is_png(Bytes head);
Image decode_png(Bytes file);

}  // namespace stallscan
