/*
 * Reads the image name and the guide lines from one text file, first line first, and rounds a
 * line's end points when asked. Range checks are left to Path.
 */
#include "detector/guide_lines.h"

#include <utility>

#include "runtime/error.h"
#include "runtime/file.h"

namespace stallscan {

GuideLineFile read_guide_line_file(const Constants& constants) {
  File fid = File::fopen("guide-line file", constants.guide_line_file_name);

  const auto im_filename = fid.fgetl();
  if (!im_filename) throw Error(fid.title(), " is empty");
  if (im_filename->empty()) throw Error(fid.title(), " names no image on its first line");

  auto [xy_from_file, count] = fid.fscanf(constants.guide_line_format);
  // Ten numbers at four to a line leave 10 % 4 = 2, so the third line is refused as incomplete.
  if (const Index left_over = count % xy_from_file.columns(); left_over != 0) {
    throw Error("guide line ", xy_from_file.rows(), " in ", fid.title(), " has only ", left_over,
                " of its ", xy_from_file.columns(), " numbers");
  }
  // A structured binding is not moved implicitly, so without std::move the matrix would be copied.
  return {*im_filename, std::move(xy_from_file)};
}

GuideLine rounded_guide_line(const Matrix<double>& xy_from_file, Index n) {
  // Adding 0 turns -0 into 0, which reads better in a message.
  const auto rounded = [&](Index column) { return std::round(xy_from_file(n, column)) + 0.0; };
  return {n, rounded(1), rounded(2), rounded(3), rounded(4)};
}

}  // namespace stallscan
