// SPDX-License-Identifier: GPL-3.0-or-later
// A camera profile file: a TIFF-structured file with its own header number ("IIRC" or "MMCR")
// whose first directory holds the profile's tags: its name, one or two XYZ-to-camera colour
// matrices with their calibration illuminants, forward matrices, a hue/saturation map and a
// look table. And the change of a linear ProPhoto render that developing with the profile's
// colour matrix instead of the photo's own makes.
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

  // The colour matrix of daylight (D65) when the profile has one, else its first.
  const RawMatrix& DaylightMatrix() const;
};

// The profile in the stream; none for a file that is not a three-colour camera profile (another
// header, no first colour matrix, a matrix, map or table of the wrong size).
std::optional<RawCameraProfile> ReadRawCameraProfile(CodecStream& stream);

// The matrix that takes a linear ProPhoto render made through the XYZ-to-camera matrix `own`,
// white balanced to `white`, to the render through `profile` with the same white.
std::optional<RawMatrix> RawProfileChange(const RawMatrix& own, const RawMatrix& profile, RawChromaticity white);
