// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/settings_files/registry_file.h"

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "klu/shell/settings_files/preset_file_entries.h"
#include "klu/utils/byte_order.h"
#include "platform/win/text.h"

// Turns a registry subtree into the text of a .reg file and reads such text back into the
// registry. An export gathers all its lines in memory, depth first, and writes them to the file in
// one go. An import loads the file once, settles its form from the header, cuts it into physical
// lines, joins these into logical ones and lets the reader turn each into a pending value. The
// registry is written only after every line has been accepted, so a refused line leaves the
// settings untouched. The escaping on one side and the unquoting and line joining on the other
// must be changed together.
const wchar_t* const kSettingsExportExcludedKeys[] = {
    L"Workspaces0", L"GalleryRoot0", L"OfflineArchiveDefragment", L"Preferences\\FileTypes", L"Preferences\\Cache",
    kDeleteAtExitKey, nullptr};

// A value is left out when its key's path ends with the first text and its name equals the second
// exactly. The null pair ends the list.
const SRegExcludedValue kSettingsExportExcludedValues[] = {
    {L"Preferences\\General", L"KDASkin"},
    {L"Preferences\\Folders", L"DataFolder"},
    {L"Preferences\\Folders", L"DataFolderRel"},
    {L"Dialogs\\BurnCD", L"cWorkDir"},
    {L"Dialogs\\Convert\\TextOverlay\\LastUsed", L"OverlayText"},
    {L"Preferences\\Info", L"ReadAdobeXMP"},
    {L"Preferences\\Info", L"ReadFrom"},
    {L"Preferences\\Cache", L"CachePath"},
    {L"Preferences\\Cache", L"CachePathRel"},
    {L"Preferences\\Cache", L"CachePathEx"},
    {L"Preferences\\Cache", L"CachePathExRel"},
    {nullptr, nullptr},
};

