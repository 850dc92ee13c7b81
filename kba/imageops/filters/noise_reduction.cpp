// SPDX-License-Identifier: GPL-3.0-or-later
// The 3 x 3 noise filters (conservative smoothing and the median of nine) and the two-stage noise
// filter: despeckling followed by the wavelet noise reduction.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kba/imageops/ipl/neighbourhood.h"
#include "kba/kim/image_object.h"
#include "kba/kim_icm.h"
#include "kba/kim_noise_reduction.h"

namespace {

bool IsNoiseDepth(HIMAGE image) { return image && KIMGetBits(image) && (KIMbpp(image) == 24 || KIMbpp(image) == 48); }

// The pixel samples a channel mask selects: bit 4 sample 0, 2 sample 1, 1 sample 2; 8 all.
struct Channels {
  bool on[3];
  explicit Channels(int mask) {
    if (mask & 8) mask = 7;
    on[0] = mask & 4, on[1] = mask & 2, on[2] = mask & 1;
  }
  bool Any() const { return on[0] || on[1] || on[2]; }
};

template <typename Sample>
Sample* ScanLine(HIMAGE image, int line) {
  return reinterpret_cast<Sample*>(KIMGetBits(image) + static_cast<size_t>(line) * KIMGetScanBytes(image));
}

// Rewrites the rows from the top picture row (the last scan line) down, each from unchanged copies
// of the row above, itself and the row below (still unchanged); a missing neighbour row is the row
// itself. Each selected sample is limited to the range of its eight neighbours.
template <typename Sample>
void ConservativeSmooth(HIMAGE image, const Channels& channels) {
  const int width = KIMWidth(image), height = KIMHeight(image);
  const size_t samples = static_cast<size_t>(width) * 3;
  std::vector<Sample> above(samples), current(samples);
  for (int line = height - 1; line >= 0; --line) {
    Sample* row = ScanLine<Sample>(image, line);
    const Sample* below = line > 0 ? ScanLine<Sample>(image, line - 1) : current.data();
    std::memcpy(current.data(), row, samples * sizeof(Sample));
    const Sample* up = line < height - 1 ? above.data() : current.data();
    for (int x = 1; x < width - 1; ++x) {
      for (int c = 0; c < 3; ++c) {
        if (!channels.on[c]) continue;
        const int i = 3 * x + c;
        const Sample n[8] = {up[i - 3], up[i], up[i + 3], current[i - 3], current[i + 3], below[i - 3], below[i], below[i + 3]};
        const auto [lo, hi] = std::minmax_element(n, n + 8);
        row[i] = std::clamp(current[i], *lo, *hi);
      }
    }
    above.swap(current);
  }
}

template <typename Sample>
void Exchange(Sample& a, Sample& b) {
  const Sample low = std::min(a, b);
  b = std::max(a, b);
  a = low;
}

// The median of nine by the 19-exchange network; positions number the neighbourhood row by row.
template <typename Sample>
Sample Median9(Sample p[9]) {
  static constexpr int kPairs[19][2] = {{1, 2}, {4, 5}, {7, 8}, {0, 1}, {3, 4}, {6, 7}, {1, 2}, {4, 5}, {7, 8}, {0, 3},
                                        {5, 8}, {4, 7}, {3, 6}, {1, 4}, {2, 5}, {4, 7}, {4, 2}, {6, 4}, {4, 2}};
  for (const auto& pair : kPairs) Exchange(p[pair[0]], p[pair[1]]);
  return p[4];
}

// Scan lines in order, each rewritten from unchanged copies of the line before, itself and the
// line after (the first and last lines stand for their missing neighbours); a line's columns are
// shared over up to four threads.
template <typename Sample>
void Median3x3Rows(HIMAGE image, const Channels& channels) {
  const int width = KIMWidth(image), height = KIMHeight(image);
  const size_t samples = static_cast<size_t>(width) * 3;
  std::vector<Sample> previous(samples), current(samples), next(samples);
  std::memcpy(current.data(), ScanLine<Sample>(image, 0), samples * sizeof(Sample));
  previous = current;
  for (int line = 0; line < height; ++line) {
    if (line + 1 < height) {
      std::memcpy(next.data(), ScanLine<Sample>(image, line + 1), samples * sizeof(Sample));
    } else {
      next = current;
    }
    Sample* row = ScanLine<Sample>(image, line);
    const Sample* rows[3] = {previous.data(), current.data(), next.data()};
#pragma omp parallel for schedule(static)
    for (int x = 1; x < width - 1; ++x) {
      for (int c = 0; c < 3; ++c) {
        if (!channels.on[c]) continue;
        Sample p[9];
        for (int r = 0; r < 3; ++r) {
          for (int d = -1; d <= 1; ++d) p[3 * r + d + 1] = rows[r][3 * (x + d) + c];
        }
        row[3 * x + c] = Median9(p);
      }
    }
    previous.swap(current);
    current.swap(next);
  }
}

// A 48-bit Lab copy of the image, or none.
HIMAGE MakeLabCopy(HIMAGE image) {
  KimImageRef lab(KimCreateImageEx(KIMWidth(image), KIMHeight(image), 48, 0, 0));
  if (!lab || !KimICMRGB2Lab(image, lab.Get(), nullptr)) return 0;
  return lab.Detach();
}

// Reports despeckle progress; the answer cannot stop the stage.
void Report(KimProgressCallback progress, void* user, int done, int total) {
  if (progress) progress(done, total, user);
}

void Despeckle(HIMAGE image, int method, int rounds, int scale, KimProgressCallback progress, void* user) {
  if (!IsNoiseDepth(image)) return;
  if (method == 0) {
    Report(progress, user, 1, 2 * scale);
    KimConservativeSmoothing(image, 15);
  } else if (method == 2) {
    const KimImageRef lab(MakeLabCopy(image));
    if (!lab) return;
    for (int i = 1; i <= rounds; ++i) {
      Report(progress, user, i, (rounds + 1) * scale);
      KimAIPMedian3x3(lab.Get(), 3);
    }
    KimICMLab2RGB(lab.Get(), image, nullptr);
  } else {
    for (int i = 1; i <= rounds; ++i) {
      Report(progress, user, i, (rounds + 1) * scale);
      const KimImageRef median(IPLMedianFilter(image, 3, 3, 1, 1));
      if (!median || KIMbpp(median.Get()) != KIMbpp(image) || KIMGetScanBytes(median.Get()) != KIMGetScanBytes(image) ||
          KIMHeight(median.Get()) != KIMHeight(image)) {
        continue;
      }
      std::memcpy(KIMGetBits(image), KIMGetBits(median.Get()), static_cast<size_t>(KIMGetScanBytes(image)) * KIMHeight(image));
    }
  }
}

int FilterNoiseWaveletStage(HIMAGE image, int lab, int luminance, int colour, KimProgressCallback progress,
                            void* user) {
  if (lab != 1) return KimWaveletNoiseReduction(image, 0, luminance, colour, 1, progress, user);
  const KimImageRef labCopy(MakeLabCopy(image));
  if (!labCopy || !KimWaveletNoiseReduction(labCopy.Get(), 1, luminance, colour, 1, progress, user)) return 0;
  return KimICMLab2RGB(labCopy.Get(), image, nullptr) ? 1 : 0;
}

}  // namespace

