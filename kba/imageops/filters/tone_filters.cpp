// SPDX-License-Identifier: GPL-3.0-or-later
// The tonal point filters: brightness and contrast through tone tables, brightness as an add and
// clamp, gamma and levels through a table of every channel value.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kba/imageops/filters/filter_frame.h"
#include "kba/imageops/filters/tone_filters.h"
#include "kba/kim_tone_filters.h"
#include "kba/metadata/tone_tables.h"

namespace {

// Rewrites the blue, green and red values of a rectangle of pixels, each from its own old value
// alone. The public filters run inside GuardedFilter, take rows and pixel sizes from
// MakeFilterPass and return with nothing written when there is no pass or the depth does not fit.
// Gamma and levels compute one table first and send the rows through MapRows, brightness adds to
// the samples directly, and brightness with contrast hands its curve to KimToneTables, then
// applies the result with KimApplyToneTables.
bool Colour8(int pixelBytes) { return pixelBytes == 3 || pixelBytes == 4; }

// 24- and 32-bit images on both sides, or (when sixteenBitToo) 48 bits on both.
bool FitsBlueGreenRed(const FilterPass& pass, bool sixteenBitToo) {
  // Gamma passes false here because its table has only 256 entries, too few to index with 16-bit
  // samples.
  if (pass.sixteenBit) return sixteenBitToo && pass.destinationPixelBytes == 6;
  return Colour8(pass.sourcePixelBytes) && Colour8(pass.destinationPixelBytes);
}

// Blue, green and red of every pixel of a row through one table per channel, each image
// stepping by its own pixel size; a null table leaves its channel unwritten.
template <typename Sample, typename Table>
void MapRow(const FilterPass& pass, int row, const Table* const* tables) {
  const auto* source = reinterpret_cast<const Sample*>(pass.SourceRow(row));
  auto* destination = reinterpret_cast<Sample*>(pass.DestinationRow(row));
  const int sourceStep = pass.sourcePixelBytes / static_cast<int>(sizeof(Sample));
  const int destinationStep = pass.destinationPixelBytes / static_cast<int>(sizeof(Sample));
  for (int x = 0; x < pass.columns; ++x, source += sourceStep, destination += destinationStep) {
    for (int c = 0; c < 3; ++c) {
      // Three samples are written per pixel, so the fourth byte of a 32-bit destination keeps its
      // value. The table is indexed unchecked and must cover the whole range of Sample.
      if (tables[c]) destination[c] = (*tables[c])[source[c]];
    }
  }
}

template <typename Sample, typename Table>
void MapRows(const FilterPass& pass, const Table* const* tables) {
  for (int row = 0; row < pass.rows; ++row) MapRow<Sample>(pass, row, tables);
}

// Rows do not depend on each other, which is what lets them run in parallel. The sum is formed as
// an int, so it can pass either end of the sample range before the clamp brings it back: 250 + 20
// gives 255, not 14.
template <typename Sample>
void AddToRows(const FilterPass& pass, int amount, int maximum) {
#pragma omp parallel for schedule(dynamic, 1)
  for (int row = 0; row < pass.rows; ++row) {
    const auto* source = reinterpret_cast<const Sample*>(pass.SourceRow(row));
    auto* destination = reinterpret_cast<Sample*>(pass.DestinationRow(row));
    const int sourceStep = pass.sourcePixelBytes / static_cast<int>(sizeof(Sample));
    const int destinationStep = pass.destinationPixelBytes / static_cast<int>(sizeof(Sample));
    for (int x = 0; x < pass.columns; ++x, source += sourceStep, destination += destinationStep) {
      for (int c = 0; c < 3; ++c) destination[c] = static_cast<Sample>(std::clamp(source[c] + amount, 0, maximum));
    }
  }
}

// e^((1 / gamma) ln(i / 255)) for i in 1..255, and 0 for 0.
double Raised(int i, double gamma) { return i == 0 ? 0.0 : std::exp((1 / gamma) * std::log(i / 255.0)); }

// Both curves use 1 / gamma, so zero, negative, infinite and NaN values are turned away before any
// table is built.
bool UsableGamma(double gamma) { return std::isfinite(gamma) && gamma > 0; }

// The fill of table entries first..last, limited to the table.
template <typename Table, typename Value>
void Fill(Table& table, long first, long last, Value value) {
  // Callers pass raw parameters, so a range may lie partly or wholly outside the table; an
  // inputWhite of 300 gives first 300 and last 255, and nothing is filled.
  first = std::max(first, 0L);
  last = std::min(last, static_cast<long>(table.size()) - 1);
  for (long i = first; i <= last; ++i) table[i] = value;
}

// Works in two steps: `curve` holds the output for each position 0 to 255 between the input ends,
// and `map` stretches the inputs onto those positions. With black 50, white 200, gamma 1 and
// outputs 0 to 255, input 125 lands on position 75 * 255 / 150 + 0.5 = 128 and becomes 128.
std::vector<uint8_t> LevelsMap8(int inputBlack, double gamma, int inputWhite, int outputBlack, int outputWhite) {
  std::vector<uint8_t> curve(256);
  curve[0] = static_cast<uint8_t>(outputBlack);
  const double span = static_cast<double>(outputWhite) - outputBlack;
  for (int i = 1; i < 256; ++i) {
    curve[i] = static_cast<uint8_t>(outputBlack + static_cast<int64_t>(Raised(i, gamma) * span + 0.5));
  }
  std::vector<uint8_t> map(256);
  Fill(map, 0, inputBlack, curve[0]);
  const double inputSpan = static_cast<double>(inputWhite) - inputBlack;
  // Both ends are left to the fills, so the position stays within 0 to 255 and the narrowing cast
  // cannot wrap. When inputWhite is not above inputBlack the loop is empty, and a zero inputSpan
  // is not divided by.
  for (long i = std::max(inputBlack + 1L, 0L); i < std::min(static_cast<long>(inputWhite), 256L); ++i) {
    map[i] = curve[static_cast<uint8_t>(static_cast<int64_t>((i - inputBlack) * 255 / inputSpan + 0.5))];
  }
  // Filled last, so white wins where the ranges overlap: with both input ends at 100, entries 0 to
  // 99 get the black output and 100 to 255 the white one.
  Fill(map, inputWhite, 255, curve[255]);
  return map;
}

// Takes the same 0 to 255 parameters as the 8-bit map and multiplies them by 257, which carries
// 255 to exactly 65535. Each entry is computed directly, without an intermediate curve.
std::vector<uint16_t> LevelsMap16(int inputBlack, double gamma, int inputWhite, int outputBlack, int outputWhite) {
  const long black = inputBlack * 257L, white = inputWhite * 257L;
  const long outBlack = outputBlack * 257L, outWhite = outputWhite * 257L;
  std::vector<uint16_t> map(65536);
  Fill(map, 0, black, static_cast<uint16_t>(outBlack));
  // Brings j - black to a fraction between 0 and 1: the distance between the ends is 257 times the
  // parameter span, and 257 * 255 = 65535.
  const double scale = 255 / ((static_cast<double>(inputWhite) - inputBlack) * 65535);
  for (long j = std::max(black + 1, 0L); j < std::min(white, 65536L); ++j) {
    // With full input and output ranges and gamma 2, level 16384 is about a quarter of the range,
    // its root about a half, and the result 32768.
    const double value = std::pow((j - black) * scale, 1 / gamma) * static_cast<double>(outWhite - outBlack) + outBlack;
    long level = std::lround(value);
    if (level < outBlack) level = outBlack;
    if (level > outWhite) level = outWhite;
    map[j] = static_cast<uint16_t>(level);
  }
  Fill(map, white, 65535, static_cast<uint16_t>(outWhite));
  return map;
}

// The selected channels' tables in blue, green, red order.
template <typename Table>
void SelectChannels(const Table* table, BYTE mask, const Table* (&tables)[3]) {
  // Bit 1 selects red, 2 green and 4 blue, the reverse of the storage order. A channel left out
  // keeps what the destination held, not the source's value.
  tables[0] = mask & 4 ? table : nullptr;
  tables[1] = mask & 2 ? table : nullptr;
  tables[2] = mask & 1 ? table : nullptr;
}

}  // namespace

