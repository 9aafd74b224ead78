#pragma once

#include <string>
#include <string_view>

#include "imaging/bytes.h"
#include "imaging/image.h"

namespace stallscan {

// Reads the first picture of an image file, with its samples as stored: no gamma, colour profile or
// orientation is applied, and alpha is dropped. The leading bytes decide the format. Throws an
// Error that names the file if it cannot be read, is no image, or is cut short, corrupt or
// unsupported.
Image imread(const std::string& filename);

// The same for a file in memory. Throws a DecodeError.
Image decode_image(Bytes file);

}  // namespace stallscan
