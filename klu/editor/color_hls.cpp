// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/color_hls.h"

#include <algorithm>
#include <cwctype>

namespace {

// x + 0.5 truncated, as every value of the picker is rounded.
int Round(double x) { return static_cast<int>(x + 0.5); }

// Returns -1 for a character that is not a hexadecimal digit, so a caller has to test for a
// negative value before shifting the result into a byte.
int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

}  // namespace

// Greys leave early with hue and saturation 0: with high equal to low, d would be zero and the
// divisions by it meaningless. The hue a grey was made from can therefore not be recovered from
// its RGB value.
HlsColour RgbToHls(int red, int green, int blue) {
  const double r = red, g = green, b = blue;
  const double high = std::max({r, g, b});
  const double low = std::min({r, g, b});
  const double l = (high + low) * 0.5;
  HlsColour hls;
  hls.lightness = Round(l);
  if (high == low) return hls;
  const double d = high - low;
  // The upper half divides by 511, so that white's neighbours keep a saturation below 255.
  const double s = l < 128 ? d * 255 / (high + low) : d * 255 / (511 - high - low);
  // The largest component picks the sector, in units of 60 degrees: red around 0, green around 2,
  // blue around 4. For (0, 128, 255), blue is highest, so h = (0 - 128) / 255 + 4 = 3.498, which
  // gives hue 210.
  double h = r == high ? (g - b) / d : g == high ? (b - r) / d + 2 : (r - g) / d + 4;
  h *= 60;
  if (h < 0) h += 360;
  else if (h > 360) h -= 360;
  hls.hue = Round(h);
  hls.saturation = Round(s);
  return hls;
}

HlsColour RgbToHls(COLORREF colour) { return RgbToHls(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

// m1 is the channel's lowest level and m2 its highest, both as fractions of 1. One wrap is enough
// because HlsToRgb shifts the hue by no more than 120 degrees. An h of exactly 360 falls through
// to m1, the same value as at 0.
double HlsChannel(double m1, double m2, double h) {
  if (h > 360) h -= 360;
  else if (h < 0) h += 360;
  double value = m1;
  if (h < 60) value = m1 + (m2 - m1) * h / 60;
  else if (h < 180) value = m2;
  else if (h < 240) value = m1 + (m2 - m1) * (240 - h) / 60;
  return value * 255;
}

COLORREF HlsToRgb(int hue, int lightness, int saturation) {
  if (saturation == 0) return RGB(lightness, lightness, lightness);
  const double h = hue, l = lightness, s = saturation;
  // Hue 0, lightness 128, saturation 255 gives m2 = 1 and m1 = 128 / 127.5 - 1, about 0.0039. The
  // channels become 255, 1 and 1, so a pure hue at lightness 128 is one step away from zero in its
  // low channels.
  const double m2 = l < 128 ? (s + 255) * l / 65025 : (l + s - l * s / 255) / 255;
  const double m1 = l / 127.5 - m2;
  return RGB(Round(HlsChannel(m1, m2, h + 120)), Round(HlsChannel(m1, m2, h)), Round(HlsChannel(m1, m2, h - 120)));
}

COLORREF HlsToRgb(const HlsColour& hls) { return HlsToRgb(hls.hue, hls.lightness, hls.saturation); }

std::wstring HexColourText(COLORREF colour) {
  constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
  std::wstring text = L"#";
  for (const int component : {GetRValue(colour), GetGValue(colour), GetBValue(colour)}) {
    text += kDigits[component >> 4];
    text += kDigits[component & 15];
  }
  return text;
}

bool ParseHexColour(const std::wstring& text, COLORREF* colour) {
  std::wstring digits;
  for (const wchar_t c : text) {
    if (c != L'#') digits += c;
  }
  // Trimming comes after the "#" signs are gone, so blanks between a "#" and the digits are
  // dropped too. A blank among the six characters is counted here and then refused by HexDigit.
  const size_t first = digits.find_first_not_of(L" \t");
  const size_t last = digits.find_last_not_of(L" \t");
  if (first == std::wstring::npos || last - first + 1 != 6) return false;
  int components[3] = {};
  for (int i = 0; i < 3; ++i) {
    const int high = HexDigit(digits[first + 2 * i]);
    const int low = HexDigit(digits[first + 2 * i + 1]);
    if (high < 0 || low < 0) return false;
    components[i] = high << 4 | low;
  }
  *colour = RGB(components[0], components[1], components[2]);
  return true;
}
