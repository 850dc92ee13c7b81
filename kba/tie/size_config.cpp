// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/size_config.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "kba/tie/aligned_memory.h"
#include "kba/tie/lookup_tables.h"
#include "platform/com/hresult.h"

int32_t* CTIESizeConfig::resample_table_ = nullptr;
uint8_t* CTIESizeConfig::lookup_table_ = nullptr;

void CTIESizeConfig::FreeTables() {
  std::free(resample_table_);
  resample_table_ = nullptr;
  std::free(lookup_table_);
  lookup_table_ = nullptr;
}

namespace {

STIEResampleTap Tap(int index) { return STIEResampleTap{index, index * 3, index, index * 6, index * 2}; }

template <typename T>
T* Allocate(size_t count) {
  return static_cast<T*>(TIEAlignedAlloc(count * sizeof(T)));
}

}  // namespace

CTIESizeConfig::CTIESizeConfig(const SIZE& source, const SIZE& zoom, int mirrorX, int mirrorY)
    : CTIEReferenceable(nullptr, 0), source_(source), zoom_(zoom) {
  if (source.cx <= 0 || source.cy <= 0 || zoom.cx <= 0 || zoom.cy <= 0) return;
  columns_ = Allocate<STIEResampleEntry>(static_cast<size_t>(zoom.cx));
  rows_ = Allocate<STIEResampleEntry>(static_cast<size_t>(zoom.cy));
  box_values8_ = Allocate<float>(256);
  box_values16_ = Allocate<float>(65536);
  if (!Ready()) return;
  scale_x_ = BuildAxis(columns_, source.cx, zoom.cx, mirrorX != 0);
  area_ *= scale_x_;
  scale_y_ = BuildAxis(rows_, source.cy, zoom.cy, mirrorY != 0);
  area_ *= scale_y_;
  for (int i = 0; i < 256; ++i) box_values8_[i] = static_cast<float>(i) / area_;
  for (int i = 0; i < 65536; ++i) box_values16_[i] = static_cast<float>(i) / area_;
}

CTIESizeConfig::~CTIESizeConfig() {
  TIEAlignedFree(columns_);
  TIEAlignedFree(rows_);
  TIEAlignedFree(box_values8_);
  TIEAlignedFree(box_values16_);
}

float CTIESizeConfig::BuildAxis(STIEResampleEntry* entries, int n, int k, bool mirror) {
  const float length = static_cast<float>(n);
  const float scale = length / static_cast<float>(k);
  for (int i = 0; i < k; ++i) {
    STIEResampleEntry& entry = entries[mirror ? k - 1 - i : i];
    const float d = (static_cast<float>(i) + 0.5f) * scale;
    entry.nearest = Tap(std::min(static_cast<int>(d), n - 1));
    // Bilinear between the two source centres around the destination centre; the edges repeat.
    const float f = std::clamp(d - 0.5f, 0.0f, length - 1.0f);
    const int first = static_cast<int>(f);
    const float fraction = f - static_cast<float>(first);
    entry.linearFirst = Tap(first);
    if (fraction >= 0.01f && first + 1 < n) {
      entry.linearFirstWeight = 1.0f - fraction;
      entry.linearSecond = Tap(first + 1);
      entry.linearSecondWeight = fraction;
    } else {
      entry.linearSecond = entry.linearFirst;
      entry.linearFirstWeight = 1.0f;
      entry.linearSecondWeight = 0.0f;
    }
    // Box: the footprint's edges, kept inside the source.
    float o = d - scale / 2.0f;
    float e = d + scale / 2.0f;
    if (o < 0.0f) {
      e -= o;
      o = 0.0f;
    }
    if (e > length) {
      o -= e - length;
      e = length;
    }
    int count = static_cast<int>(e) - static_cast<int>(o);
    float last = e - std::trunc(e);
    if (last > 0.01f) ++count;
    else last += 1.0f;
    float first_weight = 1.0f - (o - std::trunc(o));
    int first_index = static_cast<int>(o);
    if (count >= 2 && first_weight < 0.01f) {
      ++first_index;
      first_weight = count == 2 ? first_weight + last : first_weight + 1.0f;
      --count;
    }
    entry.boxFirst = Tap(first_index);
    entry.boxCount = count;
    entry.boxFirstWeight = first_weight;
    entry.boxLastWeight = last;
  }
  return scale;
}

namespace {

// The kernels of one sample type and channel count.
template <typename T, int kChannels>
struct Kernels {
  static constexpr float kMax = std::is_same_v<T, uint8_t> ? 255.0f : 65535.0f;

