// SPDX-License-Identifier: GPL-3.0-or-later
// Posting to the folder change journal: every writer of the suite reports the files and
// folders it changed, so that open folder views learn of it. Posts are dropped silently
// while no folder view listens.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "kba/export.h"
#include "platform/com/hresult.h"

// One journal record: 284 UTF-16 code units (568 bytes in the file).
using KluJournalRecord = std::array<char16_t, 284>;

// A caller's group of records that is published at once.
struct KluJournalTransaction {
  std::vector<KluJournalRecord> records;
};

// Report that the file or folder was removed, changed or added, is to be checked again, or
// is to be checked again with everything below it. With `list` nonzero the path is a
// double-zero list and one record is made per string. With a transaction the records go
// into it instead of the journal. A null or empty path posts nothing.
extern "C" KBA_API void KluJournalNotifyRemoveFileOrFolder(const wchar_t* path, int list,
                                                           KluJournalTransaction* transaction);
extern "C" KBA_API void KluJournalNotifyChangeOrAddFileOrFolder(const wchar_t* path, int list,
                                                                KluJournalTransaction* transaction);
extern "C" KBA_API void KluJournalNotifyValidateFileOrFolder(const wchar_t* path, int list,
                                                             KluJournalTransaction* transaction);
extern "C" KBA_API void KluJournalNotifyValidatePathBranch(const wchar_t* path, int list,
                                                           KluJournalTransaction* transaction);
// Report one rename as two records with one tick (old name, then new name); both paths must
// be non-empty.
extern "C" KBA_API void KluJournalNotifyRenameFileOrFolder(const wchar_t* oldPath, const wchar_t* newPath,
                                                           KluJournalTransaction* transaction);
// The same for one UTF-8 path, written at once.
extern "C" KBA_API void KluJournalNotifyRemoveFileOrFolderA(const char* path);
extern "C" KBA_API void KluJournalNotifyChangeOrAddFileOrFolderA(const char* path);

// Report that entries left the catalogue index, changed or were added, or that the index
// view must be refreshed. The text is the catalogue's own and is passed through unread.
extern "C" KBA_API void KluJournalNotifyRemoveIndex(const wchar_t* text, int list, KluJournalTransaction* transaction);
extern "C" KBA_API void KluJournalNotifyChangeOrAddIndex(const wchar_t* text, int list,
                                                         KluJournalTransaction* transaction);
extern "C" KBA_API void KluJournalNotifyRefreshIndex(const wchar_t* text, int list, KluJournalTransaction* transaction);
// Report that the favourite folders changed.
extern "C" KBA_API void KluJournalNotifyValidateFavorites(KluJournalTransaction* transaction);

// Writes a transaction's records to the journal in one append and empties it, whatever the
// result; an empty transaction is left alone.
extern "C" KBA_API void KluJournalNotifyFlushTransaction(KluJournalTransaction* transaction);
// Empties a transaction without writing it.
extern "C" KBA_API void KluJournalNotifyClearTransactionBuffer(KluJournalTransaction* transaction);

// Builds the records of one call (one per string with `list`, one tick for all) and appends
// them to the transaction, or writes them at once without one.
KBA_API void KluJournalPostRecords(const wchar_t* subject, int list, const char16_t* operation,
                                   const char16_t* scheme, KluJournalTransaction* transaction);

// Appends the records whole at the end of the journal: S_OK, S_FALSE when there are none
// or nobody listens, E_NOTIMPL above 4 GiB, E_FAIL on any other failure.
KBA_API HRESULT KluJournalAppend(std::span<const KluJournalRecord> records);
