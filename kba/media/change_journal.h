// SPDX-License-Identifier: GPL-3.0-or-later
// The folder change journal, shared by the exported notifications and the directory-change
// monitors.
//
// The journal is one file of fixed-width UTF-16LE records, appended in order by any thread
// of any process. Appends are ordered by an exclusive open-file-description lock on the
// range they write, starting at the end of the file; a reader takes a shared lock on the
// range it reads, so it waits for the writers of that range and never holds up a writer.
// Listeners hold a shared lock on the presence byte; a writer that can lock that byte
// exclusively knows that nobody listens, removes the file and drops its records.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "kba/change_journal.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

constexpr size_t kJournalRecordUnits = 284;
constexpr size_t kJournalRecordBytes = kJournalRecordUnits * 2;
static_assert(sizeof(KluJournalRecord) == kJournalRecordBytes);

// The byte that every listener holds a shared lock on while it reads the journal.
constexpr int64_t kJournalPresenceByte = INT64_MAX;

// The journal's path in a buffer of 260 characters: "$XDG_RUNTIME_DIR/kelvo/" (else the
// temporary folder) and the journal's name. False when the path does not fit.
bool KluJournalGetFilePath(wchar_t* buffer);

// A record read back. A '*' stands for NUL in the file, so each field ends at its first '*'.
struct KluJournalEntry {
  std::wstring operation;  // four letters
  std::wstring scheme;     // seven characters
  std::wstring subject;    // at most 259 characters
  DWORD tick = 0;
};

// A listener's hold on the journal: the file open with a shared lock on the presence byte,
// and the position up to which it has read. It sees only records appended after it opened.
class KluJournalListener {
 public:
  // Removes a journal that nobody holds, then opens the journal (creating it and its folder
  // when missing) and takes the presence lock. Null when the journal cannot be opened.
  static std::unique_ptr<KluJournalListener> Open();
  KluJournalListener(const KluJournalListener&) = delete;
  KluJournalListener& operator=(const KluJournalListener&) = delete;
  // Closes the journal and removes it when no other listener holds it.
  ~KluJournalListener();

  // Appends the records written since the last read, oldest first, waiting for writers that
  // still append into that range: S_OK with records, S_FALSE with none, E_FAIL. A damaged
  // stretch (a write that failed half way) is skipped up to the next whole record.
  HRESULT Read(std::vector<KluJournalEntry>& entries);
  // Drops every record written so far.
  void SkipToEnd();
  // The journal file's last-write time, and setting it.
  bool LastWrite(timespec& time) const;
  bool SetLastWrite(const timespec& time);

 private:
  KluJournalListener(int fd, std::string path, int64_t position);
  // Decodes the whole records of carry_ and keeps the bytes of an incomplete one.
  void DecodeCarried(std::vector<KluJournalEntry>& entries);

  int fd_;
  std::string path_;
  int64_t position_;   // the end of what was read
  std::string carry_;  // bytes read that do not yet make a whole record
};
