#include <string_view>

#include "detector/stallscan.h"
#include "runtime/driver.h"

namespace stallscan {
namespace {

constexpr Function function_table[] = {
    {"stallscan", mlxStallscan, 0, 0, &_local_function_table_stallscan},
    {"im2bw", nullptr, 1, 1, nullptr},
    {"imread", nullptr, 1, 1, nullptr},
};

constexpr std::string_view path_list_[] = {"runtime", "imaging"};

// The detector is the only module that holds anything from start to stop.
constexpr InitTerm init_term_table[] = {
    {InitializeModule_stallscan, TerminateModule_stallscan},
};

constexpr MainInfo _main_info = {function_table, path_list_, init_term_table};

}  // namespace
}  // namespace stallscan

int main(int argc, char** argv) {
  return stallscan::run_main(argc, argv, stallscan::mlxStallscan, 0, &stallscan::_main_info);
}
