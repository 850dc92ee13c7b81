// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/filters/wavelet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "kba/media_util.h"

namespace {

// Splits a float plane into detail planes and a smooth residual, and adds them back together. Init
// must succeed first, as it sets the size that Decompose and Reconstruct check and allocates the
// planes they share. For each level, Decompose smooths rows into the residual, then the residual's
// columns in place, and keeps what the smoothing removed as that level's detail. Callers may
// change the detail planes before Reconstruct sums them onto the residual.
constexpr size_t kAlignment = 128;
// Planes at least this wide and high are smoothed in bands on up to four threads.
constexpr int kSmallestBanded = 128;
constexpr int kMostBands = 4;

// Where sample i of a line of n lands after reflecting about the end samples.
int Reflect(int i, int n) {
  if (n == 1) return 0;
  // Reflection repeats every 2 * (n - 1) samples, which is 0 for n = 1, hence the early return.
  // With n = 5 the period is 8: i = -2 gives 2, and i = 6 gives 8 - 6 = 2.
  const int period = 2 * (n - 1);
  int j = std::abs(i) % period;
  return j < n ? j : period - j;
}

}  // namespace

AlignedFloats AllocateFloats(size_t count) {
  // std::aligned_alloc wants a size that is a multiple of the alignment, so 33 floats (132 bytes)
  // take 256, and a count of 0 still takes 128.
  const size_t bytes = (std::max<size_t>(count, 1) * sizeof(float) + kAlignment - 1) / kAlignment * kAlignment;
  auto* p = static_cast<float*>(std::aligned_alloc(kAlignment, bytes));
  if (p) std::memset(p, 0, bytes);
  return AlignedFloats(p);
}

void TrousMirrorLine(float* line, int n) {
  for (int k = 1; k <= CTrous::kMargin; ++k) {
    line[-k] = line[Reflect(-k, n)];
    line[n - 1 + k] = line[Reflect(n - 1 + k, n)];
  }
}

void TrousRowFilterB3(const float* in, float* out, int n, int level) {
  const int s = level + 1;
  for (int x = 0; x < n; ++x) {
    // The weights sum to 1, so a flat line keeps its value. The furthest tap is 2 * (level + 1)
    // away, 12 at level 5, which stays within kMargin.
    out[x] = 0.375f * in[x] + 0.25f * (in[x - s] + in[x + s]) + 0.0625f * (in[x - 2 * s] + in[x + 2 * s]);
  }
}

void TrousAddPlanes(float* first, const float* second, size_t count) {
  for (size_t i = 0; i < count; ++i) first[i] += second[i];
}

CTrous::Lines CTrous::MakeLines() const { return {AllocateFloats(lineFloats_), AllocateFloats(lineFloats_)}; }

int CTrous::Init(unsigned width, unsigned height, unsigned levels) {
  width_ = static_cast<int>(width);
  height_ = static_cast<int>(height);
  // Sized for the longer side, because the same buffers carry both rows and columns.
  lineFloats_ = std::max(width, height) + 2 * kMargin;
  input_ = AllocateFloats(lineFloats_);
  output_ = AllocateFloats(lineFloats_);
  spare_ = AllocateFloats(lineFloats_);
  if (!input_ || !output_ || !spare_) return 0;
  for (unsigned l = 0; l < std::min<unsigned>(levels, kMostLevels); ++l) {
    details_[l] = AllocateFloats(PlaneSize());
    if (!details_[l]) return 0;
  }
  residual_ = AllocateFloats(PlaneSize());
  return residual_ ? 1 : 0;
}

void CTrous::SmoothRows(const Lines& lines, const float* from, int first, int last, int level) const {
  float* in = lines.in.get() + kMargin;
  for (int y = first; y < last; ++y) {
    // The row is copied out because mirroring writes past both ends of the line, which inside the
    // plane would overwrite neighbouring rows.
    std::memcpy(in, from + static_cast<size_t>(y) * width_, width_ * sizeof(float));
    TrousMirrorLine(in, width_);
    filter_(in, residual_.get() + static_cast<size_t>(y) * width_, width_, level);
  }
}

