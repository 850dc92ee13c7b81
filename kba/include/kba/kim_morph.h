// SPDX-License-Identifier: GPL-3.0-or-later
// The thin-plate-spline morph: a smooth mapping of picture points that moves control points by
// given displacements, and a whole-picture warp built on it.
#pragma once

#include <memory>
#include <vector>

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_fills.h"

struct tagFPOINT {
  float x, y;
};

// One control pair: the source point, then its displacement (or, before a model turns it into
// one, the target point).
struct CoordDiffF {
  float sourceX, sourceY, dx, dy;
};

// One entry of the picture warp: the source point first.
struct CoordDiff {
  double sourceX, sourceY, targetX, targetY;
};

struct tagRGBTRIPLE {
  BYTE blue, green, red;
};

// The model: an affine part plus one r² log10 r term per control point, whose weights make the
// mapping move every control point by its displacement. Immutable once built, so several
// threads may map through one model with their own point lists.
class KBA_API TPS_Morpher {
 public:
  // Takes the pairs. With `relative` each pair's second point is the target and becomes the
  // displacement target - source; with `invert` as well the control points sit at the targets
  // and the displacements point back. Coincident points are first moved apart by under 0.01.
  TPS_Morpher(std::vector<CoordDiffF>* pairs, bool relative, bool invert);
  ~TPS_Morpher();
  TPS_Morpher(const TPS_Morpher&) = delete;
  TPS_Morpher& operator=(const TPS_Morpher&) = delete;

  // Every point becomes point + the model's displacement at it.
  void Morph(std::vector<tagFPOINT>& points) const;
  void Morph(tagFPOINT& point) const;

 private:
  std::unique_ptr<std::vector<CoordDiffF>> pairs_;
  // (n + 3) x 2, row-major: n kernel weights per axis, then the affine terms a0, ax, ay.
  std::vector<float> weights_;
};

// A new model over `pairs`, which it takes over in every case; null when no memory.
KBA_API TPS_Morpher* KimExportMorpher(std::vector<CoordDiffF>* pairs, bool relative, bool invert);

// The bilinear sample of a 24-bit view at `position` (columns from the left, memory rows from
// the first), positions limited to the picture so that the last column and row repeat the ones
// before them.
KBA_API void GetPointFromImage(const QIMAGE& image, tagFPOINT position, tagRGBTRIPLE* colour, int unused);

// Warps the 24-bit `source` into the 24-bit `destination` (another image; its size is the
// output's) through a model whose control points are the entries' first two values, each with no
// displacement. Progress: (user, 1, 0, blocks) and (user, 0, 0, 0) at the start, (user, 0, 0, 0)
// as each block of rows ends, (user, blocks, 0, 0) at the end. A negative answer to a (user, 0, 0,
// 0) hands out no further block; rows not handed out keep their content.
KBA_API void KimMorfPicture(HIMAGE source, HIMAGE destination, const CoordDiff* entries, int count,
                            KimProgressCallbackEx progress, void* user);
