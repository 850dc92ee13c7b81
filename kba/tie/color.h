// SPDX-License-Identifier: GPL-3.0-or-later
// One colour held in every pixel format of the engine's buffers at once, so an operation on a
// buffer of any type reads it in that type directly. Every setter fills every representation.
#pragma once

#include "kba/export.h"

#include <cstdint>

#include "platform/win/types.h"

struct KBA_API STIEColor {
  // Where the colour begins in each format; always into this object's own fields.
  uint8_t* const pGray8;          // grey
  uint8_t* const pGrayAlpha8;     // grey, alpha
  uint8_t* const pBGR8;           // B, G, R
  uint8_t* const pBGRA8;          // B, G, R, A
  uint16_t* const pGray16;        // grey
  uint16_t* const pGrayAlpha16;   // grey, alpha
  uint16_t* const pBGR16;         // B, G, R
  uint16_t* const pBGRA16;        // B, G, R, A
  float* const pGrayF;            // grey
  float* const pGrayAlphaF;       // grey, alpha
  float* const pRGBAF;            // R, G, B, A

  uint8_t gray8;
  uint8_t alpha8;
  uint8_t bgra8[4];
  uint16_t gray16;
  uint16_t alpha16;
  uint16_t bgra16[4];
  float grayF;
  float alphaF;
  float rgbaF[4];

  // Black and fully transparent.
  STIEColor();
  STIEColor(const STIEColor& other);
  STIEColor(uint8_t gray, uint8_t alpha);
  STIEColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  STIEColor(COLORREF rgb, uint8_t alpha);
  STIEColor(uint16_t gray, uint16_t alpha);
  STIEColor(uint16_t r, uint16_t g, uint16_t b, uint16_t a);
  STIEColor(float gray, float alpha);
  STIEColor(float r, float g, float b, float a);

  // Copies the values only; the pointers stay aimed at this object.
  STIEColor& operator=(const STIEColor& other) { return Set(other); }
  STIEColor& Set(const STIEColor& other);
  STIEColor& Set(uint8_t gray, uint8_t alpha);
  STIEColor& Set(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  // A COLORREF: red in bits 0-7, green 8-15, blue 16-23; the top byte is ignored.
  STIEColor& Set(COLORREF rgb, uint8_t alpha);
  STIEColor& Set(uint16_t gray, uint16_t alpha);
  STIEColor& Set(uint16_t r, uint16_t g, uint16_t b, uint16_t a);
  // Floats are kept unclamped; only the integer forms saturate.
  STIEColor& Set(float gray, float alpha);
  STIEColor& Set(float r, float g, float b, float a);

 private:
  struct PointersOnly {};
  explicit STIEColor(PointersOnly);  // sets the pointers only
  // Store one depth's values as they are and derive the other two depths from them.
  STIEColor& From8(uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint8_t gray);
  STIEColor& From16(uint16_t r, uint16_t g, uint16_t b, uint16_t a, uint16_t gray);
  STIEColor& FromF(float r, float g, float b, float a, float gray);
};
