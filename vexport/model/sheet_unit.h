// SPDX-License-Identifier: GPL-3.0-or-later
// The document's page record: document units per inch on each axis, the canvas the pages lie
// on (0..width, 0..height) and the page rectangle in it. A document unit is 1/25400 inch.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

namespace vexport {

struct CSheetUnit {
  uint32_t resolution_x = 25400;
  uint32_t resolution_y = 25400;
  int32_t width = 4242640;
  int32_t height = 3000000;
  RECT page{};
};

}  // namespace vexport
