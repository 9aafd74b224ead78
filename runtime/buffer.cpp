/*
 * Takes zeroed blocks from calloc and advises huge pages before anything has touched them.
 */
#include "runtime/buffer.h"

#include <new>

#include "runtime/tuning.h"

namespace stallscan {

void* allocate_zeroed(std::size_t count, std::size_t element_size) {
  void* const block = std::calloc(count, element_size);
  if (block == nullptr) throw std::bad_alloc();
  advise_huge_pages(block, count * element_size);
  return block;
}

}  // namespace stallscan
