// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/color.h"

#include <algorithm>

#include "kba/tie/channel_conversion.h"

namespace {

// Stores one depth's values: the grey, the alpha (twice) and the colour quad in its order.
template <typename T>
void Store(T& grey_field, T& alpha_field, T (&quad)[4], T first, T second, T third, T alpha, T grey) {
  grey_field = grey;
  alpha_field = alpha;
  quad[0] = first;
  quad[1] = second;
  quad[2] = third;
  quad[3] = alpha;
}

}  // namespace

STIEColor::STIEColor(PointersOnly)
    : pGray8(&gray8), pGrayAlpha8(&gray8), pBGR8(bgra8), pBGRA8(bgra8), pGray16(&gray16),
      pGrayAlpha16(&gray16), pBGR16(bgra16), pBGRA16(bgra16), pGrayF(&grayF), pGrayAlphaF(&grayF),
      pRGBAF(rgbaF) {}

STIEColor::STIEColor() : STIEColor(PointersOnly{}) { Set(0.0f, 0.0f); }
STIEColor::STIEColor(const STIEColor& other) : STIEColor(PointersOnly{}) { Set(other); }
STIEColor::STIEColor(uint8_t gray, uint8_t alpha) : STIEColor(PointersOnly{}) { Set(gray, alpha); }
STIEColor::STIEColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) : STIEColor(PointersOnly{}) { Set(r, g, b, a); }
STIEColor::STIEColor(COLORREF rgb, uint8_t alpha) : STIEColor(PointersOnly{}) { Set(rgb, alpha); }
STIEColor::STIEColor(uint16_t gray, uint16_t alpha) : STIEColor(PointersOnly{}) { Set(gray, alpha); }
STIEColor::STIEColor(uint16_t r, uint16_t g, uint16_t b, uint16_t a) : STIEColor(PointersOnly{}) { Set(r, g, b, a); }
STIEColor::STIEColor(float gray, float alpha) : STIEColor(PointersOnly{}) { Set(gray, alpha); }
STIEColor::STIEColor(float r, float g, float b, float a) : STIEColor(PointersOnly{}) { Set(r, g, b, a); }

STIEColor& STIEColor::From8(uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint8_t gray) {
  Store(gray8, alpha8, bgra8, b, g, r, a, gray);
  Store(gray16, alpha16, bgra16, TIEWiden8To16(b), TIEWiden8To16(g), TIEWiden8To16(r), TIEWiden8To16(a),
        TIEWiden8To16(gray));
  Store(grayF, alphaF, rgbaF, TIEUnit8(r), TIEUnit8(g), TIEUnit8(b), TIEUnit8(a), TIEUnit8(gray));
  return *this;
}

STIEColor& STIEColor::From16(uint16_t r, uint16_t g, uint16_t b, uint16_t a, uint16_t gray) {
  Store(gray16, alpha16, bgra16, b, g, r, a, gray);
  Store(gray8, alpha8, bgra8, TIENarrow16To8(b), TIENarrow16To8(g), TIENarrow16To8(r), TIENarrow16To8(a),
        TIENarrow16To8(gray));
  Store(grayF, alphaF, rgbaF, TIEUnit16(r), TIEUnit16(g), TIEUnit16(b), TIEUnit16(a), TIEUnit16(gray));
  return *this;
}

STIEColor& STIEColor::FromF(float r, float g, float b, float a, float gray) {
  Store(grayF, alphaF, rgbaF, r, g, b, a, gray);
  Store(gray8, alpha8, bgra8, TIEFloatTo8(b), TIEFloatTo8(g), TIEFloatTo8(r), TIEFloatTo8(a), TIEFloatTo8(gray));
  Store(gray16, alpha16, bgra16, TIEFloatTo16(b), TIEFloatTo16(g), TIEFloatTo16(r), TIEFloatTo16(a),
        TIEFloatTo16(gray));
  return *this;
}

STIEColor& STIEColor::Set(const STIEColor& other) {
  gray8 = other.gray8;
  alpha8 = other.alpha8;
  std::copy_n(other.bgra8, 4, bgra8);
  gray16 = other.gray16;
  alpha16 = other.alpha16;
  std::copy_n(other.bgra16, 4, bgra16);
  grayF = other.grayF;
  alphaF = other.alphaF;
  std::copy_n(other.rgbaF, 4, rgbaF);
  return *this;
}

STIEColor& STIEColor::Set(uint8_t gray, uint8_t alpha) { return From8(gray, gray, gray, alpha, gray); }

STIEColor& STIEColor::Set(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return From8(r, g, b, a, static_cast<uint8_t>(TIEIntegerGrey(r, g, b)));
}

STIEColor& STIEColor::Set(COLORREF rgb, uint8_t alpha) {
  return Set(static_cast<uint8_t>(rgb & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
             static_cast<uint8_t>((rgb >> 16) & 0xFF), alpha);
}

STIEColor& STIEColor::Set(uint16_t gray, uint16_t alpha) { return From16(gray, gray, gray, alpha, gray); }

STIEColor& STIEColor::Set(uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
  return From16(r, g, b, a, static_cast<uint16_t>(TIEIntegerGrey(r, g, b)));
}

STIEColor& STIEColor::Set(float gray, float alpha) { return FromF(gray, gray, gray, alpha, gray); }

STIEColor& STIEColor::Set(float r, float g, float b, float a) {
  return FromF(r, g, b, a, TIEFloatGrey(r, g, b));
}
