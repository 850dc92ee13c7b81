// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/older_forms.h"

#include <algorithm>
#include <limits>

int32_t KimOlderFileLength(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long length = std::ftell(file);
  if (length < 0) return 0;
  return static_cast<int32_t>(std::min<long>(length, std::numeric_limits<int32_t>::max()));
}

WORD KimOlderCode(int32_t code) {
  switch (code) {
    case kKbaOk: return KIM_OLD_OK;
    case kKbaReadError: return KIM_OLD_READ_ERROR;
    case kKbaOutOfMemory: return KIM_OLD_NO_MEMORY;
    case kKbaWriteError: return KIM_OLD_WRITE_ERROR;
    case kKbaCancelled: return KIM_OLD_CANCELLED;
    default: return KIM_OLD_WRONG_FORMAT;
  }
}
