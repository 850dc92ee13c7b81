// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/jxr_converters.h"

#include <omp.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "kba/formats/codec_stream.h"
#include "kba/kim.h"

namespace {

constexpr int kBlock = 16;

uint32_t ClampTo(int64_t value, int64_t top) { return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, top)); }

// x * 65535 + 0.5 truncated toward zero, kept inside 0 ... 65535.
uint32_t FloatTo16(float x) {
  const double scaled = static_cast<double>(x) * 65535.0 + 0.5;
  if (!(scaled > 0)) return 0;
  return scaled >= 65535.0 ? 65535 : static_cast<uint32_t>(scaled);
}

uint32_t Widen(uint32_t value, int bits, int to) {
  return (value << (to - bits)) | (value >> (2 * bits - to));
}

// One word by a rule into the destination's range (8 or 16 bits).
uint32_t Apply(JxrRule rule, uint32_t word) {
  const auto signed_word = static_cast<int32_t>(word);
  switch (rule) {
    case JxrRule::kLowByte: return word & 0xFF;
    case JxrRule::kLowWord: return word & 0xFFFF;
    case JxrRule::kBilevel: return word != 0 ? 255 : 0;
    case JxrRule::k5To8: return Widen(word & 31, 5, 8);
    case JxrRule::k10To16: return Widen(word & 1023, 10, 16);
    case JxrRule::k16To8: return (word & 0xFFFF) >> 8;
    case JxrRule::kFixed16: return ClampTo(static_cast<int64_t>(signed_word) * 65535 / 8192, 65535);
    case JxrRule::kFixed32: return ClampTo(signed_word / 256, 65535);
    case JxrRule::kFloat: return FloatTo16(std::bit_cast<float>(word));
    case JxrRule::kHalf: return FloatTo16(JxrHalfToFloat(static_cast<uint16_t>(word)));
    case JxrRule::kClamp8: return ClampTo(signed_word, 255);
    case JxrRule::kClamp16: return ClampTo(signed_word, 65535);
    default: return 0;
  }
}

// The colour of a premultiplied sample, a the alpha word.
uint32_t Demultiply(JxrRule rule, uint32_t colour, uint32_t alpha) {
  if (rule == JxrRule::kPremultipliedFloat) {
    const float a = std::bit_cast<float>(alpha);
    if (a == 0) return 0;
    const double value = static_cast<double>(std::bit_cast<float>(colour)) * 65535.0 / a + 0.5;
    if (!(value > 0)) return 0;
    return value >= 65535.0 ? 65535 : static_cast<uint32_t>(value);
  }
  const auto a = static_cast<int64_t>(static_cast<int32_t>(alpha));
  if (a == 0) return 0;
  const int64_t top = rule == JxrRule::kPremultiplied8 ? 255 : 65535;
  return ClampTo(static_cast<int64_t>(static_cast<int32_t>(colour)) * top / a, top);
}

// A mantissa of a shared-exponent pixel: m * 2^(e - 136) * 65535 rounded to the nearest.
uint32_t FromRgbe(uint32_t mantissa, uint32_t exponent) {
  const double value = std::nearbyint(std::ldexp(static_cast<double>(mantissa), static_cast<int>(exponent) - 136) * 65535.0);
  return value >= 65535.0 ? 65535 : static_cast<uint32_t>(std::max(value, 0.0));
}

// Counts the block and lets worker 0 report; true when the caller asked to stop.
bool CountBlock(tagJXRDecodeContext& context) {
  if (!context.progress) return false;
  const int32_t done = context.blocksDone.fetch_add(1, std::memory_order_relaxed) + 1;
  return omp_get_thread_num() == 0 && context.progress(done, context.blocksTotal, context.userData) < 0;
}

BYTE* ScanLine(HIMAGE image, int y_from_top) {
  return KIMGetBits(image) + static_cast<int64_t>(KIMHeight(image) - 1 - y_from_top) * KIMGetScanBytes(image);
}

void Store(BYTE* pixel, int bytes_per_sample, int index, uint32_t value) {
  if (bytes_per_sample == 1) {
    pixel[index] = static_cast<BYTE>(value);
  } else {
    pixel[2 * index] = static_cast<BYTE>(value);
    pixel[2 * index + 1] = static_cast<BYTE>(value >> 8);
  }
}

