// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the record conversions, as a package's packets or a caller's
// run-time record would come: the first byte chooses the form, the rest is the record. A
// conversion reads nothing outside the record; a record it gives is converted once more, the
// other way.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vexport/plugins/record_translation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto from = data[0] & 1 ? vexport::RecordForm::kRunTime : vexport::RecordForm::kStored;
  std::vector<uint8_t> record(data + 1, data + size);
  uint8_t* translated = vexport::TranslateRecord(record.data(), record.size(), from);
  if (!translated) return 0;
  uint32_t length = 0;
  std::memcpy(&length, translated, 4);
  std::vector<uint8_t> copy(translated, translated + length);
  vexport::FreeTranslatedRecord(translated);
  const auto back = from == vexport::RecordForm::kStored ? vexport::RecordForm::kRunTime : vexport::RecordForm::kStored;
  vexport::FreeTranslatedRecord(vexport::TranslateRecord(copy.data(), copy.size(), back));
  return 0;
}
