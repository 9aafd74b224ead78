/*
 * Checks growth, bounds and reallocation of Matrix, whose rows and columns count from 1.
 */
#include "runtime/matrix.h"

#include "tests/support.h"

namespace stallscan {
namespace {

TEST(Matrix, GrowsWithZerosAndKeepsWhatWasStored) {
  Matrix<int> matrix;
  matrix.store(1, 1, 11);
  matrix.store(2, 1, 21);
  matrix.store(1, 3, 13);
  matrix.store(4, 2, 42);
  EXPECT_EQ(matrix.rows(), 4);
  EXPECT_EQ(matrix.columns(), 3);
  const auto elements = matrix.elements();
  // Elements lie row by row at the final width of 3, so 42 from row 4, column 2 is at offset 3 * 3
  // + 1 = 10.
  EXPECT_THAT(std::vector(elements.begin(), elements.end()),
              testing::ElementsAre(11, 0, 13, 21, 0, 0, 0, 0, 0, 0, 42, 0));
}

TEST(Matrix, ChecksRowAndColumnEachOnItsOwn) {
  Matrix<int> matrix(2, 3);
  EXPECT_EQ(matrix(2, 3), 0);
  // A check of the flat offset alone would let (1, 4) through: it is offset 3 of 6, the place of
  // (2, 1).
  for (const auto& [row, column] : {std::pair{0, 1}, {2, 0}, {1, 4}, {3, 1}}) {
    EXPECT_THROW(matrix(row, column), Error) << row << ", " << column;
  }
  EXPECT_THROW(matrix.store(0, 1, 7), Error);
  EXPECT_THROW(matrix.store(1, 0, 7), Error);
}

TEST(Matrix, SeldomMovesAsRowsAreAdded) {
  Matrix<int> matrix;
  int moves = 0;
  for (Index row = 1; row <= 10000; ++row) {
    const int* const before = matrix.elements().data();
    matrix.store(row, 9, 1);
    // A changed data pointer means the elements moved; moving for each added row would give
    // thousands.
    moves += matrix.elements().data() != before;
  }
  EXPECT_LT(moves, 20);
}

}  // namespace
}  // namespace stallscan
