/*
 * Writes small text files and checks how File reads them by line and by number, and how it writes
 * numbers by a repeated format. Reading tests get their File from file_with. The writing test
 * closes its File before reading the text back.
 */
#include "runtime/file.h"

#include "tests/support.h"

namespace stallscan {
namespace {

using TextFile = InTemporaryFolder;

File file_with(const std::string& content) {
  write_file("text", content);
  return File::fopen("test file", "text");
}

TEST_F(TextFile, LinesLoseTheirEndsAndNothingElse) {
  File file = file_with(" a b \r\n\nc\rd\nlast");
  // A lone carriage return stays in its line, and the last line needs no line end.
  for (const char* line : {" a b ", "", "c\rd", "last"}) EXPECT_EQ(file.fgetl(), line);
  EXPECT_EQ(file.fgetl(), std::nullopt);
}

TEST_F(TextFile, NumbersRunAcrossLinesUpToTheFirstTextThatIsNone) {
  const struct {
    const char* text;
    const char* numbers;
  } cases[] = {
      {"", ""},
      {"1 2\r\n\t3\n\n4 5", "1 2 3 4 5 "},
      {"+3 .2E2 -12.6 7.", "3 20 -12.6 7 "},
      {"inf -Infinity nan 1e999 1e-999", "inf -inf nan inf 0 "},
      {"1 2 # 3 4", "1 2 "},
      {"1 2,5 3", "1 2 "},
  };
  for (const auto& [text, expected] : cases) {
    const auto [rows, count] = file_with(text).fscanf("%g %g");
    std::string numbers;
    // Values fill the two columns row by row: i = 2, the third value, is at row 2, column 1.
    for (Index i = 0; i < count; ++i) numbers += concat(rows(i / 2 + 1, i % 2 + 1), ' ');
    EXPECT_EQ(numbers, expected);
    // An odd count still takes a whole row: five values give three rows.
    EXPECT_EQ(rows.rows(), (count + 1) / 2);
  }
}

TEST_F(TextFile, AFormatRepeatsAndItsEndingFollowsTheLastValue) {
  const std::pair<std::vector<Index>, const char*> cases[] = {
      {{}, ""},
      {{-1, 0}, "-1\t0\n"},
      {{1, 2, 3}, "1\t2\t3\n"},
      {{1, 2, 3, 4}, "1\t2\t3\n4\n"},
  };
  for (const auto& [values, expected] : cases) {
    File file = File::fopen("test file", "text", "wt");
    file.fprintf("%d\t%d\t%d\n", values);
    std::move(file).fclose();
    EXPECT_EQ(read_file("text"), expected);
  }
}

}  // namespace
}  // namespace stallscan
