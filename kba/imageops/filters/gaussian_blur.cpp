// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/filters/gaussian_blur.h"

#include "kba/imageops/filters/gaussian_fft.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Sample columns that one thread takes at a time in the vertical pass: contiguous in each row,
// so a strip is copied and filtered a row at a time.
constexpr int kStripColumns = 64;
// Results computed per round of the taps, so that the sums stay in the first-level cache.
constexpr int kChunk = 2048;
// Lines between two progress reports.
constexpr int kReportEvery = 32;

// The Gaussian at distance i, 0 beyond the centre for a sigma of 0.
double Gauss(int i, double sigma) {
  if (sigma == 0) return i == 0 ? 1.0 : 0.0;
  const double t = i / sigma;
  return std::exp(-0.5 * t * t);
}

// Filters `n` samples whose neighbours lie `step` apart; `in` holds `taps` x `step` samples of
// margin before the first and after the last. Every depth sums alike: the centre's product first,
// then each pair of samples at one distance added as integers and weighted, from the nearest pair
// outwards, so that 8-bit samples round exactly as the same values held in 16 bits do.
template <typename Sample>
void FilterSamples(const Sample* in, int64_t n, int step, const float* weights, int taps, float* sums, Sample* out) {
  const Sample* centre = in + static_cast<int64_t>(taps) * step;
  for (int64_t begin = 0; begin < n; begin += kChunk) {
    const int64_t count = std::min<int64_t>(kChunk, n - begin);
    const Sample* c = centre + begin;
    for (int64_t q = 0; q < count; ++q) sums[q] = weights[0] * static_cast<float>(c[q]);
    for (int j = 1; j < taps; ++j) {
      const float w = weights[j];
      const Sample* left = c - static_cast<int64_t>(j) * step;
      const Sample* right = c + static_cast<int64_t>(j) * step;
      for (int64_t q = 0; q < count; ++q) sums[q] += w * static_cast<float>(int32_t{left[q]} + int32_t{right[q]});
    }
    for (int64_t q = 0; q < count; ++q) out[begin + q] = RoundedSample<Sample>(sums[q]);
  }
}

// Counts the lines of both passes, reports them and carries a pass's stop.
class Progress {
 public:
  Progress(KimProgressCallback callback, void* user, int total) : callback_(callback), user_(user), total_(total) {}
  // Counts `lines` lines about to start; false once the pass is to stop.
  bool Start(int lines) {
    const int first = done_.fetch_add(lines);
    if (stopped_.load()) return false;
    if (!callback_) return true;
    const int report = (first + kReportEvery - 1) / kReportEvery * kReportEvery;
    if (report >= first + lines) return true;
    // Threads may reach a report together: once one answer stopped the pass, the others do not
    // ask again.
    bool going = false;
#pragma omp critical(kelvo_gaussian_progress)
    {
      going = !stopped_.load() && callback_(report, total_, user_) >= 0;
      if (!going) stopped_.store(true);
    }
    return going;
  }
  void NextPass() { stopped_.store(false); }

 private:
  KimProgressCallback callback_;
  void* user_;
  int total_;
  std::atomic<int> done_{0};
  std::atomic<bool> stopped_{false};
};

struct Pass {
  BYTE* bits;
  int64_t stride;
  int width, height, channels, taps;
  const float* weights;
};

// Each row of `source` is filtered along x into the same row of `pass.bits`.
template <typename Sample>
bool HorizontalPass(const BYTE* source, int64_t sourceStride, const Pass& pass, Progress& progress) {
  std::atomic<bool> failed{false};
  const int c = pass.channels, taps = pass.taps;
  const int64_t n = static_cast<int64_t>(pass.width) * c;
#pragma omp parallel
  {
    std::vector<Sample> line;
    std::vector<float> sums;
    try {
      line.resize(n + 2 * static_cast<int64_t>(taps) * c);
      sums.resize(kChunk);
    } catch (const std::bad_alloc&) {
      failed.store(true);
    }
#pragma omp for schedule(dynamic)
    for (int y = 0; y < pass.height; ++y) {
      if (failed.load() || !progress.Start(1)) continue;
      const auto* in = reinterpret_cast<const Sample*>(source + y * sourceStride);
      Sample* body = line.data() + static_cast<int64_t>(taps) * c;
      std::memcpy(body, in, n * sizeof(Sample));
      for (int k = 0; k < taps; ++k) {
        std::memcpy(line.data() + static_cast<int64_t>(k) * c, in, c * sizeof(Sample));
        std::memcpy(body + n + static_cast<int64_t>(k) * c, in + n - c, c * sizeof(Sample));
      }
      FilterSamples<Sample>(line.data(), n, c, pass.weights, taps, sums.data(),
                            reinterpret_cast<Sample*>(pass.bits + y * pass.stride));
    }
  }
  return !failed.load();
}

