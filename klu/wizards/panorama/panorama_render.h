// SPDX-License-Identifier: GPL-3.0-or-later
// The panorama built from the laid-out photos: each is projected onto the cylinder and pasted
// between its cut lines with its neighbours, with per-row colour correction and a feathered edge
// on the side it overlaps. Uncovered pixels keep the empty marker.
#pragma once

#include "klu/wizards/panorama/panorama_data.h"

// Qualities: from the preview copies at their own scale, or from the working copies.
constexpr int kRenderPreview = 0;
constexpr int kRenderWork = 1;

// The progress bar the rendering drives: setRange(data, upper) sets the range 0..upper with step
// 1; step(data, value) advances by one step for -1 and sets the position otherwise (the wizard
// pages' progress callback). Either may be null.
struct RenderProgress {
  void* data = nullptr;
  void (*setRange)(void* data, int upper) = nullptr;
  void (*step)(void* data, int value) = nullptr;
};

// The panorama (width x height being the preview-scale size) at quality kRenderPreview, which
// refreshes every photo's projected copy and belongs to the caller, or kRenderWork, which is
// stored as the project's hResultWork (clearing resultDirty) at the size of resultWidth x
// resultHeight scaled. percent (held to 10..100) scales the output; bpp is 24 or 48. 0 when the
// panorama image cannot be created or another quality or depth is asked for.
HIMAGE Render(CPanoramaData* project, int width, int height, int quality, int percent, int bpp,
              const RenderProgress& progress);