namespace {

constexpr wchar_t kUnicodeHeader[] = L"Windows Registry Editor Version 5.00";
constexpr char kAnsiHeader[] = "REGEDIT4";
constexpr wchar_t kUserHive[] = L"HKEY_CURRENT_USER\\";
constexpr wchar_t kPresetNameLine[] = L";KLUPRESETNAME: ";
constexpr wchar_t kPresetTypeLine[] = L";KLUPRESETTYPE: ";

// Limits of the reader.
constexpr size_t kMaxHeaderLine = 1023;
// Counted in characters after decoding and without the line end; applies to the REGEDIT4 form
// only.
constexpr size_t kMaxAnsiLine = 1023;
// Measured on the text gathered so far, while a line is still being continued.
constexpr size_t kMaxLogicalLine = 540677;
// Measured without hive and brackets, before a preset is renumbered or the path moved to the
// current tree.
constexpr size_t kMaxKeyPath = 255;
// In bytes; a string is measured without its terminating null.
constexpr size_t kMaxValueData = 1048576;
// Binary data goes on in a new line once a line has grown past this many characters.
constexpr size_t kHexLineChars = 77;

// The size test must come first: for a text shorter than the ending the unsigned subtraction would
// wrap and substr would throw.
bool EndsWith(std::wstring_view text, std::wstring_view ending) {
  return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

// No size test is needed, since substr clips to the text's end and a shorter text then compares
// unequal.
bool StartsWith(std::wstring_view text, std::wstring_view start) { return text.substr(0, start.size()) == start; }

// Every root other than the first two is named as the current user's.
std::wstring RootName(HKEY root) {
  if (root == HKEY_CLASSES_ROOT) return L"HKEY_CLASSES_ROOT";
  if (root == HKEY_LOCAL_MACHINE) return L"HKEY_LOCAL_MACHINE";
  return L"HKEY_CURRENT_USER";
}

// ---- Writing ----

class RegistryWriter {
 public:
  // Both lists are kept as pointers, so they must outlive the writer. A null list excludes
  // nothing.
  RegistryWriter(const wchar_t* const* excludedKeys, const SRegExcludedValue* excludedValues)
      : excludedKeys_(excludedKeys), excludedValues_(excludedValues) {}

  // The key's lines and its subkeys'; false when a key cannot be opened or read.
  bool WriteKey(HKEY parent, const std::wstring& subkey, const std::wstring& path) {
    // An excluded key counts as written: its subkeys are skipped with it, and the parent goes on
    // with the next key.
    if (ExcludedKey(path)) return true;
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    // The result is held back so that the key is closed on failure too.
    const bool written = WriteOpenKey(key, path);
    RegCloseKey(key);
    return written;
  }

  const std::wstring& Text() const { return text_; }
  void Add(std::wstring_view text) { text_ += text; }

 private:
  bool ExcludedKey(const std::wstring& path) const {
    for (const wchar_t* const* key = excludedKeys_; key && *key; ++key) {
      if (EndsWith(path, *key)) return true;
    }
    return false;
  }

  bool ExcludedValue(const std::wstring& path, const std::wstring& name) const {
    for (const SRegExcludedValue* value = excludedValues_; value && value->keyEnding; ++value) {
      if (EndsWith(path, value->keyEnding) && name == value->name) return true;
    }
    return false;
  }

  bool WriteOpenKey(HKEY key, const std::wstring& path) {
    // Each key gets a section under its full path: the values, a blank line, then the subkeys'
    // sections one after another.
    text_ += L"[" + path + L"]\r\n";
    for (DWORD index = 0;; ++index) {
      // One name buffer serves every level of the recursion. This works because a key's values are
      // all written before the first subkey is entered.
      wchar_t* const name = valueName_.data();
      DWORD nameLength = kMaxValueName, type = 0, size = 0;
      // Called without a data buffer to learn the size. When the value grows before the second
      // call, that call fails and the export with it.
      LSTATUS status = RegEnumValueW(key, index, name, &nameLength, nullptr, &type, nullptr, &size);
      if (status == ERROR_NO_MORE_ITEMS) break;
      if (status != ERROR_SUCCESS) return false;
      std::vector<BYTE> data(size);
      // The first call replaced the buffer's length with the name's length, so it has to be set
      // again.
      nameLength = kMaxValueName;
      status = RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data.data(), &size);
      if (status != ERROR_SUCCESS) return false;
      data.resize(size);
      const std::wstring valueName(name, nameLength);
      if (!ExcludedValue(path, valueName)) WriteValue(valueName, type, data);
    }
    text_ += L"\r\n";
    for (DWORD index = 0;; ++index) {
      // Registry key names have at most 255 characters, which leaves room for the null. The buffer
      // is local because the loop recurses.
      wchar_t name[256];
      DWORD nameLength = 256;
      const LSTATUS status = RegEnumKeyExW(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
      if (status == ERROR_NO_MORE_ITEMS) return true;
      if (status != ERROR_SUCCESS) return false;
      const std::wstring subkey(name, nameLength);
      if (!WriteKey(key, subkey, path + L"\\" + subkey)) return false;
    }
  }

  // Writes strings, four-byte numbers and binary data. A value of another type, or a number of
  // another size, gets no line and does not fail the export.
  void WriteValue(const std::wstring& name, DWORD type, const std::vector<BYTE>& data) {
    const std::wstring quotedName = L"\"" + Escaped(name) + L"\"";
    if (type == REG_SZ) {
      std::wstring value(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
      // Cuts at the first null, which drops the stored terminator; c_str() supplies one when the
      // data has none.
      value.resize(std::wcslen(value.c_str()));
      // Only a string uses "@" for the unnamed value. Other types write an empty quoted name,
      // which the reader takes as the same value.
      text_ += (name.empty() ? L"@" : quotedName) + L"=\"" + Escaped(value) + L"\"\r\n";
    } else if (type == REG_DWORD && data.size() == sizeof(DWORD)) {
      const DWORD number = LoadLE32(data.data());
      wchar_t digits[9];
      std::swprintf(digits, 9, L"%08x", number);
      text_ += quotedName + L"=dword:" + digits + L"\r\n";
    } else if (type == REG_BINARY) {
      WriteHex(quotedName, data);
    }
  }

  // "name"=hex:aa,bb,... going on in indented lines after a backslash once a line is long.
  void WriteHex(const std::wstring& quotedName, const std::vector<BYTE>& data) {
    // Where the current physical line starts. With the name "A" the line opens with 8 characters
    // and each byte adds 3, so it breaks after 24 bytes (80 > 77). Later lines count the
    // backslash, line end and two blanks as 5 and break after 25.
    size_t mark = text_.size();
    text_ += quotedName + L"=hex:";
    for (size_t i = 0; i < data.size(); ++i) {
      wchar_t digits[3];
      std::swprintf(digits, 3, L"%02x", data[i]);
      text_ += digits;
      // Leaves before the comma, so the last byte is followed by neither a comma nor a
      // continuation.
      if (i + 1 == data.size()) break;
      text_ += L',';
      if (text_.size() - mark > kHexLineChars) {
        mark = text_.size();
        text_ += L"\\\r\n  ";
      }
    }
    text_ += L"\r\n";
  }

  // A backslash and a quotation mark take a backslash before them; every line feed is stored
  // as CR CR LF, which the reader takes back as CR LF (a line feed alone could not be read).
  static std::wstring Escaped(const std::wstring& text) {
    std::wstring escaped;
    for (size_t i = 0; i < text.size(); ++i) {
      const wchar_t c = text[i];
      if (c == L'\\' || c == L'"') {
        escaped += L'\\';
        escaped += c;
      } else if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
        // CR LF is taken as one unit. Handled singly, the CR would be copied and the LF would add
        // two more, giving three.
        escaped += L"\r\r\n";
        ++i;
      } else if (c == L'\n') {
        escaped += L"\r\r\n";
      } else {
        escaped += c;
      }
    }
    return escaped;
  }

  // In characters: the registry's limit of 16383 for a value name, and the null.
  static constexpr DWORD kMaxValueName = 16384;

  const wchar_t* const* excludedKeys_;
  const SRegExcludedValue* excludedValues_;
  std::vector<wchar_t> valueName_ = std::vector<wchar_t>(kMaxValueName);
  std::wstring text_;
};

bool WriteFile(const wchar_t* fileName, const std::string& bytes, bool append) {
  std::FILE* file = std::fopen(kp::WideToUtf8(fileName).c_str(), append ? "ab" : "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closing flushes the buffer, so a full disk may show only here. Closing comes first in the
  // expression, so it also happens after a short write.
  return std::fclose(file) == 0 && written;
}

// ---- Reading ----

std::optional<std::string> ReadBytes(const wchar_t* fileName) {
  // Nothing means the file could not be opened. An empty file gives an empty string, which
  // FileForm then refuses.
  if (!fileName) return std::nullopt;
  std::ifstream file(kp::WideToUtf8(fileName), std::ios::binary);
  if (!file) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The physical lines of a file with their line ends: UTF-16LE units after the byte-order
// mark, or 8-bit text (UTF-8) from the start.
std::vector<std::wstring> PhysicalLines(const std::string& bytes, bool unicode) {
  std::vector<std::wstring> lines;
  if (unicode) {
    // An odd last byte is half a unit and is dropped.
    const std::wstring text = kp::Utf16LEBytesToWide(bytes.data(), bytes.size() & ~size_t{1});
    size_t start = 0;
    while (start < text.size()) {
      const size_t end = text.find(L'\n', start);
      const size_t next = end == std::wstring::npos ? text.size() : end + 1;
      lines.push_back(text.substr(start, next - start));
      start = next;
    }
    return lines;
  }
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find('\n', start);
    const size_t next = end == std::string::npos ? bytes.size() : end + 1;
    // Cutting the bytes before decoding splits no character, because a line feed byte never occurs
    // inside a UTF-8 sequence.
    lines.push_back(kp::Utf8ToWide(std::string_view(bytes).substr(start, next - start)));
    start = next;
  }
  return lines;
}

// Which form the file has from its first line: 5.00 (true), REGEDIT4 (false), neither.
std::optional<bool> FileForm(const std::string& bytes) {
  // The line end is part of the comparison, so a header with anything behind it is not recognised.
  const std::string ansi = std::string(kAnsiHeader) + "\r\n";
  if (bytes.compare(0, ansi.size(), ansi) == 0) return false;
  const std::string unicode = "\xFF\xFE" + kp::WideToUtf16LEBytes(std::wstring(kUnicodeHeader) + L"\r\n", false);
  if (bytes.compare(0, unicode.size(), unicode) == 0) return true;
  return std::nullopt;
}

// The version number a key line names, 0 when it names none.
int KeyLineVersion(const std::wstring& line) {
  // Expects a physical line, still with its line end. The digits right behind the tree's start are
  // the number: "13\Preferences" gives 13. Reading stops once the number reaches 100000, so it
  // cannot overflow.
  const std::wstring start = L"[" + std::wstring(kUserHive) + kSuiteSettingsTreeStart;
  if (!StartsWith(line, start) || !EndsWith(line, L"]\r\n")) return 0;
  size_t at = start.size();
  int version = 0;
  while (at < line.size() && std::iswdigit(line[at]) && version < 100000) version = version * 10 + (line[at++] - L'0');
  return version;
}

// The version number of the file's first key line, negative for REGEDIT4; 0 when that line
// names none or is too long.
int FileVersion(const std::vector<std::wstring>& lines, bool unicode) {
  // Starts behind the header. Blank lines and comments are passed over, so preset marks may stand
  // before the first key.
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i] == L"\r\n" || StartsWith(lines[i], L";")) continue;
    if (lines[i].size() > kMaxHeaderLine) return 0;
    const int version = KeyLineVersion(lines[i]);
    return unicode ? version : -version;
  }
  return 0;
}