struct BlockSpan {
  int columns;
  int rows;
};
BlockSpan SpanOf(const tagJXRDecodeContext& context, int mx, int my) {
  return {std::min(kBlock, context.width - kBlock * mx), std::min(kBlock, context.height - kBlock * my)};
}

// Red, green and blue of one colour pixel.
void ColourPixel(const JxrPixelFormat& format, JxrRule rule, const uint32_t* px, int channels, bool alpha_here,
                 uint32_t rgb[3]) {
  const int red = channels == 1 ? 0 : format.blueFirst ? 2 : 0;
  const int blue = channels == 1 ? 0 : format.blueFirst ? 0 : 2;
  const int green = channels == 1 ? 0 : 1;
  if (rule == JxrRule::kRgbe) {
    const uint32_t exponent = px[3] & 0xFF;
    for (int c = 0; c < 3; ++c) rgb[c] = exponent == 0 ? 0 : FromRgbe(px[c == 0 ? red : c == 1 ? green : blue], exponent);
    return;
  }
  if (format.premultiplied && alpha_here) {
    const uint32_t a = px[channels - 1];
    rgb[0] = Demultiply(rule, px[red], a);
    rgb[1] = Demultiply(rule, px[green], a);
    rgb[2] = Demultiply(rule, px[blue], a);
    return;
  }
  rgb[0] = Apply(rule, px[red]);
  rgb[1] = format.rows.depth == JxrDepth::k565 ? Widen(px[green] & 63, 6, 8) : Apply(rule, px[green]);
  rgb[2] = Apply(rule, px[blue]);
}

// The samples of one pixel of decoded rows as channel words.
void GatherPixel(const uint8_t* row, int64_t x, const JxrRowLayout& layout, int channels, uint32_t* words) {
  switch (layout.depth) {
    case JxrDepth::kBilevel:
      words[0] = row[x / 8] >> (7 - x % 8) & 1;
      return;
    case JxrDepth::k555:
    case JxrDepth::k565: {
      const uint32_t v = LoadLE16(row + 2 * x);
      const bool wide_green = layout.depth == JxrDepth::k565;
      words[0] = v & 31;
      words[1] = v >> 5 & (wide_green ? 63 : 31);
      words[2] = v >> (wide_green ? 11 : 10) & 31;
      return;
    }
    case JxrDepth::k101010: {
      const uint8_t* p = row + 4 * x;
      const uint32_t v = LoadLE32(p);
      for (int c = 0; c < 3; ++c) words[c] = v >> (10 * c) & 1023;
      return;
    }
    case JxrDepth::k8: {
      const uint8_t* p = row + x * (layout.bitsPerPixel / 8);
      for (int c = 0; c < channels; ++c) words[c] = p[c];
      return;
    }
    case JxrDepth::k16:
    case JxrDepth::k16Half:
    case JxrDepth::k16Fixed: {
      const uint8_t* p = row + x * (layout.bitsPerPixel / 8);
      for (int c = 0; c < channels; ++c) {
        const auto v = LoadLE16(p + 2 * c);
        words[c] = layout.depth == JxrDepth::k16Fixed ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v)))
                                                      : v;
      }
      return;
    }
    default: {
      const uint8_t* p = row + x * (layout.bitsPerPixel / 8);
      std::memcpy(words, p, sizeof(uint32_t) * static_cast<size_t>(channels));
      return;
    }
  }
}

void GatherBlock(const JxrRows& rows, const JxrRowLayout& layout, int channels, const BlockSpan& span, int mx, int my,
                 uint32_t* words) {
  for (int i = 0; i < span.rows; ++i) {
    const uint8_t* row = rows.Row(static_cast<int64_t>(kBlock) * my + i);
    for (int j = 0; j < span.columns; ++j) {
      GatherPixel(row, static_cast<int64_t>(kBlock) * mx + j, layout, channels, words + (kBlock * i + j) * channels);
    }
  }
}

// Channels of a pixel at most: eight and an alpha channel.
constexpr int kMostChannels = 9;

}  // namespace

