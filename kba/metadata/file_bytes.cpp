// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/file_bytes.h"

#include <cstdio>

#include "kba/kim/file_replacement.h"
#include "platform/win/stdio_files.h"

namespace {

using File = kp::OwnedFile;

}  // namespace

bool ReadWholeFile(const std::wstring& path, std::vector<BYTE>& bytes) {
  File file(_wfopen(path.c_str(), L"rb"));
  if (!file) return false;
  // Gathered apart from `bytes`, so an error halfway through leaves the caller's vector untouched.
  std::vector<BYTE> content;
  BYTE buffer[16384];
  for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
    content.insert(content.end(), buffer, buffer + count);
  // fread returns 0 both at the end of the file and on an error; ferror tells the two apart.
  if (std::ferror(file.get())) return false;
  bytes = std::move(content);
  return true;
}

bool WriteWholeFile(const wchar_t* path, const std::vector<BYTE>& bytes) {
  File file(_wfopen(path, L"wb"));
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  // fclose runs first, so the file is closed even after a short write. Its result counts because
  // buffered bytes may reach the disk only then.
  return std::fclose(file.release()) == 0 && written;
}

bool ReplaceWholeFile(const wchar_t* path, const std::vector<BYTE>& bytes) {
  const auto write = [&bytes](const wchar_t* temporary) { return WriteWholeFile(temporary, bytes); };
  return KimReplaceFileContent(path, write) == KimReplaceResult::kReplaced;
}
