#include "runtime/file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "runtime/error.h"

namespace stallscan {

File File::fopen(std::string_view role, const std::string& name, const char* mode) {
  File file;
  file.name_ = name;
  file.title_ = concat("the ", role, " \"", name, '"');
  // The system would stop reading the name at the NUL, and open some other file.
  if (name.find('\0') != std::string::npos) {
    throw Error("cannot open ", file.title_, ": its name holds a NUL character");
  }
  file.stream_.reset(std::fopen(name.c_str(), mode));
  file.check(file.stream_ != nullptr, "open");
  return file;
}

std::optional<std::string> File::fgetl() {
  std::string line;
  for (int character; (character = std::getc(stream_.get())) != EOF;) {
    if (character == '\n') {
      if (line.ends_with('\r')) line.pop_back();
      return line;
    }
    line += static_cast<char>(character);
  }
  check(!std::ferror(stream_.get()), "read");
  if (line.empty()) return std::nullopt;
  return line;
}

File::Numbers File::fscanf(std::string_view format) {
  const Index columns = std::ranges::count(format, '%');
  Numbers numbers{Matrix<double>(0, columns)};
  // The program never leaves the C locale, so the decimal point is always a full stop.
  for (double value; std::fscanf(stream_.get(), "%lg", &value) == 1; ++numbers.count) {
    numbers.rows.store(numbers.count / columns + 1, numbers.count % columns + 1, value);
  }
  check(!std::ferror(stream_.get()), "read");
  return numbers;
}

void File::fprintf(std::string_view format, std::span<const Index> values) {
  constexpr std::string_view conversion = "%d";
  const std::string_view ending = format.substr(format.rfind(conversion) + conversion.size());
  while (!values.empty()) {
    std::string text;
    for (std::string_view rest = format; rest != ending && !values.empty();) {
      const std::size_t literal = rest.find(conversion);
      text += rest.substr(0, literal);
      text += std::to_string(values.front());
      rest.remove_prefix(literal + conversion.size());
      values = values.subspan(1);
    }
    text += ending;
    check(std::fputs(text.c_str(), stream_.get()) != EOF, "write");
  }
}

void File::fread(Buffer<std::uint8_t>& bytes, std::size_t limit) {
  // A regular file is read in one piece, straight to its place; a pipe has no size to go by.
  std::error_code no_size;
  const std::uintmax_t file_size = std::filesystem::file_size(name_, no_size);
  const std::size_t piece = std::max<std::size_t>(no_size ? 0 : file_size, BUFSIZ);
  while (bytes.size() < limit && !std::feof(stream_.get())) {
    const std::size_t start = bytes.size();
    const std::size_t wanted = std::min(piece, limit - start);
    bytes.grow(start + wanted);
    const std::size_t count = std::fread(&bytes.span()[start], 1, wanted, stream_.get());
    check(!std::ferror(stream_.get()), "read");
    bytes.truncate(start + count);
  }
}

void File::fclose() && {
  // What can fail here is writing out the last of the buffered text.
  check(std::fclose(stream_.release()) == 0, "write");
}

void File::check(bool succeeded, const char* action) const {
  if (!succeeded) throw Error("cannot ", action, ' ', title_, ": ", std::strerror(errno));
}

void disp(std::string_view text) {
  // The words only show progress: a console that takes none does not stop the run.
  std::printf("%.*s\n", static_cast<int>(text.size()), text.data());
}

}  // namespace stallscan
