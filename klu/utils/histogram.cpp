// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/histogram.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "kba/kim_settings.h"
#include "kba/tie_document.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"

namespace {

// The four tables the counter adds to.
struct Tables {
  double* luminance;
  double* red;
  double* green;
  double* blue;
};

// The single-precision products of the BT.601 weights, built once per count.
struct LuminanceProducts {
  std::array<float, 256> r{}, g{}, b{};
  LuminanceProducts() {
    for (int i = 0; i < 256; ++i) {
      r[i] = static_cast<float>(i) * 0.299f;
      g[i] = static_cast<float>(i) * 0.587f;
      b[i] = static_cast<float>(i) * 0.114f;
    }
  }
  int Level(int red, int green, int blue) const {
    return static_cast<int>(std::nearbyint((r[red] + g[green]) + b[blue]));
  }
};

// The double-precision luminance that a masked 24-bit count uses.
int LevelDouble(int red, int green, int blue) {
  return static_cast<int>(std::nearbyint((red * 0.299 + green * 0.587) + blue * 0.114));
}

// Holds the calling thread's rounding mode at round-to-nearest for the colour paths.
class RoundingMode {
 public:
  RoundingMode() : saved_(KimSetFPmodeToRounding()) {}
  ~RoundingMode() { KimRestoreFPmode(saved_); }
  RoundingMode(const RoundingMode&) = delete;
  RoundingMode& operator=(const RoundingMode&) = delete;

