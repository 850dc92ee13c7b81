// SPDX-License-Identifier: GPL-3.0-or-later
// The 12-byte colour of styles, records and the page setup: colour type, value in that model,
// palette reference.
#pragma once

#include <cstdint>

struct tagCOLORDATALITE {
  uint32_t type;
  uint32_t value;
  uint32_t palette;
};
static_assert(sizeof(tagCOLORDATALITE) == 12);
