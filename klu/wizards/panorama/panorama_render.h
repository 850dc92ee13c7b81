// SPDX-License-Identifier: GPL-3.0-or-later
// The panorama built from the laid-out photos: each is projected onto the cylinder and pasted
// between its cut lines with its neighbours, with per-row colour correction and a feathered edge
// on the side it overlaps. Uncovered pixels keep the empty marker.
#pragma once

#include "klu/wizards/panorama/panorama_data.h"

// Qualities: from the preview copies at their own scale, from the working copies, or from the
// source files at their full size.
constexpr int kRenderPreview = 0;
constexpr int kRenderWork = 1;
constexpr int kRenderSource = 2;

// The progress bar the rendering drives: setRange(data, upper) sets the range 0..upper with step
// 1; step(data, value) advances by one step for -1 and sets the position otherwise (the wizard
// pages' progress callback). Either may be null.
struct RenderProgress {
  void* data = nullptr;
  void (*setRange)(void* data, int upper) = nullptr;
  void (*step)(void* data, int value) = nullptr;
};

// The panorama (width x height being the preview-scale size; the later qualities take the
// project's resultWidth x resultHeight instead), scaled by percent (held to 10..100), at 24 or
// 48 bits. kRenderPreview refreshes every photo's projected copy and hands the panorama to the
// caller; kRenderWork keeps it as the project's hResultWork (clearing resultDirty);
// kRenderSource loads the source files one at a time, renders only the crop rectangle
// (preview pixels) when one is given, and keeps it as hResultView (clearing viewDirty). 0 when
// the panorama cannot be created, a source file cannot be loaded, converted, resized or
// projected, or another quality or depth is asked for.
HIMAGE Render(CPanoramaData* project, int width, int height, int quality, const RECT* crop, int percent, int bpp,
              const RenderProgress& progress);
