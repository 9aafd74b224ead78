#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <span>
#include <type_traits>

namespace stallscan {

// Zeroed memory, to be released with std::free. Throws std::bad_alloc.
void* allocate_zeroed(std::size_t count, std::size_t element_size);

// An array of numbers that start as zeros. Unlike a vector it never writes those zeros: a large
// buffer is fresh pages from the system, which cost nothing until they are first touched.
template <class T>
  requires std::is_arithmetic_v<T>
class Buffer {
 public:
  Buffer() = default;
  explicit Buffer(std::size_t size) { grow(size); }

  std::size_t size() const { return size_; }
  std::span<T> span() { return {data_.get(), size_}; }
  std::span<const T> span() const { return {data_.get(), size_}; }

  // Appends zeros until there are `size` elements, in amortised constant time for each.
  void grow(std::size_t size) {
    if (size > capacity_) {
      const std::size_t capacity = std::max(size, 2 * capacity_);
      Pointer data(static_cast<T*>(allocate_zeroed(capacity, sizeof(T))));
      std::copy_n(data_.get(), size_, data.get());
      data_ = std::move(data);
      capacity_ = capacity;
    }
    size_ = std::max(size_, size);
  }

  // Drops the elements from `size` on, none of which may have been written to.
  void truncate(std::size_t size) { size_ = std::min(size_, size); }

 private:
  struct Free {
    void operator()(T* data) const { std::free(data); }
  };
  using Pointer = std::unique_ptr<T, Free>;

  Pointer data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace stallscan
