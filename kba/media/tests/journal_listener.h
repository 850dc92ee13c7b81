// SPDX-License-Identifier: GPL-3.0-or-later
// A listening folder view for tests of the change journal, and a reader of its records.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/media/change_journal.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace kelvo::test {

inline std::filesystem::path JournalPath() {
  wchar_t path[260];
  EXPECT_TRUE(KluJournalGetFilePath(path));
  return std::filesystem::path(kp::WideToUtf8(path));
}

// A folder view that listens: it holds the journal open with a shared lock on the presence byte.
class Listener {
 public:
  Listener() {
    // The runtime folder is private, as the library makes it: named mutexes refuse any other.
    mkdir(JournalPath().parent_path().c_str(), 0700);
    fd_ = open(JournalPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kJournalPresenceByte;
    lock.l_len = 1;
    EXPECT_EQ(fcntl(fd_, F_OFD_SETLK, &lock), 0);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  ~Listener() { close(fd_); }

 private:
  int fd_ = -1;
};

struct Record {
  std::wstring operation;
  std::wstring scheme;
  std::wstring subject;
  std::wstring tick;
  std::wstring line;  // the whole record as text
};

// The journal's records as a reader sees them ('*' read back as NUL ends the subject).
inline std::vector<Record> ReadJournal() {
  const std::string bytes = kelvo::test::ReadFileBytes(JournalPath());
  EXPECT_EQ(bytes.size() % kJournalRecordBytes, 0u);
  std::vector<Record> records;
  for (size_t at = 0; at + kJournalRecordBytes <= bytes.size(); at += kJournalRecordBytes) {
    const std::wstring line = kp::Utf16LEBytesToWide(bytes.data() + at, kJournalRecordBytes);
    EXPECT_EQ(line.size(), kJournalRecordUnits);
    const std::wstring subject = line.substr(12, 260);
    records.push_back({line.substr(0, 4), line.substr(5, 7), subject.substr(0, subject.find(L'*')),
                       line.substr(272, 8), line});
  }
  return records;
}

}  // namespace kelvo::test