void CTrous::SmoothColumns(const Lines& lines, int first, int last, int level) const {
  float* in = lines.in.get() + kMargin;
  float* out = lines.out.get();
  float* plane = residual_.get();
  for (int x = first; x < last; ++x) {
    // Gathering the column into a contiguous line lets the row filter serve for columns too.
    for (int y = 0; y < height_; ++y) in[y] = plane[static_cast<size_t>(y) * width_ + x];
    TrousMirrorLine(in, height_);
    filter_(in, out, height_, level);
    for (int y = 0; y < height_; ++y) plane[static_cast<size_t>(y) * width_ + x] = out[y];
  }
}

template <typename Pass>
void CTrous::InBands(const Lines* lines, int bands, int count, Pass pass) const {
  const int share = count / bands;
  std::vector<std::thread> threads;
  for (int b = 0; b < bands; ++b) {
    // The last band takes the remainder: 130 rows in 4 bands give 32, 32, 32 and 34.
    const int first = b * share, last = b == bands - 1 ? count : first + share;
    if (b < bands - 1) {
      try {
        // Lines owns its buffers and cannot be copied, so the thread gets a reference.
        threads.emplace_back(pass, std::cref(lines[b]), first, last);
        continue;
      } catch (...) {
        // A band whose thread cannot start runs here.
      }
    }
    pass(lines[b], first, last);
  }
  // Joining here keeps the buffers and captured locals alive for the threads, and ensures all rows
  // are finished before the column pass reads them.
  for (std::thread& t : threads) t.join();
}

int CTrous::Decompose(float* source, int width, int height, int levels) {
  if (width != width_ || height != height_) return 0;
  AlignedFloats copy = AllocateFloats(PlaneSize());
  if (!copy) return 0;
  levels = std::min(levels, kMostLevels);
  const int processors = std::max(1, KdaUtilGetProcessorCount(FALSE));
  const bool banded = processors >= 2 && width_ >= kSmallestBanded && height_ >= kSmallestBanded;
  const int wanted = banded ? std::min(processors, kMostBands) : 1;
  for (int l = 0; l < levels && details_[l]; ++l) {
    // Band 0 uses the transform's own lines; every further band its own pair, as far as memory goes.
    std::vector<Lines> lines;
    lines.push_back({});
    for (int b = 1; b < wanted; ++b) {
      Lines extra = MakeLines();
      if (!extra.in || !extra.out) break;
      lines.push_back(std::move(extra));
    }
    Lines& own = lines[0];
    own.in.reset(input_.release());
    own.out.reset(output_.release());
    const int bands = static_cast<int>(lines.size());
    // The smoothing overwrites the residual, so its input is kept here for the subtraction below.
    std::memcpy(copy.get(), l == 0 ? source : residual_.get(), PlaneSize() * sizeof(float));
    InBands(lines.data(), bands, height_,
            [&](const Lines& band, int first, int last) { SmoothRows(band, copy.get(), first, last, l); });
    InBands(lines.data(), bands, width_,
            [&](const Lines& band, int first, int last) { SmoothColumns(band, first, last, l); });
    // The buffers go back to the members, since the next level takes them from there again.
    input_.reset(own.in.release());
    output_.reset(own.out.release());
    float* detail = details_[l].get();
    const float* smooth = residual_.get();
    // The differences telescope: (source - s1) + (s1 - s2) + s2 gives the source, up to float
    // rounding.
    for (size_t i = 0; i < PlaneSize(); ++i) detail[i] = copy[i] - smooth[i];
  }
  return 1;
}

void CTrous::Reconstruct(float* destination, int width, int height, int levels) {
  if (width != width_ || height != height_) return;
  std::memcpy(destination, residual_.get(), PlaneSize() * sizeof(float));
  for (int l = 0; l < std::min(levels, kMostLevels) && details_[l]; ++l) adder_(destination, details_[l].get(), PlaneSize());
}

float CTrous::EstimateNoise(float factor) const {
  double sum = 0;
  const float* d = details_[0].get();
  // An empty plane would otherwise divide by 0.
  if (!d || !PlaneSize()) return 0;
  for (size_t i = 0; i < PlaneSize(); ++i) sum += std::fabs(d[i]);
  // A mean magnitude of 4 with factor 0.5 gives 4 * 0.5 * 0.5 = 1.
  return static_cast<float>(sum / static_cast<double>(PlaneSize()) * factor * 0.5);
}
