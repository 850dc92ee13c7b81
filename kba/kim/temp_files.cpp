// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/temp_files.h"

#include "platform/win/file_ops.h"
#include "platform/win/files.h"

namespace {

// Closes a find handle when the search ends.
class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  ~FindHandle() {
    if (valid()) FindClose(handle_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

std::wstring KimTempFolder() {
  const DWORD needed = GetTempPathW(0, nullptr);
  std::wstring folder(needed, L'\0');
  folder.resize(GetTempPathW(needed, folder.data()));
  return folder;
}

void KimDeleteTempFiles() {
  const std::wstring folder = KimTempFolder();
  WIN32_FIND_DATAW entry = {};
  FindHandle search(FindFirstFileW((folder + L"kim*.*").c_str(), &entry));
  if (!search.valid()) return;
  do {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    DeleteFileW((folder + entry.cFileName).c_str());
  } while (FindNextFileW(search.get(), &entry));
}
