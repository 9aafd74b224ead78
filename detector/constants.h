#pragma once

#include <string>

#include "runtime/matrix.h"

namespace stallscan {

// The detector's constant table.
struct Constants {
  std::string outputs_refusal =
      "Run-time Error: File: stallscan Line: 1 Column: 1 The function \"stallscan\" was called "
      "with more than the declared number of outputs (0).";
  std::string inputs_refusal =
      "Run-time Error: File: stallscan Line: 1 Column: 1 The function \"stallscan\" was called "
      "with more than the declared number of inputs (0).";

  std::string guide_line_file_name = "lines_for_stallscan.txt";
  std::string guide_line_format = "%g %g %g %g";

  std::string horizontal_word = "horizontal";
  std::string vertical_word = "vertical";

  Index strip_divisor = 4;  // a pass covers at most this fraction of the image
  Index seed_shift = 15;    // how far a middle seed is moved from its marking into its space
  Index leak_margin = 5;    // how far a space may widen from one offset to the next

  std::string report_file_name = "detected_parking_spaces.txt";
  std::string report_mode = "wt";
  std::string report_format = "%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n";
};

}  // namespace stallscan
