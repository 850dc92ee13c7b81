// SPDX-License-Identifier: GPL-3.0-or-later
// Posting records to the folder change journal and reading them back. Each append and each
// listener opens its own description of the file, so the byte-range locks order appends and
// reads between threads and processes alike.
#include "kba/media/change_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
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
constexpr size_t kTailUnit = 280;
constexpr int kOpenAttempts = 3;
constexpr size_t kReadBlockBytes = 32 * kJournalRecordBytes;
constexpr std::u16string_view kRecordTail = u"  \r\n";

constexpr char16_t kRemove[] = u"remf";
constexpr char16_t kChange[] = u"chng";
constexpr char16_t kValidate[] = u"vldt";
constexpr char16_t kValidateBranch[] = u"vlpb";
constexpr char16_t kRenameSource[] = u"rens";
constexpr char16_t kRenameTarget[] = u"rend";
constexpr char16_t kFileScheme[] = u"file://";
constexpr char16_t kIndexScheme[] = u"indx://";
constexpr char16_t kFavoritesScheme[] = u"favr://";
constexpr int kFavoritesNumber = 13;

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

void Notify(const wchar_t* subject, int list, const char16_t* operation, KluJournalTransaction* transaction,
            const char16_t* scheme = kFileScheme) {
  try {
    KluJournalPostRecords(subject, list, operation, scheme, transaction);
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

// Hands the records that `build` makes to the transaction, or writes them at once without one.
template <typename Build>
void Publish(KluJournalTransaction* transaction, Build build) {
  std::vector<KluJournalRecord> local;
  build(transaction ? transaction->records : local);
  if (!transaction) KluJournalAppend(local);
}

char16_t UnitAt(const char* bytes, size_t unit) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes);
  return static_cast<char16_t>(data[2 * unit] | (data[2 * unit + 1] << 8));
}

// A record stands at bytes when its comma and its closing spaces and line end are in place.
bool IsWholeRecord(const char* bytes) {
  if (UnitAt(bytes, 4) != u',') return false;
  for (size_t i = 0; i < kRecordTail.size(); ++i) {
    if (UnitAt(bytes, kTailUnit + i) != kRecordTail[i]) return false;
  }
  return true;
}

// The units [at, at + count) up to the first '*', the journal's stand-in for NUL.
std::wstring Field(const char* bytes, size_t at, size_t count) {
  std::u16string units;
  for (size_t i = at; i < at + count && UnitAt(bytes, i) != u'*'; ++i) units.push_back(UnitAt(bytes, i));
  return kp::Utf16ToWide(units);
}

DWORD HexValue(char16_t digit) {
  if (digit >= u'0' && digit <= u'9') return digit - u'0';
  if (digit >= u'A' && digit <= u'F') return digit - u'A' + 10;
  if (digit >= u'a' && digit <= u'f') return digit - u'a' + 10;
  return 0;
}

KluJournalEntry DecodeRecord(const char* bytes) {
  KluJournalEntry entry;
  entry.operation = Field(bytes, 0, 4);
  entry.scheme = Field(bytes, 5, 7);
  entry.subject = Field(bytes, kSubjectUnit, kSubjectCapacity - 1);
  for (size_t i = 0; i < 8; ++i) entry.tick = (entry.tick << 4) | HexValue(UnitAt(bytes, kTickUnit + i));
  return entry;
}

// Removes the journal when it exists and nobody holds the presence lock.
void RemoveUnheldJournal(const std::string& path) {
  const JournalFile file(OpenJournal(path));
  if (file.fd() >= 0 && !SomeoneListens(file.fd())) unlink(path.c_str());
}

