// SPDX-License-Identifier: GPL-3.0-or-later
// The tiled image engine's global size configuration and its resampling tables.
#pragma once

#include <cstdint>

class CTIESizeConfig {
 public:
  // Frees the aligned resampling and lookup tables; each freed pointer is cleared, so a
  // second call does nothing.
  static void FreeTables();

 private:
  static int32_t* resample_table_;
  static uint8_t* lookup_table_;
};
