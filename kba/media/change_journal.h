// SPDX-License-Identifier: GPL-3.0-or-later
// The writing side of the folder change journal, shared by the exported notifications.
//
// The journal is one file of fixed-width UTF-16LE records, appended in order by any thread
// of any process. Appends are ordered by an exclusive open-file-description lock on the
// range they write, starting at the end of the file. Listeners hold a shared lock on the
// presence byte; a writer that can lock that byte exclusively knows that nobody listens,
// removes the file and drops its records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "kba/change_journal.h"
#include "platform/com/hresult.h"

constexpr size_t kJournalRecordUnits = 284;
constexpr size_t kJournalRecordBytes = kJournalRecordUnits * 2;
static_assert(sizeof(KluJournalRecord) == kJournalRecordBytes);

// The byte that every listener holds a shared lock on while it reads the journal.
constexpr int64_t kJournalPresenceByte = INT64_MAX;

// The journal's path in a buffer of 260 characters: "$XDG_RUNTIME_DIR/kelvo/" (else the
// temporary folder) and the journal's name. False when the path does not fit.
bool KluJournalGetFilePath(wchar_t* buffer);

// Builds the records of one call (one per string with `list`, one tick for all) and appends
// them to the transaction, or writes them at once without one.
void KluJournalPostRecords(const wchar_t* subject, int list, const char16_t* operation, const char16_t* scheme,
                           KluJournalTransaction* transaction);

// Appends the records whole at the end of the journal: S_OK, S_FALSE when there are none
// or nobody listens, E_NOTIMPL above 4 GiB, E_FAIL on any other failure.
HRESULT KluJournalAppend(std::span<const KluJournalRecord> records);
