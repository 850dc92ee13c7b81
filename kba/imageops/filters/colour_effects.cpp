// SPDX-License-Identifier: GPL-3.0-or-later
// Colour point effects over the filter frame: channel shifts, sepia (desaturation, a fixed tone
// curve, a warm shift), the gradient map through one table of every level, and the mask limit.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "kba/imageops/filters/filter_frame.h"
#include "kba/imageops/filters/tone_filters.h"
#include "kba/kim/image_object.h"
#include "kba/kim_colour_effects.h"
#include "kba/kim_decolorize.h"
#include "kba/metadata/phase_progress.h"
#include "kba/metadata/tone_tables.h"

namespace {

// The count-down report: before each row the rows left drop by one, and when they reach a
// multiple of 64 the callback hears the rows begun; a negative answer stops before that row.
class CountDown {
 public:
  CountDown(KimProgressCallback progress, void* user, int rows) : progress_(progress), user_(user), rows_(rows), left_(rows) {}
  bool NextRow() {
    --left_;
    return left_ % 64 != 0 || ContinueAfterReport(progress_, user_, rows_ - left_, rows_);
  }

 private:
  KimProgressCallback progress_;
  void* user_;
  int rows_;
  int left_;
};

// Blue, green and red shifted and clamped, each image stepping by its own pixel size.
template <typename Sample>
void ShiftChannels(const FilterPass& pass, const int (&shift)[3], int top, KimProgressCallback progress, void* user) {
  const int from = pass.sourcePixelBytes / static_cast<int>(sizeof(Sample));
  const int to = pass.destinationPixelBytes / static_cast<int>(sizeof(Sample));
  CountDown rows(progress, user, pass.rows);
  for (int row = 0; row < pass.rows; ++row) {
    if (!rows.NextRow()) return;
    const auto* in = reinterpret_cast<const Sample*>(pass.SourceRow(row));
    auto* out = reinterpret_cast<Sample*>(pass.DestinationRow(row));
    for (int x = 0; x < pass.columns; ++x, in += from, out += to) {
      for (int c = 0; c < 3; ++c) out[c] = static_cast<Sample>(std::clamp(in[c] + shift[c], 0, top));
    }
  }
}

void BalanceColours(HIMAGE source, HIMAGE destination, RECT rectangle, int red, int green, int blue,
                    KimProgressCallback progress, void* user) {
  const auto pass = MakeFilterPass(source, destination, rectangle);
  if (!pass) return;
  const int bits = KIMbpp(source);
  const auto scaled = [](int percent, float factor) { return static_cast<int>(static_cast<float>(percent) * factor); };
  if (bits == 48 && pass->destinationPixelBytes == 6) {
    const int shift[3] = {scaled(blue, 327.67f), scaled(green, 327.67f), scaled(red, 327.67f)};
    ShiftChannels<uint16_t>(*pass, shift, 65535, progress, user);
  } else if (bits == 24 && (pass->destinationPixelBytes == 3 || pass->destinationPixelBytes == 4)) {
    const int shift[3] = {scaled(blue, 1.27f), scaled(green, 1.27f), scaled(red, 1.27f)};
    ShiftChannels<uint8_t>(*pass, shift, 255, progress, user);
  }
}

// The gradient's colour of every level: each stop pair is a segment that starts one level
// after the earlier stop with that stop's colour and runs with the pair's slope. Levels past the
// last stop continue its segment; every value is limited to the level range.
template <typename Sample>
std::vector<Sample> GradientTable(const sGradientMapColorPos* stops, int count) {
  constexpr int kTop = sizeof(Sample) == 1 ? 255 : 65535;
  constexpr int kWiden = sizeof(Sample) == 1 ? 1 : 257;
  const auto channel = [](const sGradientMapColorPos& stop, int c) {
    return static_cast<int>((stop.colour >> (8 * (2 - c))) & 0xFF) * kWiden;  // blue, green, red
  };
  std::vector<Sample> table(3 * (kTop + 1));
  int n = 1, end = -1, step = 0;
  double start[3] = {0, 0, 0}, slope[3] = {0, 0, 0};
  for (int i = 0; i <= kTop; ++i, ++step) {
    if (i > end && n < count) {
      const sGradientMapColorPos &from = stops[n - 1], &to = stops[n];
      end = to.position * kWiden;
      const int span = (to.position - from.position) * kWiden;
      for (int c = 0; c < 3; ++c) {
        start[c] = channel(from, c);
        if (span != 0) slope[c] = double(channel(to, c) - channel(from, c)) / span;
      }
      ++n;
      step = 0;
    }
    for (int c = 0; c < 3; ++c) {
      table[3 * i + c] = static_cast<Sample>(std::clamp(std::trunc(start[c] + step * slope[c]), 0.0, double(kTop)));
    }
  }
  return table;
}

template <typename Sample>
void MapGreen(const FilterPass& pass, const std::vector<Sample>& table, KimProgressCallback progress, void* user) {
  const int step = pass.destinationPixelBytes / static_cast<int>(sizeof(Sample));
  CountDown rows(progress, user, pass.rows);
  for (int row = 0; row < pass.rows; ++row) {
    if (!rows.NextRow()) return;
    auto* p = reinterpret_cast<Sample*>(pass.DestinationRow(row));
    for (int x = 0; x < pass.columns; ++x, p += step) {
      const Sample* colour = &table[3 * p[1]];
      p[0] = colour[0], p[1] = colour[1], p[2] = colour[2];
    }
  }
}

// One byte of pixel x in memory row y of an image of at least 8 bits.
struct MaskWalk {
  BYTE* bits;
  int64_t stride;
  int pixelBytes;
  BYTE& At(int64_t row, int x) const { return bits[row * stride + static_cast<int64_t>(x) * pixelBytes]; }
};

// The walk of a mask from memory row `row` and column `column` over width x height pixels, or
// none when they leave the image.
std::optional<MaskWalk> Mask(HIMAGE image, int row, int column, int width, int height) {
  const int bits = KIMbpp(image);
  if (!KIMGetBits(image) || bits < 8 || row < 0 || column < 0 || width < 1 || height < 1 ||
      int64_t{row} + height > KIMHeight(image) || int64_t{column} + width > KIMWidth(image)) {
    return std::nullopt;
  }
  MaskWalk walk{KIMGetBits(image), KIMGetScanBytes(image), bits / 8};
  walk.bits += row * walk.stride + static_cast<int64_t>(column) * walk.pixelBytes;
  return walk;
}

// The rectangle's bottom-left pixel as (memory row, column).
std::pair<int, int> BottomLeft(HIMAGE image, const RECT& r) {
  return {KIMHeight(image) - 1 - std::max(r.top, r.bottom), std::min(r.left, r.right)};
}

BYTE Level(double v) { return static_cast<BYTE>(std::clamp(std::trunc(v * 255 + 0.5), 0.0, 255.0)); }

template <typename Combine>
void CombineMasks(const MaskWalk& first, const MaskWalk& second, const MaskWalk& output, int width, int height,
                  Combine combine) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) output.At(y, x) = Level(combine(first.At(y, x) / 255.0, second.At(y, x) / 255.0));
  }
}

}  // namespace

