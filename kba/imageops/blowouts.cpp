// SPDX-License-Identifier: GPL-3.0-or-later
// The blow-out display of rows of 8-bit and 16-bit blue, green, red pixels, of whole images of
// every depth into a new 24-bit picture, and the share of clipped pixels.
#include <cstdint>
#include <cstring>

#include "kba/imageops/grey_palette.h"
#include "kba/kim/image_object.h"
#include "kba/kim_blowouts.h"

namespace {

// The thresholds and colours of one depth; colours are blue, green, red.
template <typename T>
struct Limits;

// Paints blown highlights, and on request deep shadows, in signal colours so that they stand out
// from the rest of the picture. One pixel rule, written once for both sample sizes, serves the row
// functions, which work on the caller's buffers. The whole-image function first reduces each pixel
// to 8-bit blue, green, red and sends grey images through a simpler rule on their single level.
// The coverage function measures with the same 8-bit limits but paints nothing and ignores
// shadows.
template <>
struct Limits<uint8_t> {
  static constexpr uint32_t kClip = 252, kShadow = 4, kSum = 751, kKnee = 200, kFull = 255;
  static constexpr uint8_t kShadowColour[3] = {200, 255, 150};
  static constexpr uint8_t kClippedColour[3] = {0, 255, 255};
  static constexpr uint8_t kBrightColour[3] = {180, 255, 255};
};

// The 8-bit values times 257, except kSum: 750 x 257 + 1 = 192751, so both depths ask for a sum
// above 750 levels.
template <>
struct Limits<uint16_t> {
  static constexpr uint32_t kClip = 64764, kShadow = 1028, kSum = 192751, kKnee = 51400, kFull = 65535;
  static constexpr uint16_t kShadowColour[3] = {51400, 65535, 38550};
  static constexpr uint16_t kClippedColour[3] = {0, 65535, 65535};
  static constexpr uint16_t kBrightColour[3] = {46260, 65535, 65535};
};

// The first matching rule wins: shadow, all three channels clipped, bright sum, single clipped
// channels, grey, plain copy. A pixel of 252, 252, 252 has no clipped channel but sums to 756 and
// so gets the bright colour.
template <typename T>
void Mark(const T* in, T* out, bool decolorize, bool shadows, bool per_channel) {
  using L = Limits<T>;
  const uint32_t b = in[0], g = in[1], r = in[2];
  // The weights add up to 32768, so white keeps its full level, and 65535 x 32768 still fits in 32
  // unsigned bits.
  const uint32_t luma = (g * 19234 + r * 9798 + b * 3736) >> 15;
  const T* colour = nullptr;
  if (shadows && luma < L::kShadow) colour = L::kShadowColour;
  else if (b > L::kClip && g > L::kClip && r > L::kClip) colour = L::kClippedColour;
  else if (b + g + r >= L::kSum) colour = L::kBrightColour;
  if (colour) {
    std::memcpy(out, colour, 3 * sizeof(T));
  } else if (per_channel && (b > L::kClip || g > L::kClip || r > L::kClip)) {
    // Blue 255, green 100, red 40 becomes pure blue: 255, 0, 0.
    for (int c = 0; c < 3; ++c) out[c] = in[c] > L::kClip ? static_cast<T>(L::kFull) : T{0};
  } else if (decolorize) {
    const uint32_t grey = luma <= L::kKnee ? luma : L::kKnee + (luma - L::kKnee) / 4;
    // Levels above the knee are compressed to a quarter, so 240 is shown as 200 + 40 / 4 = 210 and
    // stays distinct from the signal colours.
    out[0] = out[1] = out[2] = static_cast<T>(grey);
  } else if (out != in) {
    // Skipped when a row is marked in place, where the pixel already holds its value.
    std::memcpy(out, in, 3 * sizeof(T));
  }
}

template <typename T>
void MarkRows(unsigned width, unsigned rows, const BYTE* source, int source_stride, BYTE* destination,
              int destination_stride, int decolorize, int show_shadows, int per_channel) {
  for (unsigned y = 0; y < rows; ++y) {
    // Strides count bytes and may be negative; without the signed cast the unsigned y would turn a
    // negative stride into a huge offset.
    const auto* in = reinterpret_cast<const T*>(source + static_cast<ptrdiff_t>(y) * source_stride);
    auto* out = reinterpret_cast<T*>(destination + static_cast<ptrdiff_t>(y) * destination_stride);
    for (unsigned x = 0; x < width; ++x) Mark(in + 3 * x, out + 3 * x, decolorize, show_shadows, per_channel);
  }
}

// A grey level v shown by the rules of grey images: the shadow colour, clipped, or grey.
void MarkGrey(BYTE v, BYTE* out, bool decolorize, bool shadows) {
  using L = Limits<uint8_t>;
  if (shadows && v < L::kShadow) {
    std::memcpy(out, L::kShadowColour, 3);
  } else if (v > L::kClip) {
    std::memcpy(out, L::kClippedColour, 3);
  } else {
    const uint32_t level = v;
    // Levels 251 and 252 stay grey here, although three such channels would reach the bright sum
    // in a colour pixel.
    const uint32_t shown = decolorize && level > L::kKnee ? L::kKnee + (level - L::kKnee) / 4 : level;
    out[0] = out[1] = out[2] = static_cast<BYTE>(shown);
  }
}

// Pixel x of a row as blue, green, red bytes: palette entries for 1, 4 and 8 bits, the high
// bytes of 48-bit channels, the first three bytes of a 32-bit pixel.
void ColourOf(const BYTE* row, int x, int bits, const RGBQUAD* palette, BYTE out[3]) {
  if (bits <= 8) {
    // The leftmost pixel sits in the highest bits: a 4-bit byte 0xA3 holds index 10, then 3.
    const int index = bits == 8   ? row[x]
                      : bits == 4 ? (row[x >> 1] >> (x & 1 ? 0 : 4)) & 15
                                  : (row[x >> 3] >> (7 - (x & 7))) & 1;
    out[0] = palette[index].rgbBlue, out[1] = palette[index].rgbGreen, out[2] = palette[index].rgbRed;
  } else if (bits == 48) {
    // Dropping the low byte makes 64768 the first clipped value (253), while the 48-bit row
    // function already clips from 64765.
    for (int c = 0; c < 3; ++c) out[c] = static_cast<BYTE>(reinterpret_cast<const uint16_t*>(row)[3 * x + c] >> 8);
  } else {
    std::memcpy(out, row + x * (bits / 8), 3);
  }
}

// Whether a 24-bit pixel counts as clipped for the coverage.
bool Clipped(const BYTE* p) {
  using L = Limits<uint8_t>;
  const uint32_t b = p[0], g = p[1], r = p[2];
  // The sum catches pixels without a clipped channel, such as 252, 252, 247 with 751.
  return b > L::kClip || g > L::kClip || r > L::kClip || b + g + r >= L::kSum;
}

}  // namespace

