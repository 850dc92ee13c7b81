// SPDX-License-Identifier: GPL-3.0-or-later
// The decolorize filters: each rule maps red, green and blue to one grey value on the 8-bit
// path (24- and 32-bit pixels) and the 16-bit path (48-bit pixels) alike.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kba/imageops/filters/filter_frame.h"
#include "kba/kim_decolorize.h"

namespace {

struct LumaRule {
  unsigned operator()(unsigned r, unsigned g, unsigned b) const { return (9798 * r + 19234 * g + 3736 * b) >> 15; }
};

struct LightnessRule {
  unsigned operator()(unsigned r, unsigned g, unsigned b) const {
    return (std::max({r, g, b}) + std::min({r, g, b})) / 2;
  }
};

struct MinimumRule {
  unsigned operator()(unsigned r, unsigned g, unsigned b) const { return std::min({r, g, b}); }
};

struct MaximumRule {
  unsigned operator()(unsigned r, unsigned g, unsigned b) const { return std::max({r, g, b}); }
};

struct AverageRule {
  unsigned operator()(unsigned r, unsigned g, unsigned b) const {
    return static_cast<unsigned>((r * 0.333 + g * 0.333) + b * 0.333);
  }
};

// The channels raised to 2.2 come from a table of every channel value, made before anything is
// written; pow gives the table the same values it would give pixel by pixel.
struct GammaWeightedRule {
  std::vector<double> powers;
  explicit GammaWeightedRule(unsigned maximum) : powers(maximum + 1) {
    for (unsigned v = 0; v <= maximum; ++v) powers[v] = std::pow(static_cast<double>(v), 2.2);
  }
  unsigned operator()(unsigned r, unsigned g, unsigned b) const {
    const double sum = (powers[g] * 0.7152 + powers[r] * 0.2126) + powers[b] * 0.0724;
    return static_cast<unsigned>(std::pow(sum, 0.4545));
  }
};

// Weighted channels limited to the channel's range; a negative sum (negative weights) is 0.
struct WeightedRule {
  double red, green, blue;
  double maximum;
  unsigned operator()(unsigned r, unsigned g, unsigned b) const {
    const double sum = (r * red + g * green) + b * blue;
    if (sum >= maximum) return static_cast<unsigned>(maximum);
    if (!(sum > 0)) return 0;
    return static_cast<unsigned>(sum);
  }
};

template <typename Sample, typename Rule>
void ConvertRow(const FilterPass& pass, int row, const Rule& rule) {
  const auto* source = reinterpret_cast<const Sample*>(pass.SourceRow(row));
  auto* destination = reinterpret_cast<Sample*>(pass.DestinationRow(row));
  const int sourceStep = pass.sourcePixelBytes / static_cast<int>(sizeof(Sample));
  const int destinationStep = pass.destinationPixelBytes / static_cast<int>(sizeof(Sample));
  for (int x = 0; x < pass.columns; ++x, source += sourceStep, destination += destinationStep) {
    const auto grey = static_cast<Sample>(rule(source[2], source[1], source[0]));
    destination[0] = grey;
    destination[1] = grey;
    destination[2] = grey;
  }
}

// One thread, from the rectangle's bottom row up; the callback comes before the row k (counted
// from 1) whenever rows - k is a multiple of 64, so always before the top row.
template <typename Sample, typename Rule>
void ConvertRows(const FilterPass& pass, const Rule& rule, KimProgressCallback progress, void* user) {
  for (int k = 1; k <= pass.rows; ++k) {
    if ((pass.rows - k) % 64 == 0 && !ContinueAfterReport(progress, user, k, pass.rows)) return;
    ConvertRow<Sample>(pass, k - 1, rule);
  }
}

template <typename Sample, typename Rule>
void ConvertRowsInParallel(const FilterPass& pass, const Rule& rule, KimProgressCallback progress, void* user) {
  ParallelRowProgress rows(progress, user, pass.rows);
#pragma omp parallel for schedule(static)
  for (int row = 0; row < pass.rows; ++row) {
    if (rows.BeginRow()) ConvertRow<Sample>(pass, row, rule);
  }
}

// The pass over the two images when their depths fit a path: 24 or 32 bits on both sides, or
// 48 bits on both.
std::optional<FilterPass> DecolorizePass(HIMAGE source, HIMAGE destination, RECT rectangle) {
  auto pass = MakeFilterPass(source, destination, rectangle);
  if (!pass) return std::nullopt;
  const auto colour8 = [](int bytes) { return bytes == 3 || bytes == 4; };
  const bool fits = pass->sixteenBit ? pass->destinationPixelBytes == 6
                                     : colour8(pass->sourcePixelBytes) && colour8(pass->destinationPixelBytes);
  if (!fits) return std::nullopt;
  return pass;
}

// Runs a rule, made for the path's largest channel value, over the rectangle.
template <bool Parallel, typename MakeRule>
void Decolorize(HIMAGE source, HIMAGE destination, RECT rectangle, KimProgressCallback progress, void* user,
                MakeRule makeRule) {
  GuardedFilter([&] {
    const auto pass = DecolorizePass(source, destination, rectangle);
    if (!pass) return;
    const auto run = [&]<typename Sample>(const auto& rule) {
      if constexpr (Parallel) {
        ConvertRowsInParallel<Sample>(*pass, rule, progress, user);
      } else {
        ConvertRows<Sample>(*pass, rule, progress, user);
      }
    };
    if (pass->sixteenBit) {
      run.template operator()<uint16_t>(makeRule(65535u));
    } else {
      run.template operator()<uint8_t>(makeRule(255u));
    }
  });
}

template <typename Rule>
auto Fixed() {
  return [](unsigned) { return Rule{}; };
}

}  // namespace

void Grayscale(HIMAGE source, HIMAGE destination, RECT rectangle, KimProgressCallback progress, void* user) {
  Decolorize<false>(source, destination, rectangle, progress, user, Fixed<LumaRule>());
}

void Desaturate(HIMAGE source, HIMAGE destination, RECT rectangle, KimProgressCallback progress, void* user) {
  Decolorize<false>(source, destination, rectangle, progress, user, Fixed<LightnessRule>());
}

void DecolorizeMinimum(HIMAGE source, HIMAGE destination, RECT rectangle, KimProgressCallback progress, void* user) {
  Decolorize<false>(source, destination, rectangle, progress, user, Fixed<MinimumRule>());
}

void DecolorizeMaximum(HIMAGE source, HIMAGE destination, RECT rectangle, KimProgressCallback progress, void* user) {
  Decolorize<false>(source, destination, rectangle, progress, user, Fixed<MaximumRule>());
}

void DecolorizeAverige(HIMAGE source, HIMAGE destination, RECT rectangle, KimProgressCallback progress, void* user) {
  Decolorize<true>(source, destination, rectangle, progress, user, Fixed<AverageRule>());
}

void DecolorizePhotoshop5(HIMAGE source, HIMAGE destination, RECT rectangle, KimProgressCallback progress,
                          void* user) {
  Decolorize<true>(source, destination, rectangle, progress, user,
                   [](unsigned maximum) { return GammaWeightedRule(maximum); });
}

void DecolorizeChannel(HIMAGE source, HIMAGE destination, double red, double green, double blue, RECT rectangle,
                       KimProgressCallback progress, void* user) {
  Decolorize<false>(source, destination, rectangle, progress, user, [=](unsigned maximum) {
    return WeightedRule{red, green, blue, static_cast<double>(maximum)};
  });
}