// Joins continued physical lines into logical ones, without their line ends: a backslash before
// the line end goes on in the next line (whose leading blanks are dropped), CR CR LF goes on
// with one CR LF kept. Nothing when a limit is passed.
std::optional<std::vector<std::wstring>> LogicalLines(const std::vector<std::wstring>& physical, bool unicode) {
  std::vector<std::wstring> lines;
  std::wstring current;
  bool continued = false;
  for (std::wstring line : physical) {
    // The 2 leaves room for CR LF.
    if (!unicode && line.size() > kMaxAnsiLine + 2) return std::nullopt;
    // A line of blanks only is emptied: the search finds nothing and the minimum becomes the
    // line's size.
    if (continued) line.erase(0, std::min(line.find_first_not_of(L" \t"), line.size()));
    // The order of the tests matters: both continued forms also end with CR LF and would otherwise
    // pass for finished lines.
    if (EndsWith(line, L"\\\r\n")) {
      current += line.substr(0, line.size() - 3);
      continued = true;
    } else if (EndsWith(line, L"\r\r\n")) {
      // Takes off CR LF, which leaves the first CR, and adds the LF again: "a" CR CR LF followed
      // by "b" becomes "a" CR LF "b".
      current += line.substr(0, line.size() - 2);
      current += L'\n';
      continued = true;
    } else {
      if (EndsWith(line, L"\r\n")) {
        line.resize(line.size() - 2);
      } else if (EndsWith(line, L"\n")) {
        line.pop_back();
      }
      current += line;
      lines.push_back(std::move(current));
      // A moved-from string has no guaranteed content, so it is emptied explicitly.
      current.clear();
      continued = false;
    }
    if (current.size() > kMaxLogicalLine) return std::nullopt;
  }
  // A file that ends in the middle of a continuation still hands over what was gathered; the
  // reader decides whether it is a valid line.
  if (continued) lines.push_back(std::move(current));
  return lines;
}