int KimConservativeSmoothing(HIMAGE image, int channelMask) {
  if (!IsNoiseDepth(image)) return 0;
  try {
    const Channels channels(channelMask);
    KIMbpp(image) == 24 ? ConservativeSmooth<BYTE>(image, channels) : ConservativeSmooth<WORD>(image, channels);
    return 1;
  } catch (...) {
    return 0;
  }
}

void KimAIPMedian3x3(HIMAGE image, int channelMask) {
  if (!IsNoiseDepth(image) || KIMWidth(image) < 3 || KIMHeight(image) < 3) return;
  try {
    const Channels channels(channelMask);
    if (!channels.Any()) return;
    KIMbpp(image) == 24 ? Median3x3Rows<BYTE>(image, channels) : Median3x3Rows<WORD>(image, channels);
  } catch (...) {
  }
}

int KimFilterImageNoise(HIMAGE image, int despeckle, int method, int waveletStage, int rounds, int lab,
                        int luminanceStrength, int colourStrength, KimProgressCallback progress, void* user) {
  if (!despeckle && !waveletStage) return 1;
  if (!image) return 0;
  try {
    if (despeckle) Despeckle(image, method, rounds, waveletStage ? 5 : 1, progress, user);
    return waveletStage ? FilterNoiseWaveletStage(image, lab, luminanceStrength, colourStrength, progress, user) : 1;
  } catch (...) {
    return 0;
  }
}
