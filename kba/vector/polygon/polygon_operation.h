// SPDX-License-Identifier: GPL-3.0-or-later
// The polygon operation core's pipeline for filled outlines given as float paths: each
// operand flattened with origins, made a graph, normalised under the even-odd rule, the two
// combined by a boolean operation, and the result rebuilt as path commands with the operands'
// curves wherever it follows them.
#pragma once

#include "kba/vector/polygon/float_path.h"
#include "kba/vector/polygon/poly_graph.h"

// The graphs of one operation, reused from one call to the next.
class PolygonOperation {
 public:
  // Writes A op B into `result` (flattened with threshold 1.0 afterwards). Answers the
  // combination's status, or PGS_OUT_OF_MEMORY when memory could not be obtained at any step
  // (`result` is then reset).
  int Combine(CFloatPath* a, CFloatPath* b, PolyBoolOp op, CFloatPath* result);
  // Writes the outline of `path` under the fill rule into `result`.
  int Normalize(CFloatPath* path, PolyFillRule rule, CFloatPath* result);

 private:
  // Flattens the operand and makes its normalised graph; false when memory ran out.
  bool PrepareOperand(CFloatPath* path, int id, PolyFillRule rule);
  int Rebuild(CPolyGraph& graph, int count, CFloatPath* const* paths, CFloatPath* result, int status);

  CPolyGraph flat_[2];
  CPolyGraph normal_[2];
  CPolyGraph combined_;
};
