// SPDX-License-Identifier: GPL-3.0-or-later
// Per-channel lookup tables made from a tone curve, and the brightness-contrast curve that the
// point filters build them from.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/imageops/filters/filter_frame.h"

// A curve answers the output (0 to 1) of channel `channel` of `channels` for the input x (0 to 1).
using KimToneCurveFunc = float (*)(const void* parameters, int channels, int channel, float x);

// One table per channel: 256 entries for 8-bit channels, 65536 for 16-bit ones.
class KimToneTables {
 public:
  void Build8(KimToneCurveFunc curve, const void* parameters, int channels);
  void Build16(KimToneCurveFunc curve, const void* parameters, int channels);
  // Channel n of each destination pixel = table n [channel n of the source pixel]; a pass whose
  // images differ in depth from the tables' channels, or a count outside 1 to 4, writes nothing.
  void Apply8(const FilterPass& pass) const;
  void Apply16(const FilterPass& pass) const;

 private:
  int channels_ = 0;
  std::vector<std::vector<uint8_t>> tables8_;
  std::vector<std::vector<uint16_t>> tables16_;
};

struct BrightnessContrastParameters {
  double brightness;  // -1 to 1
  double contrast;    // -1 to 1
};

// The brightness-contrast curve; parameters point to BrightnessContrastParameters. The last
// channel of 2 or 4 (alpha) is kept.
float BrightnessContrastCurve(const void* parameters, int channels, int channel, float x);
