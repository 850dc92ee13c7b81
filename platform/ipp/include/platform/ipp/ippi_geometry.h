// SPDX-License-Identifier: GPL-3.0-or-later
// Geometric transforms of image regions by their customary names: the perspective transform
// that maps a rectangle onto a quadrangle, perspective warps by coefficients or between
// quadrangles, and rotation about the origin followed by a shift.
//
// Coordinates: x along a row, y along the rows as they lie in memory; pixel (x, y) is the
// centre of its sample and covers x - 0.5 .. x + 0.5. The pointers address pixel (0, 0) of
// each image; the source rectangle limits what is read (cut to the source size), the
// destination rectangle what is written. A destination pixel is written only when the point
// it maps back to lies on a pixel of the source rectangle; the others keep their values.
// Samples next to the rectangle's edges repeat the edge. Interpolation: IPPI_INTER_NN,
// IPPI_INTER_LINEAR or IPPI_INTER_CUBIC (Catmull-Rom); IPPI_SMOOTH_EDGE or-ed in blends the
// pixels within half a source pixel of the rectangle's outline with what the destination holds,
// by how much of them the source covers.
//
// Coefficients c[3][3] map a source point to the destination:
// X = (c00 x + c01 y + c02) / (c20 x + c21 y + c22), Y = (c10 x + c11 y + c12) / (same).
// Bilinear coefficients c[2][4]: X = c00 xy + c01 x + c02 y + c03, Y = c10 xy + c11 x + c12 y + c13;
// a destination pixel maps back to the solution (x, y) that lies on the source rectangle.
// Float forms neither round nor saturate.
// Every function answers an IppStatus: 0, or a negative refusal that writes nothing.
#pragma once

#include "platform/ipp/ippi.h"

constexpr IppStatus ippStsRectErr = -57;
constexpr IppStatus ippStsQuadErr = -58;
constexpr IppStatus ippStsCoeffErr = -59;

// Coefficients that map the rectangle's corners (x, y), (x + w - 1, y), (x + w - 1, y + h - 1),
// (x, y + h - 1) onto the quadrangle's four corners in that order. ippStsRectErr for a
// rectangle without area, ippStsSizeErr for one a single pixel wide or high, ippStsQuadErr for
// a quadrangle that is not strictly convex.
extern "C" KPLATFORM_API IppStatus ippiGetPerspectiveTransform(IppiRect srcRoi, const double quad[4][2],
                                                              double coeffs[3][3]);

// The bilinear coefficients for the same corners, with the same refusals.
extern "C" KPLATFORM_API IppStatus ippiGetBilinearTransform(IppiRect srcRoi, const double quad[4][2],
                                                           double coeffs[2][4]);

#define KELVO_IPP_WARP_DECLARATIONS(type, suffix, layout)                                                      \
  extern "C" KPLATFORM_API IppStatus ippiWarpPerspective_##suffix##_##layout(                                 \
      const type* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, type* pDst, int dstStep, IppiRect dstRoi, \
      const double coeffs[3][3], int interpolation);                                                           \
  extern "C" KPLATFORM_API IppStatus ippiWarpPerspectiveQuad_##suffix##_##layout(                             \
      const type* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, const double srcQuad[4][2], type* pDst,  \
      int dstStep, IppiRect dstRoi, const double dstQuad[4][2], int interpolation);                              \
  extern "C" KPLATFORM_API IppStatus ippiWarpBilinear_##suffix##_##layout(                                    \
      const type* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, type* pDst, int dstStep, IppiRect dstRoi, \
      const double coeffs[2][4], int interpolation);
KELVO_IPP_WARP_DECLARATIONS(Ipp8u, 8u, C1R)
KELVO_IPP_WARP_DECLARATIONS(Ipp8u, 8u, C3R)
KELVO_IPP_WARP_DECLARATIONS(Ipp16u, 16u, C1R)
KELVO_IPP_WARP_DECLARATIONS(Ipp16u, 16u, C3R)
KELVO_IPP_WARP_DECLARATIONS(Ipp32f, 32f, C1R)
KELVO_IPP_WARP_DECLARATIONS(Ipp32f, 32f, C4R)
#undef KELVO_IPP_WARP_DECLARATIONS

// ---- Rotation: X = x cos a + y sin a + xShift, Y = -x sin a + y cos a + yShift, a in degrees ----
//
// With y pointing down the picture a positive angle turns counter-clockwise as seen. AC4 leaves
// the fourth channel alone; P3 and P4 take one pointer per plane, each plane with the same step.

// Adds to *xShift and *yShift the shift that makes the rotation turn about (xCenter, yCenter).
extern "C" KPLATFORM_API IppStatus ippiAddRotateShift(double xCenter, double yCenter, double angle, double* xShift,
                                                     double* yShift);
#define KELVO_IPP_ROTATE_DECLARATION(layout)                                                                    \
  extern "C" KPLATFORM_API IppStatus ippiRotate_8u_##layout(const Ipp8u* pSrc, IppiSize srcSize, int srcStep,  \
                                                            IppiRect srcRoi, Ipp8u* pDst, int dstStep,         \
                                                            IppiRect dstRoi, double angle, double xShift,      \
                                                            double yShift, int interpolation);
KELVO_IPP_ROTATE_DECLARATION(C1R)
KELVO_IPP_ROTATE_DECLARATION(C3R)
KELVO_IPP_ROTATE_DECLARATION(C4R)
KELVO_IPP_ROTATE_DECLARATION(AC4R)
#undef KELVO_IPP_ROTATE_DECLARATION
extern "C" KPLATFORM_API IppStatus ippiRotate_8u_P3R(const Ipp8u* const pSrc[3], IppiSize srcSize, int srcStep,
                                                    IppiRect srcRoi, Ipp8u* const pDst[3], int dstStep,
                                                    IppiRect dstRoi, double angle, double xShift, double yShift,
                                                    int interpolation);
extern "C" KPLATFORM_API IppStatus ippiRotate_8u_P4R(const Ipp8u* const pSrc[4], IppiSize srcSize, int srcStep,
                                                    IppiRect srcRoi, Ipp8u* const pDst[4], int dstStep,
                                                    IppiRect dstRoi, double angle, double xShift, double yShift,
                                                    int interpolation);
