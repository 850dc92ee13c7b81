// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/polygon/polygon_operation.h"

namespace {
// Puts both public operations through the same two steps: operands become normalised graphs in
// normal_, then Rebuild turns the final graph and a status into the path, so running out of memory
// ends in one place for both.
constexpr float kThreshold = 1.0f;
}  // namespace

bool PolygonOperation::PrepareOperand(CFloatPath* path, int id, PolyFillRule rule) {
  path->FlattenWithOrigins(kThreshold);
  path->BuildGraph(&flat_[id], id, false, true);
  return !path->Failed() && normal_[id].Normalize(&flat_[id], rule, false) != PGS_OUT_OF_MEMORY;
}

int PolygonOperation::Rebuild(CPolyGraph& graph, int count, CFloatPath* const* paths, CFloatPath* result,
                              int status) {
  // The result is reset before ToPath receives the operand paths, so it has to be a different
  // object from them.
  result->Reset();
  result->SetWithOrigins(false);
  result->SetWeighted(false);
  if (status == PGS_OUT_OF_MEMORY) return status;
  graph.ToPath(result, count, paths);
  result->Flatten(kThreshold);
  // Checked once after both ToPath and Flatten; a failure replaces even a successful status.
  if (!result->Failed()) return status;
  result->Reset();
  return PGS_OUT_OF_MEMORY;
}

int PolygonOperation::Combine(CFloatPath* a, CFloatPath* b, PolyBoolOp op, CFloatPath* result) {
  CFloatPath* paths[2] = {a, b};
  int status = PGS_OUT_OF_MEMORY;
  if (PrepareOperand(a, 0, PFR_EVENODD) && PrepareOperand(b, 1, PFR_EVENODD))
    status = combined_.Combine(&normal_[0], &normal_[1], op);
  return Rebuild(combined_, 2, paths, result, status);
}

int PolygonOperation::Normalize(CFloatPath* path, PolyFillRule rule, CFloatPath* result) {
  const int status = PrepareOperand(path, 0, rule) ? PGS_OK : PGS_OUT_OF_MEMORY;
  return Rebuild(normal_[0], 1, &path, result, status);
}
