// Times whole runs of stallscan against the yardsticks, on inputs that it writes into the working
// directory.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/lot.h"

namespace bench {
namespace {

// 100 spaces fit across the width and 20 rows of them into the height, so 20 guide lines give the
// 2,000 spaces of the printed heading.
constexpr Lot lot = {6000, 4000, 60, 200};
constexpr int rounds = 15;
constexpr double mebibyte = 1 << 20;

struct Runs {
  std::vector<double> milliseconds;
  double peak_bytes = 0;

  // The clock covers the fork, the program's start, its work and its exit. A program that cannot
  // be started ends its child with 127, so it is reported like one that fails.
  void run(const char* program, const char* argument = nullptr) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
      // The program's own output goes to /dev/null, which keeps the terminal's speed out of the
      // time.
      dup2(open("/dev/null", O_WRONLY), STDOUT_FILENO);
      execl(program, program, argument, nullptr);
      // Unlike exit, _exit does not flush the stdio buffers copied by the fork, or the parent's
      // pending output could appear twice.
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || status != 0) {
      throw std::runtime_error(std::string(program) + " failed");
    }
    const std::chrono::duration<double, std::milli> time = std::chrono::steady_clock::now() - start;
    milliseconds.push_back(time.count());
    // Linux gives ru_maxrss in units of 1024 bytes.
    peak_bytes = std::max(peak_bytes, 1024 * static_cast<double>(usage.ru_maxrss));
  }

  double median() {
    // Needs at least one run. With 15 runs the index is 7, the true middle.
    std::ranges::sort(milliseconds);
    return milliseconds[milliseconds.size() / 2];
  }
};

// A run that finds too few spaces would look fast.
void run_stallscan(Runs& runs, const char* image, std::uint32_t guide_lines) {
  write_guide_lines(lot, image, guide_lines);
  runs.run(STALLSCAN);
  std::ifstream report("detected_parking_spaces.txt");
  std::uint32_t spaces = 0;
  // The ninth number on a line is the last corner value of the negative pass, so a space counts
  // once that pass has given it corners.
  for (std::string line; std::getline(report, line);) spaces += !line.ends_with("\t0");
  if (spaces != guide_lines * lot.spaces_to_a_line())
    throw std::runtime_error("spaces are missing");
}

void compare_with_yardsticks() {
  const struct {
    const char* image;
    void (*write)(const Lot&, const std::string&);
    const char* yardstick;
  } formats[] = {{"lot.jpg", write_jpeg, YARDSTICK_JPEG},
                 {"lot.png", write_png, YARDSTICK_PNG},
                 {"lot.tif", write_tiff, YARDSTICK_TIFF}};

  std::printf("6000 x 4000 pixels, 2,000 spaces; medians of %d alternating runs\n", rounds);
  std::printf("image    stallscan  yardstick  ratio (aim 0.9)  peak memory       aim\n");
  for (const auto& [image, write, yardstick] : formats) {
    write(lot, image);
    Runs ours, plain;
    for (int round = 0; round < rounds; ++round) {
      run_stallscan(ours, image, 20);
      plain.run(yardstick, image);
    }
    // Four bytes to a pixel come to 96,000,000, about 91.6 MiB, before the 16 MiB and the file's
    // own size are added.
    const double allowed = 4.0 * lot.width * lot.height + 16 * mebibyte +
                           static_cast<double>(std::filesystem::file_size(image));
    std::printf("%s  %6.1f ms  %6.1f ms  %15.2f  %7.0f MiB  %4.0f MiB\n", image, ours.median(),
                plain.median(), ours.median() / plain.median(), ours.peak_bytes / mebibyte,
                allowed / mebibyte);
  }
}

// Reads the lot.jpg that compare_with_yardsticks() leaves behind, so it has to run second.
void measure_growth() {
  Runs few, many;
  for (int round = 0; round < rounds; ++round) {
    run_stallscan(few, "lot.jpg", 200);
    run_stallscan(many, "lot.jpg", 2000);
  }
  std::printf("\nlot.jpg, 20,000 spaces %.1f ms, 200,000 spaces %.1f ms: ratio %.1f (aim 12)\n",
              few.median(), many.median(), many.median() / few.median());
}

}  // namespace
}  // namespace bench

int main() try {
  bench::compare_with_yardsticks();
  bench::measure_growth();
} catch (const std::exception& error) {
  std::fprintf(stderr, "bench: %s\n", error.what());
  return 1;
}
