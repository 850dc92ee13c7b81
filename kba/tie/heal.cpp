// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/heal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "kba/imageops/filters/gaussian_blur.h"
#include "kba/kim.h"
#include "kba/tie/aligned_memory.h"
#include "kba/tie/mersenne_twister.h"
#include "kba/tie/thread_pool.h"

namespace {

constexpr int kMaxPasses = 1000;
constexpr double kSettled = 1e-8;

// A region of a buffer addressed by pixel and channel, as unsigned values.
struct SPlane {
  uint8_t* first;
  int stride;
  int channels;
  bool wide;  // 16 bits per channel

  uint32_t Get(int x, int y, int c) const {
    const uint8_t* row = first + static_cast<ptrdiff_t>(y) * stride;
    return wide ? reinterpret_cast<const uint16_t*>(row)[x * channels + c] : row[x * channels + c];
  }
  void Set(int x, int y, int c, uint32_t v) const {
    uint8_t* row = first + static_cast<ptrdiff_t>(y) * stride;
    if (wide) reinterpret_cast<uint16_t*>(row)[x * channels + c] = static_cast<uint16_t>(v);
    else row[x * channels + c] = static_cast<uint8_t>(v);
  }
};

SPlane PlaneOf(const STIEImageDataBufferEx* buffer) {
  return SPlane{static_cast<uint8_t*>(buffer->pData), buffer->nStride, TIEChannels(buffer->eType),
                TIEBytesPerChannel(buffer->eType) == 2};
}

bool Present(const STIEImageDataBufferEx* buffer) { return buffer && buffer->pData; }

struct SSample {
  int x, y;
  uint32_t value[3];
};

// The mask's boundary pixels: per row the first inside pixel after an outside one from either
// end, and per column likewise.
std::vector<SSample> BoundarySamples(const SPlane& d, const SPlane& m, const SPlane* alpha, int w, int h) {
  std::vector<SSample> samples;
  const auto inside = [&](int x, int y) { return m.Get(x, y, 0) != 0; };
  const auto add = [&](int x, int y) {
    if (alpha && d.channels == 3 && !d.wide && alpha->Get(x, y, 0) == 0) return;
    SSample s{x, y, {}};
    for (int c = 0; c < d.channels; ++c) s.value[c] = d.Get(x, y, c);
    samples.push_back(s);
  };
  for (int y = 1; y <= h - 2; ++y) {
    for (int x = 2; x <= w - 2; ++x) {
      if (!inside(x - 1, y) && inside(x, y)) {
        add(x, y);
        break;
      }
    }
    for (int x = w - 3; x >= 1; --x) {
      if (inside(x, y) && !inside(x + 1, y)) {
        add(x, y);
        break;
      }
    }
  }
  for (int x = 1; x <= w - 2; ++x) {
    for (int y = 2; y <= h - 2; ++y) {
      if (!inside(x, y - 1) && inside(x, y)) {
        add(x, y);
        break;
      }
    }
    for (int y = h - 3; y >= 1; --y) {
      if (inside(x, y) && !inside(x, y + 1)) {
        add(x, y);
        break;
      }
    }
  }
  return samples;
}

// Fills the inside of the mask with the nearest of nine randomly drawn boundary samples: a
// start close to the harmonic solution. The generator is new, so every heal repeats.
void RandomFill(const SPlane& d, const SPlane& m, int w, int h, const std::vector<SSample>& samples) {
  if (samples.empty()) return;
  CMersenneTwister random;
  const uint32_t count = static_cast<uint32_t>(samples.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (m.Get(x, y, 0) == 0) continue;
      const auto distance = [&](const SSample& s) {
        return static_cast<float>((s.x - x) * (s.x - x) + (s.y - y) * (s.y - y));
      };
      const SSample* best = &samples[random.GetNext() % count];
      float nearest = distance(*best);
      for (int k = 0; k < 8; ++k) {
        const SSample* other = &samples[random.GetNext() % count];
        if (const float d2 = distance(*other); d2 < nearest) {
          nearest = d2;
          best = other;
        }
      }
      for (int c = 0; c < d.channels; ++c) d.Set(x, y, c, best->value[c]);
    }
  }
}

