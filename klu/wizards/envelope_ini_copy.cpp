// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/envelope_ini_copy.h"

#include <cstdio>

#include "kba/code_pages.h"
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

// The file's text when the profile reader cannot read it as it stands: after the UTF-8 mark,
// or a file of the Windows code page (neither UTF-16 nor valid UTF-8). False for the others.
bool TextToCopy(const std::string& bytes, std::wstring* text) {
  if (bytes.rfind(kUtf8Mark, 0) == 0) {
    *text = kp::Utf8ToWide(std::string_view(bytes).substr(sizeof kUtf8Mark - 1));
    return true;
  }
  if (bytes.rfind(kUtf16Mark, 0) == 0 || kp::WideToUtf8(kp::Utf8ToWide(bytes)) == bytes) return false;
  const UINT codePage = KvdGetUserDefaultACP();
  const int length = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (length <= 0) return false;
  text->resize(length);
  MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), text->data(), length);
  return true;
}

}  // namespace

bool ConvertEnvelopeIni(const std::wstring& path, std::wstring* copyPath) {
  std::string bytes;
  std::wstring text;
  if (!ReadWholeFile(path, &bytes) || !TextToCopy(bytes, &text)) return false;
  wchar_t folder[MAX_PATH] = {}, name[MAX_PATH] = {};
  const DWORD length = GetTempPathW(MAX_PATH, folder);
  if (length == 0 || length >= MAX_PATH || GetTempFileNameW(folder, L"envelope", 0, name) == 0) return false;
  if (!WriteWholeFile(name, kUtf16Mark + kp::WideToUtf16LEBytes(text, false))) {
    DeleteFileW(name);
    return false;
  }
  *copyPath = name;
  return true;
}
