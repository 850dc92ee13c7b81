// SPDX-License-Identifier: GPL-3.0-or-later
// The wavelet noise reduction and detail equaliser: each channel in turn is copied into a float
// plane, split into detail levels, its levels shrunk or scaled, and put back together.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "kba/imageops/filters/filter_frame.h"
#include "kba/imageops/filters/wavelet.h"
#include "kba/kim/image_object.h"
#include "kba/kim_icm.h"
#include "kba/kim_noise_reduction.h"

namespace {

constexpr int kNoiseLevels = 3;
constexpr int kGainLevels = 5;
constexpr int kPhases = 9;

bool IsWaveletDepth(HIMAGE image) { return KIMGetBits(image) && (KIMbpp(image) == 24 || KIMbpp(image) == 48); }

// Channel k of every pixel, scan line by scan line, to and from a float plane.
template <typename Sample>
void ExtractChannel(HIMAGE image, int k, float* plane) {
  const int width = KIMWidth(image), height = KIMHeight(image);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const Sample*>(KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image));
    float* out = plane + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) out[x] = row[3 * x + k];
  }
}

// Rounds to nearest and limits to the sample's range (a value that is not a number becomes 0).
template <typename Sample>
void StoreChannel(const float* plane, int k, HIMAGE image) {
  const int width = KIMWidth(image), height = KIMHeight(image);
  constexpr float top = sizeof(Sample) == 1 ? 255.f : 65535.f;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<Sample*>(KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image));
    const float* in = plane + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      const float v = in[x] + 0.5f;
      row[3 * x + k] = static_cast<Sample>(v > 0 ? std::min(v, top) : 0.f);
    }
  }
}

void Extract(HIMAGE image, int k, float* plane) {
  KIMbpp(image) == 24 ? ExtractChannel<BYTE>(image, k, plane) : ExtractChannel<WORD>(image, k, plane);
}
void Store(const float* plane, int k, HIMAGE image) {
  KIMbpp(image) == 24 ? StoreChannel<BYTE>(plane, k, image) : StoreChannel<WORD>(plane, k, image);
}

float LargestMagnitude(const float* plane, size_t count) {
  float m = 0;
  for (size_t i = 0; i < count; ++i) m = std::max(m, std::fabs(plane[i]));
  return m;
}

// Shrinks every coefficient of the first three levels towards 0 by the threshold (adaptive: the
// threshold times max(3 (R - residual) / R, 0.75), R the residual's largest magnitude) and scales
// the rest so that the largest coefficient keeps its magnitude. A level whose largest magnitude
// does not exceed the base threshold becomes 0.
void SoftThreshold(const CTrous& trous, float threshold, bool adaptive) {
  const size_t count = trous.PlaneSize();
  const int width = trous.Width(), height = trous.Height();
  const float* residual = trous.Residual();
  const float range = adaptive ? LargestMagnitude(residual, count) : 0;
  for (int l = 0; l < kNoiseLevels; ++l) {
    float* plane = trous.Detail(l);
    const float m = LargestMagnitude(plane, count);
    if (m != 0 && m <= threshold) {
      std::fill(plane, plane + count, 0.f);
      continue;
    }
    const float gain = m != 0 ? m / (m - threshold) : 1;
#pragma omp parallel for schedule(dynamic, 1) if (adaptive)
    for (int y = 0; y < height; ++y) {
      const size_t first = static_cast<size_t>(y) * width;
      for (size_t i = first; i < first + width; ++i) {
        // A residual that is 0 everywhere is as dark as it can be: three times the threshold.
        const float t = !adaptive ? threshold
                        : range == 0 ? 3 * threshold
                                     : threshold * std::max(3 * (range - residual[i]) / range, 0.75f);
        const float c = plane[i];
        plane[i] = std::fabs(c) < t ? 0.f : (c - std::copysign(t, c)) * gain;
      }
    }
  }
}

// The transform of the image's size and the plane it works in.
struct Workspace {
  CTrous_C trous;
  AlignedFloats plane;
};

// Allocates everything for `levels` levels before a channel is touched; false when memory runs out.
bool Prepare(Workspace& space, HIMAGE image, int levels) {
  const unsigned width = KIMWidth(image), height = KIMHeight(image);
  space.plane = AllocateFloats(static_cast<size_t>(width) * height + 32);
  return space.plane && space.trous.Init(width, height, levels);
}

// The thresholds of the noise reduction, each estimated on the first channel that needs it.
struct Thresholds {
  bool lab;
  float luminanceFactor, colourFactor;
  std::optional<float> luminance, colour;

  float For(int channel, const CTrous& trous) {
    const bool colourChannel = lab && channel > 0;
    std::optional<float>& t = colourChannel ? colour : luminance;
    if (!t) t = trous.EstimateNoise(colourChannel ? colourFactor : luminanceFactor);
    return *t;
  }
};

