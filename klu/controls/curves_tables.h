// SPDX-License-Identifier: GPL-3.0-or-later
// Tone curves as lists of points, input level then output level (0 to 255, ascending input),
// and the lookup tables made from them, in straight segments or along a Catmull-Rom spline
// through the points. The curves page edits them and the curves batch element stores and
// applies them; a stored curve is its points as 8 bytes each, x then y, little-endian.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/types.h"

using CCurvePoints = std::vector<POINT>;

// The identity curve: exactly (0,0) and (255,255).
CCurvePoints IdentityCurve();
bool IsIdentityCurve(const CCurvePoints& curve);

// Fills the table of each curve whose table pointer is not null; an identity curve gets no
// table and its pointer becomes null. Mode 1 draws straight segments, any other the spline.
// Byte tables hold 256 entries, 16-bit ones 65536.
void CurvesToTables8(const CCurvePoints& master, const CCurvePoints& red, const CCurvePoints& green,
                     const CCurvePoints& blue, uint8_t* tables[4], int mode);
void CurvesToTables16(const CCurvePoints& master, const CCurvePoints& red, const CCurvePoints& green,
                      const CCurvePoints& blue, uint16_t* tables[4], int mode);
