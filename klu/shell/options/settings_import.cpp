// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/options/settings_import.h"

#include <algorithm>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"

namespace {

constexpr wchar_t kUnicodeHeader[] = L"Windows Registry Editor Version 5.00";
constexpr wchar_t kAnsiHeader[] = L"REGEDIT4";
constexpr wchar_t kUserHive[] = L"HKEY_CURRENT_USER\\";

// One change the file asks for: a key deleted, or a value set or deleted in a key (the key
// below the settings root; empty for the root itself).
struct Change {
  enum Kind { kDeleteKey, kSetValue, kDeleteValue } kind;
  std::wstring key, name;
  DWORD type = REG_SZ;
  std::vector<BYTE> data{};
};

// Little-endian UTF-16 bytes as text, zero units kept; an odd trailing byte is ignored.
std::wstring TextFromUtf16Bytes(const BYTE* bytes, size_t size) {
  std::u16string units;
  for (size_t i = 0; i + 1 < size; i += 2) units.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
  return kp::Utf16ToWide(units);
}

// The file's text: UTF-16 after a byte-order mark, else the 8-bit code page.
std::optional<std::wstring> ReadText(const wchar_t* path, bool* unicode) {
  std::ifstream file(kp::WideToUtf8(path), std::ios::binary);
  if (!file) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  *unicode = bytes.size() >= 2 && static_cast<BYTE>(bytes[0]) == 0xFF && static_cast<BYTE>(bytes[1]) == 0xFE;
  if (*unicode) {
    return TextFromUtf16Bytes(reinterpret_cast<const BYTE*>(bytes.data()) + 2, bytes.size() - 2);
  }
  std::wstring text;
  const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  text.resize(static_cast<size_t>(length));
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), length);
  return text;
}

// The logical lines: a line ending with a backslash goes on in the next one, whose leading
// blanks are dropped; carriage returns are dropped.
std::vector<std::wstring> LogicalLines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  std::wstring current;
  bool continued = false;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(start, end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    if (continued) line.erase(0, std::min(line.find_first_not_of(L" \t"), line.size()));
    current += line;
    continued = !current.empty() && current.back() == L'\\' && current.front() != L'[';
    if (continued) {
      current.pop_back();
    } else {
      lines.push_back(std::move(current));
      current.clear();
    }
    start = end + 1;
  }
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
  return text.size() >= prefix.size() && lstrcmpiW(text.substr(0, prefix.size()).c_str(), prefix.c_str()) == 0;
}

// The key below the settings root that a full key path names; nothing outside the tree.
std::optional<std::wstring> KeyBelowRoot(const std::wstring& path, const std::wstring& tree) {
  if (!StartsWithNoCase(path, tree)) return std::nullopt;
  if (path.size() == tree.size()) return std::wstring();
  if (path[tree.size()] != L'\\') return std::nullopt;
  return path.substr(tree.size() + 1);
}

// A quoted string from `at` (at its opening quote) with \\ and \" escapes; `at` moves behind it.
std::optional<std::wstring> QuotedString(const std::wstring& line, size_t& at) {
  if (at >= line.size() || line[at] != L'"') return std::nullopt;
  std::wstring text;
  for (size_t i = at + 1; i < line.size(); ++i) {
    if (line[i] == L'\\' && i + 1 < line.size()) {
      text += line[++i];
    } else if (line[i] == L'"') {
      at = i + 1;
      return text;
    } else {
      text += line[i];
    }
  }
  return std::nullopt;
}

// The text as the registry functions take string data: wide characters, with a terminator
// when asked.
std::vector<BYTE> StringData(const std::wstring& text, bool terminate) {
  const BYTE* first = reinterpret_cast<const BYTE*>(text.c_str());
  return std::vector<BYTE>(first, first + (text.size() + (terminate ? 1 : 0)) * sizeof(wchar_t));
}

