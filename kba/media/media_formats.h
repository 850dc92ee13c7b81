// SPDX-License-Identifier: GPL-3.0-or-later
// The media format registry as the media layer builds and reads it.
#pragma once

#include "kba/media_formats.h"

// Builds the table from every source (KdaInit).
void KdaFormatBuildTable();
// By name alone: a FLIC animation, a raster format of the bitmap core, a vector or foreign
// document of the vector preview layer.
bool KdaFormatIsAnimation(const wchar_t* path);
bool KdaFormatIsRaster(const wchar_t* path);
bool KdaFormatIsDocument(const wchar_t* path);
