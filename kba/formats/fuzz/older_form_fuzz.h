// SPDX-License-Identifier: GPL-3.0-or-later
// The body of the fuzz targets of older row-by-row readers: the information reader and the
// loader over the current callback stream, with a row sink that reads every byte of the row
// the record promises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kba/formats/codec_contract.h"
#include "kba/formats/tests/memory_stream.h"
#include "kba/kim/current_stream.h"

inline WORD FuzzTakeRow(tagKimFileRecord* record, const BYTE* row, int32_t row_from_top) {
  if (row_from_top < 0 || row_from_top >= record->height) __builtin_trap();
  const int64_t length = KimFileRecordRowLength(record->width, record->bitsPerPixel);
  volatile BYTE sum = 0;
  for (int64_t i = 0; i < length; ++i) sum = static_cast<BYTE>(sum + row[i]);
  return KIM_OLD_OK;
}

inline int FuzzOlderReader(KimInfoReader info, KimPathLoader load, const uint8_t* data, size_t size) {
  MemoryStream source(std::string(reinterpret_cast<const char*>(data), size));
  KimSetCurrentCallbackStream(source.stream());
  tagKimFileRecord record{};
  // The loader is only given what a caller gives it: records of a size it could allocate.
  if (info(&record, nullptr, 0) == KIM_OLD_OK && record.width > 0 && record.height > 0 &&
      KimFileRecordRowLength(record.width, record.bitsPerPixel) * record.height <= (int64_t{64} << 20)) {
    source.set_position(0);
    record.rowSink = &FuzzTakeRow;
    load(&record, nullptr, 0, nullptr);
  }
  KimClearCurrentStreams();
  return 0;
}