// "aa,bb,..." as bytes; nothing when a pair is not hexadecimal.
std::optional<std::vector<BYTE>> HexBytes(const std::wstring& text) {
  std::vector<BYTE> bytes;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == L',' || std::iswspace(text[i])) {
      ++i;
      continue;
    }
    if (i + 1 >= text.size() || !std::iswxdigit(text[i]) || !std::iswxdigit(text[i + 1])) return std::nullopt;
    bytes.push_back(static_cast<BYTE>(std::stoi(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return bytes;
}

// String kinds written as bytes: UTF-16 in a Unicode file, the 8-bit code page in an older one.
std::wstring TextFromBytes(const std::vector<BYTE>& bytes, bool unicode) {
  if (unicode) return TextFromUtf16Bytes(bytes.data(), bytes.size());
  std::wstring text(bytes.size(), L'\0');
  const int length = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(bytes.data()),
                                         static_cast<int>(bytes.size()), text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(std::max(length, 0)));
  return text;
}

// The data after "=": a string, dword:, hex: or hex(type):, or "-" to delete the value.
bool ReadData(const std::wstring& data, bool unicode, Change& change) {
  if (data == L"-") {
    change.kind = Change::kDeleteValue;
    return true;
  }
  change.kind = Change::kSetValue;
  if (!data.empty() && data[0] == L'"') {
    size_t at = 0;
    const std::optional<std::wstring> text = QuotedString(data, at);
    if (!text || at != data.size()) return false;
    change.type = REG_SZ;
    change.data = StringData(*text, true);
    return true;
  }
  if (StartsWithNoCase(data, L"dword:")) {
    const std::wstring digits = data.substr(6);
    if (digits.empty() || digits.size() > 8 || digits.find_first_not_of(L"0123456789abcdefABCDEF") != std::wstring::npos) {
      return false;
    }
    const DWORD value = static_cast<DWORD>(std::stoul(digits, nullptr, 16));
    change.type = REG_DWORD;
    change.data = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                   static_cast<BYTE>(value >> 24)};
    return true;
  }
  if (!StartsWithNoCase(data, L"hex")) return false;
  size_t colon = 3;
  change.type = REG_BINARY;
  if (data.size() > 3 && data[3] == L'(') {
    const size_t close = data.find(L')', 4);
    if (close == std::wstring::npos || close == 4 || close > 12) return false;
    const std::wstring number = data.substr(4, close - 4);
    if (number.find_first_not_of(L"0123456789abcdefABCDEF") != std::wstring::npos) return false;
    change.type = static_cast<DWORD>(std::stoul(number, nullptr, 16));
    colon = close + 1;
  }
  if (colon >= data.size() || data[colon] != L':') return false;
  std::optional<std::vector<BYTE>> bytes = HexBytes(data.substr(colon + 1));
  if (!bytes) return false;
  const bool text = change.type == REG_SZ || change.type == REG_EXPAND_SZ || change.type == REG_MULTI_SZ;
  change.data = text ? StringData(TextFromBytes(*bytes, unicode), false) : std::move(*bytes);
  return true;
}

// The list of files deleted at exit, or a key below it: a file could name any path there, so
// nothing of a settings file lands in it.
bool IsDeleteAtExitList(const std::wstring& key) {
  const std::wstring list = L"OnExit\\Delete";
  return key.size() >= list.size() && lstrcmpiW(key.substr(0, list.size()).c_str(), list.c_str()) == 0 &&
         (key.size() == list.size() || key[list.size()] == L'\\');
}

// Every change of the file in order; nothing when a line cannot be read or a key lies outside
// the settings tree.
std::optional<std::vector<Change>> ReadChanges(const std::vector<std::wstring>& lines, bool unicode,
                                               const std::wstring& tree) {
  std::vector<Change> changes;
  std::optional<std::wstring> key;
  bool skipped = false;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::wstring& line = lines[i];
    const size_t first = line.find_first_not_of(L" \t");
    if (first == std::wstring::npos || line[first] == L';') continue;
    if (line[first] == L'[') {
      const size_t close = line.rfind(L']');
      if (close == std::wstring::npos || close < first) return std::nullopt;
      const bool remove = first + 1 < close && line[first + 1] == L'-';
      key = KeyBelowRoot(line.substr(first + (remove ? 2 : 1), close - first - (remove ? 2 : 1)), tree);
      if (!key) return std::nullopt;
      skipped = IsDeleteAtExitList(*key);
      if (remove) {
        if (!skipped) changes.push_back({Change::kDeleteKey, *key, L""});
        key.reset();
      }
      continue;
    }
    if (!key) return std::nullopt;  // a value outside any key, or in a deleted one
    if (skipped) continue;
    Change change{Change::kSetValue, *key, L""};
    size_t at = first;
    if (line[at] == L'@') {
      ++at;
    } else {
      const std::optional<std::wstring> name = QuotedString(line, at);
      if (!name) return std::nullopt;
      change.name = *name;
    }
    if (at >= line.size() || line[at] != L'=' || !ReadData(line.substr(at + 1), unicode, change)) return std::nullopt;
    changes.push_back(std::move(change));
  }
  return changes;
}

bool Apply(HKEY root, const Change& change) {
  if (change.kind == Change::kDeleteKey) {
    const HRESULT deleted = KbaDeleteRegKeyW(root, change.key.c_str());
    return SUCCEEDED(deleted) || deleted == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  HKEY key = nullptr;
  if (RegCreateKeyExW(root, change.key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  LSTATUS status = ERROR_SUCCESS;
  if (change.kind == Change::kDeleteValue) {
    status = RegDeleteValueW(key, change.name.c_str());
    if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
  } else {
    status = RegSetValueExW(key, change.name.c_str(), 0, change.type, change.data.data(),
                            static_cast<DWORD>(change.data.size()));
  }
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

}  // namespace

bool ImportSettingsFile(const wchar_t* path) {
  if (!path || !*path) return false;
  bool unicode = false;
  const std::optional<std::wstring> text = ReadText(path, &unicode);
  if (!text) return false;
  const std::vector<std::wstring> lines = LogicalLines(*text);
  if (lines.empty() || lines[0] != (unicode ? kUnicodeHeader : kAnsiHeader)) return false;
  wchar_t root[MAX_PATH] = {};
  if (!KbaGetRegRootW(root, MAX_PATH) || !root[0]) return false;
  const std::optional<std::vector<Change>> changes = ReadChanges(lines, unicode, std::wstring(kUserHive) + root);
  if (!changes) return false;
  const HKEY rootKey = KbaGetRegRootKey(0, 0);
  if (!rootKey) return false;
  bool applied = true;
  for (const Change& change : *changes) applied = Apply(rootKey, change) && applied;
  RegCloseKey(rootKey);
  return applied;
}
