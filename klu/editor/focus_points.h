// SPDX-License-Identifier: GPL-3.0-or-later
// The camera's autofocus points as rectangles over the image: read from the newer autofocus
// record, else the older one, else the in-focus bits of the fixed 45-point layout, each record
// used only when its size holds every field it names.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/win/types.h"

// What the layouts are read from: the document's size, whether it comes from a camera RAW file,
// the EXIF and the camera's own orientation values and the three records (empty: missing).
struct SFocusPointRecords {
  int width = 0, height = 0;
  bool raw = false;
  std::optional<int> exifOrientation, cameraOrientation;
  std::vector<BYTE> newer, older, fixed45;
};

// One point's rectangle in client coordinates and whether it was in focus.
struct SFocusPointRect {
  RECT rect;
  bool inFocus;
};

// The rectangles over the image rectangle (client coordinates, right and bottom inclusive);
// empty when no record applies.
std::vector<SFocusPointRect> LayoutFocusPoints(const SFocusPointRecords& records, const RECT& image);