int ReduceNoise(HIMAGE image, int lab, float luminanceStrength, float colourStrength, int adaptive,
                KimProgressCallback progress, void* user) {
  if (!IsWaveletDepth(image) || !std::isfinite(luminanceStrength) || !std::isfinite(colourStrength)) return 0;
  Workspace space;
  if (!Prepare(space, image, kNoiseLevels)) return 0;
  const int width = KIMWidth(image), height = KIMHeight(image);
  Thresholds thresholds{lab != 0, luminanceStrength / 100, colourStrength / 50, {}, {}};
  for (int k = 0; k < 3; ++k) {
    if (!ContinueAfterReport(progress, user, 2 * k + 1, kPhases)) return 0;
    Extract(image, k, space.plane.get());
    if (!space.trous.Decompose(space.plane.get(), width, height, kNoiseLevels)) return 0;
    if (!ContinueAfterReport(progress, user, 2 * k + 2, kPhases)) return 0;
    SoftThreshold(space.trous, thresholds.For(k, space.trous), adaptive != 0);
    if (!ContinueAfterReport(progress, user, 2 * k + 3, kPhases)) return 0;
    space.trous.Reconstruct(space.plane.get(), width, height, kNoiseLevels);
    Store(space.plane.get(), k, image);
  }
  return 1;
}

// 1 + the highest level whose gain is not 1 in the lists that count, 0 when none.
int GainLevels(const float* gains, const float* colourGains, bool both) {
  for (int l = kGainLevels - 1; l >= 0; --l) {
    if (gains[l] != 1 || (both && colourGains[l] != 1)) return l + 1;
  }
  return 0;
}

void ScaleLevels(const CTrous& trous, const float* gains, int levels) {
  const size_t count = trous.PlaneSize();
#pragma omp parallel for schedule(dynamic, 1)
  for (int l = 0; l < levels; ++l) {
    if (gains[l] == 1) continue;
    float* plane = trous.Detail(l);
    for (size_t i = 0; i < count; ++i) plane[i] *= gains[l];
  }
}

// Equalises the three channels of `target` (an RGB image, or the Lab copy when `colourGains` is
// given for its channels 1 and 2); 1 when channel 2 was stored.
int EqualiseChannels(Workspace& space, HIMAGE target, const float* gains, const float* colourGains, int levels,
                     KimProgressCallback progress, void* user) {
  const int width = KIMWidth(target), height = KIMHeight(target);
  for (int k = 0; k < 3; ++k) {
    if (!ContinueAfterReport(progress, user, 2 * k + 1, kPhases)) return 0;
    Extract(target, k, space.plane.get());
    if (!space.trous.Decompose(space.plane.get(), width, height, levels)) return 0;
    if (!ContinueAfterReport(progress, user, 2 * k + 2, kPhases)) return 0;
    ScaleLevels(space.trous, k > 0 && colourGains ? colourGains : gains, levels);
    if (!ContinueAfterReport(progress, user, 2 * k + 3, kPhases)) return 0;
    space.trous.Reconstruct(space.plane.get(), width, height, levels);
    Store(space.plane.get(), k, target);
  }
  return 1;
}

int Equalise(HIMAGE image, int lab, const float* gains, const float* colourGains, KimProgressCallback progress,
             void* user) {
  if (!IsWaveletDepth(image) || !gains || (lab && !colourGains)) return 0;
  const bool both = lab != 0;
  for (int l = 0; l < kGainLevels; ++l) {
    if (!std::isfinite(gains[l]) || (both && !std::isfinite(colourGains[l]))) return 0;
  }
  const int levels = GainLevels(gains, colourGains, both);
  if (!levels) return 1;
  KimImageRef labCopy(lab == 1 ? KimCreateImageEx(KIMWidth(image), KIMHeight(image), 48, 0, 0) : 0);
  if (labCopy.Get() && !KimICMRGB2Lab(image, labCopy.Get(), nullptr)) labCopy.Reset();
  Workspace space;
  if (!Prepare(space, image, levels)) return 0;
  const HIMAGE target = labCopy.Get() ? labCopy.Get() : image;
  const int answer = EqualiseChannels(space, target, gains, labCopy.Get() ? colourGains : nullptr, levels,
                                      progress, user);
  if (labCopy.Get() && !KimICMLab2RGB(labCopy.Get(), image, nullptr)) return 0;
  return answer;
}

// Runs an export's body, turning an exception into the failure answer.
template <typename Body>
int Guarded(Body body) noexcept {
  try {
    return body();
  } catch (...) {
    return 0;
  }
}

}  // namespace

int KimWaveletNoiseReduction(HIMAGE image, int lab, float luminanceStrength, float colourStrength, int adaptive,
                             KimProgressCallback progress, void* user) {
  return Guarded([&] { return ReduceNoise(image, lab, luminanceStrength, colourStrength, adaptive, progress, user); });
}

int KimWaveletEQ(HIMAGE image, int lab, const float gains[5], const float colourGains[5],
                 KimProgressCallback progress, void* user) {
  return Guarded([&] { return Equalise(image, lab, gains, colourGains, progress, user); });
}
