// SPDX-License-Identifier: GPL-3.0-or-later
// Oil paint, waves, mosaic and scatter. The effects that read pixels they may already have
// written work from a private copy of the source when it is also the destination.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <numbers>
#include <vector>

#include "kba/imageops/filters/filter_frame.h"
#include "kba/kim_artistic_effects.h"
#include "platform/win/random.h"

namespace {

bool IsEightBitDepth(int bytes, bool allowGrey) { return bytes == 3 || bytes == 4 || (allowGrey && bytes == 1); }

// The pass of an effect whose source and destination each have one of the accepted depths.
std::optional<FilterPass> EffectPass(HIMAGE source, HIMAGE destination, RECT rectangle, bool allowGrey,
                                     bool sameDepth) {
  auto pass = MakeFilterPass(source, destination, rectangle);
  if (!pass || !IsEightBitDepth(pass->sourcePixelBytes, allowGrey) ||
      !IsEightBitDepth(pass->destinationPixelBytes, allowGrey)) {
    return std::nullopt;
  }
  if (sameDepth && pass->sourcePixelBytes != pass->destinationPixelBytes) return std::nullopt;
  return pass;
}

// When the pass reads and writes one image, its source moves to a copy of the image's bytes,
// held by the returned buffer.
std::vector<BYTE> DetachSource(FilterPass& pass, HIMAGE source, HIMAGE destination) {
  std::vector<BYTE> copy;
  if (source != destination) return copy;
  const BYTE* bits = KIMGetBits(source);
  copy.assign(bits, bits + KIMSizeImage(source));
  pass.source = copy.data() + (pass.source - bits);
  return copy;
}

// The window of an oil-paint pixel: rows and columns of the pass within c of (x, y).
struct Window {
  int firstRow, lastRow, firstColumn, lastColumn;
};

Window WindowAround(const FilterPass& pass, int x, int y, int c) {
  return {std::max(y - c, 0), std::min(y + c, pass.rows - 1), std::max(x - c, 0), std::min(x + c, pass.columns - 1)};
}

// Visits every pixel of the window, lowest row first and left to right.
template <typename Visit>
void WalkWindow(const FilterPass& pass, const Window& window, Visit visit) {
  for (int row = window.firstRow; row <= window.lastRow; ++row) {
    const BYTE* pixel = pass.SourceRow(row) + static_cast<ptrdiff_t>(window.firstColumn) * pass.sourcePixelBytes;
    for (int x = window.firstColumn; x <= window.lastColumn; ++x, pixel += pass.sourcePixelBytes) visit(pixel);
  }
}

// Writes `channels` (source channels, the rest 0) into the destination pixel.
void WriteChannels(BYTE* destination, int destinationBytes, const BYTE* channels, int sourceBytes) {
  for (int k = 0; k < destinationBytes; ++k) destination[k] = k < sourceBytes ? channels[k] : 0;
}

// The oil-paint walk of every destination pixel, rows shared among all threads; `paint` fills
// the pixel from its window, each thread with its own copy of it (its counts).
template <typename Paint>
void OilPaint(HIMAGE source, HIMAGE destination, RECT rectangle, int maskSize, bool allowGrey,
              KimProgressCallback progress, void* user, const Paint& paint) {
  GuardedFilter([&] {
    auto pass = EffectPass(source, destination, rectangle, allowGrey, false);
    if (!pass) return;
    const auto copy = DetachSource(*pass, source, destination);
    const int c = std::max(maskSize, 0) / 2;
    ParallelRowProgress rows(progress, user, pass->rows - 1);
#pragma omp parallel
    {
      Paint local = paint;
#pragma omp for schedule(dynamic, 1)
      for (int y = 0; y < pass->rows; ++y) {
        if (!rows.BeginRow()) continue;
        BYTE* out = pass->DestinationRow(y);
        for (int x = 0; x < pass->columns; ++x, out += pass->destinationPixelBytes) {
          local(*pass, WindowAround(*pass, x, y, c), out);
        }
      }
    }
  });
}

struct ChannelModes {
  std::array<std::array<int32_t, 256>, 4> counts;
  void operator()(const FilterPass& pass, const Window& window, BYTE* out) {
    const int channels = pass.sourcePixelBytes;
    std::array<BYTE, 4> best{};
    std::array<int32_t, 4> bestCount{};
    for (int k = 0; k < channels; ++k) counts[k].fill(0);
    WalkWindow(pass, window, [&](const BYTE* pixel) {
      for (int k = 0; k < channels; ++k) {
        const int32_t count = ++counts[k][pixel[k]];
        if (count > bestCount[k]) bestCount[k] = count, best[k] = pixel[k];
      }
    });
    WriteChannels(out, pass.destinationPixelBytes, best.data(), channels);
  }
};

struct IntensityMode {
  std::array<int32_t, 256> counts;
  void operator()(const FilterPass& pass, const Window& window, BYTE* out) {
    const BYTE* best = nullptr;
    int32_t bestCount = 0;
    counts.fill(0);
    WalkWindow(pass, window, [&](const BYTE* pixel) {
      const int intensity = (77 * pixel[2] + 150 * pixel[1] + 29 * pixel[0]) >> 8;
      const int32_t count = ++counts[intensity];
      if (count > bestCount) bestCount = count, best = pixel;
    });
    WriteChannels(out, pass.destinationPixelBytes, best, pass.sourcePixelBytes);
  }
};

// The wave's geometry: aspect factors, centre, phase in radians and doubled length.
struct WaveShape {
  double sx = 1, sy = 1, cx, cy, phase, doubledLength, amplitude;
  bool reflective;

