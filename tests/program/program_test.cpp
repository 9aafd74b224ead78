// Runs of the real program.

#include <png.h>
#include <sys/wait.h>

#include <cstdlib>

#include "tests/imaging/fixtures.h"

namespace stallscan {
namespace {

namespace fs = std::filesystem;

constexpr const char* lines_file = "lines_for_stallscan.txt";
constexpr const char* report_file = "detected_parking_spaces.txt";
constexpr const char* earlier_report = "an earlier report\n";

class Program : public InTemporaryFolder {
 protected:
  static void draw(const Scene& scene) {
    std::vector<png_byte> pixels;
    for (const std::string& row : scene) {
      for (const char pixel : row) pixels.push_back(pixel == '#' ? 230 : 60);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(scene[0].size());
    image.height = static_cast<png_uint_32>(scene.size());
    ASSERT_TRUE(png_image_write_to_file(&image, "lot.png", 0, pixels.data(), 0, nullptr));
  }

  static void expect_run(int status, const std::string& words, const std::string& message,
                         const std::string& arguments = "") {
    const int result = std::system(concat("'" PROGRAM "' ", arguments, " >out 2>err").c_str());
    ASSERT_TRUE(WIFEXITED(result));
    EXPECT_EQ(WEXITSTATUS(result), status);
    EXPECT_EQ(read_file("out"), words);
    EXPECT_EQ(read_file("err"), message);
  }

  // Blanks in `report` stand for TABs.
  static void expect_report(const std::string& lines, const std::string& words,
                            std::string report) {
    SCOPED_TRACE(lines);
    write_file(lines_file, lines);
    write_file(report_file, earlier_report);
    expect_run(0, words, "");
    std::ranges::replace(report, ' ', '\t');
    EXPECT_EQ(read_file(report_file), report);
  }

  static void expect_failure(const std::string& words, const std::string& message) {
    write_file(report_file, earlier_report);
    expect_run(1, words, "stallscan: " + message + "\n");
    EXPECT_EQ(read_file(report_file), earlier_report);
  }
};

TEST_F(Program, FindsTheSpacesOfTheExample) {
  fs::copy(source_folder / "examples/lot.png", "lot.png");
  // Each box is dark in columns 34 + 64k to 94 + 64k, and in rows 44 to 130 or 274 to 360.
  std::string report;
  for (int id = 1; id <= 12; ++id) {
    const int left = 34 + (id - 1) % 6 * 64 + 1, right = left + 59;
    const int top = (id <= 6 ? 44 : 274) - 1, bottom = top + 86;
    report += concat(id, ' ', left, ' ', bottom, ' ', right, ' ', bottom, ' ', left, ' ', top, ' ',
                     right, ' ', top, '\n');
  }
  for (int id = 13; id <= 17; ++id) report += concat(id, " 0 0 0 0 0 0 0 0\n");
  expect_report(read_file(source_folder / "examples" / lines_file),
                "horizontal\nhorizontal\nvertical\n", report);
}

TEST_F(Program, ReportsOnlyWhatWasStoredNineValuesToALine) {
  // One space: columns 6 to 12 of rows 6 to 13.
  Scene scene(40, std::string(20, '#'));
  for (std::size_t y = 5; y < 13; ++y) scene[y].replace(5, 7, ".......");
  draw(scene);
  const std::string horizontal = "horizontal\n", vertical = "vertical\n";

  expect_report("lot.png", "", "");
  expect_report("lot.png\r\n6 10 8 10\r\n", horizontal, "1 7 12 12 12 7 5 12 5\n");
  // On a sloped line each corner goes by the line's row in its own column.
  expect_report("lot.png\n6 9 12 11", horizontal, "1 7 10 12 12 7 3 12 5\n");
  expect_report("lot.png\n6 8 10 11", horizontal, "1 7 9 12 14 7 2 12 7\n");
  // Halves go away from zero: row 6 and column 13, which is bright.
  expect_report("lot.png\n0.5 5.5 8 5.5", horizontal, "1 7 12 12 12\n");
  expect_report("lot.png\n6 10 12.5 10", horizontal, "");
  // No dark pixel takes no number; a bright seed takes one, but a row only if a later seed does.
  expect_report("lot.png\n1 30 20 30  6 10 15 10  10 6 10 8  6 10 15 10",
                horizontal + horizontal + vertical + horizontal, "0 2\n");
  expect_report("lot.png\n6 6 8 6  6 6 8 6", horizontal + horizontal,
                "1 7 12 12 12 2 7 12 12\n12\n");
  // The seed is on a speck, so only the negative pass finds the space.
  scene[9][7] = '#';
  draw(scene);
  expect_report("lot.png\n6 10 8 10  10 6 10 8", horizontal + vertical,
                "0 0 0 0 0 7 5 12 5\n2 0 0 0 0 0 0 0 0\n");
}

TEST_F(Program, GrowsSpacesUpToTheEdgesOfTheImage) {
  draw({"...#...#....",  //
        "...#...#....",  //
        "...#...#....",  //
        "...#...#....",  //
        "...#...#..#."});
  // The middle seed is moved off the path.
  expect_report("lot.png\n1 2 12 2", "horizontal\n",
                "1 2 2 3 2 2 0 3 0\n0 0 0 0 0 0 0 0 0\n3 10 2 12 2 10 0 12 0\n");
  // A space that is only the last column gets no corners from that pass.
  expect_report("lot.png\n11 5 12 5", "horizontal\n", "1 0 0 0 0 10 3 12 3\n");
  // One in the last two columns does.
  draw(Scene(5, "#.#.."));
  expect_report("lot.png\n4 2 5 2", "horizontal\n", "1 5 2 5 2 5 0 5 0\n");
}

TEST_F(Program, NamesABadGuideLineAfterShowingItsWord) {
  draw(Scene(48, std::string(64, '.')));
  const struct {
    const char* line;
    const char* word;
    const char* message;
  } cases[] = {
      {"5 10 64.5 11", "horizontal", "ends at (65, 11), outside the 64 x 48 image"},
      {"-0.4 10 20 10", "horizontal", "starts at (0, 10), outside the 64 x 48 image"},
      {"5 0 50 4", "horizontal", "starts at (5, 0), outside the 64 x 48 image"},
      {"5 49 50 40", "horizontal", "starts at (5, 49), outside the 64 x 48 image"},
      {"5 5 6 1e300", "vertical", "ends at (6, 1e+300), outside the 64 x 48 image"},
      {"5 5 inf 5", "horizontal", "ends at (inf, 5), outside the 64 x 48 image"},
      {"5 nan 50 5", "vertical", "starts at (5, nan), outside the 64 x 48 image"},
      {"7.4 9 6.6 9", "vertical", "starts and ends at the same point, (7, 9)"},
  };
  for (const auto& [line, word, message] : cases) {
    write_file(lines_file, concat("lot.png\n9 1 9 48\n", line, "\n1 1 9 1\n"));
    expect_failure(concat("vertical\n", word, '\n'), concat("guide line 2 ", message));
  }
}

TEST_F(Program, NamesAnInputFileThatIsWrong) {
  using namespace std::string_literals;
  const std::string title = "the guide-line file \"lines_for_stallscan.txt\"";
  expect_failure("", "cannot open " + title + ": No such file or directory");
  fs::create_directory(lines_file);
  expect_failure("", "cannot read " + title + ": Is a directory");
  fs::remove(lines_file);

  draw({"..", ".."});
  write_file("short.png", read_file("lot.png").substr(0, 50));
  const std::pair<std::string, std::string> cases[] = {
      {"", title + " is empty"},
      {"\n1 1 2 1", title + " names no image on its first line"},
      {"lot.png\n1 1 2 1\n1 2 2", "guide line 2 in " + title + " has only 3 of its 4 numbers"},
      {"lot.png 1 1", "cannot open the image file \"lot.png 1 1\": No such file or directory"},
      {"lot.png\0x"s,
       "cannot open the image file \"lot.png\\x00x\": its name holds a NUL character"},
      {".", "cannot read the image file \".\": Is a directory"},
      {"/dev/zero", "the image file \"/dev/zero\" is not an image in any known format"},
      {"short.png", "the image file \"short.png\" is cut short"},
  };
  for (const auto& [lines, message] : cases) {
    write_file(lines_file, lines);
    expect_failure("", message);
  }
}

TEST_F(Program, FailsIfTheReportCannotBeWritten) {
  draw({"..", ".."});
  const std::string title = "the report file \"detected_parking_spaces.txt\"";
  fs::create_symlink("/dev/full", report_file);
  // The short report fits into the stream's buffer, so only closing it can fail. With 351 lines
  // it is the last one that overflows the buffer, which leaves closing nothing to fail on.
  for (const int count : {1, 351, 3000}) {
    std::string lines = "lot.png\n", words;
    for (int i = 0; i < count; ++i) lines += "1 1 2 1\n", words += "horizontal\n";
    write_file(lines_file, lines);
    expect_run(1, words, "stallscan: cannot write " + title + ": No space left on device\n");
  }
  fs::remove(report_file);
  fs::create_directory(report_file);
  write_file(lines_file, "lot.png");
  expect_run(1, "", "stallscan: cannot open " + title + ": Is a directory\n");
}

TEST_F(Program, WorksInTheMiddleOfAPipeline) {
  // The image comes in many pieces, and nobody reads the words.
  std::string lines = "/dev/stdin\n";
  for (int i = 0; i < 10000; ++i) lines += "1 1 2 1\n";
  write_file(lines_file, lines);
  write_file("lot.bmp", bitmap(200, 200, 8, 0, std::string(2 * 200 * 200, '0')));
  ASSERT_EQ(std::system("cat lot.bmp | { '" PROGRAM "'; echo $? >status; } | true"), 0);
  EXPECT_EQ(read_file("status"), "0\n");
  EXPECT_THAT(read_file(report_file), testing::HasSubstr("10000"));
}

TEST_F(Program, RefusesAnyArgument) {
  expect_run(1, "",
             "Run-time Error: File: stallscan Line: 1 Column: 1 The function \"stallscan\" was "
             "called with more than the declared number of inputs (0).\n",
             "--help");
}

}  // namespace
}  // namespace stallscan
