// SPDX-License-Identifier: GPL-3.0-or-later
// The pixel kernels that put a layer over a base: hue, saturation and luma conversions and
// the four whole-pixel modes, the float mode functions, the coverage kernels that fold
// opacity, layer alpha and up to two masks into one coverage per pixel, and the row
// compositors of one tile for 8-bit and float pixels. They read the shared lookup tables only.
#pragma once

#include <array>
#include <cstdint>

#include "kba/tie/blend_modes.h"
#include "kba/tie/buffer_types.h"

// One row-addressed buffer of a tile: its first row's first pixel (null when absent) and the
// bytes from one row to the next.
struct STIEBlendRowView {
  void* pFirst = nullptr;
  int32_t nStride = 0;
};

// What a blender hands a row compositor for one tile. Colours are blue, green, red bytes
// (0x803) or red, green, blue and a spare float (0x2004); alphas and masks one channel of the
// same depth. The compositor writes only the output rows and the two scratch areas.
struct STIEBlendRowJob {
  TIEImageBufferType eImageType = TIEImageBufferType_None;  // carried for the caller
  TIEImageBufferType eAlphaType = TIEImageBufferType_None;  // carried for the caller
  int32_t nImageRowBytes = 0;                               // carried for the caller
  // Where the base-weight row starts in the alpha scratch: one full alpha row in.
  int32_t nAlphaRowBytes = 0;
  STIEBlendRowView base;
  STIEBlendRowView baseAlpha;
  STIEBlendRowView layer;
  STIEBlendRowView layerAlpha;
  STIEBlendRowView mask1;
  STIEBlendRowView mask2;
  STIEBlendRowView output;
  STIEBlendRowView outputAlpha;
  void* pColorScratch = nullptr;  // one row of blended colour
  void* pAlphaScratch = nullptr;  // the coverage row, then the base-weight row
  uint32_t bWriteOutputAlpha = 0;
  uint32_t bMix = 0;  // zero leaves the output colour untouched
  int32_t nWidth = 0;
  int32_t nRows = 0;
  uint32_t nBaseAlphaCoverage = 0;   // ETIEAlphaCoverage: 0 empty, 1 full, 2 partial
  uint32_t nLayerAlphaCoverage = 0;
  uint32_t nMask1Coverage = 0;  // carried for the caller
  float fOpacity = 1.0f;
  uint32_t nCompositionMode = 0;  // 1 replace, anything else over
  uint32_t nBlendMode = TIEBlend_Normal;
  uint32_t nMask2Coverage = 0;  // carried for the caller
};

void BlendOp_Rows8u(const STIEBlendRowJob& job);
void BlendOp_Rows32f(const STIEBlendRowJob& job);

// Hue 0..1 (0 red, 1/3 green, 2/3 blue), saturation (max − min) / max, luma
// 0.299 r + 0.587 g + 0.114 b.
void BlendOp_RGBToHSY(float r, float g, float b, float& hue, float& saturation, float& luma);
// Keeps hue and saturation and meets the luma, losing saturation towards white where the
// largest channel would pass 1; channels clamped to 0..1.
void BlendOp_HSYToRGB(float hue, float saturation, float luma, float& r, float& g, float& b);

// Whole-pixel modes of blue, green, red bytes; the output may be either input.
void BlendOp_Hue8u(uint8_t* out, const uint8_t* base, const uint8_t* layer);
void BlendOp_Saturation8u(uint8_t* out, const uint8_t* base, const uint8_t* layer);
void BlendOp_Color8u(uint8_t* out, const uint8_t* base, const uint8_t* layer);
void BlendOp_Luminosity8u(uint8_t* out, const uint8_t* base, const uint8_t* layer);

// Mode functions of red, green, blue floats (three written).
void BlendOp_ColorBurn32f(float* out, const float* base, const float* layer);
void BlendOp_LinearBurn32f(float* out, const float* base, const float* layer);
void BlendOp_ColorDodge32f(float* out, const float* base, const float* layer);
void BlendOp_LinearDodge32f(float* out, const float* base, const float* layer);
void BlendOp_Overlay32f(float* out, const float* base, const float* layer);
void BlendOp_SoftLight32f(float* out, const float* base, const float* layer);
void BlendOp_HardLight32f(float* out, const float* base, const float* layer);
void BlendOp_LinearLight32f(float* out, const float* base, const float* layer);
void BlendOp_PinLight32f(float* out, const float* base, const float* layer);
void BlendOp_Hue32f(float* out, const float* base, const float* layer);
void BlendOp_Saturation32f(float* out, const float* base, const float* layer);
void BlendOp_Color32f(float* out, const float* base, const float* layer);
void BlendOp_Luminosity32f(float* out, const float* base, const float* layer);
// One channel.
void BlendOp_VividLight32f(float* out, const float* base, const float* layer);

// The blended colour of one float pixel for any mode 1 to 21 (others: the layer).
void TIEBlendPixel32f(ETIEImageBlendMode mode, float* out, const float* base, const float* layer);
// The same for blue, green, red bytes: modes 1 to 17 through the mode tables.
void TIEBlendPixel8u(ETIEImageBlendMode mode, uint8_t* out, const uint8_t* base, const uint8_t* layer);

// Coverage kernels, one per selector: bit 0 reduced opacity, bit 1 a base alpha row, bit 2 a
// layer alpha row, bit 3 a first mask, bit 4 a second mask. Each writes the coverage row and,
// when `weight` is given, the base-weight row; it reads only the rows its selector names.
using TIECoverage8u = void (*)(uint8_t* coverage, uint8_t* weight, uint8_t opacity, const uint8_t* baseAlpha,
                               const uint8_t* layerAlpha, uint8_t uniformLayerAlpha, const uint8_t* mask1,
                               const uint8_t* mask2, int width, bool replace);
using TIECoverage32f = void (*)(float* coverage, float* weight, float opacity, const float* baseAlpha,
                                const float* layerAlpha, float uniformLayerAlpha, const float* mask1,
                                const float* mask2, int width, bool replace);
extern const std::array<TIECoverage8u, 32> BlendOp_Coverage8u;
extern const std::array<TIECoverage32f, 32> BlendOp_Coverage32f;