// A quoted text as RegFileUnquote reads it; `at` moves behind the closing quotation mark.
std::optional<std::wstring> Unquote(const std::wstring& line, size_t& at) {
  // Unquoting never lengthens a text, so the rest of the line and a null always fit.
  std::vector<wchar_t> out(line.size() - at + 1);
  int length = 0;
  const wchar_t* close = RegFileUnquoteW(line.c_str() + at, out.data(), &length);
  if (!close) return std::nullopt;
  at = static_cast<size_t>(close - line.c_str()) + 1;
  return std::wstring(out.data(), static_cast<size_t>(length));
}

std::optional<std::vector<BYTE>> HexBytes(std::wstring_view text) {
  std::vector<BYTE> bytes;
  size_t at = 0;
  const auto skipBlanks = [&] {
    while (at < text.size() && (text[at] == L' ' || text[at] == L'\t')) ++at;
  };
  skipBlanks();
  while (at < text.size()) {
    // Each byte needs exactly two digits. "0a, ff" gives two bytes, "a,ff" fails. Empty text gives
    // empty data and a comma at the end is accepted.
    if (at + 1 >= text.size() || !std::iswxdigit(text[at]) || !std::iswxdigit(text[at + 1])) return std::nullopt;
    bytes.push_back(static_cast<BYTE>(std::stoi(std::wstring(text.substr(at, 2)), nullptr, 16)));
    at += 2;
    skipBlanks();
    if (at < text.size() && text[at] == L',') {
      ++at;
      skipBlanks();
    } else if (at < text.size()) {
      return std::nullopt;
    }
    if (bytes.size() > kMaxValueData) return std::nullopt;
  }
  return bytes;
}

