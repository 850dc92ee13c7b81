// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of the white balance: black-body whites, the gain matrices and the kernel that
// applies a matrix in linear XYZ.
#pragma once

#include <array>
#include <cstdint>

#include "kba/kim.h"
#include "kba/kim_codecs.h"

// 4 x 4, row by row, applied to row vectors (x, y, z, 1); the fourth column is not used.
using AIPMatrix = std::array<double, 16>;

// The white of a black body at `kelvin`, its largest component 1.
std::array<double, 3> AIPTemperatureToXYZ(double kelvin);
// diag(target / source white) with the tint moving Y and Z; 0 when a temperature is below 1.
int AIPTemperatureGains(int source, int target, int tint, AIPMatrix& matrix);
// The gains that turn the picked colour into the grey of its luma; 0 for pure black.
int AIPGreyPickGains(int red, int green, int blue, AIPMatrix& matrix);
// The matrix applied to every pixel in linear XYZ: 1 all rows done, 0 stopped or refused.
int AIPApplyXYZMatrix24(HIMAGE image, const AIPMatrix& matrix, KimProgressCallback progress, void* user);
int AIPApplyXYZMatrix48(HIMAGE image, const AIPMatrix& matrix, KimProgressCallback progress, void* user);

// The 8-bit gamma encoding of a linear value v, clamp(nearbyint(v^(1/2.2) x 255), 0, 255), read
// from the least value of each code instead of through pow. The encoding is monotonic, so the
// code of v is the number of those least values at or below it; a value within a hair of one
// of them goes through pow itself, so every value gets the code pow gives it.
class AIPGammaEncoding8 {
 public:
  AIPGammaEncoding8();
  uint8_t operator()(double linear) const;
  // The encoding through pow.
  static uint8_t Direct(double linear);

 private:
  static constexpr int kBuckets = 4096;
  std::array<double, 257> least_{};           // [k]: the least value of code k; [256] beyond all
  std::array<uint8_t, kBuckets + 1> first_{};  // the code of bucket b's lower end, b / kBuckets
};