void BrightnessContrast(HIMAGE source, HIMAGE destination, RECT rectangle, int brightness, int contrast,
                        KimProgressCallback, void*) {
  GuardedFilter([&] {
    const auto pass = MakeFilterPass(source, destination, rectangle);
    if (!pass) return;
    const int bits = KIMbpp(source);
    if (bits != 8 && bits != 24 && bits != 32 && bits != 48) return;
    // A contrast of 127 becomes exactly 1.0, the value the curve tests for with ==.
    const BrightnessContrastParameters parameters{brightness / 127.0, contrast / 127.0};
    KimToneTables tables;
    if (pass->sixteenBit) {
      KimToneTables::Build16(&tables, BrightnessContrastCurve, &parameters, bits / 16);
    } else {
      KimToneTables::Build8(&tables, BrightnessContrastCurve, &parameters, bits / 8);
    }
    KimApplyToneTables(source, destination, rectangle, &tables);
  });
}

void Brightness(HIMAGE source, HIMAGE destination, RECT rectangle, int amount, KimProgressCallback, void*) {
  GuardedFilter([&] {
    const auto pass = MakeFilterPass(source, destination, rectangle);
    if (!pass || !FitsBlueGreenRed(*pass, true)) return;
    if (!pass->sixteenBit) return AddToRows<uint8_t>(*pass, std::clamp(amount, -255, 255), 255);
    const double scaled = amount * 32767.0 / 127;
    // Half a unit is added away from zero because the cast truncates: amount 1 scales to 258.007
    // and gives 258, and -1 gives -258. Clamping before the cast keeps huge amounts within the
    // integer's range.
    const long rounded = static_cast<long>(std::clamp(scaled < 0 ? scaled - 0.5 : scaled + 0.5, -32767.0, 32767.0));
    AddToRows<uint16_t>(*pass, static_cast<int>(rounded), 65535);
  });
}

