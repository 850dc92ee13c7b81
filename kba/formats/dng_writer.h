// SPDX-License-Identifier: GPL-3.0-or-later
// The DNG writer: a raw negative written as a DNG 1.4 file through libtiff, a reduced RGB
// preview in the first directory and the raw image, as lossless JPEG tiles, in its
// sub-directory.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kba/kim.h"

class CExifData;
struct tagSTREAMCB;

// What a DNG file says about its raw image.
struct DngNegative {
  // The stored frame: `samples` values a pixel (1 for a colour-filter mosaic, 3 for linear
  // raw), row after row from the top, `width` x `samples` values a row.
  int width = 0;
  int height = 0;
  int samples = 1;
  std::vector<uint16_t> data;
  // The colour of each position of the repeating filter pattern (0 red, 1 green, 2 blue),
  // row after row; only for a mosaic.
  int cfaRows = 2;
  int cfaColumns = 2;
  std::vector<uint8_t> cfaPattern;
  // The part of the frame that holds picture (top, left, bottom, right), and inside it the
  // picture's default crop (left, top, width, height).
  std::array<uint32_t, 4> activeArea{};
  std::array<double, 4> defaultCrop{};
  std::array<double, 2> defaultScale{1, 1};
  // The black level of each position of a `blackRows` x `blackColumns` pattern (for linear
  // raw: of each sample), and the white level.
  int blackRows = 1;
  int blackColumns = 1;
  std::vector<double> black;
  uint32_t white = 65535;
  // XYZ to camera under the calibration illuminant (an EXIF light source; 21 is D65), and the
  // camera's response to the light of the shot.
  std::array<double, 9> colorMatrix{};
  int illuminant = 21;
  std::array<double, 3> asShotNeutral{1, 1, 1};
  int orientation = 1;  // EXIF orientation
  std::string make;
  std::string model;
  std::string uniqueCameraModel;
  // The reduced preview of the first directory (24 bits) and the source's metadata.
  HIMAGE preview = 0;
  const CExifData* exif = nullptr;
  std::vector<uint8_t> xmp;
};

// Writes the negative to the stream; 0, kKbaBadArgument for an inconsistent negative,
// kKbaCannotOpen when libtiff cannot be opened on the stream, kKbaWriteError when writing
// fails, kKbaOutOfMemory.
int32_t DngWrite(tagSTREAMCB* stream, const DngNegative& negative);