  WaveShape(int width, int height, double amplitudeValue, double length, double phaseDegrees, bool reflect)
      : cx((width - 1) / 2.0),
        cy((height - 1) / 2.0),
        phase(phaseDegrees * std::numbers::pi / 180),
        doubledLength(2 * length),
        amplitude(amplitudeValue),
        reflective(reflect) {
    const double hw = width / 2.0, hh = height / 2.0;
    if (hh > hw) sx = hh / hw;
    if (hw > hh) sy = hw / hh;
  }

  // The sample point of pixel (column j, picture row i).
  void SamplePoint(int j, int i, double& x, double& y) const {
    const double dx = (j - cx) * sx, dy = (i - cy) * sy;
    const double s = std::sin(std::sqrt(dx * dx + dy * dy) / doubledLength * 2 * std::numbers::pi + phase);
    double ox, oy;
    if (reflective) {
      const double a = std::fabs(s) * amplitude;
      ox = a * dx, oy = a * dy;
    } else {
      const double a = s * amplitude;
      ox = dx + a, oy = dy + a;
    }
    x = ox / sx + cx;
    y = oy / sy + cy;
  }
};

// The sampled cell's corner along one axis: truncated, limited to 0 ... size - 2 when clamped,
// and far outside for points the picture cannot reach (also not-a-number).
int CellCorner(double position, int size, bool clamp) {
  double corner = std::trunc(position);
  if (clamp) corner = std::max(0.0, std::min(corner, static_cast<double>(size - 2)));
  if (!(corner >= -2 && corner <= size + 1)) return -2;
  return static_cast<int>(corner);
}

double CellFraction(double position) {
  if (!std::isfinite(position)) return 0;
  const double fraction = std::fmod(position, 1.0);
  return fraction < 0 ? fraction + 1 : fraction;
}

// Bilinear sampling of the source, byte by byte; neighbours outside the picture are 0.
struct WaveSampler {
  const BYTE* bits;
  int width, height, stride, pixelBytes;

  const BYTE* Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
    return bits + static_cast<ptrdiff_t>(height - 1 - y) * stride + static_cast<ptrdiff_t>(x) * pixelBytes;
  }

  void Sample(double x, double y, bool clamp, BYTE* out) const {
    const int x0 = CellCorner(x, width, clamp), y0 = CellCorner(y, height, clamp);
    const double fx = CellFraction(x), fy = CellFraction(y);
    const BYTE* p00 = Pixel(x0, y0);
    const BYTE* p10 = Pixel(x0 + 1, y0);
    const BYTE* p01 = Pixel(x0, y0 + 1);
    const BYTE* p11 = Pixel(x0 + 1, y0 + 1);
    const auto at = [](const BYTE* p, int k) { return p ? static_cast<double>(p[k]) : 0.0; };
    for (int k = 0; k < pixelBytes; ++k) {
      const double top = at(p10, k) * fx + at(p00, k) * (1 - fx);
      const double bottom = at(p11, k) * fx + at(p01, k) * (1 - fx);
      out[k] = static_cast<BYTE>(top * (1 - fy) + bottom * fy);
    }
  }
};

// The mean of every byte of one mosaic cell, written over the cell.
void PaintCell(const FilterPass& pass, int firstRow, int rows, int firstColumn, int columns) {
  const int bytes = pass.sourcePixelBytes;
  std::array<int64_t, 4> sums{};
  for (int row = firstRow; row < firstRow + rows; ++row) {
    const BYTE* pixel = pass.SourceRow(row) + static_cast<ptrdiff_t>(firstColumn) * bytes;
    for (int x = 0; x < columns; ++x, pixel += bytes) {
      for (int k = 0; k < bytes; ++k) sums[k] += pixel[k];
    }
  }
  const int64_t count = static_cast<int64_t>(rows) * columns;
  std::array<BYTE, 4> mean{};
  for (int k = 0; k < bytes; ++k) mean[k] = static_cast<BYTE>(sums[k] / count);
  for (int row = firstRow; row < firstRow + rows; ++row) {
    BYTE* pixel = pass.DestinationRow(row) + static_cast<ptrdiff_t>(firstColumn) * bytes;
    for (int x = 0; x < columns; ++x, pixel += bytes) std::memcpy(pixel, mean.data(), bytes);
  }
}

