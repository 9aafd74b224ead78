/*
 * Shared helpers for the tests: whole-file reading and writing, the text of a thrown Error, images
 * drawn as rows of characters, and a fixture that gives each test its own working directory. Under
 * that fixture, relative file names land in the temporary folder, so tests can reuse the same
 * names.
 */
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/im2bw.h"
#include "runtime/error.h"

namespace stallscan {

inline const std::filesystem::path source_folder = SOURCE_FOLDER;

inline std::string read_file(const std::filesystem::path& name) {
  std::ifstream file(name, std::ios::binary);
  if (!file) throw Error("no file ", name);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

inline void write_file(const std::filesystem::path& name, const std::string& content) {
  // The temporary stream closes at the end of this statement, so the content can be read back at
  // once.
  std::ofstream(name, std::ios::binary) << content;
}

// The message of the Error that `action` throws.
template <class Action>
std::string error_of(const Action& action) {
  try {
    action();
  } catch (const Error& error) {
    return error.what();
  }
  // Returned when nothing was thrown, so a comparison with the expected message fails readably.
  return "(no error)";
}

// Rows of '#' for a bright pixel and '.' for a dark one.
using Scene = std::vector<std::string>;

inline TwoLevelImage two_level(const Scene& scene) {
  TwoLevelImage image;
  for (const std::string& line : scene) {
    // Taken before the inner loop, because storing the first pixel already raises rows().
    const Index row = image.rows() + 1;
    for (Index column = 0; const char pixel : line) image.store(row, ++column, pixel == '#');
  }
  return image;
}

inline Scene transposed(const Scene& scene) {
  // The first line sets the width: the scene must not be empty, and no line may be longer than it.
  Scene columns(scene.front().size());
  for (const std::string& line : scene) {
    for (std::size_t x = 0; x < line.size(); ++x) columns[x] += line[x];
  }
  return columns;
}

// Runs each test in an empty working directory of its own.
class InTemporaryFolder : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so afterwards folder_ holds the real name.
    ASSERT_NE(mkdtemp(folder_.data()), nullptr);
    std::filesystem::current_path(folder_);
  }

  void TearDown() override {
    // Leaves the folder before deleting it, so the process keeps a valid working directory.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }

 private:
  std::filesystem::path previous_ = std::filesystem::current_path();
  std::string folder_ = std::filesystem::temp_directory_path() / "stallscan-XXXXXX";
};

}  // namespace stallscan
