// SPDX-License-Identifier: GPL-3.0-or-later
// The pixel formats of HD Photo and JPEG XR files: how each one is decoded into rows, which
// macroblock converters turn it into the JPEG XR reader's images, and how the HD Photo
// reader's row rules see it. Every identifier shares its first 15 bytes; the last byte names
// the format.
#pragma once

#include <cstdint>

#include "kba/formats/jxr_library.h"

// The common first 15 bytes of the pixel-format identifiers, in their file order.
extern const uint8_t kJxrPixelFormatPrefix[15];

// What a macroblock converter does with one channel word.
enum class JxrRule : uint8_t {
  kNone,
  kLowByte,
  kLowWord,
  kBilevel,
  k5To8,      // with 6 bits for green of 5-6-5
  k10To16,
  k16To8,
  kFixed16,
  kFixed32,
  kFloat,
  kHalf,
  kRgbe,
  kPremultiplied8,
  kPremultiplied16,
  kPremultipliedFloat,
  kClamp8,
  kClamp16,
};

struct JxrPixelFormat {
  uint8_t id;               // the identifier's last byte
  const char* name;
  int bitsPerPixel;
  JxrRowLayout rows;        // how the decoder delivers it (alpha in the last channel)
  int channels;             // channels in the codestream, the alpha channel included
  bool alpha;               // the format has an alpha channel
  // The JPEG XR reader's converters: image depths (main 0: refused) and rules.
  int mainDepth;
  JxrRule mainRule;
  int alphaDepth;
  JxrRule alphaRule;        // alpha interleaved in the image codestream
  JxrRule alphaPlaneRule;   // alpha coded as a separate plane
  bool blueFirst;           // packed formats: channel 0 is blue
  bool premultiplied;
};

// The format with that last identifier byte, or null.
const JxrPixelFormat* JxrFindPixelFormat(uint8_t id);
// The format of a full 16-byte identifier, or null when its prefix is foreign.
const JxrPixelFormat* JxrFindPixelFormat(const uint8_t (&guid)[16]);

// The identifiers' last bytes that the writers use.
constexpr uint8_t kJxr8bppGray = 0x08;
constexpr uint8_t kJxr16bppGray = 0x0B;
constexpr uint8_t kJxr24bppBGR = 0x0C;
constexpr uint8_t kJxr32bppBGRA = 0x0F;
constexpr uint8_t kJxr48bppRGB = 0x15;
constexpr uint8_t kJxr64bppRGBA = 0x16;
