// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/envelope_ini_copy.h"

#include <cstdio>

#include "platform/win/file_ops.h"
#include "platform/win/stdio_files.h"
#include "platform/win/text.h"

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr char kUtf16Mark[] = "\xFF\xFE";

// The whole file, or false when it cannot be read.
bool ReadWholeFile(const std::wstring& path, std::string* bytes) {
  const kp::OwnedFile file(_wfopen(path.c_str(), L"rb"));
  if (!file) return false;
  char chunk[4096];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;) bytes->append(chunk, got);
  return std::ferror(file.get()) == 0;
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int CopyUtf8IniAsUnicode(const std::wstring& path, std::wstring* copyPath) {
  std::string text;
  if (!ReadWholeFile(path, &text) || text.rfind(kUtf8Mark, 0) != 0) return 0;
  wchar_t folder[MAX_PATH] = {}, name[MAX_PATH] = {};
  const DWORD length = GetTempPathW(MAX_PATH, folder);
  if (length == 0 || length >= MAX_PATH || GetTempFileNameW(folder, L"envelope", 0, name) == 0) return 0;
  const std::wstring wide = kp::Utf8ToWide(std::string_view(text).substr(sizeof kUtf8Mark - 1));
  if (!WriteWholeFile(name, kUtf16Mark + kp::WideToUtf16LEBytes(wide, false))) {
    DeleteFileW(name);
    return 0;
  }
  *copyPath = name;
  return 1;
}
