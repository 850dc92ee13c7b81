// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled once per vector target; the last pass (HWY_ONCE) adds the dispatching entry point
// and the scalar reference. A pixel sits in one 32-bit lane; red and blue are mixed together
// in its two 16-bit halves, then green, exactly as the scalar form does.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/gdi/src/coverage_rows.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "platform/gdi/src/coverage_rows.h"

HWY_BEFORE_NAMESPACE();
namespace kp::gdi {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Two channels, one in each 16-bit half of `ink` and `paper`, mixed at `coverage` and `rest`
// (255 - coverage); v / 255 is (v + (v >> 8) + 1) >> 8 for every v a half holds.
template <class V>
V MixHalves(V ink, V paper, V coverage, V rest) {
  const hn::DFromV<V> du;
  const auto halves = hn::Set(du, 0x00FF00FFu);
  auto v = hn::Add(hn::Add(hn::Mul(ink, coverage), hn::Mul(paper, rest)), hn::Set(du, 0x007F007Fu));
  v = hn::ShiftRight<8>(hn::Add(hn::Add(v, hn::And(hn::ShiftRight<8>(v), halves)), hn::Set(du, 0x00010001u)));
  return hn::And(v, halves);
}

// Four pixels of `pixels` at coverage `coverage`, blended.
template <class D>
hn::Vec<D> BlendQuad(D du, hn::Vec<D> paper, const uint8_t* coverage, hn::Vec<D> ink_rb, hn::Vec<D> ink_g) {
  const hn::Rebind<uint8_t, D> d8;
  const auto halves = hn::Set(du, 0x00FF00FFu);
  const auto c = hn::PromoteTo(du, hn::LoadU(d8, coverage));
  const auto rest = hn::Sub(hn::Set(du, 255u), c);
  const auto rb = MixHalves(ink_rb, hn::And(paper, halves), c, rest);
  const auto g = MixHalves(ink_g, hn::And(hn::ShiftRight<8>(paper), halves), c, rest);
  return hn::Or(rb, hn::And(hn::ShiftLeft<8>(g), hn::Set(du, 0x0000FF00u)));
}

// Glyph masks are narrow, so rows go four pixels at a time whatever the vector unit's width;
// a row's last four pixels are blended from what they held before any of the row is written
// and stored last, so pixels that two stores cover get the same value from both, and no load
// waits on a store that only partly covers it.
template <class D>
void BlendRow(D du, uint32_t* pixels, const uint8_t* coverage, int width, uint32_t ink, hn::Vec<D> ink_rb,
              hn::Vec<D> ink_g) {
  const int lanes = static_cast<int>(hn::Lanes(du));
  if (width < lanes) {
    BlendCoverageRowScalar(pixels, coverage, width, ink);
    return;
  }
  const int last = width - lanes;
  const auto tail = BlendQuad(du, hn::LoadU(du, pixels + last), coverage + last, ink_rb, ink_g);
  for (int x = 0; x < last; x += lanes) {
    hn::StoreU(BlendQuad(du, hn::LoadU(du, pixels + x), coverage + x, ink_rb, ink_g), du, pixels + x);
  }
  hn::StoreU(tail, du, pixels + last);
}

using D4 = hn::CappedTag<uint32_t, 4>;

void BlendCoverageRowsTarget(uint32_t* pixels, ptrdiff_t stride, const uint8_t* coverage, int width, int height,
                             uint32_t ink) {
  const D4 du;
  const auto ink_rb = hn::Set(du, ink & 0x00FF00FFu);
  const auto ink_g = hn::Set(du, (ink >> 8) & 0x00FF00FFu);
  for (int y = 0; y < height; ++y, pixels += stride, coverage += width) BlendRow(du, pixels, coverage, width, ink, ink_rb, ink_g);
}

void BlendCoverageSpansTarget(uint32_t* row, const CoverageSpan* spans, size_t count, uint32_t ink) {
  const D4 du;
  const auto ink_rb = hn::Set(du, ink & 0x00FF00FFu);
  const auto ink_g = hn::Set(du, (ink >> 8) & 0x00FF00FFu);
  for (size_t i = 0; i < count; ++i) BlendRow(du, row + spans[i].x, spans[i].coverage, spans[i].width, ink, ink_rb, ink_g);
}

}  // namespace HWY_NAMESPACE
}  // namespace kp::gdi
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kp::gdi {

uint32_t BlendCoverage(uint32_t ink, uint32_t paper, uint32_t coverage) {
  const uint32_t rest = 255 - coverage;
  const auto halves = [&](uint32_t mask, unsigned shift) {
    uint32_t v = ((ink >> shift) & 0x00FF00FF) * coverage + ((paper >> shift) & 0x00FF00FF) * rest + 0x007F007F;
    v = (v + ((v >> 8) & 0x00FF00FF) + 0x00010001) >> 8;
    return ((v & 0x00FF00FF) << shift) & mask;
  };
  return halves(0x00FF00FF, 0) | halves(0x0000FF00, 8);
}

// Coverage is mostly none or full at a glyph's edges and in its stems: those pixels skip the
// arithmetic, whose result they equal.
void BlendCoverageRowScalar(uint32_t* pixels, const uint8_t* coverage, int count, uint32_t ink) {
  for (int i = 0; i < count; ++i) {
    const uint32_t c = coverage[i];
    pixels[i] = c == 0 ? pixels[i] & 0xFFFFFF : c == 255 ? ink : BlendCoverage(ink, pixels[i] & 0xFFFFFF, c);
  }
}

HWY_EXPORT(BlendCoverageRowsTarget);
HWY_EXPORT(BlendCoverageSpansTarget);

void BlendCoverageRows(uint32_t* pixels, ptrdiff_t stride, const uint8_t* coverage, int width, int height, uint32_t ink) {
  HWY_DYNAMIC_DISPATCH(BlendCoverageRowsTarget)(pixels, stride, coverage, width, height, ink);
}

void BlendCoverageSpans(uint32_t* row, const CoverageSpan* spans, size_t count, uint32_t ink) {
  HWY_DYNAMIC_DISPATCH(BlendCoverageSpansTarget)(row, spans, count, ink);
}

}  // namespace kp::gdi
#endif
