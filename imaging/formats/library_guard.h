#pragma once

#include <csetjmp>
#include <cstdio>
#include <new>

#include "imaging/decode_error.h"

namespace stallscan {

// Turns the failure of a C library into an exception. The library's error callback must not return
// and cannot throw, so it calls fail(), which jumps back into run(), which throws.
class LibraryGuard {
 public:
  enum class Failure { cut_short, corrupt, unsupported, out_of_memory };

  // The jump skips destructors, so `calls` may own nothing while it is inside the library.
  template <class Calls>
  void run(const Calls& calls) {
    if (setjmp(landing_) == 0) return calls();
    if (failure_ == Failure::cut_short) throw cut_short();
    if (failure_ == Failure::out_of_memory) throw std::bad_alloc();
    throw failure_ == Failure::unsupported ? unsupported(reason_) : corrupt(reason_);
  }

  [[noreturn]] void fail(Failure failure, const char* reason = "") {
    failure_ = failure;
    std::snprintf(reason_, sizeof reason_, "%s", reason);
    std::longjmp(landing_, 1);
  }

 private:
  std::jmp_buf landing_;
  Failure failure_ = Failure::corrupt;
  char reason_[200] = "";
};

}  // namespace stallscan
