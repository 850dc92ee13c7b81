// SPDX-License-Identifier: GPL-3.0-or-later
// Scans arbitrary bytes as a PDF file and resolves and expands every dictionary value, as the
// image extraction does; checks that rows lie inside the file and that expansions stay bounded.
#include <cstddef>
#include <cstdint>

#include "klu/acquire/pdf/fuzz/fuzz_file.h"
#include "klu/acquire/pdf/pdf_object_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzFile file(data, size);
  CPDFObjectReader reader;
  if (!reader.OpenPDFObjectReader(file.Path(), nullptr)) return 0;
  reader.IsPDFEncrypted();
  reader.ScanPDFObjects();
  for (size_t i = 0; i < reader.RowCount(); ++i) {
    const PDFObjectEntry& row = reader.Row(i);
    if (row.headerOffset < 0 || row.headerOffset >= static_cast<int64_t>(size)) __builtin_trap();
    if (row.streamOffset < 0 || row.streamOffset > static_cast<int64_t>(size)) __builtin_trap();
    if (!row.dictionary) continue;
    for (const char* key : {"/Width", "/Length", "/ColorSpace", "/Filter", "/DecodeParms"}) {
      const std::string& value = row.dictionary->Get(key);
      const auto resolved = reader.ResolvePDFValue(value);
      if (!resolved) continue;
      const auto expanded = reader.ExpandPDFReferences(*resolved);
      if (expanded && expanded->size() > CPDFObjectReader::kMaxExpandedSize) __builtin_trap();
      GetIndexedColorCount(*resolved);
      FindLastPDFReference(*resolved);
      reader.FindPDFObject(*resolved);
    }
  }
  return 0;
}