// Each strip of sample columns of `pass.bits` is filtered along y in place.
template <typename Sample>
bool VerticalPass(const Pass& pass, Progress& progress) {
  std::atomic<bool> failed{false};
  const int taps = pass.taps, height = pass.height;
  const int columns = pass.width * pass.channels;
  const int strips = (columns + kStripColumns - 1) / kStripColumns;
#pragma omp parallel
  {
    std::vector<Sample> strip, result;
    std::vector<float> sums;
    try {
      strip.resize((height + 2 * static_cast<int64_t>(taps)) * kStripColumns);
      result.resize(static_cast<int64_t>(height) * kStripColumns);
      sums.resize(kChunk);
    } catch (const std::bad_alloc&) {
      failed.store(true);
    }
#pragma omp for schedule(dynamic)
    for (int s = 0; s < strips; ++s) {
      const int first = s * kStripColumns;
      const int w = std::min(kStripColumns, columns - first);
      if (failed.load() || !progress.Start(w)) continue;
      const auto row = [&](int y) { return reinterpret_cast<Sample*>(pass.bits + y * pass.stride) + first; };
      for (int k = 0; k < height + 2 * taps; ++k) {
        const int y = std::clamp(k - taps, 0, height - 1);
        std::memcpy(strip.data() + static_cast<int64_t>(k) * w, row(y), w * sizeof(Sample));
      }
      FilterSamples<Sample>(strip.data(), static_cast<int64_t>(height) * w, w, pass.weights, taps, sums.data(),
                            result.data());
      for (int y = 0; y < height; ++y) std::memcpy(row(y), result.data() + static_cast<int64_t>(y) * w, w * sizeof(Sample));
    }
  }
  return !failed.load();
}

template <typename Sample>
bool RunPasses(const CGaussianBlur& job, KimProgressCallback callback, void* user) {
  const int channels = static_cast<int>(job.bytesPerPixel / sizeof(Sample));
  const Pass pass{KIMGetBits(job.destination), KIMGetScanBytes(job.destination), job.width, job.height,
                  channels, static_cast<int>(job.taps), job.weights};
  Progress progress(callback, user, channels * job.width + job.height);
  if (!HorizontalPass<Sample>(KIMGetBits(job.source), KIMGetScanBytes(job.source), pass, progress)) return false;
  progress.NextPass();
  return VerticalPass<Sample>(pass, progress);
}

}  // namespace

int CGaussianBlur::Init(HIMAGE sourceImage, HIMAGE destinationImage, double sigmaValue) {
  if (!sourceImage || !destinationImage) return 0;
  const int bits = KIMbpp(sourceImage);
  if (KIMWidth(sourceImage) != KIMWidth(destinationImage) || KIMHeight(sourceImage) != KIMHeight(destinationImage) ||
      bits != KIMbpp(destinationImage) || (bits != 8 && bits != 16 && bits != 24 && bits != 48) ||
      !KIMGetBits(sourceImage) || !KIMGetBits(destinationImage)) {
    return 0;
  }
  source = sourceImage;
  destination = destinationImage;
  width = KIMWidth(sourceImage);
  height = KIMHeight(sourceImage);
  sigma = sigmaValue;
  bytesPerPixel = static_cast<uint32_t>(bits / 8);
  return 1;
}

void CGaussianBlur::MakeKernel() {
  std::fill(std::begin(weights), std::end(weights), 0.0f);
  weights[0] = static_cast<float>(Gauss(0, sigma));
  double sum = 0;
  int i = 1;
  for (;; ++i) {
    const double g = Gauss(i, sigma);
    weights[i] = static_cast<float>(g);
    sum += g;
    if ((i >= 3 && !(g >= 0.2)) || i == 128) break;
  }
  // The weight computed last lies beyond the cut.
  sum -= weights[i];
  weights[i] = 0;
  taps = static_cast<uint32_t>(i);
  const double norm = 2 * sum + weights[0];
  for (int k = 0; k < i; ++k) weights[k] = static_cast<float>(weights[k] / norm);
}

bool CGaussianBlur::Run(KimProgressCallback progress, void* user) {
  MakeKernel();
  const bool sixteen = bytesPerPixel == 2 || bytesPerPixel == 6;
  if (GaussianUsesFft(*this)) return sixteen ? AIPGaussianFFT16(*this, progress, user) : AIPGaussianFFT8(*this, progress, user);
  return RunDirect(progress, user);
}

bool CGaussianBlur::RunDirect(KimProgressCallback progress, void* user) {
  if (bytesPerPixel == 2 || bytesPerPixel == 6) return RunPasses<uint16_t>(*this, progress, user);
  return RunPasses<uint8_t>(*this, progress, user);
}

int KimGaussianBlur(HIMAGE source, HIMAGE destination, double sigma, KimProgressCallback progress, void* user) {
  CGaussianBlur job;
  if (!job.Init(source, destination, sigma)) return 0;
  return job.Run(progress, user) ? 1 : 0;
}
