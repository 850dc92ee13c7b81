// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/temp_files.h"

#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "platform/win/file_ops.h"
#include "platform/win/files.h"

namespace {

// The temporary files this process made, in the order they were made.
class TempFileList {
 public:
  void Add(const std::wstring& path) {
    const std::lock_guard lock(mutex_);
    try {
      paths_.push_back(path);
    } catch (const std::bad_alloc&) {
      // An unlisted file is only left behind at stop.
    }
  }

  std::vector<std::wstring> TakeAll() {
    const std::lock_guard lock(mutex_);
    return std::exchange(paths_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::wstring> paths_;
};

// Never destroyed: the library may be stopped from a static object's destructor, after the
// static objects made later than that one are gone.
TempFileList& OwnTempFiles() {
  static TempFileList* const list = new TempFileList;
  return *list;
}

}  // namespace

std::wstring KimTempFolder() {
  const DWORD needed = GetTempPathW(0, nullptr);
  std::wstring folder(needed, L'\0');
  folder.resize(GetTempPathW(needed, folder.data()));
  return folder;
}

std::wstring KimReserveTempFile() {
  wchar_t name[MAX_PATH] = {};
  if (!GetTempFileNameW(KimTempFolder().c_str(), L"kim", 0, name)) return std::wstring();
  std::wstring path = name;
  KimRegisterTempFile(path);
  return path;
}

void KimRegisterTempFile(const std::wstring& path) { OwnTempFiles().Add(path); }

// DeleteFileW unlinks the name: a link is removed, never what it points to, and a folder
// is refused.
void KimDeleteTempFiles() {
  for (const std::wstring& path : OwnTempFiles().TakeAll()) DeleteFileW(path.c_str());
}
