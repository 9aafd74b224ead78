#pragma once

#include <span>
#include <string_view>

namespace stallscan {

// How the driver calls a module: the number of requested outputs and the slots for them, then the
// number of inputs and the inputs.
using EntryFunction = void (*)(int output_count, char** outputs, int input_count,
                               const char* const* inputs);

struct Function;

struct FunctionTable {
  int count = 0;
  const Function* rows = nullptr;
};

struct Function {
  const char* name;
  EntryFunction entry;  // null for a function that is only ever called directly
  int input_count;
  int output_count;
  const FunctionTable* local_functions;
};

struct InitTerm {
  void (*initialize)();
  void (*terminate)();
};

// What a program is made of. The driver acts on the start/stop list and takes names from the
// function table; the rest is description, since entry functions check their own calls.
struct MainInfo {
  std::span<const Function> function_table;
  std::span<const std::string_view> path_list;  // the folders of the modules that it stands on
  std::span<const InitTerm> init_term_table;
};

// Runs a program: the initialisers in order, then `entry` with the command-line words as its
// inputs, then the terminators in reverse order, after a failure too. Returns the exit status: 0,
// or 1 after one line on standard error, headed by the name of `entry` in the function table.
int run_main(int argc, const char* const* argv, EntryFunction entry, int output_count,
             const MainInfo* info);

}  // namespace stallscan
