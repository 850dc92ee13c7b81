// SPDX-License-Identifier: GPL-3.0-or-later
// Preparation of an image for the depth and transparency a save format can hold.
#pragma once

#include "kba/kim.h"
#include "kba/kim_prepare.h"

// Depth code of the preparation for an 8-bit image with the grey-ramp palette.
constexpr int kKimDepthGrey8 = 35;

// The depth code of an image: its bits per pixel, or kKimDepthGrey8 for an 8-bit image whose
// 256 entries are the grey ramp; 0 for an invalid image.
int KimSaveDepthCode(HIMAGE image);
// The depth code a page of `depth` is converted to for the format, or 0 when it is kept.
int KimSaveDepthTarget(UINT format_id, int depth);
// A new image of the depth code (8 bits with an optimised palette, 24 bits, or
// kKimDepthGrey8) made from the source, or 0.
HIMAGE KimConvertToSaveDepth(HIMAGE source, int depth_code);
// The name text id of a compression code, 2069 when the compression table has no such code.
UINT KbaGetCompressionTextId(UINT code);
