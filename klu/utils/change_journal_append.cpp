// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/change_journal_append.h"

#include <algorithm>
#include <string>

#include "kba/media_util.h"

namespace {

// A field text in the journal's UTF-16 form; only the first `limit` characters count.
std::u16string Field(const wchar_t* text, size_t limit) {
  std::u16string field;
  for (size_t i = 0; text && text[i] && i < limit; ++i) field.push_back(static_cast<char16_t>(text[i]));
  return field;
}

}  // namespace

void AppendJournalRecords(const wchar_t* paths, BOOL isList, const wchar_t* code, const wchar_t* scheme,
                          KluJournalTransaction* records) {
  if (!paths || !*paths) return;
  try {
    if (records) {
      const size_t count = isList ? static_cast<size_t>(KdaUtilMultiStringCount(paths)) : 1;
      records->records.reserve(records->records.size() + std::max<size_t>(count, 128));
    }
    KluJournalPostRecords(paths, isList ? 1 : 0, Field(code, 4).c_str(), Field(scheme, 7).c_str(), records);
  } catch (...) {
    // Running out of memory loses the report, never the caller's work.
  }
}

HRESULT WriteJournalRecords(const KluJournalTransaction& records) { return KluJournalAppend(records.records); }
