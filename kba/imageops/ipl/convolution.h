// SPDX-License-Identifier: GPL-3.0-or-later
// Integer and float convolution kernels of the IPL layer and the convolutions over them: the
// layer's convolution with one or several kernels, a 3 x 3 convolution of pictures, and a 3 x 3
// float filter of a grey float buffer. A kernel record keeps the caller's anchor mirrored
// through the kernel's centre; each kernel is applied with the caller's anchor on the
// destination pixel: the sum of value (row j, column i) x source (x - anchor x + i,
// y - anchor y + j).
#pragma once

#include <cstdint>

#include "kba/imageops/ipl/ipl_image.h"
#include "kba/kim.h"

struct IplConvKernel {
  int32_t nCols;
  int32_t nRows;
  int32_t anchorX;  // nCols - 1 - the caller's anchor column
  int32_t anchorY;  // nRows - 1 - the caller's anchor row
  int32_t* values;  // nCols x nRows, row after row
  int32_t shift;
};

struct IplConvKernelFP {
  int32_t nCols;
  int32_t nRows;
  int32_t anchorX;
  int32_t anchorY;
  float* values;
};

// Combinations of several kernels' results.
constexpr int IPL_SUM = 0;
constexpr int IPL_SUMSQ = 1;
constexpr int IPL_SUMSQROOT = 2;
constexpr int IPL_MAX = 3;
constexpr int IPL_MIN = 4;

// A new kernel, or null after a reported refusal or without memory.
IplConvKernel* ownCreateConvKernel(int nCols, int nRows, int anchorX, int anchorY, const int* values, int shift);
IplConvKernelFP* iplCreateConvKernelFP(int nCols, int nRows, int anchorX, int anchorY, const float* values);
void iplDeleteConvKernel(IplConvKernel* kernel);
void iplDeleteConvKernelFP(IplConvKernelFP* kernel);

// Each kernel's sum divided by 2^shift (rounded to nearest), several combined by the method,
// saturated to the samples' range; 8- and 16-bit images in pixel order, edges by the source's
// border modes. Refusals are reported under "iplConvolve2D".
void iplConvolve2D(IplImage* srcImage, IplImage* dstImage, IplConvKernel** kernel, int nKernels, int combineMethod);

// A 3 x 3 kernel (nine values, row after row) anchored at its centre, with the shift, over a
// picture into another of its size and bits per pixel, edges repeated. 1 done, 0 refused.
int IPLConvolve2D(HIMAGE source, HIMAGE destination, const int* values, int shift);
// A new array of width x height floats (freed with delete[]): the grey float picture filtered by
// the 3 x 3 kernel (nine floats) anchored at its centre, edges repeated; null for a null
// argument or a size without pixels.
float* IPLFilterGreyFP3x3f(const float* pixels, int width, int height, const float* kernel);
