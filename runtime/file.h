#pragma once

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/buffer.h"
#include "runtime/matrix.h"

namespace stallscan {

// An open file. Every operation that the system fails throws an Error with the file's title and
// the system's reason.
class File {
 public:
  // `role` is what the user knows the file as, such as "report file"; `mode` is that of std::fopen.
  static File fopen(std::string_view role, const std::string& name, const char* mode = "rb");

  // The file's role and name, for messages.
  const std::string& title() const { return title_; }

  // The next line without its LF or CR LF; nothing at the end of the file.
  std::optional<std::string> fgetl();

  struct Numbers {
    Matrix<double> rows;
    Index count = 0;  // fewer than the elements of `rows` if the last row is incomplete
  };

  // Reads numbers up to the end of the file or the first text that is no number. The format is one
  // "%g" for each number of a row, with blanks between them.
  Numbers fscanf(std::string_view format);

  // Applies a format of "%d" conversions again and again until the values are used up. The last
  // value is followed by the text that ends the format, wherever in the format it falls.
  void fprintf(std::string_view format, std::span<const Index> values);

  // Appends to `bytes` until it holds `limit` of them or the file ends.
  void fread(Buffer<std::uint8_t>& bytes,
             std::size_t limit = std::numeric_limits<std::size_t>::max());

  // A written file is whole only once this has returned; the destructor closes without checking.
  void fclose() &&;

 private:
  struct Close {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
  };

  File() = default;
  void check(bool succeeded, const char* action) const;

  std::string name_;
  std::string title_;
  std::unique_ptr<std::FILE, Close> stream_;
};

// Shows a text on standard output as one line.
void disp(std::string_view text);

}  // namespace stallscan
