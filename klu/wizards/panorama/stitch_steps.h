// SPDX-License-Identifier: GPL-3.0-or-later
// Steps of the stitching run that work on the project alone: the projection of every preview,
// the brightness equalisation between neighbours, and the size the final rendering will have.
#pragma once

#include "klu/wizards/panorama/panorama_data.h"
#include "platform/win/types.h"

// How many photos one row (left to right) or one column (top to bottom) stitches.
int StitchedImageCount(const CPanoramaData& project);
// Replaces every photo's projected copy by the projection of its preview with its shift and roll.
void ProjectAll(CPanoramaData* project);
// Projects again and gives every photo the brightness shift that meets its neighbours halfway,
// from the luma differences over each overlap.
void EqualizeBrightness(CPanoramaData* project);
// The size a rendering from the source files gives at percent (held to 10..100), of the crop
// rectangle (preview pixels) when given, else of the whole result; 0 x 0 before any photo set
// the preview scale.
SIZE GetOutputSize(const CPanoramaData& project, const RECT* crop, int percent);
