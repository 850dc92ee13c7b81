// SPDX-License-Identifier: GPL-3.0-or-later
// Posting records to the folder change journal. Each append opens its own description of
// the file, so the byte-range locks order appends between threads and processes alike.
#include "kba/media/change_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kba/media/util.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"

namespace {

constexpr size_t kPathCapacity = 260;
constexpr wchar_t kJournalName[] = L"{646C2AAE-2BE6-404d-A622-CA1B07A7B497}.kelvo-change-journal";
constexpr size_t kSubjectUnit = 12;
constexpr size_t kSubjectCapacity = 260;  // units 12-271, the last always NUL
constexpr size_t kTickUnit = 272;
constexpr int kOpenAttempts = 3;

constexpr char16_t kRemove[] = u"remf";
constexpr char16_t kChange[] = u"chng";
constexpr char16_t kFileScheme[] = u"file://";

// The folder for runtime files: "$XDG_RUNTIME_DIR/kelvo", else the temporary folder.
std::wstring RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return kp::Utf8ToWide(runtime) + L"/kelvo";
  const char* temp = std::getenv("TMPDIR");
  return kp::Utf8ToWide(temp && *temp ? temp : "/tmp");
}

void CopyUnits(KluJournalRecord& record, size_t at, std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) record[at + i] = text[i];
}

// The subject as at most 259 UTF-16 units, never ending in half a surrogate pair.
std::u16string BoundedSubject(const wchar_t* subject) {
  std::u16string units = kp::WideToUtf16(subject);
  if (units.size() < kSubjectCapacity) return units;
  units.resize(kSubjectCapacity - 1);
  if (units.back() >= 0xD800 && units.back() < 0xDC00) units.pop_back();
  return units;
}

KluJournalRecord MakeRecord(const wchar_t* subject, std::u16string_view operation, std::u16string_view scheme,
                            DWORD tick) {
  KluJournalRecord record;
  record.fill(u' ');
  CopyUnits(record, 0, operation);
  record[4] = u',';
  CopyUnits(record, 5, scheme);
  const std::u16string text = BoundedSubject(subject);
  std::fill_n(record.begin() + kSubjectUnit, kSubjectCapacity, u'\0');
  CopyUnits(record, kSubjectUnit, text);
  constexpr char16_t kHex[] = u"0123456789ABCDEF";
  for (size_t i = 0; i < 8; ++i) record[kTickUnit + i] = kHex[(tick >> (28 - 4 * i)) & 0xF];
  record[282] = u'\r';
  record[283] = u'\n';
  std::replace(record.begin(), record.end(), u'\0', u'*');
  return record;
}