// Smooths the inside of the mask toward its surroundings: a Gaussian blur of radius 20, then
// four of radius 5, each time putting the pixels outside the mask back as they were.
void Smooth(const SPlane& d, const SPlane& m, int w, int h) {
  const int bits = d.wide ? 16 : 8, row = w * d.channels * (bits / 8);
  std::vector<uint8_t> kept(static_cast<size_t>(d.stride) * h);
  std::memcpy(kept.data(), d.first, kept.size());
  const HIMAGE attached = KimCreateImageAttachBuffer(w, h, d.channels, bits, d.first, d.stride);
  const HIMAGE blurred = KimCreateImageEx(w, h, d.channels * bits, 0, 1);
  const auto back = [&] {
    const BYTE* from = KIMGetBits(blurred);
    const int from_stride = KIMGetScanBytes(blurred);
    for (int y = 0; y < h; ++y) {
      std::memcpy(d.first + static_cast<ptrdiff_t>(y) * d.stride, from + static_cast<ptrdiff_t>(y) * from_stride, row);
      for (int x = 0; x < w; ++x) {
        if (m.Get(x, y, 0) != 0) continue;
        const size_t at = static_cast<size_t>(y) * d.stride + static_cast<size_t>(x) * (row / w);
        std::memcpy(d.first + at, kept.data() + at, row / w);
      }
    }
  };
  if (attached && blurred && KimGaussianBlur(attached, blurred, 20.0, nullptr, nullptr)) {
    for (int pass = 0; pass < 4; ++pass) {
      back();
      if (!KimGaussianBlur(attached, blurred, 5.0, nullptr, nullptr)) break;
    }
    back();
  }
  if (blurred) KIMDeleteImage(blurred);
  if (attached) KIMDeleteImage(attached);
}

// The two float buffers of the ratio and the rule of one pass over a band of rows.
struct SRelaxation {
  float* buffers[2];
  SPlane mask;
  int width, height, channels;
  bool ringFollows;  // several threads: mask pixels on the outer ring copy their inward neighbour

  // Reads buffer `from`, writes the other; the sum of squared changes against what the written
  // buffer held.
  double Pass(int from, int top, int bottom) const {
    const float* in = buffers[from];
    float* out = buffers[1 - from];
    const int row = width * channels;
    double sum = 0.0;
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < width; ++x) {
        if (mask.Get(x, y, 0) == 0) continue;
        const size_t i = static_cast<size_t>(y) * row + static_cast<size_t>(x) * channels;
        const bool ring = x == 0 || y == 0 || x == width - 1 || y == height - 1;
        if (ring) {
          if (!ringFollows) continue;
          const ptrdiff_t inward = x == width - 1 ? -channels : y == height - 1 ? -row : x == 0 ? channels : row;
          if ((x == 0 && width < 2) || (y == 0 && height < 2)) continue;
          for (int c = 0; c < channels; ++c) out[i + c] = in[i + inward + c];
          continue;
        }
        for (int c = 0; c < channels; ++c) {
          const size_t k = i + c;
          const float value = 0.25f * (in[k - channels] + in[k + channels] + in[k - row] + in[k + row]);
          const double change = static_cast<double>(value) - out[k];
          sum += change * change;
          out[k] = value;
        }
      }
    }
    return sum;
  }
};

// One pass over a band of rows on the heal's workers; the band's sum of changes goes to `sum`.
struct SRelaxPass {
  const SRelaxation* relaxation;
  int from;
};
struct SRelaxBand {
  int top, bottom;
  double* sum;
};
struct SRelaxThread {};
using RelaxPool = CTIEThreadPool<SRelaxPass, SRelaxThread, SRelaxBand>;

// The workers of the heals run from this thread, started with the first heal and kept for the
// next; null when the pool cannot be made.
RelaxPool* HealWorkers() {
  struct Holder {
    RelaxPool* pool = nullptr;
    ~Holder() {
      if (pool) pool->Release();
    }
  };
  thread_local Holder holder;
  if (!holder.pool) {
    RelaxPool::Callbacks callbacks;
    callbacks.ProcessTile = [](SRelaxPass* pass, SRelaxThread*, const SRelaxBand& band) {
      *band.sum = pass->relaxation->Pass(pass->from, band.top, band.bottom);
    };
    holder.pool = new (std::nothrow) RelaxPool(-1, "TIEHeal", callbacks);
  }
  return holder.pool;
}

