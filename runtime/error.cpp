/*
 * Makes messages fit one line by escaping control characters.
 */
#include "runtime/error.h"

namespace stallscan {

std::string Error::one_line(std::string_view message) {
  constexpr std::string_view digits = "0123456789abcdef";
  std::string line;
  for (const char character : message) {
    const auto code = static_cast<unsigned char>(character);
    // A line feed becomes \x0a; bytes from 0x80 up pass unchanged, which keeps UTF-8 intact.
    if (code < 0x20 || code == 0x7f) {
      line += {'\\', 'x', digits[code / 16], digits[code % 16]};
    } else {
      line += character;
    }
  }
  return line;
}

}  // namespace stallscan
