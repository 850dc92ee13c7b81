// SPDX-License-Identifier: GPL-3.0-or-later
// The blow-out display of rows of 8-bit and 16-bit blue, green, red pixels.
#include <cstdint>
#include <cstring>

#include "kba/kim_blowouts.h"

namespace {

// The thresholds and colours of one depth; colours are blue, green, red.
template <typename T>
struct Limits;

template <>
struct Limits<uint8_t> {
  static constexpr uint32_t kClip = 252, kShadow = 4, kSum = 751, kKnee = 200, kFull = 255;
  static constexpr uint8_t kShadowColour[3] = {200, 255, 150};
  static constexpr uint8_t kClippedColour[3] = {0, 255, 255};
  static constexpr uint8_t kBrightColour[3] = {180, 255, 255};
};

template <>
struct Limits<uint16_t> {
  static constexpr uint32_t kClip = 64764, kShadow = 1028, kSum = 192751, kKnee = 51400, kFull = 65535;
  static constexpr uint16_t kShadowColour[3] = {51400, 65535, 38550};
  static constexpr uint16_t kClippedColour[3] = {0, 65535, 65535};
  static constexpr uint16_t kBrightColour[3] = {46260, 65535, 65535};
};

template <typename T>
void Mark(const T* in, T* out, bool decolorize, bool shadows, bool per_channel) {
  using L = Limits<T>;
  const uint32_t b = in[0], g = in[1], r = in[2];
  const uint32_t luma = (g * 19234 + r * 9798 + b * 3736) >> 15;
  const T* colour = nullptr;
  if (shadows && luma < L::kShadow) colour = L::kShadowColour;
  else if (b > L::kClip && g > L::kClip && r > L::kClip) colour = L::kClippedColour;
  else if (b + g + r >= L::kSum) colour = L::kBrightColour;
  if (colour) {
    std::memcpy(out, colour, 3 * sizeof(T));
  } else if (per_channel && (b > L::kClip || g > L::kClip || r > L::kClip)) {
    for (int c = 0; c < 3; ++c) out[c] = in[c] > L::kClip ? static_cast<T>(L::kFull) : T{0};
  } else if (decolorize) {
    const uint32_t grey = luma <= L::kKnee ? luma : L::kKnee + (luma - L::kKnee) / 4;
    out[0] = out[1] = out[2] = static_cast<T>(grey);
  } else if (out != in) {
    std::memcpy(out, in, 3 * sizeof(T));
  }
}

template <typename T>
void MarkRows(unsigned width, unsigned rows, const BYTE* source, int source_stride, BYTE* destination,
              int destination_stride, int decolorize, int show_shadows, int per_channel) {
  for (unsigned y = 0; y < rows; ++y) {
    const auto* in = reinterpret_cast<const T*>(source + static_cast<ptrdiff_t>(y) * source_stride);
    auto* out = reinterpret_cast<T*>(destination + static_cast<ptrdiff_t>(y) * destination_stride);
    for (unsigned x = 0; x < width; ++x) Mark(in + 3 * x, out + 3 * x, decolorize, show_shadows, per_channel);
  }
}

}  // namespace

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
