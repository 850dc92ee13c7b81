// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled once per vector target; the last pass (HWY_ONCE) adds the scalar form and the
// dispatching entry point. The file is built without fused multiply-adds, so that every target
// rounds each product and sum as the scalar form does.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/ipp/src/warp_rows.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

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

HWY_EXPORT(MapWarpRowTarget);

void MapWarpRow(const double* m, double y, int x0, int count, double* sx, double* sy) {
  HWY_DYNAMIC_DISPATCH(MapWarpRowTarget)(m, y, x0, count, sx, sy);
}

}  // namespace kp::ipp
#endif