std::vector<BYTE> StringBytes(const std::wstring& text) {
  const BYTE* first = reinterpret_cast<const BYTE*>(text.c_str());
  // Includes the terminating null, which the writer strips on export.
  return std::vector<BYTE>(first, first + (text.size() + 1) * sizeof(wchar_t));
}

// The data after "=": a quoted string, "dword:" and up to eight hexadecimal digits, or "hex:"
// and bytes. Every other form fails.
bool ReadData(const std::wstring& data, kp::RegistryValueWrite& write) {
  if (data.empty()) return false;
  if (data[0] == L'"') {
    size_t at = 0;
    const std::optional<std::wstring> text = Unquote(data, at);
    // Anything behind the closing quotation mark fails the line.
    if (!text || at != data.size() || text->size() * sizeof(wchar_t) > kMaxValueData) return false;
    write.type = REG_SZ;
    write.data = StringBytes(*text);
    return true;
  }
  if (StartsWith(data, L"dword:")) {
    const std::wstring digits = data.substr(6);
    // Checked before stoul, which would accept signs, blanks and "0x", and throws when it finds no
    // digits. Eight digits always fit 32 bits.
    if (digits.empty() || digits.size() > 8 || digits.find_first_not_of(L"0123456789abcdefABCDEF") != std::wstring::npos) {
      return false;
    }
    const DWORD value = static_cast<DWORD>(std::stoul(digits, nullptr, 16));
    write.type = REG_DWORD;
    // Lowest byte first, as the writer loads it: "dword:0000012c" (300) is stored as 2c 01 00 00.
    write.data = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                  static_cast<BYTE>(value >> 24)};
    return true;
  }
  if (!StartsWith(data, L"hex:")) return false;
  std::optional<std::vector<BYTE>> bytes = HexBytes(std::wstring_view(data).substr(4));
  if (!bytes) return false;
  write.type = REG_BINARY;
  write.data = std::move(*bytes);
  return true;
}

// A key path of the suite moved into the current version's tree; nothing when it lies in none.
std::optional<std::wstring> InCurrentTree(const std::wstring& path) {
  const std::wstring current = kCurrentSettingsTree;
  if (path == current || StartsWith(path, current + L"\\")) return path;
  if (!StartsWith(path, kSuiteSettingsTreeStart)) return std::nullopt;
  // Finds the end of the key name that carries the version. What follows is hung below the current
  // tree, so the start with "12\Preferences\Info" becomes the current tree with
  // "\Preferences\Info".
  const size_t end = path.find(L'\\', std::wcslen(kSuiteSettingsTreeStart));
  return current + (end == std::wstring::npos ? std::wstring() : path.substr(end));
}

// The preset's key "...\Preset<n>" renamed to the target number: the first key of the path
// that is "Preset" and digits (a key whose name merely contains the word stays as it is).
std::wstring WithPresetNumber(const std::wstring& path, int target) {
  // With target 5, "\PresetList\Preset3\Sub" becomes "\PresetList\Preset5\Sub": the first match
  // has no digits behind it and the search goes on. "Preset3b" does not count either. Without a
  // match the path comes back unchanged.
  for (size_t at = path.find(L"\\Preset"); at != std::wstring::npos; at = path.find(L"\\Preset", at + 1)) {
    const size_t digits = at + 7;
    size_t end = digits;
    while (end < path.size() && std::iswdigit(path[end])) ++end;
    if (end > digits && (end == path.size() || path[end] == L'\\')) {
      return path.substr(0, digits) + std::to_wstring(target) + path.substr(end);
    }
  }
  return path;
}

// The reading of one file: the values it sets, in order, or a failure.
class RegistryReader {
 public:
  RegistryReader(bool unicode, const CPresetFileEntries* presets, PresetValueCheck check)
      : unicode_(unicode), presets_(presets), check_(check) {}

  // False ends the whole import. Value lines are skipped unread while there is no current key:
  // before the first key line, and under a preset that is not imported.
  bool ReadLine(const std::wstring& line) {
    if (line.empty()) return true;
    // A comment in a REGEDIT4 file fails the import.
    if (line[0] == L';') return unicode_ && ReadComment(line);
    if (line[0] == L'[' && line.back() == L']') return ReadKeyLine(line);
    if (key_.empty()) return true;
    return ReadValueLine(line);
  }

  const std::vector<kp::RegistryValueWrite>& Writes() const { return writes_; }

