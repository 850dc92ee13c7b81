// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/settings_files/preset_file_entries.h"

#include <fstream>
#include <iterator>

#include "klu/shell/settings_files/file_crc32.h"
#include "klu/shell/settings_files/registry_file.h"
#include "platform/win/text.h"

namespace {

// The longest line the preset list reads, in characters.
constexpr size_t kMaxLine = 1023;
// Both marks are 13 characters after the comment sign; their text starts after 16.
constexpr size_t kMarkStart = 1, kMarkLength = 13, kTextStart = 16;

bool IsMark(const std::wstring& line, const wchar_t* mark) { return line.compare(kMarkStart, kMarkLength, mark) == 0; }

// The text after the mark, without its line end.
std::wstring MarkText(const std::wstring& line) {
  if (line.size() < kTextStart + 2) return std::wstring();
  return line.substr(kTextStart, line.size() - kTextStart - 2);
}

// The file's UTF-16 lines with their line ends, each cut to the longest line read.
std::vector<std::wstring> Lines(const std::string& bytes) {
  const std::wstring text = kp::Utf16LEBytesToWide(bytes.data(), bytes.size() & ~size_t{1});
  std::vector<std::wstring> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find(L'\n', start);
    size_t next = end == std::wstring::npos ? text.size() : end + 1;
    if (next - start > kMaxLine) next = start + kMaxLine;
    lines.push_back(text.substr(start, next - start));
    start = next;
  }
  return lines;
}

}  // namespace

void SPresetFileEntry::Set(const wchar_t* newKeyPath, const wchar_t* newName, const wchar_t* newType, int newTarget) {
  if (newKeyPath) keyPath = newKeyPath;
  if (newName) name = newName;
  if (newType) type = newType;
  target = newTarget;
}

BOOL CPresetFileEntries::ExportToFile(const wchar_t* fileName) const {
  if (entries.empty()) return FALSE;
  // A failed entry's export deletes the file, with the entries written before it.
  for (size_t i = 0; i < entries.size(); ++i) {
    const SPresetFileEntry& entry = entries[i];
    if (!ExportRegistryToFile(HKEY_CURRENT_USER, entry.keyPath.c_str(), fileName, nullptr, nullptr, i > 0 ? TRUE : FALSE,
                              entry.name.c_str(), entry.type.c_str())) {
      return FALSE;
    }
  }
  AppendCrc32Line(CFileCrc32(), fileName);
  return TRUE;
}

int CPresetFileEntries::ReadFromFile(const wchar_t* fileName) {
  if (CFileCrc32().IsDamaged(fileName)) return 0;
  entries.clear();
  std::ifstream file(kp::WideToUtf8(fileName ? fileName : L""), std::ios::binary);
  if (!file) return 0;
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::vector<std::wstring> lines = Lines(bytes);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!IsMark(lines[i], L"KLUPRESETNAME")) continue;
    if (i + 1 >= lines.size() || !IsMark(lines[i + 1], L"KLUPRESETTYPE")) {
      entries.clear();
      return 0;
    }
    SPresetFileEntry entry;
    entry.Set(nullptr, MarkText(lines[i]).c_str(), MarkText(lines[i + 1]).c_str(), -1);
    entries.push_back(std::move(entry));
    ++i;
  }
  return GetSize();
}

BOOL CPresetFileEntries::ImportFromFile(const wchar_t* fileName, PresetValueCheck check) const {
  return ImportRegistryFile(fileName, this, check);
}
