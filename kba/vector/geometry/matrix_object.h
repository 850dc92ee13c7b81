// SPDX-License-Identifier: GPL-3.0-or-later
// The matrix as an object handed across the engine's interfaces and built up step by step, and
// three helpers beside the matrix family: the mirror about a line, the matrix that carries one
// rectangle onto another, and whether a matrix squeezes the plane onto a line. Values are the
// six doubles a, b, c, d, e, f of a point's (a·x + c·y + e, b·x + d·y + f); a step is applied
// after what the matrix holds.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

DEFINE_GUID(IID_IOrvMatrix, 0xC5AFE467, 0x5203, 0x11D2, 0x99, 0x7E, 0x00, 0x4F, 0x49, 0x03, 0xAB, 0x62);

struct IOrvMatrix : IUnknown {
  virtual HRESULT GetValues(double** values) = 0;
  virtual HRESULT SetValues(const double* values) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Translate(double dx, double dy) = 0;
  virtual HRESULT Rotate(double degrees) = 0;
  virtual HRESULT RotateRad(double radians) = 0;
  virtual HRESULT Scale(double sx, double sy) = 0;
  virtual HRESULT Skew(double ax, double ay) = 0;
  virtual HRESULT SkewRad(double ax, double ay) = 0;
  virtual HRESULT Multiply(const double* values) = 0;
};

// A matrix object working on the caller's six values (which must outlive it), or on its own for
// null; set to the identity, with one reference. E_OUTOFMEMORY with *out null.
HRESULT mtCreateMatrixOver(IOrvMatrix** out, double* values);
HRESULT mtCreateMatrix(IOrvMatrix** out);

// The mirror about the line through the two points (its own inverse, which is not written).
void mtMakeMirrorMatrix(double* out, double* inverse, int x1, int y1, int x2, int y2);
// Carries `from`'s left-top corner onto `to`'s, scaling the extents (1 for an extent of 0).
int mtMakeRectTrnMatrix(double* out, double* inverse, const RECT* from, const RECT* to);
// 1 when the matrix squeezes a one-inch square (almost) onto a line.
int mtIsDegenerateMatrix(const double* values);