HIMAGE KIMDetectBlowOuts(HIMAGE image, int decolorize, int showShadows, int perChannel) {
  const int bits = KIMbpp(image);
  const QIMAGE view = HIMAGE2QIMAGE(image);
  if (!view.bits || !(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 48) ||
      (bits <= 8 && !view.palette)) {
    return 0;
  }
  KimImageRef shown(KIMCreateImage(view.width, view.height, 24));
  if (!shown || !KIMGetBits(shown.Get())) return 0;
  const bool grey = bits == 16 || (bits == 8 && KimIsGrey8(image));
  const int stride = KIMGetScanBytes(shown.Get());
  for (int y = 0; y < view.height; ++y) {
    const BYTE* in = view.bits + static_cast<ptrdiff_t>(y) * view.stride;
    BYTE* out = KIMGetBits(shown.Get()) + static_cast<ptrdiff_t>(y) * stride;
    for (int x = 0; x < view.width; ++x, out += 3) {
      if (grey) {
        MarkGrey(bits == 16 ? static_cast<BYTE>(reinterpret_cast<const uint16_t*>(in)[x] >> 8) : in[x], out,
                 decolorize, showShadows);
        continue;
      }
      BYTE colour[3];
      ColourOf(in, x, bits, view.palette, colour);
      Mark<uint8_t>(colour, out, decolorize, showShadows, perChannel);
    }
  }
  // Gives up ownership, so the caller has to free the picture.
  return shown.Detach();
}

float KIMDetectBlowOutsCoverage(HIMAGE image) {
  const int bits = KIMbpp(image);
  const QIMAGE view = HIMAGE2QIMAGE(image);
  const bool grey = bits == 8 && KimIsGrey8(image);
  // Other depths and non-grey palettes answer 0, the same as a picture without clipping; the size
  // test also keeps the division below from dividing by zero.
  if (!view.bits || !(bits == 24 || grey) || view.width <= 0 || view.height <= 0) return 0;
  uint64_t clipped = 0;
  for (int y = 0; y < view.height; ++y) {
    const BYTE* p = view.bits + static_cast<ptrdiff_t>(y) * view.stride;
    for (int x = 0; x < view.width; ++x) {
      clipped += grey ? p[x] > Limits<uint8_t>::kClip : Clipped(p + 3 * x);
    }
  }
  return static_cast<float>(static_cast<double>(clipped) / (static_cast<double>(view.width) * view.height));
}

void KIMDetectBlowOuts_24BGR(unsigned width, unsigned rows, const BYTE* source, int sourceStride, BYTE* destination,
                             int destinationStride, int decolorize, int showShadows, int perChannel) {
  MarkRows<uint8_t>(width, rows, source, sourceStride, destination, destinationStride, decolorize, showShadows,
                    perChannel);
}

void KIMDetectBlowOuts_48BGR(unsigned width, unsigned rows, const BYTE* source, int sourceStride, BYTE* destination,
                             int destinationStride, int decolorize, int showShadows, int perChannel) {
  MarkRows<uint16_t>(width, rows, source, sourceStride, destination, destinationStride, decolorize, showShadows,
                     perChannel);
}
