// SPDX-License-Identifier: GPL-3.0-or-later
// A small dense single-precision matrix and the LU decomposition with partial pivoting that
// solves square systems for one or more right-hand sides.
#pragma once

#include <vector>

class CFloatMatrix {
 public:
  CFloatMatrix() = default;
  // rows x cols zeros.
  CFloatMatrix(int rows, int cols);
  // rows x cols floats copied from a row-major array.
  CFloatMatrix(int rows, int cols, const float* values);
  CFloatMatrix(const CFloatMatrix& other) : CFloatMatrix(other.rows_, other.cols_, other.data_.data()) {}
  CFloatMatrix& operator=(const CFloatMatrix& other);

  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  int Count() const { return rows_ * cols_; }
  bool Empty() const { return Count() == 0; }
  float* operator[](int row) { return rowTable_[row]; }
  const float* operator[](int row) const { return rowTable_[row]; }
  void Zero();

 private:
  void Index();

  int rows_ = 0, cols_ = 0;
  std::vector<float> data_;
  std::vector<float*> rowTable_;
};

class CFloatLU {
 public:
  // Decomposes a copy of `a` (m x n): the unit lower triangle's multipliers below the diagonal,
  // the upper triangle on and above it, rows exchanged for the largest pivot of each column.
  explicit CFloatLU(const CFloatMatrix& a);
  // X with A X = B; empty when A is not square, B's rows are not A's or U has a zero pivot.
  CFloatMatrix Solve(const CFloatMatrix& b) const;

  const CFloatMatrix& Factors() const { return lu_; }
  int PivotSign() const { return pivotSign_; }
  const std::vector<int>& Pivot() const { return pivot_; }

 private:
  CFloatMatrix lu_;
  int m_, n_;
  int pivotSign_ = 1;
  std::vector<int> pivot_;
};
