/*
 * Checks the argument counts of the entry function between its initialize and terminate calls: one
 * output too many is refused before the inputs are considered.
 */
#include "detector/stallscan.h"
#include "tests/support.h"

namespace stallscan {
namespace {

using Entry = InTemporaryFolder;

TEST_F(Entry, RefusesOutputsBeforeInputsAndLetsNegativeCountsPass) {
  const auto call = [](int outputs, int inputs) {
    return error_of([=] { mlxStallscan(outputs, nullptr, inputs, nullptr); });
  };
  InitializeModule_stallscan();
  EXPECT_EQ(call(1, 1),
            "Run-time Error: File: stallscan Line: 1 Column: 1 The function \"stallscan\" was "
            "called with more than the declared number of outputs (0).");
  EXPECT_THAT(call(0, 1), testing::EndsWith("inputs (0)."));
  // Negative counts exceed neither limit, so the call goes on until it needs a file.
  EXPECT_THAT(call(-1, -1), testing::StartsWith("cannot open the guide-line file"));
  TerminateModule_stallscan();
}

}  // namespace
}  // namespace stallscan
