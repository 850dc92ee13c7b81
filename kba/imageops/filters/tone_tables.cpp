// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/filters/tone_tables.h"

#include <algorithm>
#include <cmath>

namespace {

// Samples a tone curve once for every possible channel value, then maps pixels by lookup alone.
// Building one width empties the other and records the channel count, so applying a width that was
// not built last finds no matching tables and writes nothing.
template <typename Sample>
std::vector<std::vector<Sample>> BuildTables(KimToneCurveFunc curve, const void* parameters, int channels) {
  constexpr int kMaximum = (1 << (8 * sizeof(Sample))) - 1;
  std::vector<std::vector<Sample>> tables(std::max(channels, 0), std::vector<Sample>(kMaximum + 1));
  for (int n = 0; n < channels; ++n) {
    for (int i = 0; i <= kMaximum; ++i) {
      const float x = static_cast<float>(i) / static_cast<float>(kMaximum);
      const double value = static_cast<double>(curve(parameters, channels, n, x)) * kMaximum + 0.5;
      // The half added above makes the cast round, and the clamp must come before it: an output of
      // 1 reaches 255.5, which is cut to 255.
      tables[n][i] = static_cast<Sample>(std::clamp(value, 0.0, static_cast<double>(kMaximum)));
    }
  }
  return tables;
}

template <typename Sample>
void ApplyTables(const std::vector<std::vector<Sample>>& tables, int channels, const FilterPass& pass) {
  const int pixelBytes = channels * static_cast<int>(sizeof(Sample));
  if (channels < 1 || channels > 4 || static_cast<int>(tables.size()) != channels) return;
  if (pass.sourcePixelBytes != pixelBytes || pass.destinationPixelBytes != pixelBytes) return;
  for (int row = 0; row < pass.rows; ++row) {
    const auto* source = reinterpret_cast<const Sample*>(pass.SourceRow(row));
    auto* destination = reinterpret_cast<Sample*>(pass.DestinationRow(row));
    // Samples are interleaved, so i % channels names the channel and with it the table.
    for (int i = 0; i < pass.columns * channels; ++i) destination[i] = tables[i % channels][source[i]];
  }
}

}  // namespace

void KimToneTables::Build8(KimToneCurveFunc curve, const void* parameters, int channels) {
  channels_ = channels;
  tables16_.clear();
  tables8_ = BuildTables<uint8_t>(curve, parameters, channels);
}

void KimToneTables::Build16(KimToneCurveFunc curve, const void* parameters, int channels) {
  channels_ = channels;
  tables8_.clear();
  tables16_ = BuildTables<uint16_t>(curve, parameters, channels);
}

void KimToneTables::Apply8(const FilterPass& pass) const { ApplyTables(tables8_, channels_, pass); }

void KimToneTables::Apply16(const FilterPass& pass) const { ApplyTables(tables16_, channels_, pass); }

// At contrast 0.5 the power is 2: a level of 0.25 falls to 0.125 and 0.75 rises to 0.875, while
// 0.5 stays in place.
float BrightnessContrastCurve(const void* parameters, int channels, int channel, float x) {
  if ((channels == 2 || channels == 4) && channel == channels - 1) return x;
  const auto& p = *static_cast<const BrightnessContrastParameters*>(parameters);
  const float g = static_cast<float>(p.brightness < 0 ? x * (1 + p.brightness) : x + (1 - x) * p.brightness);
  const float h = std::max(g > 0.5f ? 1 - g : g, 0.0f);
  // At contrast -1 the power is 0, so every level that reaches pow comes out as 0.5, a flat grey.
  const double power = p.contrast < 0 ? 1 + p.contrast : p.contrast == 1 ? 127 : 1 / (1 - p.contrast);
  const float s = static_cast<float>(std::pow(2.0 * h, power) * 0.5);
  return g > 0.5f ? 1 - s : s;
}