 private:
  bool ReadComment(const std::wstring& line) {
    if (StartsWith(line, kPresetNameLine)) {
      // Presets are matched to the list by position, not by name, so the list must hold them in
      // the file's order. Clearing the type keeps a preset without a type line from using the one
      // before it.
      ++preset_;
      presetName_ = line.substr(std::wcslen(kPresetNameLine));
      presetType_.clear();
    } else if (StartsWith(line, kPresetTypeLine)) {
      presetType_ = line.substr(std::wcslen(kPresetTypeLine));
    }
    return true;
  }

  bool ReadKeyLine(const std::wstring& line) {
    const std::wstring start = std::wstring(L"[") + kUserHive + kSuiteSettingsTreeStart;
    // Also refuses the deleting form "[-...]" and every other hive.
    if (!StartsWith(line, start)) return false;
    // Drops the opening bracket and hive in front and the closing bracket behind.
    std::wstring path = line.substr(std::wcslen(kUserHive) + 1, line.size() - std::wcslen(kUserHive) - 2);
    if (path.size() > kMaxKeyPath) return false;
    int target = -1;
    if (presets_) {
      // A preset import writes presets only: every key belongs to a preset of the list.
      if (!unicode_ || preset_ < 0 || preset_ >= presets_->GetSize() || presetName_.empty() || presetType_.empty()) {
        return false;
      }
      target = presets_->GetAt(preset_).target;
      // An empty path marks a preset that is not imported; ReadLine then skips its values.
      path = target == -1 ? std::wstring() : WithPresetNumber(path, target);
    }
    if (!path.empty()) {
      const std::optional<std::wstring> mapped = InCurrentTree(path);
      if (!mapped) return false;
      path = *mapped;
      // Tested on the final path, after renumbering and moving. The type comes from the list, not
      // from the file's own type line.
      if (presets_ && !InPresetKey(path, presets_->GetAt(preset_).type, target)) return false;
    }
    key_ = path;
    if (presets_ && !path.empty()) {
      // The part below the preset's key, for the check: "Sub" for "...\Preset5\Sub", empty for the
      // preset's key itself.
      const size_t own = OwnKey(presets_->GetAt(preset_).type, target).size();
      presetSubkey_ = path.size() > own ? path.substr(own + 1) : std::wstring();
    }
    return true;
  }

  // Whether the key is the preset's own key, "<its type>\Preset<target>" below the current tree,
  // or lies below it: a preset file cannot write anywhere else in the settings.
  static std::wstring OwnKey(const std::wstring& type, int target) {
    return std::wstring(kCurrentSettingsTree) + L"\\" + type + L"\\Preset" + std::to_wstring(target);
  }
  static bool InPresetKey(const std::wstring& path, const std::wstring& type, int target) {
    const std::wstring own = OwnKey(type, target);
    // The backslash keeps "Preset1" from matching "Preset12".
    return path == own || StartsWith(path, own + L"\\");
  }

  bool ReadValueLine(const std::wstring& line) {
    kp::RegistryValueWrite write;
    size_t at = 0;
    if (StartsWith(line, L"@=")) {
      at = 2;
    } else {
      // The line has at least one character, since ReadLine returns early on an empty one.
      if (line[0] != L'"') return false;
      const std::optional<std::wstring> name = Unquote(line, at);
      if (!name || at >= line.size() || line[at] != L'=') return false;
      write.name = *name;
      ++at;
    }
    // Runs before the key below is skipped, so a malformed value there still fails the import.
    if (!ReadData(line.substr(at), write)) return false;
    const std::wstring deleteAtExit = std::wstring(kCurrentSettingsTree) + L"\\" + kDeleteAtExitKey;
    // Values of this key and its subkeys are dropped without failing the import.
    if (key_ == deleteAtExit || StartsWith(key_, deleteAtExit + L"\\")) return true;
    write.key = key_;
    // A check is set only together with a preset list, so the list can be used here without a
    // test. The check sees the value with its final key, type and bytes.
    if (check_ && !check_(presets_->GetAt(preset_).type, presetSubkey_, write)) return false;
    writes_.push_back(std::move(write));
    return true;
  }

  bool unicode_;
  // Borrowed from the caller; null for an import that is not limited to presets.
  const CPresetFileEntries* presets_;
  PresetValueCheck check_;
  // Position of the current preset in the list; -1 until the first name line.
  int preset_ = -1;
  std::wstring presetName_, presetType_, presetSubkey_;
  // The key that takes the following values; empty while they are to be skipped.
  std::wstring key_;
  std::vector<kp::RegistryValueWrite> writes_;
};

