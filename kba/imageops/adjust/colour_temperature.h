// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of the white balance: black-body whites, the gain matrices and the kernel that
// applies a matrix in linear XYZ.
#pragma once

#include <array>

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