void GammaCorrection(HIMAGE source, HIMAGE destination, RECT rectangle, double gamma) {
  GuardedFilter([&] {
    const auto pass = MakeFilterPass(source, destination, rectangle);
    if (!pass || !FitsBlueGreenRed(*pass, false) || !UsableGamma(gamma)) return;
    std::vector<uint8_t> table(256);
    // The product is truncated, not rounded: with gamma 2, entry 64 comes to 127.75 and is stored
    // as 127. Entry 255 is exact, since its logarithm is 0.
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(Raised(i, gamma) * 255);
    const std::vector<uint8_t>* const tables[3] = {&table, &table, &table};
    MapRows<uint8_t>(*pass, tables);
  });
}

void AdjustLevels(HIMAGE source, HIMAGE destination, RECT rectangle, int inputBlack, double gamma, int inputWhite,
                  int outputBlack, int outputWhite, BYTE channelMask) {
  GuardedFilter([&] {
    const auto pass = MakeFilterPass(source, destination, rectangle);
    if (!pass || !FitsBlueGreenRed(*pass, true) || !UsableGamma(gamma)) return;
    if (pass->sixteenBit) {
      const auto map = LevelsMap16(inputBlack, gamma, inputWhite, outputBlack, outputWhite);
      const std::vector<uint16_t>* tables[3];
      SelectChannels(&map, channelMask, tables);
      MapRows<uint16_t>(*pass, tables);
    } else {
      const auto map = LevelsMap8(inputBlack, gamma, inputWhite, outputBlack, outputWhite);
      const std::vector<uint8_t>* tables[3];
      SelectChannels(&map, channelMask, tables);
      MapRows<uint8_t>(*pass, tables);
    }
  });
}

void KimFilterEngine(HIMAGE, HIMAGE, RECT, double) {}

float BrightnessContrastCurve(const void* parameters, int channels, int channel, float x) {
  if ((channels == 2 || channels == 4) && channel == channels - 1) return x;
  const auto& p = *static_cast<const BrightnessContrastParameters*>(parameters);
  // Negative brightness scales towards black and positive closes part of the gap to white: 0.5
  // becomes 0.25 at -0.5 and 0.75 at 0.5.
  const float g = static_cast<float>(p.brightness < 0 ? x * (1 + p.brightness) : x + (1 - x) * p.brightness);
  // The upper half is mirrored onto the lower so that one power serves both. The floor at 0 keeps
  // a negative base out of pow.
  const float h = std::max(g > 0.5f ? 1 - g : g, 0.0f);
  // Contrast 0 gives power 1, which changes nothing; 0.5 gives 2 and -0.5 gives 0.5. Contrast 1
  // would divide by zero, so it takes a fixed steep power.
  const double power = p.contrast < 0 ? 1 + p.contrast : p.contrast == 1 ? 127 : 1 / (1 - p.contrast);
  const float s = static_cast<float>(std::pow(2.0 * h, power) * 0.5);
  return g > 0.5f ? 1 - s : s;
}
