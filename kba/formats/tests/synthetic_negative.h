// SPDX-License-Identifier: GPL-3.0-or-later
// A synthetic camera negative for the DNG writer: RGGB filters over the whole picture, a
// 12-bit camera's black and white levels, its colour matrix and a daylight white balance. The
// samples (and a preview) are the caller's.
#pragma once

#include <cstdint>
#include <string>

#include "kba/formats/dng_writer.h"
#include "kba/kim_streams.h"

namespace raw_test {

inline DngNegative WholeMosaic(int width, int height, const std::string& model) {
  DngNegative negative;
  negative.width = width;
  negative.height = height;
  negative.data.resize(static_cast<size_t>(width) * height);
  negative.cfaPattern = {0, 1, 1, 2};
  negative.activeArea = {0, 0, static_cast<uint32_t>(height), static_cast<uint32_t>(width)};
  negative.defaultCrop = {0, 0, static_cast<double>(width), static_cast<double>(height)};
  negative.black = {256};
  negative.white = 4095;
  negative.colorMatrix = {0.6461, -0.1164, -0.0857, -0.3825, 1.1597, 0.2534, -0.0416, 0.154, 0.6039};
  negative.asShotNeutral = {0.5, 1, 0.625};
  negative.make = "Kelvo";
  negative.model = model;
  return negative;
}

// Writes the negative as a DNG file at `path`; whether the whole file was written.
inline bool WriteNegativeFile(const DngNegative& negative, const wchar_t* path) {
  tagSTREAMCB stream{};
  if (!KimOpenFileStream(path, L"w+b", 0, &stream, 0)) return false;
  const bool written = DngWrite(&stream, negative) == 0;
  KimCloseFileStream(&stream, 0);
  return written;
}

}  // namespace raw_test