  static int32_t Offset(const STIEResampleTap& tap) {
    if constexpr (std::is_same_v<T, uint8_t>) return kChannels == 3 ? tap.offsetBGR8 : tap.offsetGray8;
    else return kChannels == 3 ? tap.offsetBGR16 : tap.offsetGray16;
  }
  static const T* Sample(const STIEResampleSource& source, int row, const STIEResampleTap& column) {
    return reinterpret_cast<const T*>(static_cast<const uint8_t*>(source.pData) +
                                      static_cast<ptrdiff_t>(row) * source.nStride + Offset(column));
  }
  static T* Out(const STIEResampleBlock& block, int y) {
    return reinterpret_cast<T*>(static_cast<uint8_t*>(block.pData) + static_cast<ptrdiff_t>(y) * block.nStride);
  }
  static float Unit(T value) {
    if constexpr (std::is_same_v<T, uint8_t>) return TIELookupTables.ByteToUnit[value];
    else return TIELookupTables.WordToUnit[value];
  }
  // Rounded to nearest with ties to even; what does not fit becomes the maximum.
  static T Store(float value) {
    const float rounded = std::nearbyint(value);
    if (!(rounded >= 0.0f && rounded <= kMax)) return static_cast<T>(kMax);
    return static_cast<T>(rounded);
  }

  // The resampled value of channel c (alpha: a one-channel source) at destination (x, y), in
  // units of the full scale for bilinear and of samples for nearest and box.
  template <int kFilter>
  static float Value(const CTIESizeConfig& config, const STIEResampleSource& source, const STIEResampleEntry& row,
                     const STIEResampleEntry& column, int c) {
    if constexpr (kFilter == 0) {
      return Sample(source, row.nearest.index, column.nearest)[c];
    } else if constexpr (kFilter == 1) {
      const auto u = [&](const STIEResampleTap& r, const STIEResampleTap& col) {
        return Unit(Sample(source, r.index, col)[c]);
      };
      return (column.linearFirstWeight * u(row.linearSecond, column.linearFirst) +
              column.linearSecondWeight * u(row.linearSecond, column.linearSecond)) *
                 row.linearSecondWeight +
             (column.linearFirstWeight * u(row.linearFirst, column.linearFirst) +
              column.linearSecondWeight * u(row.linearFirst, column.linearSecond)) *
                 row.linearFirstWeight;
    } else {
      const float* table = std::is_same_v<T, uint8_t> ? config.BoxValues8() : config.BoxValues16();
      const auto weight = [](const STIEResampleEntry& entry, int i) {
        if (i == 0) return entry.boxFirstWeight;
        return i == entry.boxCount - 1 ? entry.boxLastWeight : 1.0f;
      };
      float sum = 0.0f;
      for (int i = 0; i < row.boxCount; ++i) {
        const T* first = Sample(source, row.boxFirst.index + i, column.boxFirst);
        float line = 0.0f;
        for (int j = 0; j < column.boxCount; ++j) line += weight(column, j) * table[first[j * kChannels + c]];
        sum += weight(row, i) * line;
      }
      return sum;
    }
  }

  template <int kFilter>
  static void Plain(const CTIESizeConfig& config, const STIEResampleSource& source, const STIEResampleBlock& out) {
    for (int y = 0; y < out.nHeight; ++y) {
      const STIEResampleEntry& row = config.Row(out.y + y);
      T* pixel = Out(out, y);
      for (int x = 0; x < out.nWidth; ++x, pixel += kChannels) {
        const STIEResampleEntry& column = config.Column(out.x + x);
        for (int c = 0; c < kChannels; ++c) {
          const float v = Value<kFilter>(config, source, row, column, c);
          pixel[c] = kFilter == 0 ? static_cast<T>(v) : Store(kFilter == 1 ? v * kMax : v);
        }
      }
    }
  }