void ColorBalance(HIMAGE source, HIMAGE destination, RECT rectangle, int red, int green, int blue,
                  KimProgressCallback progress, void* user) {
  GuardedFilter([&] { BalanceColours(source, destination, rectangle, red, green, blue, progress, user); });
}

void Sepia(HIMAGE source, HIMAGE destination, RECT rectangle, int strength, KimProgressCallback progress, void* user) {
  GuardedFilter([&] {
    if (!MakeFilterPass(source, destination, rectangle)) return;
    const KimImageRef warm(KIMCreateImage(KIMWidth(source), KIMHeight(source), KIMbpp(source)));
    if (!warm.Get()) return;
    KimPhaseProgress phase{progress, user, 0, 3};
    Desaturate(source, destination, rectangle, KimPhaseProgressCallback, &phase);
    // The fixed curve, built as the brightness-contrast filter builds it for this depth.
    const int bits = KIMbpp(destination);
    const int channels = bits >= 48 ? bits / 16 : bits / 8;
    const BrightnessContrastParameters curve{-20 / 127.0, -40 / 127.0};
    KimToneTables tables;
    if (channels > 0 && bits / channels == 16) {
      KimToneTables::Build16(&tables, BrightnessContrastCurve, &curve, channels);
    } else {
      KimToneTables::Build8(&tables, BrightnessContrastCurve, &curve, channels);
    }
    KimApplyToneTables(destination, warm.Get(), rectangle, &tables);
    KimToneTables::Clear(&tables);
    phase.phaseIndex = 2;
    BalanceColours(warm.Get(), destination, rectangle, strength, 0, -strength, KimPhaseProgressCallback, &phase);
  });
}

void GradientMap(HIMAGE source, HIMAGE destination, RECT rectangle, const dsDynArray<sGradientMapColorPos>* stops,
                 KimProgressCallback progress, void* user) {
  GuardedFilter([&] {
    const auto pass = MakeFilterPass(source, destination, rectangle);
    if (!pass) return;
    const int count = stops && stops->items ? std::max(stops->count, 0) : 0;
    const sGradientMapColorPos* items = count ? stops->items : nullptr;
    if (pass->sixteenBit) {
      if (pass->destinationPixelBytes == 6) MapGreen(*pass, GradientTable<uint16_t>(items, count), progress, user);
    } else if (pass->destinationPixelBytes == 3 || pass->destinationPixelBytes == 4) {
      MapGreen(*pass, GradientTable<uint8_t>(items, count), progress, user);
    }
  });
}

void AlphaCompositeLimit(HIMAGE first, HIMAGE second, HIMAGE output, double limit) {
  const int width = KIMWidth(output), height = KIMHeight(output);
  const auto a = Mask(first, 0, 0, width, height), b = Mask(second, 0, 0, width, height),
             out = Mask(output, 0, 0, width, height);
  if (!a || !b || !out) return;
  CombineMasks(*a, *b, *out, width, height, [limit](double p, double q) {
    return q < limit ? std::min(p + (1 - p) * q, limit) : q;
  });
}

void AlphaCompositeLimit(HIMAGE first, HIMAGE second, HIMAGE output, RECT firstRect, RECT secondRect, RECT outputRect,
                         double limit) {
  const int64_t width = std::abs(int64_t{outputRect.right} - outputRect.left) + 1;
  const int64_t height = std::abs(int64_t{outputRect.bottom} - outputRect.top) + 1;
  if (width > KIMWidth(output) || height > KIMHeight(output)) return;
  const auto walk = [&](HIMAGE image, const RECT& r) {
    const auto [row, column] = BottomLeft(image, r);
    return Mask(image, row, column, static_cast<int>(width), static_cast<int>(height));
  };
  const auto a = walk(first, firstRect), b = walk(second, secondRect), out = walk(output, outputRect);
  if (!a || !b || !out) return;
  CombineMasks(*a, *b, *out, static_cast<int>(width), static_cast<int>(height),
               [limit](double p, double q) { return std::min(p + (1 - p) * q, limit); });
}