// A backslash makes the next character literal, whatever it is. For "a\"b" with its outer marks,
// `out` receives a"b, the length is 3 and the result points to the closing mark. Without a closing
// mark the result is null, `length` is untouched and `out` has no terminating null. `out` needs
// room for the unquoted text and a null.
template <typename Char>
const Char* Unquoted(const Char* text, Char* out, int* length) {
  if (!text || *text != Char('"')) return nullptr;
  int count = 0;
  for (const Char* at = text + 1; *at; ++at) {
    if (*at == Char('\\')) {
      if (!*++at) break;
    } else if (*at == Char('"')) {
      out[count] = Char(0);
      if (length) *length = count;
      return at;
    }
    out[count++] = *at;
  }
  return nullptr;
}

}  // namespace

const wchar_t* RegFileUnquoteW(const wchar_t* text, wchar_t* out, int* length) { return Unquoted(text, out, length); }

const char* RegFileUnquoteA(const char* text, char* out, int* length) { return Unquoted(text, out, length); }

BOOL ExportRegistryToFile(HKEY root, const wchar_t* subkey, const wchar_t* fileName, const wchar_t* const* excludedKeys,
                          const SRegExcludedValue* excludedValues, BOOL append, const wchar_t* presetName,
                          const wchar_t* presetType) {
  if (!subkey || !fileName || !*fileName) return FALSE;
  RegistryWriter writer(excludedKeys, excludedValues);
  // Only a new file gets the byte-order mark and header; appended text continues a file that
  // already has them.
  if (!append) writer.Add(std::wstring(1, L'\xFEFF') + kUnicodeHeader + L"\r\n\r\n");
  if (presetName && presetType) {
    writer.Add(std::wstring(L"\r\n") + kPresetNameLine + presetName + L"\r\n" + kPresetTypeLine + presetType +
               L"\r\n\r\n");
  }
  const bool read = writer.WriteKey(root, subkey, RootName(root) + L"\\" + subkey);
  // The file is opened only after the whole subtree has been read.
  if (read && WriteFile(fileName, kp::WideToUtf16LEBytes(writer.Text(), false), append != FALSE)) return TRUE;
  // A failure in reading or writing deletes the file, so no partial export remains. When
  // appending, this includes what earlier calls wrote.
  std::remove(kp::WideToUtf8(fileName).c_str());
  return FALSE;
}

int GetRegistryFileVersion(const wchar_t* fileName) {
  const std::optional<std::string> bytes = ReadBytes(fileName);
  if (!bytes) return 0;
  const std::optional<bool> unicode = FileForm(*bytes);
  if (!unicode) return 0;
  return FileVersion(PhysicalLines(*bytes, *unicode), *unicode);
}

// Each step refuses the file before the next one relies on it. With a preset list only the listed
// presets' keys can be written; without one, any key of the suite's trees, apart from the one
// skipped in ReadValueLine.
BOOL ImportRegistryFile(const wchar_t* fileName, const CPresetFileEntries* presets, PresetValueCheck check) {
  // The file is read once: its version and its values come from the same bytes.
  const std::optional<std::string> bytes = ReadBytes(fileName);
  if (!bytes) return FALSE;
  const std::optional<bool> form = FileForm(*bytes);
  if (!form) return FALSE;
  const bool unicode = *form;
  const std::vector<std::wstring> physical = PhysicalLines(*bytes, unicode);
  if (FileVersion(physical, unicode) == 0) return FALSE;
  // The header must be followed by a blank line. Both are then left out of the lines to read.
  if (physical.size() < 2 || physical[1] != L"\r\n") return FALSE;
  const std::optional<std::vector<std::wstring>> lines =
      LogicalLines(std::vector<std::wstring>(physical.begin() + 2, physical.end()), unicode);
  if (!lines) return FALSE;
  RegistryReader reader(unicode, presets, presets != nullptr ? check : nullptr);
  for (const std::wstring& line : *lines) {
    if (!reader.ReadLine(line)) return FALSE;
  }
  // The only write to the registry, always below the current user's hive, the one ReadKeyLine
  // demands.
  return kp::SetRegistryValuesTogether(HKEY_CURRENT_USER, reader.Writes()) == ERROR_SUCCESS ? TRUE : FALSE;
}
