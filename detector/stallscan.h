#pragma once

// The detector's module. Throughout detector/, pixels are counted from 1: x is the column, y the
// row, and row 1 is the top of the image.

#include "runtime/driver.h"

namespace stallscan {

inline constexpr FunctionTable _local_function_table_stallscan{};

// Build and release the constant table. The entry function may be called only between the two.
void InitializeModule_stallscan();
void TerminateModule_stallscan();

// Refuses any requested output, then any input; otherwise does one run in the working directory.
void mlxStallscan(int output_count, char** outputs, int input_count, const char* const* inputs);

}  // namespace stallscan
