#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/buffer.h"
#include "runtime/error.h"

namespace stallscan {

using Index = std::int64_t;

// A matrix addressed (row, column), both from 1. A read outside it throws an Error. A store past
// its end grows it, and the cells that it gains are 0.
template <class T>
class Matrix {
 public:
  Matrix() = default;
  Matrix(Index rows, Index columns)
      : rows_(rows), columns_(columns), elements_(static_cast<std::size_t>(rows * columns)) {}

  Index rows() const { return rows_; }
  Index columns() const { return columns_; }

  // All elements, row by row.
  std::span<T> elements() { return elements_.span(); }
  std::span<const T> elements() const { return elements_.span(); }

  bool contains(Index row, Index column) const {
    return row >= 1 && row <= rows_ && column >= 1 && column <= columns_;
  }

  T operator()(Index row, Index column) const {
    if (!contains(row, column)) throw_outside(row, column);
    return elements()[offset(row, column)];
  }

  // New rows take amortised constant time; new columns copy the matrix.
  void store(Index row, Index column, T value) {
    if (row < 1 || column < 1) throw_outside(row, column);
    if (column > columns_) widen(column);
    if (row > rows_) {
      elements_.grow(static_cast<std::size_t>(row * columns_));
      rows_ = row;
    }
    elements()[offset(row, column)] = value;
  }

 private:
  std::size_t offset(Index row, Index column) const {
    return static_cast<std::size_t>((row - 1) * columns_ + (column - 1));
  }

  void widen(Index columns) {
    Matrix wider(rows_, columns);
    for (Index row = 1; row <= rows_; ++row) {
      std::copy_n(&elements()[offset(row, 1)], columns_, &wider.elements()[wider.offset(row, 1)]);
    }
    *this = std::move(wider);
  }

  [[noreturn]] void throw_outside(Index row, Index column) const {
    throw Error("index (", row, ", ", column, ") is outside a ", rows_, " x ", columns_, " matrix");
  }

  Index rows_ = 0;
  Index columns_ = 0;
  Buffer<T> elements_;
};

}  // namespace stallscan
