#pragma once

// All that is specific to one system. It changes no result, and elsewhere it does nothing.

#include <cstddef>
#include <memory>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

// For a loop over interleaved bytes. GCC vectorises one only with a byte shuffle, which the x86-64
// baseline lacks, so it compiles a second copy that the loader picks on processors with AVX2.
#if defined(__x86_64__) && defined(__GLIBC__) && !defined(__clang__)
#define STALLSCAN_WITH_BYTE_SHUFFLES [[gnu::target_clones("avx2", "default")]]
#else
#define STALLSCAN_WITH_BYTE_SHUFFLES
#endif

namespace stallscan {

// Faulting in an image 4 KiB at a time can take as long as decoding it.
inline void advise_huge_pages([[maybe_unused]] void* block, [[maybe_unused]] std::size_t size) {
#ifdef MADV_HUGEPAGE
  constexpr std::size_t huge_page = 2 << 20;
  if (std::align(huge_page, huge_page, block, size)) madvise(block, size, MADV_HUGEPAGE);
#endif
}

}  // namespace stallscan
