// SPDX-License-Identifier: GPL-3.0-or-later
// The layer blend modes and their per-channel formulas.
#pragma once

#include <cstdint>

// The index of the editor's blend-mode box. 1 to 17 act on each colour channel alone, 18 to
// 21 on the whole pixel through hue, saturation and luma.
enum ETIEImageBlendMode : uint32_t {
  TIEBlend_Normal = 0,
  TIEBlend_Darken,
  TIEBlend_Multiply,
  TIEBlend_ColorBurn,
  TIEBlend_LinearBurn,
  TIEBlend_Lighten,
  TIEBlend_Screen,
  TIEBlend_ColorDodge,
  TIEBlend_LinearDodge,
  TIEBlend_Overlay,
  TIEBlend_SoftLight,
  TIEBlend_HardLight,
  TIEBlend_VividLight,
  TIEBlend_LinearLight,
  TIEBlend_PinLight,
  TIEBlend_Difference,
  TIEBlend_Exclusion,
  TIEBlend_Negation,
  TIEBlend_Hue,
  TIEBlend_Saturation,
  TIEBlend_Color,
  TIEBlend_Luminosity,
};

// The blended value of one channel for the separable modes (Normal and 1 to 17), base and
// layer normalised to 0..1, in single precision. The modes that clamp clamp to 0..1; the
// others keep what inputs outside 0..1 give. Other modes answer the layer value.
float TIEBlendChannel(ETIEImageBlendMode mode, float base, float layer);
