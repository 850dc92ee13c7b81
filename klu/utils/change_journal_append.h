// SPDX-License-Identifier: GPL-3.0-or-later
// Appending to the folder change journal, the file through which the suite's processes tell
// each other about changed files and folders. The record format and the writer are the
// support library's own (kba/change_journal.h): one implementation serves both.
#pragma once

#include "kba/change_journal.h"
#include "platform/win/types.h"

// Builds one record per path (paths is one path, or with isList a double-zero list) with the
// four-letter code ("chng") and the seven-character scheme ("file://"), one tick for the call.
// With records they are added to that group and nothing is written; otherwise they are
// written at once. Null or empty paths: nothing.
void AppendJournalRecords(const wchar_t* paths, BOOL isList, const wchar_t* code, const wchar_t* scheme,
                          KluJournalTransaction* records);
// Appends the group's records to the journal: S_OK, S_FALSE (none, or nobody listens),
// E_NOTIMPL (4 GiB or more) or E_FAIL.
HRESULT WriteJournalRecords(const KluJournalTransaction& records);
