// SPDX-License-Identifier: GPL-3.0-or-later
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/gdi/src/widen_rows.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <cstring>

#include "platform/gdi/src/widen_rows.h"

HWY_BEFORE_NAMESPACE();
namespace kp::gdi {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Rows at least one vector long end with a vector over their last pixels, which writes some
// pixels a second time with the same values; shorter rows go pixel by pixel.
void WidenBgrRowTarget(const uint8_t* in, uint8_t* out, size_t count) {
  const hn::CappedTag<uint8_t, 32> d;
  const size_t lanes = hn::Lanes(d);
  if (count < lanes) {
    WidenBgrRowScalar(in, out, count);
    return;
  }
  const auto zero = hn::Zero(d);
  const auto widen = [&](size_t i) {
    hn::Vec<decltype(d)> blue, green, red;
    hn::LoadInterleaved3(d, in + 3 * i, blue, green, red);
    hn::StoreInterleaved4(blue, green, red, zero, d, out + 4 * i);
  };
  size_t i = 0;
  for (; i + lanes <= count; i += lanes) widen(i);
  if (i < count) widen(count - lanes);
}

}  // namespace HWY_NAMESPACE
}  // namespace kp::gdi
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kp::gdi {

void WidenBgrRowScalar(const uint8_t* in, uint8_t* out, size_t count) {
  for (size_t i = 0; i < count; ++i, in += 3, out += 4) {
    const uint32_t pixel = in[0] | (uint32_t{in[1]} << 8) | (uint32_t{in[2]} << 16);
    std::memcpy(out, &pixel, 4);
  }
}

HWY_EXPORT(WidenBgrRowTarget);

void WidenBgrRow(const uint8_t* in, uint8_t* out, size_t count) {
  HWY_DYNAMIC_DISPATCH(WidenBgrRowTarget)(in, out, count);
}

}  // namespace kp::gdi
#endif
