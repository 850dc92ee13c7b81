// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the BMI information reader and row-by-row loader over a callback
// stream, for both images, with a row sink that takes rows of the size the record states.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kba/formats/bmi_codec.h"
#include "kba/formats/tests/memory_stream.h"
#include "kba/imageops/transparency.h"
#include "kba/kim/image_object.h"

namespace {

// Reads every byte of the row the record promises, as a real sink copies it.
WORD TakeRow(tagKimFileRecord* record, const BYTE* row, int32_t row_from_top) {
  if (row_from_top < 0 || row_from_top >= record->height) __builtin_trap();
  const int64_t length = KimFileRecordRowLength(record->width, record->bitsPerPixel);
  volatile BYTE sum = 0;
  for (int64_t i = 0; i < length; ++i) sum = static_cast<BYTE>(sum + row[i]);
  return KIM_OLD_OK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryStream source(std::string(reinterpret_cast<const char*>(data), size));
  for (int16_t index = 0; index < 2; ++index) {
    source.set_position(0);
    tagKimFileRecord record{};
    record.imageIndex = index;
    tagKimTransparentKey keys[kKimMaxColorKeys] = {};
    int key_count = 0;
    if (KimGetInfoBMICallback(&record, source.stream(), keys, &key_count) != KIM_OLD_OK) return 0;
    source.set_position(0);
    record.rowSink = &TakeRow;
    KimLoadBMIFromCallback(&record, source.stream(), nullptr, keys, &key_count);
  }
  return 0;
}
