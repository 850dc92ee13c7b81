// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled once per vector target; the last pass (HWY_ONCE) adds the dispatching entry point
// and libtiff's side.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "kba/formats/tiff_predicted_rows.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "kba/formats/tiff_predicted_rows.h"

HWY_BEFORE_NAMESPACE();
namespace kba_tiff_predicted {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Five pixels a step of 15 bytes, in vectors of 16 bytes on every unit: three shifted sums
// give each pixel the sum of the step's pixels up to it, and the sums of all steps before, in
// every pixel's place, are added to all five. Those running sums take the step's own total
// (its last pixel) by one addition, so that a step waits for the one before only that long.
// The 16th byte (the next step's first) is written too and put right by the next step or the
// pixels after the last.
void SumRgbDifferencesTarget(const uint8_t* from, uint8_t* to, size_t pixels) {
  uint8_t sums[16] = {};  // red, green, blue of the last pixel summed
  size_t at = 0;
#if HWY_TARGET != HWY_SCALAR
  const hn::FixedTag<uint8_t, 16> d;
  alignas(16) static constexpr uint8_t kOrder[16] = {2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15};
  alignas(16) static constexpr uint8_t kLastPixel[16] = {12, 13, 14, 12, 13, 14, 12, 13,
                                                         14, 12, 13, 14, 12, 13, 14, 12};
  const auto order = hn::Load(d, kOrder);
  const auto last_pixel = hn::Load(d, kLastPixel);
  auto before = hn::Zero(d);
  for (; at + 16 <= pixels * 3; at += 15) {
    auto step = hn::LoadU(d, from + at);
    step = hn::Add(step, hn::ShiftLeftBytes<3>(d, step));
    step = hn::Add(step, hn::ShiftLeftBytes<6>(d, step));
    step = hn::Add(step, hn::ShiftLeftBytes<12>(d, step));
    const auto summed = hn::Add(step, before);
    before = hn::Add(before, hn::TableLookupBytes(step, last_pixel));
    hn::StoreU(hn::TableLookupBytes(summed, order), d, to + at);
  }
  hn::StoreU(before, d, sums);
#endif
  for (; at < pixels * 3; at += 3) {
    for (int sample = 0; sample < 3; ++sample) {
      sums[sample] = static_cast<uint8_t>(sums[sample] + from[at + sample]);
      to[at + 2 - sample] = sums[sample];
    }
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace kba_tiff_predicted
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kba_tiff_predicted {
HWY_EXPORT(SumRgbDifferencesTarget);

// A new coder for the current directory: libtiff sets its coder up once, at the first strip,
// with the predictor then given, and the new one starts without a predictor.
void RestartCoder(TIFF* tiff) {
  uint16_t compression = COMPRESSION_NONE;
  TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
}
}  // namespace kba_tiff_predicted

void TiffSumRgbDifferencesToBgr8(const uint8_t* from, uint8_t* to, size_t pixels) {
  HWY_DYNAMIC_DISPATCH(kba_tiff_predicted::SumRgbDifferencesTarget)(from, to, pixels);
}

TiffPredictorTakenOver::TiffPredictorTakenOver(TIFF* tiff, bool rgb8) : tiff_(tiff) {
  uint16_t predictor = PREDICTOR_NONE;
  if (!rgb8 || !TIFFGetField(tiff, TIFFTAG_PREDICTOR, &predictor) || predictor != PREDICTOR_HORIZONTAL) return;
  kba_tiff_predicted::RestartCoder(tiff);
  active_ = TIFFGetField(tiff, TIFFTAG_PREDICTOR, &predictor) && predictor == PREDICTOR_NONE;
}

TiffPredictorTakenOver::~TiffPredictorTakenOver() {
  if (!active_) return;
  kba_tiff_predicted::RestartCoder(tiff_);
  TIFFSetField(tiff_, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
}
#endif
