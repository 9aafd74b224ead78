#pragma once

#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace stallscan {

// Joins texts and numbers. Whole doubles of any sensible size appear without an exponent.
template <class... Pieces>
std::string concat(const Pieces&... pieces) {
  std::ostringstream text;
  text.precision(15);
  (text << ... << pieces);
  return text.str();
}

// Ends the run. The message tells the user what is wrong and where. It is always one line: control
// characters, which a file name can bring in, are spelled \xNN.
class Error : public std::runtime_error {
 public:
  template <class... Pieces>
  explicit Error(std::string_view first, const Pieces&... rest)
      : std::runtime_error(one_line(concat(first, rest...))) {}

 private:
  static std::string one_line(std::string_view message);
};

// An entry function's refusal of a call. Its message names the function already.
class Refusal : public Error {
 public:
  using Error::Error;
};

}  // namespace stallscan
