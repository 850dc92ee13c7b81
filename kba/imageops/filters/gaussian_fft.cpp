// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/filters/gaussian_fft.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "platform/ipp/ippi_fft.h"

namespace {

constexpr int kReportEvery = 32;

int Log2(int n) {
  int order = 0;
  while ((1 << order) < n) ++order;
  return order;
}

// The objects of one direction: a transform of length n, the kernel's spectrum, the sample line
// with its margins, and float lines for the samples, their spectrum and the product.
template <typename Sample>
class LineFilter {
 public:
  LineFilter(const CGaussianBlur& job, int n, int channels) : n_(n), channels_(channels), taps_(static_cast<int>(job.taps)) {
    if (ippiFFTInitAlloc_R_32f(&spec_, Log2(n), 0, IPP_FFT_DIV_INV_BY_N, ippAlgHintAccurate) != ippStsNoErr) return;
    try {
      const size_t floats = static_cast<size_t>(n) * channels;
      samples_.assign(floats, Sample{0});
      work_.resize(floats);
      spectrum_.resize(floats);
      kernel_.assign(floats, 0.0f);
    } catch (const std::bad_alloc&) {
      return;
    }
    // weights[taps - 1] ... weights[0] ... weights[taps - 1] from position 0, zeros after.
    for (int p = 0; p <= 2 * taps_ - 2; ++p) {
      for (int c = 0; c < channels; ++c) kernel_[static_cast<size_t>(p) * channels + c] = job.weights[std::abs(p - (taps_ - 1))];
    }
    ready_ = Forward(kernel_.data(), kernel_.data());
  }
  ~LineFilter() {
    if (spec_) ippiFFTFree_R_32f(spec_);
  }
  LineFilter(const LineFilter&) = delete;
  LineFilter& operator=(const LineFilter&) = delete;

  bool Ready() const { return ready_; }
  Sample* Samples() { return samples_.data(); }

  // Fills the margins from the first and last of `length` pixels at the start of the line:
  // positions length ... length + taps - 1 repeat the last, n - taps ... n - 1 the first, and
  // zeros between. No kept pixel's sum reaches the zeros, but the transform's rounding does, so
  // clearing them keeps a line's result from hanging on the line this filter did before.
  void RepeatEdges(int length) {
    const int c = channels_;
    std::fill(samples_.begin() + static_cast<int64_t>(length + taps_) * c, samples_.begin() + static_cast<int64_t>(n_ - taps_) * c,
              Sample{0});
    for (int k = 0; k < taps_; ++k) {
      std::memcpy(&samples_[static_cast<size_t>(length + k) * c], &samples_[static_cast<size_t>(length - 1) * c], c * sizeof(Sample));
      std::memcpy(&samples_[static_cast<size_t>(n_ - taps_ + k) * c], &samples_[0], c * sizeof(Sample));
    }
  }

  // Convolves the line circularly with the kernel; pixel i's result is left at position
  // taps - 1 + i of the sample line. False when a transform failed.
  bool Filter() {
    const size_t floats = static_cast<size_t>(n_) * channels_;
    for (size_t i = 0; i < floats; ++i) work_[i] = static_cast<float>(samples_[i]);
    if (!Forward(work_.data(), spectrum_.data())) return false;
    const int step = n_ * channels_ * static_cast<int>(sizeof(float));
    const IppiSize size{n_, 1};
    const bool one = channels_ == 1;
    if ((one ? ippiMulPack_32f_C1R : ippiMulPack_32f_C3R)(spectrum_.data(), step, kernel_.data(), step, spectrum_.data(),
                                                          step, size) != ippStsNoErr ||
        (one ? ippiFFTInv_PackToR_32f_C1R : ippiFFTInv_PackToR_32f_C3R)(spectrum_.data(), step, work_.data(), step, spec_,
                                                                        nullptr) != ippStsNoErr) {
      return false;
    }
    for (size_t i = 0; i < floats; ++i) samples_[i] = RoundedSample<Sample>(work_[i]);
    return true;
  }

  const Sample* Result() const { return samples_.data() + static_cast<size_t>(taps_ - 1) * channels_; }

 private:
  bool Forward(const float* in, float* out) {
    const int step = n_ * channels_ * static_cast<int>(sizeof(float));
    return (channels_ == 1 ? ippiFFTFwd_RToPack_32f_C1R : ippiFFTFwd_RToPack_32f_C3R)(in, step, out, step, spec_,
                                                                                      nullptr) == ippStsNoErr;
  }

