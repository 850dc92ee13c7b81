// SPDX-License-Identifier: GPL-3.0-or-later
// Supersampled rendering of a draw context's fills and strokes into its 24-bit or 1-bit target
// image: the path is drawn plainly in white into a 1-bit coverage buffer at `factor` times the
// target's resolution (through the context itself, retargeted for the pass), and the coverage
// resolve blends the colour into the target by the share of samples each pixel has, where the
// clip mask lets it through. Gradient and bitmap fills are first painted at the target's
// resolution into a 24-bit colour buffer, whose pixels the coverage blends in instead of one
// colour. Buffers are kept for the context's next fills and grow on demand.
#pragma once

#include <memory>

#include "kba/kim.h"
#include "kba/vector/objects/style_packs.h"
#include "kba/vector/render/orv_path.h"

class CDrawContext;

class Supersampler {
 public:
  // Null when the memory context or the clip mask cannot be made.
  static std::unique_ptr<Supersampler> Create(const CDrawContext& context);
  ~Supersampler();
  Supersampler(const Supersampler&) = delete;
  Supersampler& operator=(const Supersampler&) = delete;

  // Draws nothing where the path's bounds miss the context's device bounds or the target.
  void Render(CDrawContext& context, IOrvPath* path, tagFillStylePack* fill, tagPenStylePack* pen);

 private:
  Supersampler(int factor, HDC memory, HIMAGE clip_mask);
  // The coverage buffer of at least the size, cleared when new; false when it cannot be made.
  bool EnsureCoverage(int width, int height);
  // The 24-bit colour buffer of at least the size; false when it cannot be made.
  bool EnsureColors(int width, int height);
  // The fill's colours over the device rectangle `inside` into the colour buffer: the contour
  // gradient drawn along the path, every other kind as its sample over the path's bounds.
  void PaintColors(CDrawContext& context, IOrvPath* path, tagFillStylePack* fill, const RECT& bounds,
                   const RECT& inside);
  // One pass of the path into the coverage buffer through the retargeted context; with
  // `masked` every colour is drawn white.
  void CoveragePass(CDrawContext& context, IOrvPath* path, tagFillStylePack* fill, tagPenStylePack* pen,
                    bool masked);

  int factor_;
  HDC memory_;
  HIMAGE clip_mask_;
  HIMAGE coverage_ = 0;
  HIMAGE colors_ = 0;
  tagTRANSFORMMATRIX2D matrix_{};
};
