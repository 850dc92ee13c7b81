// SPDX-License-Identifier: GPL-3.0-or-later
// Developing through a camera profile: what its matrices, hue/saturation map and look table do
// to a linear ProPhoto render made with the photo's own matrix. The matrices and the two maps
// are blended by the white's colour temperature; each table is read in hexcone HSV of linear
// ProPhoto, trilinearly over hue (round the circle), saturation and value (bilinearly when it
// has one value division), its hue shift added and its saturation and value scales applied.
#pragma once

#include <optional>

#include "kba/formats/raw_camera_profile.h"
#include "kba/kim.h"

struct RawProfileRender {
  RawMatrix change{};         // the own render to the profile's matrices
  RawProfileTable hue_sat{};  // applied after the matrix; no entries when the profile has none
  RawProfileTable look{};     // applied after the exposure
};

// The render of the profile at the white point; none when its matrices cannot be inverted or
// the white is no colour.
std::optional<RawProfileRender> MakeRawProfileRender(const RawCameraProfile& profile, const RawMatrix& own,
                                                     RawChromaticity white);

// The table applied to one colour (red, green, blue in 0..1); a table without entries leaves it.
void RawApplyProfileTable(const RawProfileTable& table, float rgb[3]);

// The matrix, then the hue/saturation map, over a 48-bit linear picture.
void RawApplyProfileColour(HIMAGE image, const RawProfileRender& render);
// The look table over a 48-bit picture.
void RawApplyProfileLook(HIMAGE image, const RawProfileRender& render);
