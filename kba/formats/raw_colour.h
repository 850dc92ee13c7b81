// SPDX-License-Identifier: GPL-3.0-or-later
// White balance in the camera's colour: correlated colour temperature and tint to and from
// xy chromaticity (along the Planckian locus in the CIE 1960 uv plane), and white points to and
// from camera neutrals through the camera's XYZ-to-camera matrix.
#pragma once

#include <array>
#include <optional>

struct RawChromaticity {
  double x = 0;
  double y = 0;
};

struct RawTemperature {
  double temperature = 0;  // kelvin
  double tint = 0;         // positive towards magenta
};

// The temperature whose locus point lies nearest to the white point, and the signed distance
// from it (scaled by 3000, as DNG tints are); temperatures from 1000 to 50000 K.
RawTemperature RawTemperatureOfXy(RawChromaticity white);
// The white point of a temperature and tint.
RawChromaticity RawXyOfTemperature(RawTemperature temperature);

using RawMatrix = std::array<std::array<double, 3>, 3>;

// The camera's response to a white point: XYZ (Y = 1) through the XYZ-to-camera matrix.
std::array<double, 3> RawCameraNeutral(const RawMatrix& xyz_to_camera, RawChromaticity white);
// The white point whose camera response is the neutral; none for a matrix without inverse or a
// neutral outside the visible colours.
std::optional<RawChromaticity> RawWhiteOfNeutral(const RawMatrix& xyz_to_camera, const std::array<double, 3>& neutral);