std::string RecordBytes(const KluJournalRecord& record) {
  std::string bytes(kJournalRecordBytes, '\0');
  for (size_t i = 0; i < record.size(); ++i) {
    bytes[2 * i] = static_cast<char>(record[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(record[i] >> 8);
  }
  return bytes;
}

class JournalFile {
 public:
  explicit JournalFile(int fd) : fd_(fd) {}
  JournalFile(const JournalFile&) = delete;
  JournalFile& operator=(const JournalFile&) = delete;
  ~JournalFile() {
    if (fd_ >= 0) close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// An open-file-description lock request on [start, start + length).
bool LockRange(int fd, short type, int64_t start, int64_t length, bool wait) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  while (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Nobody listens when the presence byte can be locked exclusively; the lock is let go.
bool SomeoneListens(int fd) {
  if (!LockRange(fd, F_WRLCK, kJournalPresenceByte, 1, false)) return true;
  LockRange(fd, F_UNLCK, kJournalPresenceByte, 1, false);
  return false;
}

bool FileSize(int fd, int64_t& size) {
  const off_t end = lseek(fd, 0, SEEK_END);
  if (end < 0) return false;
  size = end;
  return true;
}

// Locks [end of file, + bytes), retrying while another writer grew the file meanwhile.
bool LockEnd(int fd, int64_t bytes, int64_t& start) {
  for (;;) {
    if (!FileSize(fd, start)) return false;
    if (!LockRange(fd, F_WRLCK, start, bytes, true)) return false;
    int64_t now = 0;
    if (!FileSize(fd, now)) {
      LockRange(fd, F_UNLCK, start, bytes, false);
      return false;
    }
    if (now == start) return true;
    LockRange(fd, F_UNLCK, start, bytes, false);
  }
}

bool WriteRecords(int fd, std::span<const KluJournalRecord> records, int64_t position) {
  for (const KluJournalRecord& record : records) {
    const std::string bytes = RecordBytes(record);
    if (pwrite(fd, bytes.data(), bytes.size(), position) != static_cast<ssize_t>(bytes.size())) return false;
    position += kJournalRecordBytes;
  }
  return true;
}

int OpenJournal(const std::string& path) {
  int fd = -1;
  for (int attempt = 0; attempt < kOpenAttempts && fd < 0; ++attempt) {
    fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) return -1;
  }
  return fd;
}

void Notify(const wchar_t* path, int list, const char16_t* operation, KluJournalTransaction* transaction) {
  try {
    KluJournalPostRecords(path, list, operation, kFileScheme, transaction);
  } catch (...) {
    // Running out of memory drops the post; records already in a transaction stay.
  }
}

void NotifyNarrow(const char* path, const char16_t* operation) {
  if (!path || !*path) return;
  try {
    const std::wstring wide = kp::Utf8ToWide(path);
    KluJournalPostRecords(wide.c_str(), 0, operation, kFileScheme, nullptr);
  } catch (...) {
    // As above: the post is dropped.
  }
}

}  // namespace

bool KluJournalGetFilePath(wchar_t* buffer) {
  std::wstring path = RuntimeFolder();
  KdaUtilWStringAddBackslash(&path);
  path += kJournalName;
  if (path.size() >= kPathCapacity) return false;
  KdaUtilWcsCopyN(buffer, path.c_str(), kPathCapacity);
  return true;
}

void KluJournalPostRecords(const wchar_t* subject, int list, const char16_t* operation, const char16_t* scheme,
                           KluJournalTransaction* transaction) {
  if (!subject || !*subject) return;
  const DWORD tick = GetTickCount();
  std::vector<KluJournalRecord> local;
  std::vector<KluJournalRecord>& target = transaction ? transaction->records : local;
  for (const wchar_t* text = subject; *text; text = KdaUtilNextMultiString(text)) {
    target.push_back(MakeRecord(text, operation, scheme, tick));
    if (!list) break;
  }
  if (!transaction) KluJournalAppend(local);
}

HRESULT KluJournalAppend(std::span<const KluJournalRecord> records) {
  if (records.empty()) return S_FALSE;
  wchar_t path[kPathCapacity];
  if (!KluJournalGetFilePath(path)) return E_FAIL;
  const uint64_t bytes = uint64_t{records.size()} * kJournalRecordBytes;
  if (bytes > UINT32_MAX) return E_NOTIMPL;
  const std::string narrow = kp::WideToUtf8(path);
  const JournalFile file(OpenJournal(narrow));
  if (file.fd() < 0) return errno == ENOENT ? S_FALSE : E_FAIL;
  if (!SomeoneListens(file.fd())) {
    unlink(narrow.c_str());
    return S_FALSE;
  }
  int64_t start = 0;
  if (!LockEnd(file.fd(), static_cast<int64_t>(bytes), start)) return E_FAIL;
  const bool written = WriteRecords(file.fd(), records, start);
  LockRange(file.fd(), F_UNLCK, start, static_cast<int64_t>(bytes), false);
  return written ? S_OK : E_FAIL;
}

void KluJournalNotifyRemoveFileOrFolder(const wchar_t* path, int list, KluJournalTransaction* transaction) {
  Notify(path, list, kRemove, transaction);
}

void KluJournalNotifyChangeOrAddFileOrFolder(const wchar_t* path, int list, KluJournalTransaction* transaction) {
  Notify(path, list, kChange, transaction);
}

void KluJournalNotifyRemoveFileOrFolderA(const char* path) { NotifyNarrow(path, kRemove); }

void KluJournalNotifyChangeOrAddFileOrFolderA(const char* path) { NotifyNarrow(path, kChange); }

void KluJournalNotifyFlushTransaction(KluJournalTransaction* transaction) {
  if (!transaction || transaction->records.empty()) return;
  KluJournalAppend(transaction->records);
  transaction->records.clear();
}

void KluJournalNotifyClearTransactionBuffer(KluJournalTransaction* transaction) {
  if (transaction) transaction->records.clear();
}
