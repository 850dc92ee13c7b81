// SPDX-License-Identifier: GPL-3.0-or-later
// Text helpers of the support library.
#pragma once

#include <cstdint>

#include "kba/export.h"

namespace Kba {

// The unit of a file-size text: automatic picks the largest of bytes, kB, MB and GB that
// leaves a value of at most 1024 and shows one decimal; the others fix the unit and show
// the remainder in 1024ths. Any other value behaves like FileSizeGigabytes.
enum FileSizeFormatMode : int32_t {
  FileSizeAutomatic = 0,
  FileSizeBytes = 1,
  FileSizeKilobytes = 2,
  FileSizeMegabytes = 3,
  FileSizeGigabytes = 4,
};

// Writes the size as text (at most size characters) and returns its length; with_unit
// appends the unit name from unit-name set 0 or 1; bytes_out, when given, receives the
// number of bytes the text stands for.
KBA_API int GenerateFileSizeTextW(int64_t value, wchar_t* buffer, int size, int with_unit,
                                  FileSizeFormatMode mode, int unit_set, int64_t* bytes_out);

}  // namespace Kba
