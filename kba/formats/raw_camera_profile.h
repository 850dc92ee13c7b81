// SPDX-License-Identifier: GPL-3.0-or-later
// A camera profile file: a TIFF-structured file with its own header number ("IIRC" or "MMCR")
// whose first directory holds the profile's tags: its name, one or two XYZ-to-camera colour
// matrices with their calibration illuminants, forward matrices, a hue/saturation map and a
// look table. And the weight that the white's colour temperature gives each of the two
// calibrations, and the change of a linear ProPhoto render that developing with the profile's
// matrices instead of the photo's own makes.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "kba/formats/codec_stream.h"
#include "kba/formats/raw_colour.h"

struct RawProfileTable {
  std::array<uint32_t, 3> dims{};  // hue, saturation and value divisions
  std::vector<float> data;         // three floats (hue shift, saturation and value scales) an entry
  bool srgb_values = false;        // the value axis is indexed through the sRGB curve
};

struct RawCameraProfile {
  std::wstring name;
  int matrix_count = 0;               // colour matrices, 1 or 2
  std::array<RawMatrix, 2> colour{};  // XYZ to camera
  std::array<int, 2> illuminant{};    // EXIF light source codes, 0 when unknown
  int forward_count = 0;
  std::array<RawMatrix, 2> forward{};  // white-balanced camera to XYZ D50
  std::array<RawProfileTable, 2> hue_sat{};
  RawProfileTable look{};
};

// The profile in the stream; none for a file that is not a three-colour camera profile (another
// header, no first colour matrix, a matrix, map or table of the wrong size).
std::optional<RawCameraProfile> ReadRawCameraProfile(CodecStream& stream);

// The colour temperature of an EXIF light source in kelvin; 0 for an unknown one.
double RawLightSourceTemperature(int light_source);

// The weight of the profile's first calibration at a colour temperature, the second taking the
// rest: linear in the inverse temperature between the two illuminants' temperatures, the
// nearer one alone outside them; 1 for a profile of one calibration or with an unknown or
// repeated illuminant.
double RawProfileWeight(const RawCameraProfile& profile, double temperature);

// The matrix that takes a linear ProPhoto render made through the XYZ-to-camera matrix `own`,
// white balanced to `white`, to the render through the profile with the same white: through
// its forward matrices when it has them (white-balanced camera to XYZ D50), else its colour
// matrices, the two of each blended by `weight`.
std::optional<RawMatrix> RawProfileChange(const RawMatrix& own, const RawCameraProfile& profile, double weight,
                                          RawChromaticity white);
