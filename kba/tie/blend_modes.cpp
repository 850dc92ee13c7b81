// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/blend_modes.h"

#include <algorithm>
#include <cmath>

namespace {

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

float Overlay(float b, float l) { return b < 0.5f ? 2 * b * l : 1 - 2 * (1 - b) * (1 - l); }

float VividLight(float b, float l) {
  if (l <= 0.5f) return l == 0 ? 0.0f : Clamp01(1 - (1 - b) / (2 * l));
  return l >= 1 ? 1.0f : Clamp01(b / (2 * (1 - l)));
}

float SoftLight(float b, float l) {
  const float m = b * l;
  const float s = 1 - (1 - b) * (1 - l);
  return m + b * (s - m);
}

}  // namespace

float TIEBlendChannel(ETIEImageBlendMode mode, float b, float l) {
  switch (mode) {
    case TIEBlend_Darken: return std::min(b, l);
    case TIEBlend_Multiply: return b * l;
    case TIEBlend_ColorBurn: return Clamp01(1 - (1 - b) / (l + 1.0f / 255.0f));
    case TIEBlend_LinearBurn: return Clamp01(b + l - 1);
    case TIEBlend_Lighten: return std::max(b, l);
    case TIEBlend_Screen: return 1 - (1 - l) * (1 - b);
    case TIEBlend_ColorDodge: return l < 1 ? Clamp01(b / (1 - l)) : 1.0f;
    case TIEBlend_LinearDodge: return Clamp01(b + l);
    case TIEBlend_Overlay: return Overlay(b, l);
    case TIEBlend_SoftLight: return SoftLight(b, l);
    case TIEBlend_HardLight: return Overlay(l, b);
    case TIEBlend_VividLight: return VividLight(b, l);
    case TIEBlend_LinearLight: return Clamp01(l > 0.5f ? b + 2 * (l - 0.5f) : b + 2 * l - 1);
    case TIEBlend_PinLight:
      return Clamp01(l > 0.5f ? std::max(b, 2 * (l - 0.5f)) : std::min(b, 2 * l));
    case TIEBlend_Difference: return std::fabs(l - b);
    case TIEBlend_Exclusion: return l + b - 2 * l * b;
    case TIEBlend_Negation: return 1 - std::fabs(1 - l - b);
    default: return l;
  }
}
