// SPDX-License-Identifier: GPL-3.0-or-later
// The lists of formats offered for opening and saving, and the names and extensions of
// formats that callers show or save under.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "kba/kim/format_table.h"
#include "kba/kim/operating_mode.h"
#include "kba/kim_formats.h"
#include "kba/runtime/library_frame.h"
#include "platform/win/buffer_copy.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"

namespace {

// Room of the caller's buffer of GetFormatExtension.
constexpr size_t kExtensionBufferLength = 256;
// Format ids that the shell-name lookup accepts.
constexpr UINT kLowestShellFormatId = 10;
constexpr UINT kHighestShellFormatId = 999;

const KimFormatEnumRecord* ListEntry(std::span<const int> rows, int index) {
  if (index < 0 || static_cast<size_t>(index) >= rows.size()) return nullptr;
  return &KimFormatDescription(rows[static_cast<size_t>(index)]);
}

int CopyEntry(std::span<const int> rows, int index, KimFormatEnumRecord* record) {
  const KimFormatEnumRecord* entry = ListEntry(rows, index);
  if (!entry || !record) return 0;
  *record = *entry;
  return 1;
}

int CopyEntryNarrow(std::span<const int> rows, int index, KimFormatEnumRecordA* record) {
  const KimFormatEnumRecord* entry = ListEntry(rows, static_cast<int16_t>(index));
  if (!entry || !record) return 0;
  kp::CopyTerminatedUtf8(kp::WideToUtf8(entry->extension), record->extension, std::size(record->extension));
  record->format_id = entry->format_id;
  kp::CopyTerminatedUtf8(kp::WideToUtf8(entry->name), record->name, std::size(record->name));
  return 1;
}

}  // namespace

WORD KIMCountImportFormats() { return static_cast<WORD>(KimGetImportFormatRows().size()); }

WORD KIMCountExportFormats() { return static_cast<WORD>(KimGetExportFormatRows().size()); }

int KIMEnumerateImportFormatsW(int index, KimFormatEnumRecord* record) {
  return CopyEntry(KimGetImportFormatRows(), index, record);
}

int KIMEnumerateExportFormatsW(int index, KimFormatEnumRecord* record) {
  return CopyEntry(KimGetExportFormatRows(), index, record);
}

int KIMEnumerateImportFormats(int index, KimFormatEnumRecordA* record) {
  return CopyEntryNarrow(KimGetImportFormatRows(), index, record);
}

int KIMEnumerateExportFormats(int index, KimFormatEnumRecordA* record) {
  return CopyEntryNarrow(KimGetExportFormatRows(), index, record);
}

int GetFormatExtension(UINT format_id, wchar_t* extension) {
  if (!extension) return 0;
  extension[0] = L'\0';
  const auto rows = KimGetExportFormatRows();
  const auto found = std::find_if(rows.begin(), rows.end(),
                                  [format_id](int row) { return KimFormatRows()[static_cast<size_t>(row)].format_id == format_id; });
  if (found == rows.end()) return 0;
  kp::CopyTerminated(KimFormatRows()[static_cast<size_t>(*found)].extension, extension, kExtensionBufferLength);
  return 1;
}

int KIMGetFormatNameForShell(UINT format_id, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::memset(buffer, 0, static_cast<size_t>(size));
  if (format_id < kLowestShellFormatId || format_id > kHighestShellFormatId) return 0;
  const KimFormatRow* row = KimFirstFormatRow(format_id);
  if (!row) return 0;
  LoadStringA(KbaGetResourceModule(), row->shell_name_text_id, buffer, size);
  buffer[size - 1] = '\0';
  return 1;
}
