// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyword_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "kba/keywords_file.h"
#include "platform/win/file_ops.h"
#include "platform/win/files.h"
#include "platform/win/stdio_files.h"
#include "platform/win/text.h"

namespace {

// The redirect file holds at most this many characters of a folder name.
constexpr size_t kRedirectLength = 259;

bool SameTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

std::wstring InFolder(const std::wstring& folder, const wchar_t* name) {
  return folder + (folder.back() == L'/' ? L"" : L"/") + name;
}

// Held while a store writes the folder's keywords file and takes its stamp (exclusive), or reads
// it and takes its stamp (shared): another program's save cannot land between the two, where
// its stamp would pass for this store's file and its change would never be loaded. A folder
// that takes no lock (some network shares) is written without one, as before.
class FolderLock {
 public:
  FolderLock(const std::wstring& folder, int mode)
      : fd_(open(kp::WideToUtf8(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;
    while (flock(fd_, mode) != 0 && errno == EINTR) {
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);  // closing the last descriptor lets the lock go
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The text of the redirect file, taken exactly: UTF-16LE after the mark FF FE, else ANSI
// text; empty when there is no such file.
std::wstring ReadRedirect(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
  kp::OwnedFile file(_wfopen(path.c_str(), L"rb"));
  if (!file) return {};
  char bytes[2 + 2 * kRedirectLength];
  const size_t read = std::fread(bytes, 1, sizeof bytes, file.get());
  if (read >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    return kp::Utf16LEBytesToWide(bytes + 2, (read - 2) & ~size_t{1});
  }
  const int count = static_cast<int>(std::min(read, kRedirectLength));
  std::wstring text(kRedirectLength, L'\0');
  const int length = MultiByteToWideChar(CP_ACP, 0, bytes, count, text.data(), static_cast<int>(text.size()));
  text.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return text;
}

}  // namespace

bool KwgFileStamp::IsZero() const { return *this == KwgFileStamp{}; }

bool KwgFileStamp::operator==(const KwgFileStamp& other) const {
  return attributes == other.attributes && SameTime(creation, other.creation) &&
         SameTime(lastWrite, other.lastWrite) && sizeHigh == other.sizeHigh && sizeLow == other.sizeLow &&
         device == other.device && fileId == other.fileId;
}

CKwgKeywordStore::CKwgKeywordStore() : set_(KwgNodeData{}) {}

KwgFileStamp CKwgKeywordStore::StampOf(const std::wstring& folder) {
  if (folder.empty()) return {};
  const std::wstring path = KdaKeywordsFilePath(folder.c_str());
  WIN32_FILE_ATTRIBUTE_DATA data{};
  struct stat identity{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
      stat(kp::WideToUtf8(path).c_str(), &identity) != 0) {
    return {};
  }
  return {data.dwFileAttributes, data.ftCreationTime, data.ftLastWriteTime, data.nFileSizeHigh, data.nFileSizeLow,
          static_cast<uint64_t>(identity.st_dev), static_cast<uint64_t>(identity.st_ino)};
}

bool CKwgKeywordStore::Load(const wchar_t* folder) { return KdaReadKeywordsFile(set_, folder) == 1; }

bool CKwgKeywordStore::Save(const wchar_t* folder) { return KdaWriteKeywordsFile(set_, folder) != FALSE; }

void CKwgKeywordStore::SetKeywordStorage(const wchar_t* folder) {
  // The same folder again (each photo of a dialog names it) keeps the tree as it is.
  if (!folder || !*folder || kp::EqualsNoCase(folder, given_)) return;
  given_ = folder;
  const std::wstring redirect = ReadRedirect(InFolder(given_, L"keywordsredirector.txt"));
  folder_ = !redirect.empty() && IsFolder(redirect) ? redirect : given_;
  Reload();
}

void CKwgKeywordStore::EndUpdate() {
  if (--depth_ > 0) return;
  if (changed_ && !folder_.empty()) {
    const FolderLock hold(folder_, LOCK_EX);
    Save(folder_.c_str());
    stamp_ = StampOf(folder_);
  }
  OnBatchEnd();
  changed_ = false;
}

template <typename Operation>
HRESULT CKwgKeywordStore::Change(Operation change) {
  BeginUpdate();
  const HRESULT result = change();
  if (SUCCEEDED(result)) MarkChanged();
  EndUpdate();
  return result;
}

HRESULT CKwgKeywordStore::AddKeyword(KwgKeywordSet::Entry* parent, const wchar_t* name, const wchar_t* description,
                                     const wchar_t* imagePath, bool category, KwgKeywordSet::Entry** added,
                                     KwgKeywordSet::PlaceNode** placed) {
  return Change([&] { return set_.AddKeyword(parent, name, description, imagePath, category, added, placed); });
}

HRESULT CKwgKeywordStore::UpdateKeyword(KwgKeywordSet::PlaceNode* node, KwgKeywordSet::Entry* parent,
                                        const wchar_t* name, const wchar_t* description, const wchar_t* imagePath,
                                        bool category, bool deleteChildren) {
  return Change([&] {
    return set_.UpdateKeyword(node, parent, name, description, imagePath, category, deleteChildren);
  });
}

HRESULT CKwgKeywordStore::DeleteKeyword(KwgKeywordSet::PlaceNode* node, bool withChildren) {
  return Change([&] { return set_.DeleteKeyword(node, withChildren); });
}

void CKwgKeywordStore::Poll() {
  if (folder_.empty() || stamp_.IsZero()) return;
  const KwgFileStamp now = StampOf(folder_);
  if (!now.IsZero() && !(now == stamp_)) Reload();
}

void CKwgKeywordStore::Reload() {
  if (depth_ > 0 || folder_.empty()) return;
  std::vector<std::pair<std::wstring, bool>> expanded;  // each category's name and expansion
  KwgKeywordSet::Walker walker(set_, KdaKeywordWalk::kEvery);
  while (const KwgKeywordSet::PlaceNode* node = walker.Next()) {
    const auto& keyword = *node->value.keyword->value;
    if (keyword.IsCategory()) expanded.emplace_back(keyword.name, node->value.payload.collapsed == 0);
  }
  BeginUpdate();
  bool loaded = false;
  {
    const FolderLock hold(folder_, LOCK_SH);
    loaded = Load(folder_.c_str());
    if (loaded) stamp_ = StampOf(folder_);
  }
  if (loaded) {
    readOnly_ = !KdaKeywordsFileWritable(folder_.c_str());
  } else {
    given_.clear();
    folder_.clear();
    stamp_ = {};
  }
  for (const auto& [name, open] : expanded) {
    KwgKeywordSet::Entry* entry = set_.FindKeyword(name.c_str());
    if (entry && entry->value->IsCategory() && entry->value->place) entry->value->place->value.payload.collapsed = !open;
  }
  EndUpdate();  // the batch's end lays out the rows with the expansions in place
}
