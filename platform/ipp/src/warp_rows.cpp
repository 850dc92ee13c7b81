// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled once per vector target; the last pass (HWY_ONCE) adds the scalar form and the
// dispatching entry point. The file is built without fused multiply-adds, so that every target
// rounds each product and sum as the scalar form does.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/ipp/src/warp_rows.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ipp/src/warp_rows.h"

HWY_BEFORE_NAMESPACE();
namespace kp::ipp {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void MapWarpRowTarget(const double* m, double y, int x0, int count, double* sx, double* sy) {
  const hn::ScalableTag<double> d;
  const int lanes = static_cast<int>(hn::Lanes(d));
  // The parts that do not change along the row, formed as the scalar form forms them.
  const auto row_x = hn::Set(d, m[1] * y);
  const auto row_y = hn::Set(d, m[4] * y);
  const auto row_w = hn::Set(d, m[7] * y);
  const auto behind = hn::Set(d, kBehind);
  const auto zero = hn::Zero(d);
  int i = 0;
  for (; i + lanes <= count; i += lanes) {
    const auto x = hn::Add(hn::Iota(d, 0), hn::Set(d, static_cast<double>(x0 + i)));
    const auto w = hn::Add(hn::Add(hn::Mul(hn::Set(d, m[6]), x), row_w), hn::Set(d, m[8]));
    const auto nx = hn::Add(hn::Add(hn::Mul(hn::Set(d, m[0]), x), row_x), hn::Set(d, m[2]));
    const auto ny = hn::Add(hn::Add(hn::Mul(hn::Set(d, m[3]), x), row_y), hn::Set(d, m[5]));
    const auto ahead = hn::Gt(w, zero);
    hn::StoreU(hn::IfThenElse(ahead, hn::Div(nx, w), behind), d, sx + i);
    hn::StoreU(hn::IfThenElse(ahead, hn::Div(ny, w), behind), d, sy + i);
  }
  MapWarpRowScalar(m, y, x0, i, count, sx, sy);
}

// The neighbours' samples of a vector of pixels, each as a 32-bit lane: left and right on the
// upper and the lower row.
template <int kChannels, class DI>
struct Neighbours {
  hn::Vec<DI> upper_left[kChannels], upper_right[kChannels], lower_left[kChannels], lower_right[kChannels];
};

// The words at the lanes' byte offsets. Loaded one by one: the vector units' gathers are slower
// than as many plain loads on some processors.
template <class DW, class DI>
hn::Vec<DW> WordsAt(DW dw, DI di, const uint8_t* source, hn::Vec<DI> offsets) {
  int32_t at[16];
  hn::TFromD<DW> words[16];
  hn::StoreU(offsets, di, at);
  for (size_t k = 0; k < hn::Lanes(di); ++k) std::memcpy(&words[k], source + at[k], sizeof(words[k]));
  return hn::LoadU(dw, words);
}

// One load per row brings a pixel's two neighbours: 32 bits for one channel (samples at bytes 0
// and 1), 64 bits for three (bytes 0-2 and 3-5).
template <int kChannels, class DI>
Neighbours<kChannels, DI> Gather(DI di, const uint8_t* source, hn::Vec<DI> upper, hn::Vec<DI> lower) {
  Neighbours<kChannels, DI> n;
  const auto byte = hn::Set(di, 0xFF);
  if constexpr (kChannels == 1) {
    const auto a = WordsAt(di, di, source, upper), b = WordsAt(di, di, source, lower);
    n.upper_left[0] = hn::And(a, byte);
    n.upper_right[0] = hn::And(hn::ShiftRight<8>(a), byte);
    n.lower_left[0] = hn::And(b, byte);
    n.lower_right[0] = hn::And(hn::ShiftRight<8>(b), byte);
  } else {
    const hn::Rebind<uint64_t, DI> du;
    const hn::Rebind<uint32_t, DI> dw;
    const auto a = WordsAt(du, di, source, upper), b = WordsAt(du, di, source, lower);
    auto sample = [&](hn::Vec<decltype(du)> v, int k) {
      return hn::And(hn::BitCast(di, hn::TruncateTo(dw, hn::ShiftRightSame(v, 8 * k))), byte);
    };
    for (int c = 0; c < kChannels; ++c) {
      n.upper_left[c] = sample(a, c);
      n.upper_right[c] = sample(a, c + kChannels);
      n.lower_left[c] = sample(b, c);
      n.lower_right[c] = sample(b, c + kChannels);
    }
  }
  return n;
}

// The leading vectors of points that lie within bounds (low x, high x, low y, high y), each
// turned by `pixels` into a 32-bit lane a pixel (its samples in the first bytes, little-endian)
// and written; the number of points written.
template <int kChannels, class Pixels>
int RunWithin(const double* bounds, const double* sx, const double* sy, int count, uint8_t* out, Pixels pixels) {
  const hn::ScalableTag<double> dd;
  const hn::Rebind<int32_t, decltype(dd)> di;
  const int lanes = static_cast<int>(hn::Lanes(dd));
  const auto x_low = hn::Set(dd, bounds[0]), x_high = hn::Set(dd, bounds[1]);
  const auto y_low = hn::Set(dd, bounds[2]), y_high = hn::Set(dd, bounds[3]);
  int32_t packed[16];  // as many lanes as the widest unit's doubles
  int i = 0;
  for (; i + lanes <= count; i += lanes) {
    const auto px = hn::LoadU(dd, sx + i), py = hn::LoadU(dd, sy + i);
    const auto within =
        hn::And(hn::And(hn::Ge(px, x_low), hn::Lt(px, x_high)), hn::And(hn::Ge(py, y_low), hn::Lt(py, y_high)));
    if (!hn::AllTrue(dd, within)) break;
    hn::StoreU(pixels(px, py), di, packed);
    for (int k = 0; k < lanes; ++k) std::memcpy(out + (i + k) * kChannels, &packed[k], kChannels);
  }
  return i;
}

// The points' lanes are doubles; their neighbours' offsets, weights and sums are 32-bit lanes of
// the same count.
template <int kChannels>
int LinearRunChannels(const uint8_t* source, int step, const double* bounds, const double* sx, const double* sy,
                      int count, uint8_t* out) {
  const hn::ScalableTag<double> dd;
  const hn::Rebind<int32_t, decltype(dd)> di;
  const auto scale = hn::Set(dd, static_cast<double>(kLinearOne));
  const auto half = hn::Set(dd, 0.5);
  const auto one = hn::Set(di, kLinearOne);
  const auto rounding = hn::Set(di, 1 << (2 * kLinearBits - 1));
  const auto row_step = hn::Set(di, step);
  const auto pixel_step = hn::Set(di, kChannels);
  using Points = hn::Vec<decltype(dd)>;
  const int i = RunWithin<kChannels>(bounds, sx, sy, count, out, [&](Points px, Points py) {
    const auto fx = hn::Floor(px), fy = hn::Floor(py);
    const auto wx = hn::DemoteTo(di, hn::Floor(hn::Add(hn::Mul(hn::Sub(px, fx), scale), half)));
    const auto wy = hn::DemoteTo(di, hn::Floor(hn::Add(hn::Mul(hn::Sub(py, fy), scale), half)));
    const auto upper = hn::Add(hn::Mul(hn::DemoteTo(di, fy), row_step), hn::Mul(hn::DemoteTo(di, fx), pixel_step));
    const auto n = Gather<kChannels>(di, source, upper, hn::Add(upper, row_step));
    const auto ix = hn::Sub(one, wx), iy = hn::Sub(one, wy);
    auto result = hn::Zero(di);
    for (int c = 0; c < kChannels; ++c) {
      const auto top = hn::Add(hn::Mul(n.upper_left[c], ix), hn::Mul(n.upper_right[c], wx));
      const auto bottom = hn::Add(hn::Mul(n.lower_left[c], ix), hn::Mul(n.lower_right[c], wx));
      const auto sum = hn::Add(hn::Add(hn::Mul(top, iy), hn::Mul(bottom, wy)), rounding);
      result = hn::Or(result, hn::ShiftLeftSame(hn::ShiftRight<2 * kLinearBits>(sum), 8 * c));
    }
    return result;
  });
  return LinearRun8uScalar(source, step, kChannels, bounds, sx, sy, i, count, out);
}

// The Catmull-Rom weights of the four taps around a point at fraction a past its pixel, in
// fixed point. The same expressions as the scalar form's, operation for operation.
template <class DD>
void CubicWeights(DD dd, hn::Vec<DD> a, hn::Vec<DD> weights[4]) {
  const auto one = hn::Set(dd, 1.0), two = hn::Set(dd, 2.0);
  const auto scale = hn::Set(dd, static_cast<double>(kLinearOne)), half = hn::Set(dd, 0.5);
  // Inner taps at distance t < 1: (1.5 t - 2.5) t t + 1; outer ones at 1 <= t < 2: ((-0.5 t + 2.5) t - 4) t + 2.
  auto inner = [&](hn::Vec<DD> t) {
    return hn::Add(hn::Mul(hn::Mul(hn::Sub(hn::Mul(hn::Set(dd, 1.5), t), hn::Set(dd, 2.5)), t), t), one);
  };
  auto outer = [&](hn::Vec<DD> t) {
    const auto u = hn::Add(hn::Mul(hn::Set(dd, -0.5), t), hn::Set(dd, 2.5));
    return hn::Add(hn::Mul(hn::Sub(hn::Mul(u, t), hn::Set(dd, 4.0)), t), two);
  };
  const hn::Vec<DD> w[4] = {outer(hn::Add(one, a)), inner(a), inner(hn::Sub(one, a)), outer(hn::Sub(two, a))};
  for (int k = 0; k < 3; ++k) weights[k] = hn::Floor(hn::Add(hn::Mul(w[k], scale), half));
  weights[3] = hn::Sub(hn::Sub(hn::Sub(scale, weights[0]), weights[1]), weights[2]);
}

// Each tap row's four pixels come with two 64-bit loads from the left tap's first sample (one
// 32-bit load for one channel): sample c of tap k is byte kChannels k + c.
template <int kChannels>
int CubicRunChannels(const uint8_t* source, int step, const double* bounds, const double* sx, const double* sy,
                     int count, uint8_t* out) {
  const hn::ScalableTag<double> dd;
  const hn::Rebind<int32_t, decltype(dd)> di;
  const hn::Rebind<uint64_t, decltype(dd)> du;
  const hn::Rebind<uint32_t, decltype(dd)> dw;
  const auto rounding = hn::Set(di, 1 << (2 * kLinearBits - 1));
  const auto byte = hn::Set(di, 0xFF), zero = hn::Zero(di), top_value = hn::Set(di, 255);
  const auto row_step = hn::Set(di, step);
  const auto pixel_step = hn::Set(di, kChannels);
  using Points = hn::Vec<decltype(dd)>;
  const int i = RunWithin<kChannels>(bounds, sx, sy, count, out, [&](Points px, Points py) {
    const auto fx = hn::Floor(px), fy = hn::Floor(py);
    hn::Vec<decltype(dd)> wxd[4], wyd[4];
    CubicWeights(dd, hn::Sub(px, fx), wxd);
    CubicWeights(dd, hn::Sub(py, fy), wyd);
    hn::Vec<decltype(di)> wx[4], wy[4];
    for (int k = 0; k < 4; ++k) {
      wx[k] = hn::DemoteTo(di, wxd[k]);
      wy[k] = hn::DemoteTo(di, wyd[k]);
    }
    auto row = hn::Add(hn::Mul(hn::Sub(hn::DemoteTo(di, fy), hn::Set(di, 1)), row_step),
                       hn::Mul(hn::Sub(hn::DemoteTo(di, fx), hn::Set(di, 1)), pixel_step));
    hn::Vec<decltype(di)> sum[kChannels];
    for (int c = 0; c < kChannels; ++c) sum[c] = zero;
    for (int j = 0; j < 4; ++j, row = hn::Add(row, row_step)) {
      if constexpr (kChannels == 1) {
        const auto v = WordsAt(di, di, source, row);
        auto across = hn::Mul(hn::And(v, byte), wx[0]);
        for (int k = 1; k < 4; ++k) {
          across = hn::Add(across, hn::Mul(hn::And(hn::ShiftRightSame(v, 8 * k), byte), wx[k]));
        }
        sum[0] = hn::Add(sum[0], hn::Mul(across, wy[j]));
      } else {
        const hn::Vec<decltype(du)> words[2] = {WordsAt(du, di, source, row),
                                                WordsAt(du, di, source, hn::Add(row, hn::Set(di, 8)))};
        for (int c = 0; c < kChannels; ++c) {
          auto across = zero;
          for (int k = 0; k < 4; ++k) {
            const int b = kChannels * k + c;
            const auto v = hn::BitCast(di, hn::TruncateTo(dw, hn::ShiftRightSame(words[b / 8], 8 * (b % 8))));
            across = hn::Add(across, hn::Mul(hn::And(v, byte), wx[k]));
          }
          sum[c] = hn::Add(sum[c], hn::Mul(across, wy[j]));
        }
      }
    }
    auto result = zero;
    for (int c = 0; c < kChannels; ++c) {
      const auto value = hn::Min(hn::Max(hn::ShiftRight<2 * kLinearBits>(hn::Add(sum[c], rounding)), zero), top_value);
      result = hn::Or(result, hn::ShiftLeftSame(value, 8 * c));
    }
    return result;
  });
  return CubicRun8uScalar(source, step, kChannels, bounds, sx, sy, i, count, out);
}

int CubicRun8uTarget(const uint8_t* source, int step, int channels, const double* bounds, const double* sx,
                     const double* sy, int count, uint8_t* out) {
  if (channels == 1) return CubicRunChannels<1>(source, step, bounds, sx, sy, count, out);
  return CubicRunChannels<3>(source, step, bounds, sx, sy, count, out);
}

int LinearRun8uTarget(const uint8_t* source, int step, int channels, const double* bounds, const double* sx,
                      const double* sy, int count, uint8_t* out) {
  if (channels == 1) return LinearRunChannels<1>(source, step, bounds, sx, sy, count, out);
  return LinearRunChannels<3>(source, step, bounds, sx, sy, count, out);
}

}  // namespace HWY_NAMESPACE
}  // namespace kp::ipp
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kp::ipp {

void MapWarpRowScalar(const double* m, double y, int x0, int begin, int count, double* sx, double* sy) {
  const double row_x = m[1] * y;
  const double row_y = m[4] * y;
  const double row_w = m[7] * y;
  for (int i = begin; i < count; ++i) {
    const double x = static_cast<double>(x0 + i);
    const double w = m[6] * x + row_w + m[8];
    const double nx = m[0] * x + row_x + m[2];
    const double ny = m[3] * x + row_y + m[5];
    const bool ahead = w > 0.0;
    sx[i] = ahead ? nx / w : kBehind;
    sy[i] = ahead ? ny / w : kBehind;
  }
}

int LinearRun8uScalar(const uint8_t* source, int step, int channels, const double* bounds, const double* sx,
                      const double* sy, int begin, int count, uint8_t* out) {
  int i = begin;
  for (; i < count; ++i) {
    if (!(sx[i] >= bounds[0] && sx[i] < bounds[1] && sy[i] >= bounds[2] && sy[i] < bounds[3])) break;
    const double fx = std::floor(sx[i]), fy = std::floor(sy[i]);
    const int wx = static_cast<int>(std::floor((sx[i] - fx) * kLinearOne + 0.5));
    const int wy = static_cast<int>(std::floor((sy[i] - fy) * kLinearOne + 0.5));
    const uint8_t* upper = source + static_cast<int64_t>(fy) * step + static_cast<int64_t>(fx) * channels;
    const uint8_t* lower = upper + step;
    for (int c = 0; c < channels; ++c) {
      const int top = upper[c] * (kLinearOne - wx) + upper[c + channels] * wx;
      const int bottom = lower[c] * (kLinearOne - wx) + lower[c + channels] * wx;
      const int sum = top * (kLinearOne - wy) + bottom * wy + (1 << (2 * kLinearBits - 1));
      out[i * channels + c] = static_cast<uint8_t>(sum >> (2 * kLinearBits));
    }
  }
  return i;
}

namespace {

// The fixed-point Catmull-Rom weights of the four taps, as the vector forms compute them.
void CubicWeights(double a, int weights[4]) {
  auto inner = [](double t) { return (1.5 * t - 2.5) * t * t + 1.0; };
  auto outer = [](double t) { return ((-0.5 * t + 2.5) * t - 4.0) * t + 2.0; };
  const double w[4] = {outer(1.0 + a), inner(a), inner(1.0 - a), outer(2.0 - a)};
  double last = kLinearOne;
  for (int k = 0; k < 3; ++k) {
    const double q = std::floor(w[k] * kLinearOne + 0.5);
    weights[k] = static_cast<int>(q);
    last -= q;
  }
  weights[3] = static_cast<int>(last);
}

}  // namespace

int CubicRun8uScalar(const uint8_t* source, int step, int channels, const double* bounds, const double* sx,
                     const double* sy, int begin, int count, uint8_t* out) {
  int i = begin;
  for (; i < count; ++i) {
    if (!(sx[i] >= bounds[0] && sx[i] < bounds[1] && sy[i] >= bounds[2] && sy[i] < bounds[3])) break;
    const double fx = std::floor(sx[i]), fy = std::floor(sy[i]);
    int wx[4], wy[4];
    CubicWeights(sx[i] - fx, wx);
    CubicWeights(sy[i] - fy, wy);
    const uint8_t* first = source + static_cast<int64_t>(fy - 1) * step + static_cast<int64_t>(fx - 1) * channels;
    for (int c = 0; c < channels; ++c) {
      int sum = 0;
      for (int j = 0; j < 4; ++j) {
        const uint8_t* row = first + static_cast<int64_t>(j) * step + c;
        int across = 0;
        for (int k = 0; k < 4; ++k) across += row[k * channels] * wx[k];
        sum += across * wy[j];
      }
      const int value = (sum + (1 << (2 * kLinearBits - 1))) >> (2 * kLinearBits);
      out[i * channels + c] = static_cast<uint8_t>(std::clamp(value, 0, 255));
    }
  }
  return i;
}

HWY_EXPORT(MapWarpRowTarget);
HWY_EXPORT(CubicRun8uTarget);
HWY_EXPORT(LinearRun8uTarget);

void MapWarpRow(const double* m, double y, int x0, int count, double* sx, double* sy) {
  HWY_DYNAMIC_DISPATCH(MapWarpRowTarget)(m, y, x0, count, sx, sy);
}

int CubicRun8u(const uint8_t* source, int step, int channels, const double* bounds, const double* sx,
               const double* sy, int count, uint8_t* out) {
  return HWY_DYNAMIC_DISPATCH(CubicRun8uTarget)(source, step, channels, bounds, sx, sy, count, out);
}

int LinearRun8u(const uint8_t* source, int step, int channels, const double* bounds, const double* sx,
                const double* sy, int count, uint8_t* out) {
  return HWY_DYNAMIC_DISPATCH(LinearRun8uTarget)(source, step, channels, bounds, sx, sy, count, out);
}

}  // namespace kp::ipp
#endif
