// SPDX-License-Identifier: GPL-3.0-or-later
// The slideshow item's resampler: a picture converted once into a float picture of its own,
// then drawn for every frame or field from a source rectangle into a rectangle of a float
// frame, by area coverage, replacing the frame's pixels or blended over them with a constant
// or a per-pixel opacity.
#pragma once

#include <kba/kim.h>

#include <cstdint>

#include "kmo/engine/color_model.h"
#include "kmo/engine/slideshow_rect.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

constexpr int kSizerMaxTaps = 16;

// The taps of one destination column (offsets in floats from the start of a source row) or
// row (offsets in floats from the start of the picture); slots beyond the taps hold 0 and 0.
struct SFastImageSizerEntry {
  int32_t offsets[kSizerMaxTaps];
  float weights[kSizerMaxTaps];
};
static_assert(sizeof(SFastImageSizerEntry) == 128);

// The context of one resize, handed to both passes.
struct SFastImageSizerParams {
  const float* pSource;
  float* pIntermediate;
  int32_t nSourceWidth, nSourceHeight;
  int32_t nSourceStride;
  float fSourceLeft, fSourceTop, fSourceRight, fSourceBottom;
  float fSourceWidth, fSourceHeight;
  SFastImageSizerEntry* pWeightsX;
  SFastImageSizerEntry* pWeightsY;
  int32_t nGeometryLeft, nGeometryTop, nGeometryRight, nGeometryBottom;
  int32_t nGeometryWidth, nGeometryHeight;
  int32_t nOutputStride;
  float* pOutput;
  float fConstAlpha;
  const float* pAlpha;
  float fInvScaleX, fInvScaleY;
  float fHalfStepX, fHalfStepY;
  float fWindowStartX, fWindowStartY, fWindowEndX, fWindowEndY;
  int32_t nFirstSourceRow, nLastSourceRow;
  int32_t nJobLeft, nJobTop, nJobRight, nJobBottom, nJobWidth, nJobHeight;
  int32_t nFirstRow, nRowStep;
  uint8_t* pRowMarks;
};

// One pass of a resize.
using SizerKernel = void (*)(SFastImageSizerParams* params);

enum class SizerAxis { kX, kY };
enum class SizerAlpha { kNone, kConstant, kImage };
enum class SizerSet { kPlain, kVector };

// The float pixels of a frame (four floats a pixel, rows from the top, 16-byte aligned) and
// its size.
struct SizerFrame {
  float* pixels;
  int width;
  int height;
};

class CSlideshowBuffer;

class CFastImageSizer {
 public:
  CFastImageSizer() = default;
  virtual ~CFastImageSizer();
  CFastImageSizer(const CFastImageSizer&) = delete;
  CFastImageSizer& operator=(const CFastImageSizer&) = delete;

  // Frees the pictures, the tables and the row flags; again does nothing. 0.
  int FreeBuffers();
  // Frees what the sizer held and converts the 24-bit image into its own picture (values 0
  // to 255) in the colour model: S_OK; E_INVALIDARG for a missing image, another depth or
  // another model, E_OUTOFMEMORY when the blocks cannot be had (the sizer stays empty).
  HRESULT SetSourceImage(HIMAGE image, int color_model);

  // Draws the source rectangle (picture pixels, outer edges) into the destination rectangle
  // (frame pixels, inclusive edges) of the frame, replacing its pixels when alpha is exactly 1
  // and there is no alpha picture, else blended with the constant alpha or the alpha
  // picture's value of each pixel and lane. even_rows and all_rows choose the rows: all,
  // only the even or only the odd ones counted from the rectangle's top. S_OK; E_INVALIDARG
  // for a step beyond 16 source pixels, a source rectangle outside the picture, a
  // destination larger than the picture or outside the frame; E_UNEXPECTED on an empty sizer.
  HRESULT Resize(const CSlideshowRect<double>& source, const RECT& destination, const SizerFrame& frame, float alpha,
                 const float* alpha_pixels, int even_rows, int all_rows);
  // The same into a frame buffer's float form, with an alpha buffer of its size or none.
  HRESULT Resize(const CSlideshowRect<double>& source, const RECT& destination, CSlideshowBuffer* frame, float alpha,
                 CSlideshowBuffer* alpha_buffer, int even_rows, int all_rows);

  // The kernels of one pass and their labels, "CFastImageSizer::_Sizer_Y3_IMAGEALPHA_SSE":
  // taps 1 to 16.
  static SizerKernel Kernel(SizerAxis axis, int taps, SizerAlpha alpha, SizerSet set);
  static const wchar_t* KernelLabel(SizerAxis axis, int taps, SizerAlpha alpha, SizerSet set);
  // Whether the vector kernels serve this process.
  static bool UsesVectorKernels();

  int Width() const { return m_nWidth; }
  int Height() const { return m_nHeight; }
  const SFastImageSizerEntry* WeightsX() const { return m_pWeightsX; }
  const SFastImageSizerEntry* WeightsY() const { return m_pWeightsY; }
  const uint8_t* RowMarks() const { return m_pRowMarks; }
  const float* SourcePixels() const { return m_pSource; }

 private:
  // Fills both tables, the windows and the source row range of the context, and answers the
  // two kernels (either may be none).
  void _PrepareWeights(SFastImageSizerParams* params, SizerKernel* horizontal, SizerKernel* vertical);

  int m_nWidth = 0;
  int m_nHeight = 0;
  SFastImageSizerEntry* m_pWeightsX = nullptr;
  SFastImageSizerEntry* m_pWeightsY = nullptr;
  float* m_pIntermediate = nullptr;
  float* m_pSource = nullptr;
  uint8_t* m_pRowMarks = nullptr;
};
