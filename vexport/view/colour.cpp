// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/view/colour.h"

#include <algorithm>
#include <cmath>

namespace vexport::view {

namespace {

// Lightens or darkens an RGB colour by a percentage. AdjustLightness starts from the displayed
// colour, handles greys on one channel and sends other colours through RgbToHsl, Moved and
// HslToRgb. Both routes end in SetColorRef, which replaces the stored and displayed colours and
// clears the tint. Whole degrees and per cents in between make the round trip inexact.
struct Hsl {
  int32_t hue;         // degrees
  int32_t saturation;  // per cent
  int32_t lightness;   // per cent
};

int32_t RoundHalfUp(double v) { return static_cast<int32_t>(v + 0.5); }

Hsl RgbToHsl(COLORREF rgb) {
  const double r = GetRValue(rgb) / 255.0, g = GetGValue(rgb) / 255.0, b = GetBValue(rgb) / 255.0;
  const double max = std::max({r, g, b}), min = std::min({r, g, b});
  const double l = (max + min) / 2;
  // Equal channels have no hue, and returning here avoids dividing by a zero delta.
  if (max == min) return {0, 0, static_cast<int32_t>(l * 100)};
  const double delta = max - min;
  const double s = l <= 0.5 ? delta / (max + min) : delta / (2 - max - min);
  double h = max == r ? (g - b) / delta : max == g ? 2 + (b - r) / delta : 4 + (r - g) / delta;
  h *= 60;
  // Negative when red is largest and blue exceeds green: RGB(255, 0, 128) gives about -30, stored
  // as 330.
  if (h < 0) h += 360;
  return {RoundHalfUp(h), RoundHalfUp(s * 100), RoundHalfUp(l * 100)};
}

double HueRamp(double m1, double m2, double hue) {
  hue = std::fmod(hue, 360.0);
  if (hue < 0) hue += 360;
  if (hue < 60) return m1 + (m2 - m1) * hue / 60;
  if (hue < 180) return m2;
  if (hue < 240) return m1 + (m2 - m1) * (240 - hue) / 60;
  return m1;
}

COLORREF HslToRgb(const Hsl& hsl) {
  const double l = hsl.lightness / 100.0, s = hsl.saturation / 100.0;
  auto byte = [](double x) { return static_cast<BYTE>(static_cast<int32_t>(x * 255)); };
  if (hsl.saturation == 0) return RGB(byte(l), byte(l), byte(l));
  const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  // m1 and m2 are the lowest and highest channel levels. Hue 120 at saturation 100 and lightness
  // 50 gives 0 and 1, hence RGB(0, 255, 0).
  const double m1 = 2 * l - m2;
  return RGB(byte(HueRamp(m1, m2, hsl.hue + 120)), byte(HueRamp(m1, m2, hsl.hue)),
             byte(HueRamp(m1, m2, hsl.hue - 120)));
}

// A percentage moved by `percent` of its room: toward 0 when negative, toward 100 otherwise.
int32_t Moved(int32_t value, int32_t percent) {
  // From 40, 50 per cent gives 70 and -50 gives 20; percentages from -100 to 100 keep the result
  // within 0 to 100.
  const int32_t room = percent < 0 ? value : 100 - value;
  return value + static_cast<int32_t>(percent * room / 100.0);
}

}  // namespace

void CColor::SetColorRef(COLORREF rgb) {
  type_ = 0;
  value_ = display_ = rgb & 0xFFFFFF;
  tint_ = 0;
}

void CColor::AdjustLightness(int32_t percent) {
  const BYTE red = GetRValue(display_);
  if (red == GetGValue(display_) && red == GetBValue(display_)) {
    const int32_t grey = (Moved(red * 100 / 255, percent) * 255 / 100) & 0xFF;
    SetColorRef(RGB(grey, grey, grey));
    return;
  }
  Hsl hsl = RgbToHsl(display_);
  hsl.lightness = Moved(hsl.lightness, percent) & 0xFF;
  SetColorRef(HslToRgb(hsl));
}

}  // namespace vexport::view
