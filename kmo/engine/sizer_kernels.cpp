// SPDX-License-Identifier: GPL-3.0-or-later
// The two passes of the resampler as one template over axis, tap count, alpha mode and set:
// the plain set works lane by lane on the three colour lanes, the vector set on whole pixels
// of four lanes. Both round every product and every sum on its own, in tap order, so the two
// give the same colours.
#include <xmmintrin.h>

#include <array>
#include <string>
#include <utility>

#include "kmo/engine/fast_image_sizer.h"
#include "klu/utils/benchmark.h"

namespace {

// Builds a table of resampling kernels at compile time and hands them out by axis, tap count,
// alpha mode and set. For one job a horizontal kernel has to run before the vertical one: it fills
// rows of the intermediate picture, which the vertical kernel then sums and blends into the frame.
// Both work from one parameter block, whose row marks let a later call skip rows that an earlier
// call has resampled. Strides and offsets count floats, four to a pixel.
constexpr int kModes = 3;
constexpr int kSets = 2;
constexpr int kKernelCount = 2 * kSizerMaxTaps * kModes * kSets;

// One pixel of four lanes: the plain set touches lanes 0 to 2, the vector set all four.
template <SizerSet Set>
struct Pixel;

template <>
struct Pixel<SizerSet::kPlain> {
  float lane[3];
  static Pixel Load(const float* p) { return {{p[0], p[1], p[2]}}; }
  static Pixel Splat(float v) { return {{v, v, v}}; }
  // Writes three floats, so the fourth lane of the target pixel keeps what it held.
  void Store(float* p) const {
    p[0] = lane[0];
    p[1] = lane[1];
    p[2] = lane[2];
  }
  friend Pixel operator+(Pixel a, Pixel b) { return {{a.lane[0] + b.lane[0], a.lane[1] + b.lane[1], a.lane[2] + b.lane[2]}}; }
  friend Pixel operator-(Pixel a, Pixel b) { return {{a.lane[0] - b.lane[0], a.lane[1] - b.lane[1], a.lane[2] - b.lane[2]}}; }
  friend Pixel operator*(Pixel a, Pixel b) { return {{a.lane[0] * b.lane[0], a.lane[1] * b.lane[1], a.lane[2] * b.lane[2]}}; }
  friend Pixel operator/(Pixel a, Pixel b) { return {{a.lane[0] / b.lane[0], a.lane[1] / b.lane[1], a.lane[2] / b.lane[2]}}; }
};

template <>
struct Pixel<SizerSet::kVector> {
  __m128 v;
  // Load and Store use the aligned instructions, which fault on an address that is not a multiple
  // of 16 bytes, so the buffers must be aligned and strides and offsets must be whole pixels of
  // four floats.
  static Pixel Load(const float* p) { return {_mm_load_ps(p)}; }
  static Pixel Splat(float value) { return {_mm_set1_ps(value)}; }
  void Store(float* p) const { _mm_store_ps(p, v); }
  friend Pixel operator+(Pixel a, Pixel b) { return {_mm_add_ps(a.v, b.v)}; }
  friend Pixel operator-(Pixel a, Pixel b) { return {_mm_sub_ps(a.v, b.v)}; }
  friend Pixel operator*(Pixel a, Pixel b) { return {_mm_mul_ps(a.v, b.v)}; }
  friend Pixel operator/(Pixel a, Pixel b) { return {_mm_div_ps(a.v, b.v)}; }
};

// The weighted sum of N taps, unrolled, in tap order.
template <int N, SizerSet Set, typename TapAddress>
Pixel<Set> WeightedSum(const Pixel<Set>* weights, TapAddress tap) {
  // The comma fold runs left to right, which fixes the order of the additions and so the rounding.
  // With N = 1 the sequence is empty and the first product is the result.
  return [&]<size_t... K>(std::index_sequence<K...>) {
    Pixel<Set> sum = Pixel<Set>::Load(tap(0)) * weights[0];
    ((sum = sum + Pixel<Set>::Load(tap(K + 1)) * weights[K + 1]), ...);
    return sum;
  }(std::make_index_sequence<N - 1>{});
}

const wchar_t* Label(SizerAxis axis, int taps, SizerAlpha alpha, SizerSet set);

// Marks every source row that a produced destination row weights, then resamples each marked
// row once into the intermediate picture, at the destination rectangle's own columns.
template <int N, SizerAlpha Alpha, SizerSet Set>
void HorizontalPass(SFastImageSizerParams* p) {
  const wchar_t* label = Label(SizerAxis::kX, N, Alpha, Set);
  BenchmarkStart(label);
  for (int r = p->nFirstRow; r < p->nJobHeight; r += p->nRowStep) {
    // The weight tables start at the geometry rectangle, of which the job may be a part: with
    // geometry top 100 and job top 140, row r uses entry 40 + r.
    const SFastImageSizerEntry& entry = p->pWeightsY[p->nJobTop - p->nGeometryTop + r];
    // N counts the horizontal taps, so the vertical entry is scanned over the full kSizerMaxTaps,
    // and its slots without a tap must hold weight 0. Offset divided by stride gives the source
    // row: 6144 / 3072 is row 2.
    for (int k = 0; k < kSizerMaxTaps; ++k) {
      if (!(entry.weights[k] == 0)) p->pRowMarks[entry.offsets[k] / p->nSourceStride] |= 1;
    }
  }
  const int first_column = p->nJobLeft - p->nGeometryLeft;
  for (int y = p->nFirstSourceRow; y <= p->nLastSourceRow; ++y) {
    // Value 1 means needed and 2 means done, so both 0 and 3 are skipped. The marks have to be
    // cleared before the block is used for another source picture, or its rows would count as
    // done.
    if (p->pRowMarks[y] != 1) continue;
    p->pRowMarks[y] |= 2;
    const float* row = p->pSource + static_cast<ptrdiff_t>(y) * p->nSourceStride;
    // The intermediate picture shares the source's stride so that the offsets of the vertical
    // entries fit both; a row needs room for first_column + nJobWidth pixels.
    float* out = p->pIntermediate + static_cast<ptrdiff_t>(y) * p->nSourceStride;
    for (int j = 0; j < p->nJobWidth; ++j) {
      const SFastImageSizerEntry& entry = p->pWeightsX[first_column + j];
      Pixel<Set> weights[N];
      for (int k = 0; k < N; ++k) weights[k] = Pixel<Set>::Splat(entry.weights[k]);
      const Pixel<Set> sum = WeightedSum<N, Set>(weights, [&](int k) { return row + entry.offsets[k]; });
      sum.Store(out + (first_column + j) * 4);
    }
  }
  BenchmarkStop(label);
}

// Resamples the produced rows' columns of the intermediate picture into the frame: the area
// average scaled to 0..1, replacing the frame's pixel or laid over it.
template <int N, SizerAlpha Alpha, SizerSet Set>
void VerticalPass(SFastImageSizerParams* p) {
  const wchar_t* label = Label(SizerAxis::kY, N, Alpha, Set);
  BenchmarkStart(label);
  // Dividing by 255 / alpha brings the sum to 0..1 and applies the constant alpha in one step: at
  // alpha 0.5 the divisor is 510, and a sum of 255 becomes 0.5. On a shrinking axis the weights
  // add up to the inverse scale instead of 1, so that factor is divided out too.
  float normaliser = Alpha == SizerAlpha::kConstant ? 255.0f / p->fConstAlpha : 255.0f;
  if (p->fInvScaleX > 1) normaliser *= p->fInvScaleX;
  if (p->fInvScaleY > 1) normaliser *= p->fInvScaleY;
  const Pixel<Set> divisor = Pixel<Set>::Splat(normaliser);
  const Pixel<Set> keep = Pixel<Set>::Splat(1.0f - p->fConstAlpha);
  const Pixel<Set> one = Pixel<Set>::Splat(1.0f);
  const int first_column = p->nJobLeft - p->nGeometryLeft;
  for (int r = p->nFirstRow; r < p->nJobHeight; r += p->nRowStep) {
    const SFastImageSizerEntry& entry = p->pWeightsY[p->nJobTop - p->nGeometryTop + r];
    Pixel<Set> weights[N];
    const float* taps[N];
    for (int k = 0; k < N; ++k) {
      weights[k] = Pixel<Set>::Splat(entry.weights[k]);
      taps[k] = p->pIntermediate + entry.offsets[k] + first_column * 4;
    }
    // The frame and the alpha picture have the same layout, so one start offset serves both.
    const ptrdiff_t start = static_cast<ptrdiff_t>(p->nJobTop + r) * p->nOutputStride + p->nJobLeft * 4;
    float* out = p->pOutput + start;
    const float* alpha = Alpha == SizerAlpha::kImage ? p->pAlpha + start : nullptr;
    for (int j = 0; j < p->nJobWidth; ++j) {
      const Pixel<Set> sum = WeightedSum<N, Set>(weights, [&](int k) { return taps[k] + j * 4; });
      Pixel<Set> result = sum / divisor;
      if constexpr (Alpha == SizerAlpha::kConstant) {
        // The sum already carries the alpha, so just the frame's pixel is scaled here: 0.5 over a
        // frame value of 0.2 at alpha 0.5 gives 0.5 + 0.2 * 0.5 = 0.6.
        result = result + Pixel<Set>::Load(out + j * 4) * keep;
      } else if constexpr (Alpha == SizerAlpha::kImage) {
        // Each lane is weighted by its own lane of the alpha picture.
        const Pixel<Set> a = Pixel<Set>::Load(alpha + j * 4);
        result = result * a + (one - a) * Pixel<Set>::Load(out + j * 4);
      }
      result.Store(out + j * 4);
    }
  }
  BenchmarkStop(label);
}

// The set varies fastest, then alpha, taps and axis: three taps on the X axis with alpha 1 and set
// 1 give ((0 + 2) * 3 + 1) * 2 + 1 = 15. KernelAt undoes this arithmetic, so the two must change
// together.
constexpr int KernelIndex(SizerAxis axis, int taps, SizerAlpha alpha, SizerSet set) {
  return ((static_cast<int>(axis) * kSizerMaxTaps + (taps - 1)) * kModes + static_cast<int>(alpha)) * kSets +
         static_cast<int>(set);
}

template <int Index>
constexpr SizerKernel KernelAt() {
  constexpr int set = Index % kSets;
  constexpr int alpha = Index / kSets % kModes;
  constexpr int taps = Index / (kSets * kModes) % kSizerMaxTaps + 1;
  constexpr bool horizontal = Index / (kSets * kModes * kSizerMaxTaps) == 0;
  if constexpr (horizontal) {
    return &HorizontalPass<taps, static_cast<SizerAlpha>(alpha), static_cast<SizerSet>(set)>;
  } else {
    return &VerticalPass<taps, static_cast<SizerAlpha>(alpha), static_cast<SizerSet>(set)>;
  }
}

constexpr auto kKernels = []<size_t... I>(std::index_sequence<I...>) {
  return std::array<SizerKernel, kKernelCount>{KernelAt<static_cast<int>(I)>()...};
}(std::make_index_sequence<kKernelCount>{});

// Built on the first call and left unchanged afterwards, so the pointers that Label returns stay
// valid while the program runs.
const std::array<std::wstring, kKernelCount>& Labels() {
  static const std::array<std::wstring, kKernelCount> labels = [] {
    std::array<std::wstring, kKernelCount> names;
    // Both lists are indexed by the enum values, so their order must follow SizerAlpha and
    // SizerSet.
    const wchar_t* modes[] = {L"NOALPHA", L"CONSTALPHA", L"IMAGEALPHA"};
    const wchar_t* sets[] = {L"CPP", L"SSE"};
    for (SizerAxis axis : {SizerAxis::kX, SizerAxis::kY}) {
      for (int taps = 1; taps <= kSizerMaxTaps; ++taps) {
        for (int alpha = 0; alpha < kModes; ++alpha) {
          for (int set = 0; set < kSets; ++set) {
            names[KernelIndex(axis, taps, static_cast<SizerAlpha>(alpha), static_cast<SizerSet>(set))] =
                std::wstring(L"CFastImageSizer::_Sizer_") + (axis == SizerAxis::kX ? L"X" : L"Y") +
                std::to_wstring(taps) + L"_" + modes[alpha] + L"_" + sets[set];
          }
        }
      }
    }
    return names;
  }();
  return labels;
}

const wchar_t* Label(SizerAxis axis, int taps, SizerAlpha alpha, SizerSet set) {
  return Labels()[KernelIndex(axis, taps, alpha, set)].c_str();
}

}  // namespace

SizerKernel CFastImageSizer::Kernel(SizerAxis axis, int taps, SizerAlpha alpha, SizerSet set) {
  // Without this check a bad count could land on another kernel: kSizerMaxTaps + 1 on the X axis
  // has the index of one tap on the Y axis.
  if (taps < 1 || taps > kSizerMaxTaps) return nullptr;
  return kKernels[KernelIndex(axis, taps, alpha, set)];
}

const wchar_t* CFastImageSizer::KernelLabel(SizerAxis axis, int taps, SizerAlpha alpha, SizerSet set) {
  if (taps < 1 || taps > kSizerMaxTaps) return nullptr;
  return Label(axis, taps, alpha, set);
}
