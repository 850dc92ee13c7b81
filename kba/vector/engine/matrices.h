// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine's 2-D affine transformations: one record of six doubles (the order of a
// Windows XFORM) and the family that builds, combines and inverts it and applies it to points,
// rectangles and poly-polylines. Points are row vectors: x' = x·m11 + y·m21 + dx and
// y' = x·m12 + y·m22 + dy, so applying A then B is A·B. Integer results are rounded by adding
// 0.5 and truncating toward zero (−1.7 gives −1). Angles are radians except for
// mtMakeRotationMatrix, which takes degrees; an angle grows toward decreasing y.
#pragma once

#include "kba/vector/geometry/poly_polyline.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

struct tagTRANSFORMMATRIX2D {
  double m11, m12, m21, m22, dx, dy;
};

struct tagFRECT {
  float left, top, right, bottom;
};

struct IOrvMapper;

// Builders: a null inverse is not filled; where "no inverse" stands, it never is.
void mtMakeIdentityMatrix(tagTRANSFORMMATRIX2D* matrix);
int mtMakeOffsetMatrix(tagTRANSFORMMATRIX2D* matrix, tagTRANSFORMMATRIX2D* inverse, int dx, int dy);
void mtMakeRotationMatrix(tagTRANSFORMMATRIX2D* matrix, tagTRANSFORMMATRIX2D* inverse, int cx, int cy, double degrees);
void mtMakeRotationMatrixRad(tagTRANSFORMMATRIX2D* matrix, tagTRANSFORMMATRIX2D* inverse, int cx, int cy,
                             double radians);
int mtMakeScaleMatrix(tagTRANSFORMMATRIX2D* matrix, tagTRANSFORMMATRIX2D* inverse, int cx, int cy, double sx,
                      double sy);
// x' = x − sx·(y − cy), y' = y − sy·(x − cx); no inverse.
void mtMakeSkewMatrix(tagTRANSFORMMATRIX2D* matrix, tagTRANSFORMMATRIX2D* inverse, double sx, double sy, int cx,
                      int cy);
// A uniform scale that carries `source` onto `target`; the inverse takes 1/s (1 for s 0).
int mtMakeZoomMatrix(tagTRANSFORMMATRIX2D* matrix, tagTRANSFORMMATRIX2D* inverse, double s, POINT target,
                     POINT source);
// Keeps p1 and carries p2 onto p3 (rotate, stretch along x, rotate back); no inverse.
void mtMakeLineScaleMatrix(tagTRANSFORMMATRIX2D* matrix, tagTRANSFORMMATRIX2D* inverse, const POINT* p1,
                           const POINT* p2, const POINT* p3);
// Stretches by the factor along p1→p2 about p1; no inverse.
void mtMakeLineStretchMatrix(tagTRANSFORMMATRIX2D* matrix, tagTRANSFORMMATRIX2D* inverse, const POINT* p1,
                             const POINT* p2, float factor);
// The segment p1p2 gets the length; no inverse.
void mtMakeLineLengthMatrix(tagTRANSFORMMATRIX2D* matrix, tagTRANSFORMMATRIX2D* inverse, const POINT* p1,
                            const POINT* p2, int length);
// The matrix that carries each of three source points (x0, y0, x1, y1, x2, y2) onto its target.
void mtMakeThreePointMatrix(tagTRANSFORMMATRIX2D* matrix, const int* source, const int* target);
// result = first·second; result must be neither of them.
void mtCombineTransformMatrix2D(tagTRANSFORMMATRIX2D* result, const tagTRANSFORMMATRIX2D* first,
                                const tagTRANSFORMMATRIX2D* second);
// 1, or 0 with nothing written when the determinant is exactly 0.
int mtInvertMatrix(tagTRANSFORMMATRIX2D* result, const tagTRANSFORMMATRIX2D* matrix);
// The direction from (x1, y1) to (x2, y2) in [0, 2π); 0 for equal points.
double mtGetAngleRad(int x1, int y1, int x2, int y2);

// Appliers: 0, or E_INVALIDARG for a null pointer.
HRESULT mtTransformPoint(const POINT* source, POINT* target, int count, const tagTRANSFORMMATRIX2D* matrix);
HRESULT mtTransformPointInplace(POINT* points, int count, const tagTRANSFORMMATRIX2D* matrix);
HRESULT mtTransformPointToFloat(const POINT* source, tagFPOINT* target, int count,
                                const tagTRANSFORMMATRIX2D* matrix);
// Both corners, not normalised.
HRESULT mtTransformRect(const RECT* source, RECT* target, int count, const tagTRANSFORMMATRIX2D* matrix);
HRESULT mtTransformRectInplace(RECT* rects, int count, const tagTRANSFORMMATRIX2D* matrix);
HRESULT mtTransformRectToFloat(const RECT* source, tagFRECT* target, int count, const tagTRANSFORMMATRIX2D* matrix);
HRESULT mtTransformMegalineInplace(tagMEGAPPLINE_RT* mppl, const tagTRANSFORMMATRIX2D* matrix);
HRESULT mtTransformFMegalineInplace(tagFMEGAPPLINE_RT* mppl, const tagTRANSFORMMATRIX2D* matrix);
// New poly-polylines with the same lines, kinds and flags (E_OUTOFMEMORY when one cannot be
// made); the result pointer is cleared first.
HRESULT mtTransformMegaline(const tagMEGAPPLINE_RT* mppl, tagMEGAPPLINE_RT** result,
                            const tagTRANSFORMMATRIX2D* matrix);
HRESULT mtTransformMegalineToFloat(const tagMEGAPPLINE_RT* mppl, tagFMEGAPPLINE_RT** result,
                                   const tagTRANSFORMMATRIX2D* matrix);
HRESULT mtTransformFMegaline(const tagFMEGAPPLINE_RT* mppl, tagFMEGAPPLINE_RT** result,
                             const tagTRANSFORMMATRIX2D* matrix);
// One point, not rounded.
tagFPOINT MapFloat(const tagTRANSFORMMATRIX2D& m, double x, double y);
// 1 when the mapper's document-to-view mapping keeps a square's sides parallel to the axes (after
// rounding to pixels), else 0; 0 for null.
int mtIsMapperRectilinear(IOrvMapper* mapper);
// Deep copies (null for null), freed by mtFreeMegaline.
tagMEGAPPLINE_RT* mtDuplicateMegaline(const tagMEGAPPLINE_RT* mppl);
tagFMEGAPPLINE_RT* mtDuplicateMegalineFF(const tagFMEGAPPLINE_RT* mppl);
void mtFreeMegaline(tagMEGAPPLINE_RT* mppl);