// The descriptor still names the file at the path: no writer removed it before the
// presence lock was taken.
bool IsLinked(int fd, const std::string& path) {
  struct stat opened {};
  struct stat named {};
  if (fstat(fd, &opened) != 0 || stat(path.c_str(), &named) != 0) return false;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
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
  Publish(transaction, [&](std::vector<KluJournalRecord>& target) {
    for (const wchar_t* text = subject; *text; text = KdaUtilNextMultiString(text)) {
      target.push_back(MakeRecord(text, operation, scheme, tick));
      if (!list) break;
    }
  });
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

void KluJournalNotifyValidateFileOrFolder(const wchar_t* path, int list, KluJournalTransaction* transaction) {
  Notify(path, list, kValidate, transaction);
}

void KluJournalNotifyValidatePathBranch(const wchar_t* path, int list, KluJournalTransaction* transaction) {
  Notify(path, list, kValidateBranch, transaction);
}

void KluJournalNotifyRenameFileOrFolder(const wchar_t* oldPath, const wchar_t* newPath,
                                        KluJournalTransaction* transaction) {
  if (!oldPath || !*oldPath || !newPath || !*newPath) return;
  try {
    const DWORD tick = GetTickCount();
    const KluJournalRecord pair[] = {MakeRecord(oldPath, kRenameSource, kFileScheme, tick),
                                     MakeRecord(newPath, kRenameTarget, kFileScheme, tick)};
    // Both halves or neither: appending at the end has no effect when it fails.
    Publish(transaction, [&](std::vector<KluJournalRecord>& target) {
      target.insert(target.end(), std::begin(pair), std::end(pair));
    });
  } catch (...) {
    // Running out of memory drops the post.
  }
}

void KluJournalNotifyRemoveIndex(const wchar_t* text, int list, KluJournalTransaction* transaction) {
  Notify(text, list, kRemove, transaction, kIndexScheme);
}

void KluJournalNotifyChangeOrAddIndex(const wchar_t* text, int list, KluJournalTransaction* transaction) {
  Notify(text, list, kChange, transaction, kIndexScheme);
}

void KluJournalNotifyRefreshIndex(const wchar_t* text, int list, KluJournalTransaction* transaction) {
  Notify(text, list, kValidate, transaction, kIndexScheme);
}

void KluJournalNotifyValidateFavorites(KluJournalTransaction* transaction) {
  wchar_t subject[kPathCapacity];
  KdaUtilFormatW(subject, kPathCapacity, L"klu%i", kFavoritesNumber);
  Notify(subject, 0, kValidate, transaction, kFavoritesScheme);
}

std::unique_ptr<KluJournalListener> KluJournalListener::Open() {
  wchar_t wide[kPathCapacity];
  if (!KluJournalGetFilePath(wide)) return nullptr;
  const std::string path = kp::WideToUtf8(wide);
  mkdir(std::filesystem::path(path).parent_path().c_str(), 0700);
  RemoveUnheldJournal(path);
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) continue;
    int64_t end = 0;
    if (LockRange(fd, F_RDLCK, kJournalPresenceByte, 1, true) && IsLinked(fd, path) && FileSize(fd, end)) {
      return std::unique_ptr<KluJournalListener>(new KluJournalListener(fd, path, end));
    }
    close(fd);
  }
  return nullptr;
}

KluJournalListener::KluJournalListener(int fd, std::string path, int64_t position)
    : fd_(fd), path_(std::move(path)), position_(position) {}

KluJournalListener::~KluJournalListener() {
  // Our shared presence lock turns exclusive only when no other listener holds one.
  if (LockRange(fd_, F_WRLCK, kJournalPresenceByte, 1, false)) unlink(path_.c_str());
  close(fd_);
}

HRESULT KluJournalListener::Read(std::vector<KluJournalEntry>& entries) {
  int64_t size = 0;
  if (!FileSize(fd_, size)) return E_FAIL;
  if (size <= position_) return S_FALSE;
  const int64_t start = position_;
  if (!LockRange(fd_, F_RDLCK, start, size - start, true)) return E_FAIL;
  const size_t before = entries.size();
  while (position_ < size) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(kReadBlockBytes, size - position_));
    const size_t kept = carry_.size();
    carry_.resize(kept + want);
    const ssize_t got = pread(fd_, carry_.data() + kept, want, position_);
    carry_.resize(kept + static_cast<size_t>(std::max<ssize_t>(got, 0)));
    if (got <= 0) break;
    position_ += got;
    DecodeCarried(entries);
  }
  LockRange(fd_, F_UNLCK, start, size - start, false);
  return entries.size() > before ? S_OK : S_FALSE;
}

void KluJournalListener::DecodeCarried(std::vector<KluJournalEntry>& entries) {
  size_t at = 0;
  while (carry_.size() - at >= kJournalRecordBytes) {
    const char* bytes = carry_.data() + at;
    if (!IsWholeRecord(bytes)) {
      ++at;  // a damaged stretch: look for the next whole record byte by byte
      continue;
    }
    entries.push_back(DecodeRecord(bytes));
    at += kJournalRecordBytes;
  }
  carry_.erase(0, at);
}

void KluJournalListener::SkipToEnd() {
  int64_t size = 0;
  if (FileSize(fd_, size)) position_ = size;
  carry_.clear();
}

bool KluJournalListener::LastWrite(timespec& time) const {
  struct stat info {};
  if (fstat(fd_, &info) != 0) return false;
  time = info.st_mtim;
  return true;
}

bool KluJournalListener::SetLastWrite(const timespec& time) {
  const timespec times[2] = {{0, UTIME_OMIT}, time};
  return futimens(fd_, times) == 0;
}