  int n_, channels_, taps_;
  IppiFFTSpec_R_32f* spec_ = nullptr;
  std::vector<Sample> samples_;
  std::vector<float> work_, spectrum_, kernel_;
  bool ready_ = false;
};

// One filter per thread, each with its own transform and lines.
template <typename Sample>
using LineFilters = std::vector<std::unique_ptr<LineFilter<Sample>>>;

template <typename Sample>
bool MakeFilters(const CGaussianBlur& job, int n, int channels, LineFilters<Sample>& filters) {
  filters.resize(static_cast<size_t>(std::max(1, omp_get_max_threads())));
  for (auto& filter : filters) {
    filter.reset(new (std::nothrow) LineFilter<Sample>(job, n, channels));
    if (!filter || !filter->Ready()) return false;
  }
  return true;
}

// Runs `line(filter, i)` for i in 0 .. count - 1 over the threads, each with its own filter. Lines
// are claimed in order: whoever claims the first line of a group of 32 asks the progress about
// (offset + that line), after the group before was answered, and the group's other lines wait for
// that answer, so a stop ends the pass there with every later line untouched and no thread waits
// at a barrier for the others. False when a line failed.
template <typename Sample, typename Line>
bool RunLines(LineFilters<Sample>& filters, int count, int offset, int total, KimProgressCallback progress, void* user,
              const Line& line) {
  std::atomic<int> next{0}, answered{-1}, stop{count};
  std::atomic<bool> failed{false};
  const auto await = [&](int group) {
    while (answered.load() < group && !failed.load()) std::this_thread::yield();
    return !failed.load();
  };
#pragma omp parallel
  {
    LineFilter<Sample>& filter = *filters[static_cast<size_t>(omp_get_thread_num())];
    for (;;) {
      const int i = next.fetch_add(1);
      if (i >= count) break;
      const int group = i / kReportEvery;
      if (i % kReportEvery == 0) {
        if (!await(group - 1)) break;
        if (i < stop.load() && progress && progress(offset + i, total, user) < 0) stop.store(i);
        answered.store(group);
      } else if (!await(group)) {
        break;
      }
      if (i >= stop.load()) break;
      if (!line(filter, i)) failed.store(true);
    }
  }
  return !failed.load();
}

template <typename Sample>
bool RunFft(CGaussianBlur& job, KimProgressCallback progress, void* user) {
  const int channels = static_cast<int>(job.bytesPerPixel / sizeof(Sample));
  const int width = job.width, height = job.height, total = width + height;
  const int64_t pixel = static_cast<int64_t>(channels) * sizeof(Sample);
  const BYTE* source = KIMGetBits(job.source);
  BYTE* target = KIMGetBits(job.destination);
  const int64_t sourceStride = KIMGetScanBytes(job.source), targetStride = KIMGetScanBytes(job.destination);
  const int taps = static_cast<int>(job.taps);
  {
    LineFilters<Sample> rows;
    if (!MakeFilters(job, FftLength(width + 2 * taps), channels, rows)) return false;
    const bool done = RunLines(rows, height, 0, total, progress, user, [&](LineFilter<Sample>& filter, int y) {
      std::memcpy(filter.Samples(), source + y * sourceStride, width * pixel);
      filter.RepeatEdges(width);
      if (!filter.Filter()) return false;
      std::memcpy(target + y * targetStride, filter.Result(), width * pixel);
      return true;
    });
    if (!done) return false;
  }
  LineFilters<Sample> columns;
  if (!MakeFilters(job, FftLength(height + 2 * taps), channels, columns)) return false;
  return RunLines(columns, width, height, total, progress, user, [&](LineFilter<Sample>& filter, int x) {
    BYTE* column = target + x * pixel;
    for (int y = 0; y < height; ++y) {
      std::memcpy(filter.Samples() + static_cast<int64_t>(y) * channels, column + y * targetStride, pixel);
    }
    filter.RepeatEdges(height);
    if (!filter.Filter()) return false;
    for (int y = 0; y < height; ++y) {
      std::memcpy(column + y * targetStride, filter.Result() + static_cast<int64_t>(y) * channels, pixel);
    }
    return true;
  });
}

}  // namespace

int FftLength(int length) { return 1 << Log2(length); }

bool GaussianUsesFft(const CGaussianBlur& job) {
  const bool sixteen = job.bytesPerPixel == 2 || job.bytesPerPixel == 6;
  return job.width > 256 && job.height > 256 && job.sigma > (sixteen ? 3.0 : 5.0);
}

bool AIPGaussianFFT8(CGaussianBlur& job, KimProgressCallback progress, void* user) {
  return RunFft<uint8_t>(job, progress, user);
}

bool AIPGaussianFFT16(CGaussianBlur& job, KimProgressCallback progress, void* user) {
  return RunFft<uint16_t>(job, progress, user);
}