 private:
  unsigned saved_;
};

bool IsGreyRamp(const RGBQUAD* palette) {
  if (!palette) return false;
  for (int i = 0; i < 256; ++i) {
    if (palette[i].rgbRed != i || palette[i].rgbGreen != i || palette[i].rgbBlue != i) return false;
  }
  return true;
}

const BYTE* Row(const QIMAGE& image, int y) { return image.bits + static_cast<ptrdiff_t>(y) * image.stride; }

// Walks every pixel the mask lets through (every pixel without a mask), calling
// count(row, x) and adding one to the count for each.
template <typename Count>
void ForCounted(const QIMAGE& image, const QIMAGE* mask, int* counted, Count&& count) {
  for (int y = 0; y < image.height; ++y) {
    const BYTE* row = Row(image, y);
    const BYTE* mask_row = mask ? Row(*mask, y) : nullptr;
    for (int x = 0; x < image.width; ++x) {
      if (mask_row && mask_row[x] < 128) continue;
      count(row, x);
      if (mask_row) ++*counted;
    }
  }
}

void CountPaletteIndex(const RGBQUAD* palette, int index, const LuminanceProducts& products, const Tables& t) {
  const RGBQUAD& entry = palette[index];
  t.luminance[products.Level(entry.rgbRed, entry.rgbGreen, entry.rgbBlue)] += 1;
  t.red[entry.rgbRed] += 1;
  t.green[entry.rgbGreen] += 1;
  t.blue[entry.rgbBlue] += 1;
}

// 1, 4 and 8 bits with a palette; 1- and 4-bit images are counted whole, whatever the mask.
void CountPalette(const QIMAGE& image, const QIMAGE* mask, int* counted, const Tables& t) {
  if (!image.palette) return;
  const LuminanceProducts products;
  const RoundingMode rounding;
  const int bits = image.bits_per_pixel;
  const int per_byte = 8 / bits;
  const int max = (1 << bits) - 1;
  ForCounted(image, bits == 8 ? mask : nullptr, counted, [&](const BYTE* row, int x) {
    const int shift = (per_byte - 1 - x % per_byte) * bits;
    CountPaletteIndex(image.palette, (row[x / per_byte] >> shift) & max, products, t);
  });
}

// Unmasked 24-bit rows, the photo path: bands of rows are counted on worker threads into
// integer tables of their own, which are then added into the four tables. The counts are
// exact, so the result does not depend on the number of bands.
void Count24Whole(const QIMAGE& image, const Tables& t) {
  constexpr int kMinRowsPerBand = 64;
  constexpr unsigned kMaxBands = 8;
  const unsigned cores = std::max(1u, std::min(std::thread::hardware_concurrency(), kMaxBands));
  const int bands = std::max(1, std::min(static_cast<int>(cores), image.height / kMinRowsPerBand));
  using BandCounts = std::array<std::array<uint32_t, 256>, 4>;
  std::vector<BandCounts> counts(static_cast<size_t>(bands));
  const LuminanceProducts products;
  const auto count_band = [&](int band) {
    const RoundingMode rounding;
    BandCounts& c = counts[static_cast<size_t>(band)];
    for (auto& table : c) table.fill(0);
    const int first = image.height * band / bands, end = image.height * (band + 1) / bands;
    for (int y = first; y < end; ++y) {
      const BYTE* p = Row(image, y);
      for (int x = 0; x < image.width; ++x, p += 3) {
        ++c[0][products.Level(p[2], p[1], p[0])];
        ++c[1][p[2]];
        ++c[2][p[1]];
        ++c[3][p[0]];
      }
    }
  };
  std::vector<std::thread> workers;
  for (int band = 1; band < bands; ++band) workers.emplace_back(count_band, band);
  count_band(0);
  for (std::thread& worker : workers) worker.join();
  double* const tables[4] = {t.luminance, t.red, t.green, t.blue};
  for (const BandCounts& c : counts) {
    for (int table = 0; table < 4; ++table) {
      for (int level = 0; level < 256; ++level) tables[table][level] += c[table][level];
    }
  }
}

void Count24(const QIMAGE& image, const QIMAGE* mask, int* counted, const Tables& t) {
  if (!mask) return Count24Whole(image, t);
  const RoundingMode rounding;
  ForCounted(image, mask, counted, [&](const BYTE* row, int x) {
    const BYTE* p = row + x * 3;
    const int level = LevelDouble(p[2], p[1], p[0]);
    t.luminance[level] += 1;
    t.red[p[2]] += 1;
    t.green[p[1]] += 1;
    t.blue[p[0]] += 1;
  });
}

uint16_t Word(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void Count48(const QIMAGE& image, const QIMAGE* mask, int* counted, const Tables& t) {
  const RoundingMode rounding;
  ForCounted(image, mask, counted, [&](const BYTE* row, int x) {
    const BYTE* p = row + x * 6;
    const int b = Word(p), g = Word(p + 2), r = Word(p + 4);
    const int level = static_cast<int>(std::nearbyint((0.587 * g + 0.299 * r) + 0.114 * b));
    t.luminance[level >> 8] += 1;
    t.red[r >> 8] += 1;
    t.green[g >> 8] += 1;
    t.blue[b >> 8] += 1;
  });
}

void CopyLuminanceToColours(const Tables& t) {
  std::copy_n(t.luminance, 256, t.red);
  std::copy_n(t.luminance, 256, t.green);
  std::copy_n(t.luminance, 256, t.blue);
}

}  // namespace

void ComputeHistogram(const QIMAGE* image, const QIMAGE* mask, double* luminance, double* red, double* green,
                      double* blue, int* pixelCount) {
  const Tables t{luminance, red, green, blue};
  if (!image) {
    for (double* table : {luminance, red, green, blue}) std::fill_n(table, 256, 0.0);
    return;
  }
  // A mask of another depth than 8 bits is ignored on every path.
  if (mask && mask->bits_per_pixel != 8) mask = nullptr;
  int counted = 0;
  const int whole = image->width * image->height;
  const bool grey8 = image->bits_per_pixel == 8 && IsGreyRamp(image->palette);
  switch (grey8 ? 0 : image->bits_per_pixel) {
    case 0:
      ForCounted(*image, mask, &counted, [&](const BYTE* row, int x) { t.luminance[row[x]] += 1; });
      CopyLuminanceToColours(t);
      break;
    case 1:
    case 4:
      CountPalette(*image, mask, &counted, t);
      if (mask) counted = image->palette ? whole : 0;
      break;
    case 8: CountPalette(*image, mask, &counted, t); break;
    case 48: Count48(*image, mask, &counted, t); break;
    case 24: Count24(*image, mask, &counted, t); break;
    case 16:
      ForCounted(*image, mask, &counted,
                 [&](const BYTE* row, int x) { t.luminance[Word(row + x * 2) >> 8] += 1; });
      CopyLuminanceToColours(t);
      break;
    default: break;
  }
  if (pixelCount) *pixelCount = mask ? counted : whole;
}

void ComputeHistogram(HIMAGE image, HIMAGE mask, double* luminance, double* red, double* green, double* blue,
                      int* pixelCount) {
  if (!image) {
    ComputeHistogram(static_cast<const QIMAGE*>(nullptr), nullptr, luminance, red, green, blue, pixelCount);
    return;
  }
  const QIMAGE view = HIMAGE2QIMAGE(image);
  const QIMAGE mask_view = mask ? HIMAGE2QIMAGE(mask) : QIMAGE{};
  ComputeHistogram(&view, mask ? &mask_view : nullptr, luminance, red, green, blue, pixelCount);
}

void FillHistogramDataFromViews(const QIMAGE* image, const QIMAGE* mask, SHistogramData* data) {
  std::memset(data, 0, sizeof *data);
  ComputeHistogram(image, mask, data->luminance, data->red, data->green, data->blue, &data->pixelCount);
}

void FillHistogramData(HIMAGE image, HIMAGE mask, SHistogramData* data) {
  const QIMAGE view = image ? HIMAGE2QIMAGE(image) : QIMAGE{};
  const QIMAGE mask_view = mask ? HIMAGE2QIMAGE(mask) : QIMAGE{};
  FillHistogramDataFromViews(&view, mask ? &mask_view : nullptr, data);
}

void FillHistogramDataFromDocument(CTIEDocument* document, SHistogramData* data) {
  std::memset(data, 0, sizeof *data);
  if (document) document->Blended_CalcHistogram(*data, 1);
}

BOOL IsOverexposed(const SHistogramData& data) {
  double bright = 0;
  for (int level = 255; level >= 250; --level) bright += data.luminance[level];
  return bright / data.pixelCount > 0.015 ? TRUE : FALSE;
}

double HistogramMaximum(const double* table) {
  if (!table) return 0;
  double peak = table[0];
  for (int i = 1; i < 256; ++i) peak = std::max(peak, table[i]);
  return peak;
}

void HistogramToCumulativePercent(double* table, int total) {
  if (!table) return;
  double sum = 0;
  for (int i = 0; i < 256; ++i) {
    sum += table[i];
    table[i] = sum / total * 100;
  }
}

double HistogramMean(const double* table, int count) {
  if (!table) return 0;
  double sum = 0;
  for (int i = 0; i < 256; ++i) sum += i * table[i];
  return count > 0 ? sum / count : sum;
}

double HistogramStdDev(const double* table, double mean, int count) {
  if (!table) return 0;
  double sum = 0;
  for (int i = 0; i < 256; ++i) sum += (i - mean) * (i - mean) * table[i];
  if (count > 1) sum /= count - 1;
  return std::sqrt(sum);
}

int HistogramMedian(const double* cumulativePercent) {
  if (!cumulativePercent || cumulativePercent[0] > 50) return 0;
  for (int i = 0; i < 255; ++i) {
    const double value = cumulativePercent[i];
    if (value == 50 || value == 100) return i;
    if (value > 50) {
      if (i == 0) return 0;
      return value - 50 < 50 - cumulativePercent[i - 1] ? i : i - 1;
    }
  }
  return 255;
}

int HistogramLevelCount(const double* table) {
  if (!table) return 0;
  return static_cast<int>(std::count_if(table, table + 256, [](double v) { return v != 0; }));
}

double HistogramScaleStep(const double* table, double step) {
  if (!table) return 1.0;
  double v = step;
  for (;;) {
    v += step;
    const auto below = std::count_if(table, table + 256, [v](double e) { return e < v; });
    if (below >= 250 || step == 0) break;
  }
  return v == 0 ? 1.0 : v;
}

void DrawDottedLine(HDC dc, const POINT& from, const POINT& to, int spacing, COLORREF color) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length == 0 || spacing <= 0) return;
  const int n = static_cast<int>(length / spacing + 0.5);
  for (int i = 0; i < n; ++i) {
    const double f = i * spacing / length;
    SetPixelV(dc, from.x + static_cast<int>(f * dx + 0.5), from.y + static_cast<int>(f * dy + 0.5), color);
  }
}

void DrawDashedLine(HDC dc, const POINT& from, const POINT& to, unsigned dash, unsigned gap) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  const double period = static_cast<double>(dash) + gap;
  // A line without length or a period of 0 draws nothing.
  if (length == 0 || period == 0) return;
  const int n = static_cast<int>(length / period + 0.5);
  const auto at = [&](double distance) {
    const double f = distance / length;
    return POINT{from.x + static_cast<LONG>(std::round(f * dx)), from.y + static_cast<LONG>(std::round(f * dy))};
  };
  for (int i = 0; i <= n; ++i) {
    const POINT a = at(i * period), b = at(dash + i * period);
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
  }
}
