// SPDX-License-Identifier: GPL-3.0-or-later
// The text of "keywords.xml" and its safe replacement on the disk.
#include "kba/keywords_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <string>

#include "kba/runtime/xml/xml_text.h"
#include "platform/win/files.h"
#include "platform/win/text.h"

namespace {

constexpr char kLineEnd[] = "\r\n";

// The file a write replaces: the end of a chain of symbolic links, so that the links stay.
std::string LinkTarget(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return path;
    std::string next(target, static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    if (next.front() != '/' && slash != std::string::npos) next.insert(0, path, 0, slash + 1);
    path = std::move(next);
  }
  return path;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// An existing file takes new content when it is not read-only and opens for appending.
bool CanAppend(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(kp::Utf8ToWide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return false;
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  close(fd);
  return true;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Forces the folder's entries (a rename in it) to the disk.
bool SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  const int error = errno;
  close(fd);
  errno = error;
  return synced;
}

// A new file beside the target that is removed again unless it replaced the target.
class TemporaryFile {
 public:
  ~TemporaryFile() {
    const int error = errno;
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
    errno = error;
  }
  // Created with the permissions of the file it replaces, or those new files get.
  bool Create(const std::string& target, const struct stat* replaced) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string path = target + "." + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
      fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0) {
        path_ = std::move(path);
        return !replaced || fchmod(fd_, replaced->st_mode & 07777) == 0;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }
  // Writes the content, forces it to the disk and closes the file; every step checked.
  bool Fill(std::string_view content) {
    if (!WriteAll(fd_, content) || fsync(fd_) != 0) return false;
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }
  bool ReplaceTarget(const std::string& target) {
    if (rename(path_.c_str(), target.c_str()) != 0) return false;
    path_.clear();
    return true;
  }

 private:
  int fd_ = -1;
  std::string path_;
};

// Replaces "keywords.xml" in the folder with the content; FALSE with the last error set.
BOOL ReplaceKeywordsFile(const wchar_t* folder, std::string_view content) {
  if (!folder || !*folder) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  const std::string target = LinkTarget(kp::WideToUtf8(KdaKeywordsFilePath(folder)));
  struct stat info {};
  const bool existed = stat(target.c_str(), &info) == 0;
  if (existed && !CanAppend(target)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  TemporaryFile temporary;
  if (!temporary.Create(target, existed ? &info : nullptr) || !temporary.Fill(content) ||
      !temporary.ReplaceTarget(target) || !SyncFolder(FolderOf(target))) {
    kp::SetLastErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}

void AppendTabs(std::string& text, size_t depth) { text.append(depth + 2, '\t'); }

}  // namespace

std::wstring KdaKeywordsFilePath(const wchar_t* folder) {
  std::wstring path = folder ? folder : L"";
  if (!path.empty() && path.back() != L'/') path.push_back(L'/');
  return path + L"keywords.xml";
}

bool KdaKeywordsFileWritable(const wchar_t* folder) {
  try {
    return folder && *folder && CanAppend(LinkTarget(kp::WideToUtf8(KdaKeywordsFilePath(folder))));
  } catch (const std::bad_alloc&) {
    return false;
  }
}

CKdaKeywordsFileText::CKdaKeywordsFileText() {
  try {
    text_ = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + kLineEnd + "<keywords version=\"2.0\">" +
            kLineEnd + "\t<hierarchy>" + kLineEnd;
  } catch (const std::bad_alloc&) {
    failed_ = true;
  }
}

void CKdaKeywordsFileText::Open(size_t depth, bool category, std::wstring_view name, std::wstring_view description,
                                bool hasChildren) {
  if (failed_) return;
  try {
    AppendTabs(text_, depth);
    text_ += category ? "<keyword category=\"yes\" name=\"" : "<keyword category=\"no\" name=\"";
    text_ += kp::WideToUtf8(kba::xml::Escape(name));
    if (!description.empty()) text_ += "\" description=\"" + kp::WideToUtf8(kba::xml::Escape(description));
    text_ += hasChildren ? "\">" : "\" />";
    text_ += kLineEnd;
  } catch (const std::bad_alloc&) {
    failed_ = true;
  }
}

void CKdaKeywordsFileText::Close(size_t depth) {
  if (failed_) return;
  try {
    AppendTabs(text_, depth);
    text_ += "</keyword>";
    text_ += kLineEnd;
  } catch (const std::bad_alloc&) {
    failed_ = true;
  }
}

BOOL CKdaKeywordsFileText::Save(const wchar_t* folder) {
  try {
    if (!failed_) text_ += std::string("\t</hierarchy>") + kLineEnd + "</keywords>" + kLineEnd;
    if (!failed_) return ReplaceKeywordsFile(folder, text_);
  } catch (const std::bad_alloc&) {
  }
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return FALSE;
}
