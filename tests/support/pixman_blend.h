// SPDX-License-Identifier: GPL-3.0-or-later
// pixman's PDF blend operators as the reference of the blend modes: an opaque source
// composited onto an opaque backdrop, computed by pixman in floating point. A test program
// that includes this links pixman-1.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <vector>

namespace kelvo::test {

// Two opaque pictures of kSide x kSide pixels, bytes blue, green, red: the source varies along
// the rows and the backdrop down the columns, so that every source value meets every backdrop
// value in each channel; every fourth column of the source and every fourth row of the
// backdrop is grey, where the non-separable modes of different definitions meet.
struct BlendPictures {
  static constexpr int kSide = 256;
  std::vector<uint8_t> source, backdrop;
};

// A blend mode of ours beside pixman's operator where the two are defined alike: `alike`
// looks at the source pixel, the backdrop pixel and the channel (bytes blue, green, red).
template <typename Mode>
struct PdfOperator {
  Mode mode;
  pixman_op_t op;
  double tolerance;  // levels of 8-bit scale
  bool (*alike)(const uint8_t* source, const uint8_t* backdrop, int c);
};

inline bool AnyPixel(const uint8_t*, const uint8_t*, int) { return true; }
inline bool IsGrey(const uint8_t* pixel) { return pixel[0] == pixel[1] && pixel[1] == pixel[2]; }
// Our non-separable modes take hue, saturation (chroma over the largest channel) and luma
// (0.299, 0.587, 0.114) where the PDF takes saturation as chroma and luminosity with weights
// 0.3, 0.59, 0.11: they meet where the colour whose saturation is kept is grey.
inline bool GreyBackdrop(const uint8_t*, const uint8_t* backdrop, int) { return IsGrey(backdrop); }
inline bool GreySource(const uint8_t* source, const uint8_t*, int) { return IsGrey(source); }

inline BlendPictures MakeBlendPictures() {
  constexpr int n = BlendPictures::kSide;
  BlendPictures pictures{std::vector<uint8_t>(3 * n * n), std::vector<uint8_t>(3 * n * n)};
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const size_t at = 3 * (static_cast<size_t>(y) * n + x);
      const int s[3] = {x, 255 - x, x * 7 % 256}, b[3] = {y * 5 % 256, y, 255 - y};
      for (int c = 0; c < 3; ++c) {
        pictures.source[at + c] = static_cast<uint8_t>(x % 4 == 0 ? x : s[c]);
        pictures.backdrop[at + c] = static_cast<uint8_t>(y % 4 == 0 ? y : b[c]);
      }
    }
  }
  return pictures;
}

// pixman's operator `op` of the source over the backdrop: every pixel's blue, green and red in
// levels of 0 to 255, unrounded; empty when pixman cannot make the images.
inline std::vector<double> PixmanBlend(pixman_op_t op, const BlendPictures& pictures) {
  constexpr int n = BlendPictures::kSide;
  const size_t pixels = static_cast<size_t>(n) * n;
  std::vector<float> source(4 * pixels), backdrop(4 * pixels);  // red, green, blue, alpha
  for (size_t i = 0; i < pixels; ++i) {
    for (int c = 0; c < 3; ++c) {
      source[4 * i + c] = pictures.source[3 * i + 2 - c] / 255.0f;
      backdrop[4 * i + c] = pictures.backdrop[3 * i + 2 - c] / 255.0f;
    }
    source[4 * i + 3] = backdrop[4 * i + 3] = 1.0f;
  }
  pixman_image_t* src =
      pixman_image_create_bits(PIXMAN_rgba_float, n, n, reinterpret_cast<uint32_t*>(source.data()), 16 * n);
  pixman_image_t* dst =
      pixman_image_create_bits(PIXMAN_rgba_float, n, n, reinterpret_cast<uint32_t*>(backdrop.data()), 16 * n);
  std::vector<double> result;
  if (src && dst) {
    pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, 0, 0, n, n);
    result.resize(3 * pixels);
    for (size_t i = 0; i < pixels; ++i) {
      for (int c = 0; c < 3; ++c) result[3 * i + c] = 255.0 * backdrop[4 * i + 2 - c];
    }
  }
  if (src) pixman_image_unref(src);
  if (dst) pixman_image_unref(dst);
  return result;
}

}  // namespace kelvo::test
