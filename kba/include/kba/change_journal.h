// SPDX-License-Identifier: GPL-3.0-or-later
// Posting to the folder change journal: every writer of the suite reports the files and
// folders it changed, so that open folder views learn of it. Posts are dropped silently
// while no folder view listens.
#pragma once

#include <array>
#include <vector>

#include "kba/export.h"

// One journal record: 284 UTF-16 code units (568 bytes in the file).
using KluJournalRecord = std::array<char16_t, 284>;

// A caller's group of records that is published at once.
struct KluJournalTransaction {
  std::vector<KluJournalRecord> records;
};

// Report that the file or folder was removed, or was changed or added. With `list` nonzero
// the path is a double-zero list and one record is made per string. With a transaction the
// records go into it instead of the journal. A null or empty path posts nothing.
extern "C" KBA_API void KluJournalNotifyRemoveFileOrFolder(const wchar_t* path, int list,
                                                           KluJournalTransaction* transaction);
extern "C" KBA_API void KluJournalNotifyChangeOrAddFileOrFolder(const wchar_t* path, int list,
                                                                KluJournalTransaction* transaction);
// The same for one UTF-8 path, written at once.
extern "C" KBA_API void KluJournalNotifyRemoveFileOrFolderA(const char* path);
extern "C" KBA_API void KluJournalNotifyChangeOrAddFileOrFolderA(const char* path);

// Writes a transaction's records to the journal in one append and empties it, whatever the
// result; an empty transaction is left alone.
extern "C" KBA_API void KluJournalNotifyFlushTransaction(KluJournalTransaction* transaction);
// Empties a transaction without writing it.
extern "C" KBA_API void KluJournalNotifyClearTransactionBuffer(KluJournalTransaction* transaction);
