#include "runtime/driver.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <new>
#include <vector>

#include "runtime/error.h"

namespace stallscan {
namespace {

// Terminates, last first, the modules that it has initialised.
class StartedModules {
 public:
  explicit StartedModules(std::span<const InitTerm> modules) : modules_(modules) {}
  StartedModules(const StartedModules&) = delete;
  StartedModules& operator=(const StartedModules&) = delete;

  ~StartedModules() {
    while (started_ > 0) modules_[--started_].terminate();
  }

  void start() {
    for (; started_ < modules_.size(); ++started_) modules_[started_].initialize();
  }

 private:
  std::span<const InitTerm> modules_;
  std::size_t started_ = 0;
};

// Allocates nothing, since the failure may be that memory has run out.
int report_failure(const char* name, const char* message) {
  std::fflush(stdout);  // keeps the order of words and message when both go to one file
  if (name != nullptr) std::fprintf(stderr, "%s: ", name);
  std::fprintf(stderr, "%s\n", message);
  return 1;
}

}  // namespace

int run_main(int argc, const char* const* argv, EntryFunction entry, int output_count,
             const MainInfo* info) {
  const auto row = std::ranges::find(info->function_table, entry, &Function::entry);
  const char* const name = row != info->function_table.end() ? row->name : nullptr;
  // A write to a closed pipe, or past the limit on file sizes, is to fail rather than kill.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    StartedModules modules(info->init_term_table);
    modules.start();
    std::vector<char*> outputs(static_cast<std::size_t>(std::max(output_count, 0)));
    entry(output_count, outputs.data(), argc - 1, argv + 1);
    return 0;
  } catch (const Refusal& refusal) {
    return report_failure(nullptr, refusal.what());
  } catch (const std::bad_alloc&) {
    return report_failure(name, "out of memory");
  } catch (const std::exception& error) {
    return report_failure(name, error.what());
  }
}

}  // namespace stallscan