// A scatter offset from one draw of 0 ... 32767; offsets that cannot stay in the rectangle come
// back as `outside`.
int ScatterOffset(int draw, int shift, int outside) {
  const double offset = std::trunc(draw / 32767.0 * shift - std::trunc(shift / 2.0));
  return std::fabs(offset) < outside ? static_cast<int>(offset) : outside;
}

}  // namespace

void OilifyRGB(HIMAGE source, HIMAGE destination, RECT rectangle, int maskSize, KimProgressCallback progress,
               void* user) {
  OilPaint(source, destination, rectangle, maskSize, true, progress, user, ChannelModes{});
}

void OilifyIntensity(HIMAGE source, HIMAGE destination, RECT rectangle, int maskSize, KimProgressCallback progress,
                     void* user) {
  OilPaint(source, destination, rectangle, maskSize, false, progress, user, IntensityMode{});
}

void Wave(HIMAGE source, HIMAGE destination, RECT, double amplitude, double waveLength, double phaseDegrees,
          int clamp, int reflective, KimProgressCallback progress, void* user) {
  GuardedFilter([&] {
    const RECT whole{0, 0, KIMWidth(destination) - 1, KIMHeight(destination) - 1};
    const auto pass = EffectPass(source, destination, whole, true, true);
    if (!pass || waveLength == 0 || !std::isfinite(amplitude) || !std::isfinite(waveLength) ||
        !std::isfinite(phaseDegrees)) {
      return;
    }
    const int width = pass->columns, height = pass->rows;
    const std::vector<BYTE> copy(KIMGetBits(source), KIMGetBits(source) + KIMSizeImage(source));
    const WaveSampler sampler{copy.data(), width, height, pass->sourceStride, pass->sourcePixelBytes};
    const WaveShape shape(width, height, amplitude, waveLength, phaseDegrees, reflective != 0);
    for (int i = 0; i < height; ++i) {
      if (i % 64 == 0 && !ContinueAfterReport(progress, user, i, height)) return;
      BYTE* out = pass->DestinationRow(height - 1 - i);
      for (int j = 0; j < width; ++j, out += pass->destinationPixelBytes) {
        double x, y;
        shape.SamplePoint(j, i, x, y);
        sampler.Sample(x, y, clamp != 0, out);
      }
    }
  });
}

void KimPixelize(HIMAGE source, HIMAGE destination, RECT rectangle, int cellWidth, int cellHeight,
                 KimProgressCallback progress, void* user) {
  GuardedFilter([&] {
    const auto pass = EffectPass(source, destination, rectangle, true, true);
    if (!pass || cellWidth < 1 || cellHeight < 1) return;
    // The pass counts rows from the bottom; bands go from the top, on the picture's grid.
    const int top = std::max<int>(rectangle.top, 0);
    const int left = std::max<int>(rectangle.left, 0);
    int reported = -1;
    for (int done = 0; done < pass->rows;) {
      if (done / 64 != reported) {
        reported = done / 64;
        if (!ContinueAfterReport(progress, user, done, pass->rows - 1)) return;
      }
      const int y = top + done;
      const int bandRows = std::min(cellHeight - y % cellHeight, pass->rows - done);
      const int firstRow = pass->rows - done - bandRows;
      for (int column = 0; column < pass->columns;) {
        const int x = left + column;
        const int cellColumns = std::min(cellWidth - x % cellWidth, pass->columns - column);
        PaintCell(*pass, firstRow, bandRows, column, cellColumns);
        column += cellColumns;
      }
      done += bandRows;
    }
  });
}

void Explosion(HIMAGE source, HIMAGE destination, RECT rectangle, int shift, KimProgressCallback progress,
               void* user) {
  GuardedFilter([&] {
    auto pass = EffectPass(source, destination, rectangle, false, true);
    if (!pass) return;
    std::vector<BYTE> taken(static_cast<size_t>(pass->rows) * pass->columns, 0);
    const auto copy = DetachSource(*pass, source, destination);
    if (source != destination) std::memcpy(KIMGetBits(destination), KIMGetBits(source), KIMSizeImage(source));
    SeedRandom15(static_cast<unsigned>(std::time(nullptr)));
    const int outside = pass->rows + pass->columns + 1;
    for (int i = 0; i < pass->rows; ++i) {
      if (i % 64 == 0 && !ContinueAfterReport(progress, user, i, pass->rows)) return;
      BYTE* out = pass->DestinationRow(i);
      for (int j = 0; j < pass->columns; ++j, out += pass->destinationPixelBytes) {
        const int u = ScatterOffset(Random15(), shift, outside);
        const int v = ScatterOffset(Random15(), shift, outside);
        const int x = j + u, row = i + v;
        if (x < 0 || x >= pass->columns || row < 0 || row >= pass->rows) continue;
        BYTE& mark = taken[static_cast<size_t>(row) * pass->columns + x];
        if (mark) continue;
        std::memcpy(out, pass->SourceRow(row) + static_cast<ptrdiff_t>(x) * pass->sourcePixelBytes, 3);
        mark = 1;
      }
    }
  });
}
