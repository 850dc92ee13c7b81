// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-rectangle operations on plain pixel buffers of any engine format: fills, copies,
// mirroring, premultiplication by a separate alpha buffer and its inverse, histograms,
// multiplication, bitwise inversion, the uniformity test, box and disc blurs and test
// patterns. Each buffer is its first pixel and a signed row stride in bytes; an alpha buffer
// has one channel of the image's depth, a mask is bytes. A format an operation does not handle is left untouched.
#pragma once

#include "kba/export.h"

#include <cstdint>

#include "kba/histogram_data.h"
#include "kba/tie/buffer_types.h"
#include "kba/tie/color.h"

KBA_API void BufferOp_SetC(const STIEColor& color, void* destination, int stride, int width, int height,
                   TIEImageBufferType type);
KBA_API void BufferOp_Copy(const void* source, int sourceStride, void* destination, int destinationStride, int width,
                   int height, TIEImageBufferType type);
// Any nonzero flag counts as set; with neither set it copies.
KBA_API void BufferOp_Mirror(const void* source, int sourceStride, void* destination, int destinationStride, int width,
                     int height, TIEImageBufferType type, int mirrorLeftRight, int mirrorTopBottom);

// Colour values multiplied by their alpha (8 bits rounded through the product table, 16 bits
// truncated); the alpha itself is never changed. The copy writes the destination alpha too
// when it is given.
KBA_API void BufferOp_PremultiplyCopy(const void* image, int imageStride, const void* alpha, int alphaStride,
                              void* destinationImage, int destinationImageStride, void* destinationAlpha,
                              int destinationAlphaStride, int width, int height, TIEImageBufferType type);
KBA_API void BufferOp_Premultiply(void* image, int imageStride, const void* alpha, int alphaStride, int width, int height,
                          TIEImageBufferType type);
// The inverse, saturated at the full value and 0 where alpha is 0. The copy needs a
// destination alpha and copies alpha into it; in place the float formats are left as they are.
KBA_API void BufferOp_DemultiplyCopy(const void* image, int imageStride, const void* alpha, int alphaStride,
                             void* destinationImage, int destinationImageStride, void* destinationAlpha,
                             int destinationAlphaStride, int width, int height, TIEImageBufferType type);
KBA_API void BufferOp_Demultiply(void* image, int imageStride, const void* alpha, int alphaStride, int width, int height,
                         TIEImageBufferType type);

// Counts the integer formats' pixels into the histogram, skipping pixels whose mask byte is
// below 128 or whose alpha is 0; with `demultiply` the values are demultiplied first.
KBA_API void BufferOp_CountHistogramData(const void* image, int imageStride, const void* alpha, int alphaStride,
                                 const void* mask, int maskStride, int width, int height, TIEImageBufferType type,
                                 SHistogramData& histogram, int demultiply);

// target = target + source and target = target − source; integer formats saturate.
KBA_API void BufferOp_Add(const void* source, int sourceStride, void* target, int targetStride, int width, int height,
                  TIEImageBufferType type);
KBA_API void BufferOp_Sub(const void* source, int sourceStride, void* target, int targetStride, int width, int height,
                  TIEImageBufferType type);
// The same with the colour, read in the buffer's format (four floats: the fourth value goes to
// the spare channel), and its product.
KBA_API void BufferOp_AddC(const STIEColor& color, void* target, int stride, int width, int height, TIEImageBufferType type);
KBA_API void BufferOp_SubC(const STIEColor& color, void* target, int stride, int width, int height, TIEImageBufferType type);
KBA_API void BufferOp_MulC(const STIEColor& color, void* target, int stride, int width, int height, TIEImageBufferType type);

// target = target × source scaled back into the range, for the one-channel formats.
KBA_API void BufferOp_Mul(const void* source, int sourceStride, void* target, int targetStride, int width, int height,
                  TIEImageBufferType type);
// Bitwise inversion of the integer formats.
KBA_API void BufferOp_Not(void* target, int stride, int width, int height, TIEImageBufferType type);
KBA_API void BufferOp_NotCopy(const void* source, int sourceStride, void* destination, int destinationStride, int width,
                      int height, TIEImageBufferType type);

// 1 when every pixel of a one-channel buffer equals its first, which `color` then holds with
// full alpha; 0 otherwise, for other formats (the colour untouched) and for an empty buffer.
KBA_API int BufferOp_IsMonotone(const void* buffer, int width, int height, int stride, TIEImageBufferType type,
                        STIEColor& color);

// Test patterns: the Jaehne rings, and a ramp along each row that reaches the top of the range
// at the 64th pixel.
KBA_API void BufferOp_ImageJaehne(void* destination, int stride, int width, int height, TIEImageBufferType type);
KBA_API void BufferOp_ImageRamp(void* destination, int stride, int width, int height, TIEImageBufferType type);

// Blurs over a (2 × radius + 1) square centred on each pixel; `source` addresses the pixel
// under the destination's first and must reach `radius` pixels beyond the rectangle on every
// side. The fast blur is the box mean (four floats: the spare channel is left as it was); the
// other weights a disc (255 at the centre, 0 at the radius) for the integer formats, divided by
// the weights' sum less the centre's 255.
KBA_API void BufferOp_BlurFast(int radius, const void* source, int sourceStride, void* destination, int destinationStride,
                       int width, int height, TIEImageBufferType type);
KBA_API void BufferOp_Blur(int radius, const void* source, int sourceStride, void* destination, int destinationStride,
                   int width, int height, TIEImageBufferType type);
