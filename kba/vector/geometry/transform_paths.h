// SPDX-License-Identifier: GPL-3.0-or-later
// Transform paths: enumerators of the matrices that make many copies of a selection, each the
// move from the previous copy to the next. The grid lays copies out row by row; the path-based
// one places them at equal distances along a curve, turning each with the curve when asked.
#pragma once

#include <cstdint>

#include "kba/vector/geometry/matrix_object.h"

struct tagORVTRANSPORTHEADER_RT;

DEFINE_GUID(IID_IOrvEnumTransformPath, 0xC5AFE468, 0x5203, 0x11D2, 0x99, 0x7E, 0x00, 0x4F, 0x49, 0x03, 0xAB, 0x62);

struct IOrvEnumTransformPath : IUnknown {
  // The next step as a new matrix with one reference: S_OK, or S_FALSE (out null) when the
  // walk is over; E_OUTOFMEMORY leaves the walk where it was.
  virtual HRESULT Next(IOrvMatrix** out) = 0;
  // Back to the first step; the last place and angle stay, so a second walk goes on from the
  // end of the first.
  virtual HRESULT Reset() = 0;
  virtual HRESULT GetCount(int32_t* count) = 0;
};

// A grid of `columns` × `rows` places `dx` and `dy` apart; the first place is the selection
// itself, so the walk makes columns × rows − 1 steps.
HRESULT mtGetArrayCopyTransformPath(IOrvEnumTransformPath** out, int32_t columns, int32_t rows, int32_t dx,
                                    int32_t dy);
// `count` places at equal distances along the first contour of a curve record (type 54), the
// first at its start and the last at its end (one more place for a closed contour, whose ends
// meet), starting from `reference`. With `with_angles` each step also turns the copy about the
// origin to the curve's direction, starting from 180 degrees with `half_turn`, else from 0.
// E_INVALIDARG for a null out, reference or record that holds no sound curve; E_OUTOFMEMORY.
HRESULT mtGetPathBasedTransformPath(IOrvEnumTransformPath** out, const POINT* reference, uint32_t count,
                                    int32_t with_angles, int32_t half_turn, const tagORVTRANSPORTHEADER_RT* curve);
