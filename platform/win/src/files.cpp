// SPDX-License-Identifier: GPL-3.0-or-later
// File attributes, folder searches with Windows wildcards, and free disk space, on POSIX
// paths. Wide paths become UTF-8 here and nowhere earlier.
#include "platform/win/files.h"
#include "platform/win/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/buffer_copy.h"
#include "platform/win/src/file_marks.h"
#include "platform/win/text.h"

namespace {

std::string ToUtf8(const wchar_t* text) { return kp::WideToUtf8(text); }
std::string ToUtf8(const char* text) { return text; }

// ---- What a path is ----

struct FileStatus {
  bool directory = false;
  bool owner_writable = false;
  DWORD marks = 0;  // the attribute bits kept in the extended attribute
  uint64_t size = 0;
  FILETIME creation{};
  FILETIME last_access{};
  FILETIME last_write{};
  DWORD reparse_tag = 0;  // a symbolic link or a mount point
};

FILETIME FileTimeFrom(const statx_timestamp& time) {
  return kp::FileTimeFromUnix(timespec{static_cast<time_t>(time.tv_sec), static_cast<long>(time.tv_nsec)});
}

bool SameFile(const struct statx& a, const struct statx& b) {
  return a.stx_ino == b.stx_ino && a.stx_dev_major == b.stx_dev_major && a.stx_dev_minor == b.stx_dev_minor;
}

// A folder the mount table lists as a mount point; the root folder is none, as a drive's root
// is no reparse point.
bool IsMountPoint(const struct statx& info) {
  if (!S_ISDIR(info.stx_mode) || !(info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) ||
      !(info.stx_attributes & STATX_ATTR_MOUNT_ROOT)) {
    return false;
  }
  struct statx root {};
  return statx(AT_FDCWD, "/", 0, STATX_INO, &root) != 0 || !SameFile(info, root);
}

// Where a status is read: a whole path, or a name inside a folder a search holds open, which
// the kernel then does not walk again for every entry.
struct StatPlace {
  int folder;                    // AT_FDCWD for a whole path
  const std::string& name;       // relative to `folder`
  std::string_view folder_path;  // the open folder's path ending in '/', for a kernel that reads
                                 // marks only by the whole path; empty for a whole path
};

DWORD MarksAt(const StatPlace& place) {
  return place.folder == AT_FDCWD ? kp::ReadFileMarks(place.name)
                                  : kp::ReadFileMarksAt(place.folder, place.name, place.folder_path);
}

// Follows symbolic links, reporting them with the symbolic-link tag; a dangling link is
// reported as itself. Leaves errno on failure.
std::optional<FileStatus> StatAt(const StatPlace& place) {
  constexpr unsigned kMask = STATX_BASIC_STATS | STATX_BTIME;
  // A link named with a trailing separator is still the link, as long as it leads to a folder.
  std::string name = place.name;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  struct statx info {};
  if (statx(place.folder, name.c_str(), AT_SYMLINK_NOFOLLOW, kMask, &info) != 0) return std::nullopt;
  const bool trailing = name.size() != place.name.size();
  FileStatus status;
  if (S_ISLNK(info.stx_mode)) {
    status.reparse_tag = IO_REPARSE_TAG_SYMLINK;
    struct statx target {};
    if (statx(place.folder, place.name.c_str(), 0, kMask, &target) == 0) {
      info = target;
    } else if (trailing) {
      return std::nullopt;
    }
  } else if (trailing && statx(place.folder, place.name.c_str(), AT_SYMLINK_NOFOLLOW, kMask, &info) != 0) {
    return std::nullopt;
  } else if (IsMountPoint(info)) {
    status.reparse_tag = IO_REPARSE_TAG_MOUNT_POINT;
  }
  status.directory = S_ISDIR(info.stx_mode);
  status.owner_writable = (info.stx_mode & S_IWUSR) != 0;
  status.marks = MarksAt(place);
  status.size = status.directory ? 0 : info.stx_size;
  status.last_access = FileTimeFrom(info.stx_atime);
  status.last_write = FileTimeFrom(info.stx_mtime);
  status.creation = (info.stx_mask & STATX_BTIME) ? FileTimeFrom(info.stx_btime) : status.last_write;
  return status;
}

std::optional<FileStatus> StatPath(const std::string& path) { return StatAt({AT_FDCWD, path, {}}); }

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string_view WithoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

std::string_view BaseName(std::string_view path) {
  path = WithoutTrailingSlashes(path);
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string ParentFolder(std::string_view path) {
  path = WithoutTrailingSlashes(path);
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

// Windows tells a missing name in an existing folder from a missing folder.
DWORD MissingPathError(const std::string& path, int error) {
  if (error == ENOTDIR) return ERROR_PATH_NOT_FOUND;
  if (error != ENOENT) return kp::Win32ErrorFromErrno(error);
  return IsDirectory(ParentFolder(path)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// A file's read-only bit is its write permission; a folder's is the kept mark, because a
// folder without write permission could take no new files.
DWORD AttributesOf(std::string_view name, const FileStatus& status) {
  DWORD attributes = status.marks & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  if (status.directory) attributes |= FILE_ATTRIBUTE_DIRECTORY | (status.marks & FILE_ATTRIBUTE_READONLY);
  if (!status.directory && !status.owner_writable) attributes |= FILE_ATTRIBUTE_READONLY;
  if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
  if (status.reparse_tag) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// The attributes of a path; `read`, when given, takes the status they were made from.
template <typename Char>
DWORD FileAttributes(const Char* file_name, FileStatus* read = nullptr) {
  if (!file_name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  try {
    const std::string path = ToUtf8(file_name);
    if (path.empty()) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return INVALID_FILE_ATTRIBUTES;
    }
    const auto status = StatPath(path);
    if (!status) {
      SetLastError(MissingPathError(path, errno));
      return INVALID_FILE_ATTRIBUTES;
    }
    if (read) *read = *status;
    return AttributesOf(BaseName(path), *status);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_FILE_ATTRIBUTES;
  }
}

// ---- Windows wildcards ----

// A name in simple upper case into `out`, as names compare; an ASCII name, as most are, is
// read without decoding.
void SimpleUpperCaseInto(std::string_view utf8_name, std::wstring& out) {
  const bool ascii = std::all_of(utf8_name.begin(), utf8_name.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) {
    out = kp::ToUpperSimple(kp::Utf8ToWide(utf8_name));
    return;
  }
  out.resize(utf8_name.size());
  std::transform(utf8_name.begin(), utf8_name.end(), out.begin(),
                 [](char c) { return static_cast<wchar_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); });
}

// A name pattern as Windows matches it. Besides '*' (any run) and literal characters, it
// has the rules that make "*.*" match every name and "*." the names without extension:
// a '?' matches one character but none at a '.' or at the end; a '.' followed by a
// wildcard (or ending the pattern) matches a '.' or the end; a '*' followed by a '.'
// never passes the name's last '.'. Both sides compare in simple upper case. A pattern
// matches the names of one listing in turn, reusing its buffers for each.
class WildcardPattern {
 public:
  explicit WildcardPattern(std::string_view pattern) : every_name_(pattern == "*" || pattern == "*.*") {
    const std::wstring text = kp::ToUpperSimple(kp::Utf8ToWide(pattern));
    for (size_t i = 0; i < text.size(); ++i) {
      const wchar_t next = i + 1 < text.size() ? text[i + 1] : L'\0';
      tokens_.push_back(TokenFor(text[i], next));
    }
    current_.resize(tokens_.size() + 1);
    next_.resize(tokens_.size() + 1);
  }

  bool Matches(std::string_view utf8_name) {
    if (every_name_) return true;
    SimpleUpperCaseInto(utf8_name, name_);
    const std::wstring& name = name_;
    const size_t last_dot = name.rfind(L'.');
    const size_t count = tokens_.size();
    std::vector<char>& current = current_;
    std::vector<char>& next = next_;
    std::fill(current.begin(), current.end(), 0);
    current[0] = 1;
    for (size_t i = 0;; ++i) {
      // Steps that match no character only move forward, so one pass finds them all.
      for (size_t p = 0; p < count; ++p) {
        if (current[p] && MatchesNothing(tokens_[p], name, i)) current[p + 1] = 1;
      }
      if (i == name.size()) return current[count] != 0;
      std::fill(next.begin(), next.end(), 0);
      for (size_t p = 0; p < count; ++p) {
        if (current[p]) Consume(tokens_[p], name[i], i == last_dot, p, next);
      }
      current.swap(next);
    }
  }

 private:
  enum class Kind { kLiteral, kStar, kStarBeforeDot, kQuestion, kDotOrEnd };
  struct Token {
    Kind kind;
    wchar_t character;
  };

  static Token TokenFor(wchar_t c, wchar_t next) {
    if (c == L'?') return {Kind::kQuestion, c};
    if (c == L'*') return {next == L'.' ? Kind::kStarBeforeDot : Kind::kStar, c};
    if (c == L'.' && (next == L'?' || next == L'*' || next == L'\0')) return {Kind::kDotOrEnd, c};
    return {Kind::kLiteral, c};
  }

  static bool MatchesNothing(const Token& token, std::wstring_view name, size_t i) {
    const bool at_end = i == name.size();
    switch (token.kind) {
      case Kind::kStar:
      case Kind::kStarBeforeDot:
        return true;
      case Kind::kQuestion:
        return at_end || name[i] == L'.';
      case Kind::kDotOrEnd:
        return at_end;
      case Kind::kLiteral:
        return false;
    }
    return false;
  }

  static void Consume(const Token& token, wchar_t c, bool is_last_dot, size_t p, std::vector<char>& next) {
    switch (token.kind) {
      case Kind::kLiteral:
        if (c == token.character) next[p + 1] = 1;
        break;
      case Kind::kStar:
        next[p] = 1;
        break;
      case Kind::kStarBeforeDot:
        if (!is_last_dot) next[p] = 1;
        break;
      case Kind::kQuestion:
        if (c != L'.') next[p + 1] = 1;
        break;
      case Kind::kDotOrEnd:
        if (c == L'.') next[p + 1] = 1;
        break;
    }
  }

  bool every_name_;  // "*" and "*.*", which match every name: a folder's whole listing
  std::vector<Token> tokens_;
  std::wstring name_;  // the name being matched
  std::vector<char> current_;  // the pattern positions reached before and after its next character
  std::vector<char> next_;
};

bool HasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// ---- Searches ----

struct DirectoryCloser {
  void operator()(DIR* directory) const { closedir(directory); }
};

struct FindSearch {
  // A search closed before its statuses were all read ahead stops its readers at their next
  // batch; they end before the listing they read from is closed.
  ~FindSearch() {
    closing = true;
    for (std::thread& reader : readers) reader.join();
  }

  std::mutex mutex;
  std::string folder;  // empty (the current folder) or ending in '/'
  std::unique_ptr<DIR, DirectoryCloser> listing;  // the folder a wildcard search listed, kept open
  std::vector<std::string> names;
  std::optional<FileStatus> named;  // a search for one name: the status its start read, until reported
  std::vector<std::optional<FileStatus>> ahead;  // the statuses read ahead, from kReadAheadAfter on
  std::unique_ptr<std::atomic<bool>[]> batchRead;  // per batch of `ahead`: its statuses are in
  std::atomic<size_t> batchesTaken{0};
  std::atomic<bool> closing{false};
  std::vector<std::thread> readers;
  size_t next = 0;
};

// The live searches. Handle values count up and are never reused.
class SearchTable {
 public:
  HANDLE Add(std::shared_ptr<FindSearch> search) {
    std::lock_guard<std::mutex> lock(mutex_);
    next_ += 4;
    searches_.emplace(next_, std::move(search));
    return reinterpret_cast<HANDLE>(next_);
  }

  std::shared_ptr<FindSearch> Find(HANDLE handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = searches_.find(reinterpret_cast<uintptr_t>(handle));
    return found == searches_.end() ? nullptr : found->second;
  }

  bool Remove(HANDLE handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    return searches_.erase(reinterpret_cast<uintptr_t>(handle)) != 0;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<uintptr_t, std::shared_ptr<FindSearch>> searches_;
  uintptr_t next_ = 0x10000;
};

SearchTable& Searches() {
  static SearchTable table;
  return table;
}

bool IsDotEntry(std::string_view name) { return name == "." || name == ".."; }

bool IsFileSystemRoot(const std::string& folder) {
  struct stat self {
  }, root{};
  return stat(folder.c_str(), &self) == 0 && stat("/", &root) == 0 && self.st_dev == root.st_dev &&
         self.st_ino == root.st_ino;
}

// "." and ".." first, then by upper-case name, then by bytes.
void SortEntries(std::vector<std::string>& names) {
  std::vector<std::pair<std::wstring, std::string>> keyed;
  keyed.reserve(names.size());
  for (auto& name : names) {
    std::wstring key;
    SimpleUpperCaseInto(name, key);
    keyed.emplace_back(std::move(key), std::move(name));
  }
  const auto rank = [](const std::string& name) { return name == "." ? 0 : name == ".." ? 1 : 2; };
  std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    if (rank(a.second) != rank(b.second)) return rank(a.second) < rank(b.second);
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  });
  names.clear();
  for (auto& entry : keyed) names.push_back(std::move(entry.second));
}

// Whether the listing's own type of an entry leaves it possibly a folder: a folder, a link
// (which may lead to one) or a type the file system does not tell.
bool MayBeFolder(const dirent& entry) {
  return entry.d_type == DT_DIR || entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN;
}

DWORD ListMatches(std::string_view pattern, bool foldersOnly, FindSearch& search) {
  const std::string path = search.folder.empty() ? "." : search.folder;
  search.listing.reset(opendir(path.c_str()));
  if (!search.listing) {
    return errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : kp::Win32ErrorFromErrno(errno);
  }
  const bool root = IsFileSystemRoot(path);
  WildcardPattern matcher(pattern);
  while (const dirent* entry = readdir(search.listing.get())) {
    const std::string_view name = entry->d_name;
    if (root && IsDotEntry(name)) continue;  // a root folder has no "." and ".." entries on Windows
    if (foldersOnly && !MayBeFolder(*entry)) continue;
    if (matcher.Matches(name)) search.names.emplace_back(name);
  }
  SortEntries(search.names);
  return search.names.empty() ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
}

// A listing of this many names whose caller goes on past its first entries reads the statuses
// of the rest on a few threads, in batches, while the caller takes the entries already read: the
// kernel's status and mark reads are most of a large folder's listing, and they run side by side
// with each other and with the caller's work on the entries. A caller that stops early (a look
// for any file, the first sub-folder) reads only the statuses it is given, one at a time.
constexpr size_t kReadAheadFrom = 512;
constexpr size_t kReadAheadAfter = 32;
constexpr unsigned kReadAheadThreads = 4;
constexpr size_t kReadAheadBatch = 64;

bool ReadsAhead(const FindSearch& search) {
  return search.listing && search.next == kReadAheadAfter && search.names.size() >= kReadAheadFrom;
}

size_t BatchesOf(size_t statuses) { return (statuses + kReadAheadBatch - 1) / kReadAheadBatch; }

// One reader: takes the next batch of statuses not yet taken until none is left or the search
// is closed, and tells the caller of each batch it read. An entry removed after its status was
// read is still reported, as a listing the system hands out in blocks does.
void ReadBatches(FindSearch& search) {
  const int folder = dirfd(search.listing.get());
  const size_t batches = BatchesOf(search.ahead.size());
  for (size_t batch; !search.closing && (batch = search.batchesTaken.fetch_add(1)) < batches;) {
    const size_t end = std::min((batch + 1) * kReadAheadBatch, search.ahead.size());
    for (size_t i = batch * kReadAheadBatch; i < end; ++i) {
      search.ahead[i] = StatAt({folder, search.names[kReadAheadAfter + i], search.folder});
    }
    search.batchRead[batch].store(true, std::memory_order_release);
    search.batchRead[batch].notify_all();
  }
}

// Starts the readers of every status from kReadAheadAfter on into `search.ahead`. Without a
// reader (one processor, or no thread would start) the statuses are read one at a time.
void ReadStatusesAhead(FindSearch& search) {
  const unsigned threads = std::min(kReadAheadThreads, std::thread::hardware_concurrency());
  if (threads < 2) return;
  const size_t count = search.names.size() - kReadAheadAfter;
  search.ahead.resize(count);
  search.batchRead = std::make_unique<std::atomic<bool>[]>(BatchesOf(count));
  try {
    for (unsigned i = 0; i < threads; ++i) search.readers.emplace_back(ReadBatches, std::ref(search));
  } catch (const std::system_error&) {
    // Fewer threads: those that started read every status.
  }
  if (search.readers.empty()) search.ahead.clear();
}

// The status of entry `index` (kReadAheadAfter or later) read ahead, once its batch is read.
const std::optional<FileStatus>& StatusReadAhead(const FindSearch& search, size_t index) {
  const size_t at = index - kReadAheadAfter;
  const std::atomic<bool>& read = search.batchRead[at / kReadAheadBatch];
  while (!read.load(std::memory_order_acquire)) read.wait(false, std::memory_order_acquire);
  return search.ahead[at];
}

DWORD StartSearch(const std::string& pattern, bool foldersOnly, FindSearch& search) {
  if (pattern.empty()) return ERROR_PATH_NOT_FOUND;
  const size_t slash = pattern.rfind('/');
  search.folder = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
  const std::string last = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  if (last.empty()) return ERROR_FILE_NOT_FOUND;
  if (HasWildcards(last)) return ListMatches(last, foldersOnly, search);
  search.named = StatPath(pattern);
  if (!search.named) return MissingPathError(pattern, errno);
  search.names.push_back(last);
  return ERROR_SUCCESS;
}

template <size_t N>
void CopyName(std::string_view utf8_name, wchar_t (&target)[N]) {
  kp::CopyTerminated(kp::Utf8ToWide(utf8_name), target, N);
}

template <size_t N>
void CopyName(std::string_view utf8_name, char (&target)[N]) {
  kp::CopyTerminatedUtf8(utf8_name, target, N);
}

template <typename Data>
void FillFindData(std::string_view name, const FileStatus& status, Data& data) {
  std::memset(&data, 0, sizeof data);
  data.dwFileAttributes = AttributesOf(name, status);
  data.ftCreationTime = status.creation;
  data.ftLastAccessTime = status.last_access;
  data.ftLastWriteTime = status.last_write;
  data.nFileSizeHigh = static_cast<DWORD>(status.size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(status.size & 0xFFFFFFFFu);
  data.dwReserved0 = status.reparse_tag;
  CopyName(name, data.cFileName);
}

// Reports the next entry whose status could be read; an entry removed before its status was
// read is skipped.
template <typename Data>
bool ReportNext(FindSearch& search, Data& data) {
  while (search.next < search.names.size()) {
    if (ReadsAhead(search)) ReadStatusesAhead(search);
    const size_t index = search.next++;
    const std::string& name = search.names[index];
    const auto status = search.named          ? std::exchange(search.named, std::nullopt)
                        : !search.ahead.empty() ? StatusReadAhead(search, index)
                        : search.listing        ? StatAt({dirfd(search.listing.get()), name, search.folder})
                                                : StatPath(search.folder + name);
    if (status) {
      FillFindData(name, *status, data);
      return true;
    }
  }
  return false;
}

template <typename Char, typename Data>
HANDLE FindFirst(const Char* pattern, Data* data, bool foldersOnly = false) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  try {
    auto search = std::make_shared<FindSearch>();
    DWORD error = StartSearch(ToUtf8(pattern), foldersOnly, *search);
    if (error == ERROR_SUCCESS && !ReportNext(*search, *data)) error = ERROR_FILE_NOT_FOUND;
    if (error != ERROR_SUCCESS) {
      SetLastError(error);
      return INVALID_HANDLE_VALUE;
    }
    return Searches().Add(std::move(search));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
}

template <typename Data>
BOOL FindNext(HANDLE handle, Data* data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  try {
    const auto search = Searches().Find(handle);
    if (!search) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    std::lock_guard<std::mutex> lock(search->mutex);
    if (ReportNext(*search, *data)) return TRUE;
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

// ---- Free space ----

template <typename Char>
BOOL DiskFreeSpace(const Char* folder, ULARGE_INTEGER* free_to_caller, ULARGE_INTEGER* total,
                   ULARGE_INTEGER* total_free) {
  try {
    const std::string given = folder ? ToUtf8(folder) : std::string();
    const std::string path = given.empty() ? std::string(".") : given;
    struct statvfs info {};
    if (statvfs(path.c_str(), &info) != 0) {
      SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : kp::Win32ErrorFromErrno(errno));
      return FALSE;
    }
    const uint64_t unit = info.f_frsize;
    if (free_to_caller) free_to_caller->QuadPart = static_cast<uint64_t>(info.f_bavail) * unit;
    if (total) total->QuadPart = static_cast<uint64_t>(info.f_blocks) * unit;
    if (total_free) total_free->QuadPart = static_cast<uint64_t>(info.f_bfree) * unit;
    return TRUE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

}  // namespace

DWORD GetFileAttributesW(LPCWSTR lpFileName) { return FileAttributes(lpFileName); }

DWORD GetFileAttributesA(LPCSTR lpFileName) { return FileAttributes(lpFileName); }

// The attributes, times and size from one read of the path's status. A name with wildcards in
// its last component names no one file and is refused.
BOOL GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation) {
  if (!lpFileName || !lpFileInformation || fInfoLevelId != GetFileExInfoStandard) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  try {
    if (HasWildcards(BaseName(ToUtf8(lpFileName)))) {
      SetLastError(ERROR_INVALID_NAME);
      return FALSE;
    }
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  FileStatus status;
  const DWORD attributes = FileAttributes(lpFileName, &status);
  if (attributes == INVALID_FILE_ATTRIBUTES) return FALSE;
  auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation);
  data->dwFileAttributes = attributes;
  data->ftCreationTime = status.creation;
  data->ftLastAccessTime = status.last_access;
  data->ftLastWriteTime = status.last_write;
  data->nFileSizeHigh = static_cast<DWORD>(status.size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(status.size & 0xFFFFFFFFu);
  return TRUE;
}

HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
  return FindFirst(lpFileName, lpFindFileData);
}

HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  return FindFirst(lpFileName, lpFindFileData);
}

HANDLE FindFirstFileExW(LPCWSTR lpFileName, FINDEX_INFO_LEVELS fInfoLevelId, LPVOID lpFindFileData,
                        FINDEX_SEARCH_OPS fSearchOp, LPVOID lpSearchFilter, DWORD dwAdditionalFlags) {
  const bool level = fInfoLevelId == FindExInfoStandard || fInfoLevelId == FindExInfoBasic;
  const bool operation = fSearchOp == FindExSearchNameMatch || fSearchOp == FindExSearchLimitToDirectories;
  if (!level || !operation || lpSearchFilter || dwAdditionalFlags != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return FindFirst(lpFileName, static_cast<LPWIN32_FIND_DATAW>(lpFindFileData),
                   fSearchOp == FindExSearchLimitToDirectories);
}

BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) { return FindNext(hFindFile, lpFindFileData); }

BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) { return FindNext(hFindFile, lpFindFileData); }

BOOL FindClose(HANDLE hFindFile) {
  try {
    if (Searches().Remove(hFindFile)) return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
  } catch (...) {
    SetLastError(ERROR_GEN_FAILURE);
  }
  return FALSE;
}

BOOL GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName, ULARGE_INTEGER* lpFreeBytesAvailableToCaller,
                         ULARGE_INTEGER* lpTotalNumberOfBytes, ULARGE_INTEGER* lpTotalNumberOfFreeBytes) {
  return DiskFreeSpace(lpDirectoryName, lpFreeBytesAvailableToCaller, lpTotalNumberOfBytes, lpTotalNumberOfFreeBytes);
}

BOOL GetDiskFreeSpaceExA(LPCSTR lpDirectoryName, ULARGE_INTEGER* lpFreeBytesAvailableToCaller,
                         ULARGE_INTEGER* lpTotalNumberOfBytes, ULARGE_INTEGER* lpTotalNumberOfFreeBytes) {
  return DiskFreeSpace(lpDirectoryName, lpFreeBytesAvailableToCaller, lpTotalNumberOfBytes, lpTotalNumberOfFreeBytes);
}
