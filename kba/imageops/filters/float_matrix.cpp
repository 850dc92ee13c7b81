// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/filters/float_matrix.h"

#include <cmath>
#include <numeric>
#include <utility>

// Keeps a matrix as one contiguous row-major block with a table of row pointers into it, and
// solves linear systems on top of that. The table is valid only for the current block and shape,
// so sizing and assignment both end in Index. CFloatLU factors its own copy once; Solve only reads
// those factors, so one decomposition serves many right-hand sides.
CFloatMatrix::CFloatMatrix(int rows, int cols)
    : rows_(rows > 0 && cols > 0 ? rows : 0), cols_(rows > 0 && cols > 0 ? cols : 0),
      data_(static_cast<size_t>(rows_) * cols_, 0.f) {
  Index();
}

CFloatMatrix::CFloatMatrix(int rows, int cols, const float* values) : CFloatMatrix(rows, cols) {
  if (values) std::copy(values, values + data_.size(), data_.begin());
}

CFloatMatrix& CFloatMatrix::operator=(const CFloatMatrix& other) {
  if (this != &other) {
    rows_ = other.rows_, cols_ = other.cols_;
    data_ = other.data_;
    // Row pointers must lead into this object's own block, so they are rebuilt, not copied.
    Index();
  }
  return *this;
}

void CFloatMatrix::Zero() { std::fill(data_.begin(), data_.end(), 0.f); }

void CFloatMatrix::Index() {
  rowTable_.resize(rows_);
  for (int i = 0; i < rows_; ++i) rowTable_[i] = data_.data() + static_cast<size_t>(i) * cols_;
}

CFloatLU::CFloatLU(const CFloatMatrix& a) : lu_(a), m_(a.Rows()), n_(a.Cols()), pivot_(a.Rows()) {
  std::iota(pivot_.begin(), pivot_.end(), 0);
  std::vector<float> work(m_);
  for (int j = 0; j < n_; ++j) {
    for (int i = 0; i < m_; ++i) work[i] = lu_[i][j];
    for (int i = 0; i < m_; ++i) {
      const int k = std::min(i, j);
      double s = 0;
      // Needs ascending i: work[t] for t < k must already be reduced.
      for (int t = 0; t < k; ++t) s += lu_[i][t] * work[t];
      work[i] = static_cast<float>(work[i] - s);
      lu_[i][j] = work[i];
    }
    if (j >= m_) continue;
    int p = j;
    for (int i = j + 1; i < m_; ++i) {
      if (std::fabs(work[i]) > std::fabs(work[p])) p = i;
    }
    if (p != j) {
      // Whole rows move, stored multipliers included, so the factors stay consistent with pivot_.
      for (int c = 0; c < n_; ++c) std::swap(lu_[p][c], lu_[j][c]);
      std::swap(pivot_[p], pivot_[j]);
      pivotSign_ = -pivotSign_;
    }
    // A zero here means the column is zero below too; Solve then returns an empty matrix.
    if (lu_[j][j] != 0) {
      for (int i = j + 1; i < m_; ++i) lu_[i][j] /= lu_[j][j];
    }
  }
}

CFloatMatrix CFloatLU::Solve(const CFloatMatrix& b) const {
  if (m_ != n_ || b.Rows() != m_ || b.Empty()) return {};
  for (int j = 0; j < n_; ++j) {
    if (lu_[j][j] == 0) return {};
  }
  const int columns = b.Cols();
  CFloatMatrix x(n_, columns);
  for (int i = 0; i < n_; ++i) {
    // Applies the row exchanges: with pivot_ {1, 0}, B's row 1 comes first.
    for (int c = 0; c < columns; ++c) x[i][c] = b[pivot_[i]][c];
  }
  // Forward substitution; L's diagonal is an implied 1, so nothing is divided.
  for (int k = 0; k < n_; ++k) {
    for (int i = k + 1; i < n_; ++i) {
      for (int c = 0; c < columns; ++c) x[i][c] -= x[k][c] * lu_[i][k];
    }
  }
  for (int k = n_ - 1; k >= 0; --k) {
    for (int c = 0; c < columns; ++c) x[k][c] /= lu_[k][k];
    for (int i = 0; i < k; ++i) {
      for (int c = 0; c < columns; ++c) x[i][c] -= x[k][c] * lu_[i][k];
    }
  }
  return x;
}
