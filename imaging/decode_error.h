#pragma once

#include <string_view>

#include "runtime/error.h"

namespace stallscan {

// Why bytes give no picture. The message continues a sentence that begins with the file's name.
class DecodeError : public Error {
 public:
  using Error::Error;
};

inline DecodeError cut_short() {
  return DecodeError("is cut short");
}

template <class... Pieces>
DecodeError corrupt(const Pieces&... reason) {
  return DecodeError("is corrupt: ", reason...);
}

template <class... Pieces>
DecodeError unsupported(const Pieces&... feature) {
  return DecodeError("is unsupported: ", feature...);
}

inline DecodeError unsupported_cmyk() {
  return unsupported("it is a four-colour (CMYK) image");
}

}  // namespace stallscan
