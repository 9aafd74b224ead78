/*
 * Calls run_main with a two-module table and an entry point whose body changes per case, then
 * checks exit status, stderr text and call order. The module functions and the entry all append to
 * one global string, so a single comparison covers the whole sequence.
 */
#include "runtime/driver.h"

#include <functional>

#include "tests/support.h"

namespace stallscan {
namespace {

std::string events;
std::function<void()> body;

void entry(int, char**, int, const char* const*) {
  events += "run ";
  body();
}

TEST(Driver, TerminatesInReverseOrderAndReportsAFailureOnOneLine) {
  const Function functions[] = {{"demo", entry, 0, 0, nullptr}};
  const InitTerm modules[] = {{[] { events += "+a "; }, [] { events += "-a"; }},
                              {[] { events += "+b "; }, [] { events += "-b "; }}};
  const MainInfo info = {functions, {}, modules};
  const char* const argv[] = {"program", nullptr};

  const struct {
    void (*body)();
    int status;
    const char* message;
  } cases[] = {
      {[] {}, 0, ""},
      {[] { throw Error("two\nlines"); }, 1, "demo: two\\x0alines\n"},
      {[] { throw Refusal("No."); }, 1, "No.\n"},
      {[] { throw std::bad_alloc(); }, 1, "demo: out of memory\n"},
  };
  for (const auto& test : cases) {
    // The log outlives a case, so leftovers would fail the next comparison.
    events.clear();
    body = test.body;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_main(1, argv, entry, 0, &info), test.status);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), test.message);
    // Even when the body throws, both modules terminate, last started first.
    EXPECT_EQ(events, "+a +b run -b -a");
  }
}

}  // namespace
}  // namespace stallscan
