// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled once per vector target; the last pass (HWY_ONCE) adds the scalar forms and the
// dispatching entry points.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/ipp/src/sample_rows.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "platform/ipp/src/sample_rows.h"

HWY_BEFORE_NAMESPACE();
namespace kp::ipp {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

template <class D, class V>
V Combine(D, SampleOp op, V a, V b) {
  switch (op) {
    case SampleOp::kAdd: return hn::SaturatedAdd(a, b);
    case SampleOp::kSubtract: return hn::SaturatedSub(a, b);
    case SampleOp::kAnd: return hn::And(a, b);
    case SampleOp::kXor: return hn::Xor(a, b);
  }
  return a;
}

// One loop per operation, so the switch is decided outside the loop.
template <SampleOp kOp>
int64_t ConstantLoop(const uint8_t* in, uint8_t constant, uint8_t* out, int64_t length) {
  const hn::ScalableTag<uint8_t> d;
  const int64_t lanes = static_cast<int64_t>(hn::Lanes(d));
  const auto c = hn::Set(d, constant);
  int64_t x = 0;
  for (; x + lanes <= length; x += lanes) hn::StoreU(Combine(d, kOp, hn::LoadU(d, in + x), c), d, out + x);
  return x;
}

template <SampleOp kOp>
int64_t PairLoop(const uint8_t* a, const uint8_t* b, uint8_t* out, int64_t length) {
  const hn::ScalableTag<uint8_t> d;
  const int64_t lanes = static_cast<int64_t>(hn::Lanes(d));
  int64_t x = 0;
  for (; x + lanes <= length; x += lanes) {
    hn::StoreU(Combine(d, kOp, hn::LoadU(d, a + x), hn::LoadU(d, b + x)), d, out + x);
  }
  return x;
}

void ConstantRow8Target(SampleOp op, const uint8_t* in, uint8_t constant, uint8_t* out, int64_t length) {
  int64_t done = 0;
  switch (op) {
    case SampleOp::kAdd: done = ConstantLoop<SampleOp::kAdd>(in, constant, out, length); break;
    case SampleOp::kSubtract: done = ConstantLoop<SampleOp::kSubtract>(in, constant, out, length); break;
    case SampleOp::kAnd: done = ConstantLoop<SampleOp::kAnd>(in, constant, out, length); break;
    case SampleOp::kXor: done = ConstantLoop<SampleOp::kXor>(in, constant, out, length); break;
  }
  ConstantRow8Scalar(op, in, constant, out, done, length);
}

void PairRow8Target(SampleOp op, const uint8_t* a, const uint8_t* b, uint8_t* out, int64_t length) {
  int64_t done = 0;
  switch (op) {
    case SampleOp::kAdd: done = PairLoop<SampleOp::kAdd>(a, b, out, length); break;
    case SampleOp::kSubtract: done = PairLoop<SampleOp::kSubtract>(a, b, out, length); break;
    case SampleOp::kAnd: done = PairLoop<SampleOp::kAnd>(a, b, out, length); break;
    case SampleOp::kXor: done = PairLoop<SampleOp::kXor>(a, b, out, length); break;
  }
  PairRow8Scalar(op, a, b, out, done, length);
}

}  // namespace HWY_NAMESPACE
}  // namespace kp::ipp
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <algorithm>

namespace kp::ipp {

namespace {

uint8_t Apply(SampleOp op, int a, int b) {
  switch (op) {
    case SampleOp::kAdd: return static_cast<uint8_t>(std::min(a + b, 255));
    case SampleOp::kSubtract: return static_cast<uint8_t>(std::max(a - b, 0));
    case SampleOp::kAnd: return static_cast<uint8_t>(a & b);
    case SampleOp::kXor: return static_cast<uint8_t>(a ^ b);
  }
  return static_cast<uint8_t>(a);
}

}  // namespace

void ConstantRow8Scalar(SampleOp op, const uint8_t* in, uint8_t constant, uint8_t* out, int64_t begin, int64_t length) {
  for (int64_t x = begin; x < length; ++x) out[x] = Apply(op, in[x], constant);
}

void PairRow8Scalar(SampleOp op, const uint8_t* a, const uint8_t* b, uint8_t* out, int64_t begin, int64_t length) {
  for (int64_t x = begin; x < length; ++x) out[x] = Apply(op, a[x], b[x]);
}

HWY_EXPORT(ConstantRow8Target);
HWY_EXPORT(PairRow8Target);

void ConstantRow8(SampleOp op, const uint8_t* in, uint8_t constant, uint8_t* out, int64_t length) {
  HWY_DYNAMIC_DISPATCH(ConstantRow8Target)(op, in, constant, out, length);
}

void PairRow8(SampleOp op, const uint8_t* a, const uint8_t* b, uint8_t* out, int64_t length) {
  HWY_DYNAMIC_DISPATCH(PairRow8Target)(op, a, b, out, length);
}

}  // namespace kp::ipp
#endif
