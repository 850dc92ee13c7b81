// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/drawing_program.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

#include "klu/utils/path_helpers.h"
#include "platform/win/files.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"

namespace {

// Finds the drawing program's executable on disk. FindDrawingProgram asks InstalledProgram, which
// goes by the registry keys listed here in order, and turns to ProgramBesideTheSuite when that
// gives an empty path. Nothing is remembered between calls, so each one reads the registry and the
// disk again.
constexpr const wchar_t* kProgramKeys[] = {L"Software\\KELVO\\Kpen 5", L"Software\\Wow6432Node\\KELVO\\Kpen 5"};
constexpr wchar_t kProgramFile[] = L"KPEN5.EXE";
constexpr DWORD kInstallDirBytes = 260;

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The program in the "program" folder below the install folder of the first key that opens;
// empty when that key names no folder or the program is not there.
std::wstring InstalledProgram() {
  for (const wchar_t* name : kProgramKeys) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, name, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    char folder[kInstallDirBytes] = {};
    // One byte less than the buffer, so the last one stays zero. A longer value makes the query
    // fail, and the function returns an empty path.
    DWORD size = sizeof folder - 1;
    const LSTATUS read = ::RegQueryValueExA(key, "InstallDir", nullptr, nullptr, reinterpret_cast<BYTE*>(folder), &size);
    ::RegCloseKey(key);
    if (read != ERROR_SUCCESS) return {};
    // The size from the registry can count the terminator, so the text is cut at the first zero:
    // "C:\Kpen" stored in 8 bytes gives 7 characters.
    std::wstring path = kp::Utf8ToWide(std::string(folder, ::strnlen(folder, size)));
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'/';
    path += std::wstring(L"program/") + kProgramFile;
    return Exists(path) ? path : std::wstring();
  }
  return {};
}

std::wstring ProgramBesideTheSuite() {
  const std::wstring path = ProgramFolderPath() + L"/" + kProgramFile;
  return Exists(path) ? path : std::wstring();
}

}  // namespace

// Returns the full length even when the copy was cut: a path of 30 characters with a size of 10
// copies 9 and a terminator and returns 30. A result of `size` or more therefore means a shortened
// path. When nothing is found the buffer is not touched.
size_t FindDrawingProgram(wchar_t* buffer, size_t size) {
  std::wstring path = InstalledProgram();
  if (path.empty()) path = ProgramBesideTheSuite();
  if (path.empty()) return 0;
  if (buffer && size > 0) {
    const size_t copied = std::min(path.size(), size - 1);
    std::wmemcpy(buffer, path.data(), copied);
    buffer[copied] = L'\0';
  }
  return path.size();
}

bool IsDrawingProgramAvailable() { return FindDrawingProgram(nullptr, 0) != 0; }