  template <int kFilter>
  static void Demultiply(const CTIESizeConfig& config, const STIEResampleSource& source,
                         const STIEResampleSource& alpha, const STIEResampleBlock& out,
                         const STIEResampleBlock& out_alpha) {
    using Alpha = Kernels<T, 1>;
    for (int y = 0; y < out.nHeight; ++y) {
      const STIEResampleEntry& row = config.Row(out.y + y);
      T* pixel = Out(out, y);
      T* coverage = Alpha::Out(out_alpha, y);
      for (int x = 0; x < out.nWidth; ++x, pixel += kChannels) {
        const STIEResampleEntry& column = config.Column(out.x + x);
        const float a = Alpha::template Value<kFilter>(config, alpha, row, column, 0);
        if (a == 0.0f) {
          std::fill_n(pixel, kChannels, T{0});
          coverage[x] = 0;
          continue;
        }
        for (int c = 0; c < kChannels; ++c) {
          const float v = Value<kFilter>(config, source, row, column, c);
          if constexpr (kFilter == 0) {
            const uint32_t q = static_cast<uint32_t>(v) * static_cast<uint32_t>(kMax) / static_cast<uint32_t>(a);
            pixel[c] = static_cast<T>(std::min<uint32_t>(q, static_cast<uint32_t>(kMax)));
          } else if constexpr (kFilter == 1) {
            pixel[c] = Store(v / a * kMax);
          } else {
            pixel[c] = Store(v / (a / kMax));
          }
        }
        coverage[x] = kFilter == 0 ? static_cast<T>(a) : Store(kFilter == 1 ? a * kMax : a);
      }
    }
  }
};

template <int kFilter>
HRESULT Dispatch(const CTIESizeConfig& config, const STIEResampleSource& source, const STIEResampleBlock& out) {
  switch (source.eType) {
    case TIEImageBufferType_Gray8: Kernels<uint8_t, 1>::Plain<kFilter>(config, source, out); return S_OK;
    case TIEImageBufferType_BGR8: Kernels<uint8_t, 3>::Plain<kFilter>(config, source, out); return S_OK;
    case TIEImageBufferType_Gray16: Kernels<uint16_t, 1>::Plain<kFilter>(config, source, out); return S_OK;
    case TIEImageBufferType_BGR16: Kernels<uint16_t, 3>::Plain<kFilter>(config, source, out); return S_OK;
    default: return E_NOTIMPL;
  }
}

template <int kFilter>
HRESULT DispatchDemultiply(const CTIESizeConfig& config, const STIEResampleSource& source,
                           const STIEResampleSource& alpha, const STIEResampleBlock& out,
                           const STIEResampleBlock& out_alpha) {
  switch (source.eType) {
    case TIEImageBufferType_Gray8:
      Kernels<uint8_t, 1>::Demultiply<kFilter>(config, source, alpha, out, out_alpha);
      return S_OK;
    case TIEImageBufferType_BGR8:
      Kernels<uint8_t, 3>::Demultiply<kFilter>(config, source, alpha, out, out_alpha);
      return S_OK;
    case TIEImageBufferType_Gray16:
      Kernels<uint16_t, 1>::Demultiply<kFilter>(config, source, alpha, out, out_alpha);
      return S_OK;
    case TIEImageBufferType_BGR16:
      Kernels<uint16_t, 3>::Demultiply<kFilter>(config, source, alpha, out, out_alpha);
      return S_OK;
    default: return E_NOTIMPL;
  }
}

}  // namespace

HRESULT CTIESizeConfig::ResampleNearest(const STIEResampleSource& source, const STIEResampleBlock& out) const {
  return Ready() ? Dispatch<0>(*this, source, out) : E_OUTOFMEMORY;
}
HRESULT CTIESizeConfig::ResampleBilinear(const STIEResampleSource& source, const STIEResampleBlock& out) const {
  return Ready() ? Dispatch<1>(*this, source, out) : E_OUTOFMEMORY;
}
HRESULT CTIESizeConfig::ResampleBox(const STIEResampleSource& source, const STIEResampleBlock& out) const {
  return Ready() ? Dispatch<2>(*this, source, out) : E_OUTOFMEMORY;
}
HRESULT CTIESizeConfig::ResampleNearestDemultiply(const STIEResampleSource& source, const STIEResampleSource& alpha,
                                                  const STIEResampleBlock& out,
                                                  const STIEResampleBlock& outAlpha) const {
  if (source.eType == TIEImageBufferType_Gray8 &&
      (outAlpha.nWidth != out.nWidth || outAlpha.nHeight != out.nHeight)) {
    return E_INVALIDARG;
  }
  return Ready() ? DispatchDemultiply<0>(*this, source, alpha, out, outAlpha) : E_OUTOFMEMORY;
}
HRESULT CTIESizeConfig::ResampleBilinearDemultiply(const STIEResampleSource& source, const STIEResampleSource& alpha,
                                                   const STIEResampleBlock& out,
                                                   const STIEResampleBlock& outAlpha) const {
  return Ready() ? DispatchDemultiply<1>(*this, source, alpha, out, outAlpha) : E_OUTOFMEMORY;
}
HRESULT CTIESizeConfig::ResampleBoxDemultiply(const STIEResampleSource& source, const STIEResampleSource& alpha,
                                              const STIEResampleBlock& out, const STIEResampleBlock& outAlpha) const {
  return Ready() ? DispatchDemultiply<2>(*this, source, alpha, out, outAlpha) : E_OUTOFMEMORY;
}
