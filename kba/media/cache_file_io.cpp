// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/cache_file_io.h"

#include <unistd.h>

#include <cstdlib>
#include <limits>

#include "kba/media/util.h"
#include "platform/win/file_handles.h"
#include "platform/win/text.h"

namespace {

bool MoveTo(HANDLE file, uint64_t offset) {
  LARGE_INTEGER target{};
  target.QuadPart = static_cast<LONGLONG>(offset);
  return offset <= static_cast<uint64_t>(std::numeric_limits<LONGLONG>::max()) &&
         SetFilePointerEx(file, target, nullptr, FILE_BEGIN);
}

}  // namespace

bool KdaCacheReadAt(HANDLE file, uint64_t offset, void* buffer, size_t size) {
  DWORD read = 0;
  return size <= std::numeric_limits<DWORD>::max() && MoveTo(file, offset) &&
         ReadFile(file, buffer, static_cast<DWORD>(size), &read, nullptr) && read == size;
}

bool KdaCacheWriteAt(HANDLE file, uint64_t offset, const void* buffer, size_t size) {
  DWORD written = 0;
  return size <= std::numeric_limits<DWORD>::max() && MoveTo(file, offset) &&
         WriteFile(file, buffer, static_cast<DWORD>(size), &written, nullptr) && written == size;
}

uint64_t KdaCacheFileSize(HANDLE file) {
  LARGE_INTEGER size{};
  return GetFileSizeEx(file, &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
}

HANDLE KdaCacheOpenFile(const std::wstring& path, bool readOnly) {
  const HANDLE file = readOnly ? CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)
                               : CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                             nullptr);
  return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

std::wstring KdaCacheCreateTemporaryBeside(const std::wstring& besidePath) {
  const wchar_t* slash = KdaUtilFindLastSlash(besidePath.c_str());
  const std::wstring folder = slash ? besidePath.substr(0, static_cast<size_t>(slash - besidePath.c_str()) + 1) : L"";
  std::string pattern = kp::WideToUtf8(folder) + "kdacXXXXXX.tmp";
  const int fd = mkstemps(pattern.data(), 4);
  if (fd < 0) return {};
  close(fd);
  return kp::Utf8ToWide(pattern);
}
