/*
 * Carries out one run of the detector. mlxStallscan() checks the call, then Mstallscan() reads the
 * guide lines and the image, draws each line out as a path, grows a space from each of its seeds
 * and collects the results in one table. The constant table has to be built first, since value()
 * throws when it is empty.
 */
#include "detector/stallscan.h"

#include <optional>

#include "detector/constants.h"
#include "detector/growing.h"
#include "detector/guide_lines.h"
#include "detector/path.h"
#include "detector/seeds.h"
#include "detector/space_table.h"
#include "imaging/im2bw.h"
#include "imaging/imread.h"
#include "runtime/error.h"
#include "runtime/file.h"

namespace stallscan {
namespace {

std::optional<Constants> constant_table;

void Mstallscan() {
  const Constants& constants = constant_table.value();

  const auto [im_filename, xy_from_file] = read_guide_line_file(constants);
  const TwoLevelImage im_bw = im2bw(imread(im_filename));

  SpaceTable parking_spaces;
  // Numbering runs on across guide lines: after three seeds on the first line, the second line
  // starts with space 4.
  Index space_id = 0;
  const Index num_line = xy_from_file.rows();
  for (Index n = 1; n <= num_line; ++n) {
    const GuideLine guide_line = rounded_guide_line(xy_from_file, n);
    disp(guide_line.horizontal() ? constants.horizontal_word : constants.vertical_word);

    const Path path(guide_line, im_bw);
    for (const Index pt_start : find_seeds(path, constants)) {
      store_space(parking_spaces, ++space_id, grow_space(path, pt_start, constants));
    }
  }

  // Written after the last guide line, so an Error on any of them leaves an earlier report
  // untouched.
  write_report(parking_spaces, constants);
}

}  // namespace

void InitializeModule_stallscan() {
  constant_table.emplace();
}

void TerminateModule_stallscan() {
  constant_table.reset();
}

void mlxStallscan(int output_count, char** /*outputs*/, int input_count,
                  const char* const* /*inputs*/) {
  if (output_count > 0) throw Refusal(constant_table.value().outputs_refusal);
  if (input_count > 0) throw Refusal(constant_table.value().inputs_refusal);
  Mstallscan();
}

}  // namespace stallscan