// Runs passes until they settle (or 1000): on this thread, or on the heal's workers, each pass
// one band of rows a worker. Answers the buffer the last pass wrote.
int Relax(SRelaxation& relaxation) {
  RelaxPool* pool = HealWorkers();
  const int workers = pool ? pool->WorkerCount() : 0;
  std::vector<double> sums(static_cast<size_t>(std::max(workers, 1)));
  std::vector<SRelaxBand> bands;
  if (workers > 1) {
    const int rows = relaxation.height / workers;
    for (int t = 0; t < workers; ++t) {
      bands.push_back({t * rows, t == workers - 1 ? relaxation.height : (t + 1) * rows, &sums[static_cast<size_t>(t)]});
    }
  }
  relaxation.ringFollows = workers > 1;
  int from = 0;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    double sum = 0.0;
    if (workers > 1) {
      SRelaxPass task{&relaxation, from};
      pool->BeginTask(&task, workers);
      for (const SRelaxBand& band : bands) pool->AddTile(band);
      pool->EndTask();
      for (const double band_sum : sums) sum += band_sum;
    } else {
      sum = relaxation.Pass(from, 0, relaxation.height);
    }
    from = 1 - from;
    if (sum <= kSettled) break;
  }
  return from;
}

}  // namespace

void TIEHeal(STIEImageDataBufferEx* output, STIEImageDataBufferEx* destination,
             const STIEImageDataBufferEx* destinationAlpha, const STIEImageDataBufferEx* source,
             const STIEImageDataBufferEx* mask) {
  if (!Present(output) || !Present(destination) || !Present(source) || !Present(mask)) return;
  const TIEImageBufferType type = destination->eType;
  if (type != TIEImageBufferType_Gray8 && type != TIEImageBufferType_BGR8 && type != TIEImageBufferType_Gray16 &&
      type != TIEImageBufferType_BGR16) {
    return;
  }
  if (source->eType != type || output->eType != type || mask->eType != TIEImageBufferType_Gray8) return;
  const int w = destination->nWidth, h = destination->nHeight;
  using Buffers = std::initializer_list<const STIEImageDataBufferEx*>;
  for (const STIEImageDataBufferEx* buffer : Buffers{output, source, mask}) {
    if (buffer->nWidth != w || buffer->nHeight != h) return;
  }
  if (Present(destinationAlpha) && (destinationAlpha->nWidth != w || destinationAlpha->nHeight != h)) return;
  const SPlane d = PlaneOf(destination), m = PlaneOf(mask), s = PlaneOf(source);
  const bool has_alpha = Present(destinationAlpha) && destinationAlpha->eType == TIEImageBufferType_Gray8;
  const SPlane alpha = has_alpha ? PlaneOf(destinationAlpha) : SPlane{};
  const int channels = d.channels;
  const bool wide = d.wide;
  const double maximum = wide ? 65535.0 : 255.0, lift = wide ? 8847.225 : 34.425;
  const size_t values = static_cast<size_t>(w) * h * channels;
  // B: the source lightened so that no divisor is near 0.
  std::unique_ptr<float, void (*)(void*)> lightened(static_cast<float*>(TIEAlignedAlloc(values * sizeof(float))),
                                                   TIEAlignedFree);
  std::unique_ptr<float, void (*)(void*)> ratio(static_cast<float*>(TIEAlignedAlloc(values * sizeof(float))),
                                               TIEAlignedFree);
  std::unique_ptr<float, void (*)(void*)> other(static_cast<float*>(TIEAlignedAlloc(values * sizeof(float))),
                                               TIEAlignedFree);
  if (!lightened || !ratio || !other) return;
  float* b = lightened.get();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < channels; ++c) {
        const double v = std::nearbyint(0.85 * s.Get(x, y, c) + lift);
        b[(static_cast<size_t>(y) * w + x) * channels + c] = static_cast<float>(std::clamp(v, 0.0, maximum));
        if (has_alpha && alpha.Get(x, y, 0) == 0) d.Set(x, y, c, static_cast<uint32_t>(std::clamp(v, 0.0, maximum)));
      }
    }
  }
  RandomFill(d, m, w, h, BoundarySamples(d, m, has_alpha ? &alpha : nullptr, w, h));
  Smooth(d, m, w, h);
  for (size_t i = 0; i < values; ++i) {
    const size_t pixel = i / channels;
    const int x = static_cast<int>(pixel % w), y = static_cast<int>(pixel / w), c = static_cast<int>(i % channels);
    ratio.get()[i] = static_cast<float>(d.Get(x, y, c)) / b[i];
  }
  std::memcpy(other.get(), ratio.get(), values * sizeof(float));
  SRelaxation relaxation{{ratio.get(), other.get()}, m, w, h, channels, false};
  const float* r = relaxation.buffers[Relax(relaxation)];
  const SPlane out = PlaneOf(output);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < channels; ++c) {
        const size_t i = (static_cast<size_t>(y) * w + x) * channels + c;
        const double v = std::floor(static_cast<double>(b[i]) * r[i] + 0.5);
        out.Set(x, y, c, static_cast<uint32_t>(std::clamp(v, 0.0, maximum)));
      }
    }
  }
}