int JxrConvertRows(const JxrRows& rows, const JxrRowLayout& layout, const JxrPixelFormat& format, bool alpha_plane,
                   tagJXRDecodeContext& context) {
  const int channels = std::clamp(context.channels, 1, kMostChannels);
  context.channels = channels;
  const int64_t columns = (context.width + kBlock - 1) / kBlock;
  const int64_t total = columns * ((context.height + kBlock - 1) / kBlock);
  std::atomic<bool> stopped{false};
#pragma omp parallel for schedule(dynamic)
  for (int64_t block = 0; block < total; ++block) {
    if (stopped.load(std::memory_order_relaxed)) continue;
    const int mx = static_cast<int>(block % columns);
    const int my = static_cast<int>(block / columns);
    uint32_t words[kBlock * kBlock * kMostChannels];
    GatherBlock(rows, layout, channels, SpanOf(context, mx, my), mx, my, words);
    const int result = alpha_plane ? JxrConvertAlphaBlock(context, format, mx, my, words)
                                   : JxrConvertImageBlock(context, format, mx, my, words);
    if (result < 0) stopped.store(true, std::memory_order_relaxed);
  }
  return stopped.load() ? -6 : 0;
}

float JxrHalfToFloat(uint16_t half) {
  const uint32_t sign = static_cast<uint32_t>(half & 0x8000) << 16;
  const int exponent = half >> 10 & 0x1F;
  const uint32_t mantissa = half & 0x3FF;
  if (exponent == 0) {
    const float value = std::ldexp(static_cast<float>(mantissa), -24);
    return sign ? -value : value;
  }
  if (exponent == 31) return std::bit_cast<float>(sign | 0x7F800000 | mantissa << 13);
  return std::bit_cast<float>(sign | static_cast<uint32_t>(exponent + 112) << 23 | mantissa << 13);
}

int JxrConvertImageBlock(tagJXRDecodeContext& context, const JxrPixelFormat& format, int mx, int my,
                         const uint32_t* words) {
  if (CountBlock(context)) return -6;
  const bool alpha_here = context.alphaInterleaved && format.alpha;
  // Without the interleaved alpha, premultiplied formats convert as their plain forms.
  JxrRule rule = format.mainRule;
  if (!alpha_here && rule == JxrRule::kPremultiplied8) rule = JxrRule::kLowByte;
  if (!alpha_here && rule == JxrRule::kPremultiplied16) rule = JxrRule::kLowWord;
  if (!alpha_here && rule == JxrRule::kPremultipliedFloat) rule = JxrRule::kFloat;
  const int channels = context.channels;
  const BlockSpan span = SpanOf(context, mx, my);
  const int depth = format.mainDepth;
  const int pixel_bytes = depth / 8;
  for (int i = 0; i < span.rows; ++i) {
    const int y = kBlock * my + i;
    BYTE* row = ScanLine(context.image, y) + static_cast<int64_t>(kBlock * mx) * pixel_bytes;
    BYTE* alpha_row = alpha_here && context.alpha ? ScanLine(context.alpha, y) : nullptr;
    for (int j = 0; j < span.columns; ++j) {
      const uint32_t* px = words + (kBlock * i + j) * channels;
      BYTE* pixel = row + j * pixel_bytes;
      if (depth == 8 || depth == 16) {
        Store(pixel, depth / 8, 0, Apply(rule, px[0]));
      } else if (depth == 32) {
        for (int c = 0; c < 4; ++c) pixel[c] = static_cast<BYTE>(Apply(rule, px[std::min(c, channels - 1)]));
      } else {
        uint32_t rgb[3];
        ColourPixel(format, rule, px, channels, alpha_here, rgb);
        const int sample = depth / 24;
        for (int c = 0; c < 3; ++c) Store(pixel, sample, 2 - c, rgb[c]);
      }
      if (alpha_row) {
        const int alpha_bytes = format.alphaDepth / 8;
        Store(alpha_row + static_cast<int64_t>(kBlock * mx + j) * alpha_bytes, alpha_bytes, 0,
              Apply(format.alphaRule, px[channels - 1]));
      }
    }
  }
  return 0;
}

int JxrConvertAlphaBlock(tagJXRDecodeContext& context, const JxrPixelFormat& format, int mx, int my,
                         const uint32_t* words) {
  if (CountBlock(context)) return -6;
  const BlockSpan span = SpanOf(context, mx, my);
  const int alpha_bytes = format.alphaDepth / 8;
  for (int i = 0; i < span.rows; ++i) {
    BYTE* row = ScanLine(context.alpha, kBlock * my + i) + static_cast<int64_t>(kBlock * mx) * alpha_bytes;
    for (int j = 0; j < span.columns; ++j) {
      Store(row + j * alpha_bytes, alpha_bytes, 0, Apply(format.alphaPlaneRule, words[kBlock * i + j]));
    }
  }
  return 0;
}
