// SPDX-License-Identifier: GPL-3.0-or-later
// Writing private-profile (.ini) files: the file is read as lines, the lines of the changed
// section or key are replaced, inserted or removed, every other line stays as it was, and the
// result replaces the file whole, so a crash leaves either the old or the new file.
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/errors.h"
#include "platform/win/file_replace.h"
#include "platform/win/profile.h"
#include "platform/win/src/profile_text.h"
#include "platform/win/text.h"

namespace {

using kp::profile::PathOf;
using kp::profile::SectionNameOf;
using kp::profile::Trim;
using kp::profile::WideArgument;

enum class Encoding { kUtf8, kUtf8WithMark, kUtf16LE };

// A profile file as lines without their line ends, with the encoding and line end it is
// written back with.
struct ProfileLines {
  std::vector<std::wstring> lines;
  Encoding encoding = Encoding::kUtf8;
  std::wstring line_end = L"\r\n";
};

Encoding EncodingOf(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return Encoding::kUtf16LE;
  return bytes.starts_with("\xEF\xBB\xBF") ? Encoding::kUtf8WithMark : Encoding::kUtf8;
}

// Splits at "\r\n", "\n" or "\r"; a line end at the very end opens no further line. The
// first line end found is the one new lines get.
ProfileLines SplitLines(std::wstring_view text, Encoding encoding) {
  ProfileLines profile;
  profile.encoding = encoding;
  bool line_end_seen = false;
  while (!text.empty()) {
    const size_t end = text.find_first_of(L"\r\n");
    profile.lines.emplace_back(text.substr(0, end));
    if (end == std::wstring_view::npos) break;
    const size_t length = text.substr(end, 2) == L"\r\n" ? 2 : 1;
    if (!line_end_seen) profile.line_end = std::wstring(text.substr(end, length));
    line_end_seen = true;
    text.remove_prefix(end + length);
  }
  return profile;
}

// The file's lines; nullopt when it does not exist (other failures are errors).
std::optional<ProfileLines> ReadLines(const std::string& path, DWORD& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = errno == ENOENT ? ERROR_SUCCESS : kp::Win32ErrorFromErrno(errno);
    return std::nullopt;
  }
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return SplitLines(kp::profile::DecodeFile(bytes), EncodingOf(bytes));
}

bool IsSectionLine(std::wstring_view line) { return Trim(line).starts_with(L'['); }

// The key of a line of a section; empty for blank lines and comments.
std::wstring_view KeyOf(std::wstring_view line) {
  line = Trim(line);
  if (line.empty() || line.front() == L';') return {};
  return Trim(line.substr(0, line.find(L'=')));
}

// The lines of one section: the header and the lines up to the next header.
struct SectionRange {
  size_t header = 0;
  size_t end = 0;         // the next header, or the number of lines
  size_t content_end = 0;  // after the last line that is not blank
};

std::optional<SectionRange> FindSection(const ProfileLines& profile, std::wstring_view name) {
  const auto& lines = profile.lines;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!IsSectionLine(lines[i]) || !kp::EqualsNoCase(SectionNameOf(lines[i]), Trim(name))) continue;
    SectionRange range{i, i + 1, i + 1};
    for (; range.end < lines.size() && !IsSectionLine(lines[range.end]); ++range.end) {
      if (!Trim(lines[range.end]).empty()) range.content_end = range.end + 1;
    }
    return range;
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const ProfileLines& profile, const SectionRange& range, std::wstring_view key) {
  for (size_t i = range.header + 1; i < range.end; ++i) {
    const std::wstring_view found = KeyOf(profile.lines[i]);
    if (!found.empty() && kp::EqualsNoCase(found, Trim(key))) return i;
  }
  return std::nullopt;
}

std::string Encode(const ProfileLines& profile) {
  std::wstring text;
  for (const auto& line : profile.lines) text += line + profile.line_end;
  switch (profile.encoding) {
    case Encoding::kUtf16LE: return "\xFF\xFE" + kp::WideToUtf16LEBytes(text, false);
    case Encoding::kUtf8WithMark: return "\xEF\xBB\xBF" + kp::WideToUtf8(text);
    case Encoding::kUtf8: break;
  }
  return kp::WideToUtf8(text);
}

DWORD WriteLines(const std::string& given_path, const ProfileLines& profile, bool existed) {
  const std::string path = kp::LinkChainEnd(given_path);
  if (existed && access(path.c_str(), W_OK) != 0) return ERROR_ACCESS_DENIED;
  const int error = kp::ReplaceFileContent(path, Encode(profile));
  if (error == ENOENT || error == ENOTDIR) return ERROR_PATH_NOT_FOUND;
  return error ? kp::Win32ErrorFromErrno(error) : ERROR_SUCCESS;
}

// ---- Changes ----

using Lines = std::vector<std::wstring>;

// Replaces the content of the section (or appends it with its header); no content and
// remove_section together delete the section. Answers whether anything changed.
bool ChangeSection(ProfileLines& profile, std::wstring_view section, const Lines& content, bool remove_section) {
  auto& lines = profile.lines;
  const auto range = FindSection(profile, section);
  if (!range) {
    if (remove_section) return false;
    lines.emplace_back(L"[" + std::wstring(Trim(section)) + L"]");
    lines.insert(lines.end(), content.begin(), content.end());
    return true;
  }
  const auto first = lines.begin() + static_cast<ptrdiff_t>(remove_section ? range->header : range->header + 1);
  lines.erase(first, lines.begin() + static_cast<ptrdiff_t>(remove_section ? range->end : range->content_end));
  if (!remove_section) lines.insert(lines.begin() + static_cast<ptrdiff_t>(range->header + 1), content.begin(), content.end());
  return true;
}

// Sets (value not null) or deletes (value null) one key.
bool ChangeKey(ProfileLines& profile, std::wstring_view section, std::wstring_view key, const wchar_t* value) {
  auto& lines = profile.lines;
  const auto range = FindSection(profile, section);
  constexpr size_t kNoLine = static_cast<size_t>(-1);
  const size_t line = range ? FindKey(profile, *range, key).value_or(kNoLine) : kNoLine;
  if (!value) {
    if (line == kNoLine) return false;
    lines.erase(lines.begin() + static_cast<ptrdiff_t>(line));
    return true;
  }
  std::wstring text = std::wstring(Trim(key)) + L"=" + value;
  if (line != kNoLine) {
    if (lines[line] == text) return false;
    lines[line] = std::move(text);
    return true;
  }
  if (!range) return ChangeSection(profile, section, {std::move(text)}, false);
  lines.insert(lines.begin() + static_cast<ptrdiff_t>(range->content_end), std::move(text));
  return true;
}

// Reads the file, applies the change and writes the file when the change did anything.
template <typename Change>
BOOL UpdateProfile(const std::string& path, Change change) {
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  DWORD error = ERROR_SUCCESS;
  std::optional<ProfileLines> profile = ReadLines(path, error);
  const bool existed = profile.has_value();
  if (!existed && error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  if (!existed) profile.emplace();
  if (!change(*profile)) return TRUE;
  error = WriteLines(path, *profile, existed);
  if (error == ERROR_SUCCESS) return TRUE;
  SetLastError(error);
  return FALSE;
}

BOOL WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value, const std::string& path) {
  if (!section) {
    // All three null asks to flush a cache that does not exist here.
    if (!key && !value) return TRUE;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return UpdateProfile(path, [&](ProfileLines& profile) {
    return key ? ChangeKey(profile, section, key, value) : ChangeSection(profile, section, {}, true);
  });
}

Lines LinesOfList(const wchar_t* list) {
  Lines lines;
  for (; list && *list; list += lines.back().size() + 1) lines.emplace_back(list);
  return lines;
}

BOOL WriteSection(const wchar_t* section, const wchar_t* list, const std::string& path) {
  if (!section) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return UpdateProfile(path, [&](ProfileLines& profile) {
    return ChangeSection(profile, section, LinesOfList(list), list == nullptr);
  });
}

// The trimmed lines of the section that are neither blank nor comments, each terminated.
std::wstring SectionList(const wchar_t* section, const std::string& path) {
  DWORD error = ERROR_SUCCESS;
  const std::optional<ProfileLines> profile = ReadLines(path, error);
  const auto range = profile && section ? FindSection(*profile, section) : std::nullopt;
  std::wstring list;
  if (!range) return list;
  for (size_t i = range->header + 1; i < range->end; ++i) {
    if (KeyOf(profile->lines[i]).empty()) continue;
    list += Trim(profile->lines[i]);
    list.push_back(L'\0');
  }
  return list;
}

// A double-zero list of UTF-8 strings as a wide one, closed by two terminators.
std::wstring WideList(const char* list) {
  size_t length = 0;
  if (list[0]) {
    while (list[length] || list[length + 1]) ++length;
    ++length;  // the last string's terminator
  }
  std::wstring wide = kp::Utf8ToWide(std::string_view(list, length));
  wide.push_back(L'\0');
  return wide;
}

}  // namespace

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName) {
  try {
    return WriteString(section, key, value, PathOf(fileName));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  try {
    return WriteString(WideArgument(section).get(), WideArgument(key).get(), WideArgument(value).get(),
                       PathOf(fileName));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR out, DWORD size, LPCWSTR fileName) {
  try {
    return kp::profile::CopyAnswer(SectionList(section, PathOf(fileName)), true, out, size);
  } catch (...) {
    return kp::profile::CopyAnswer(std::wstring(), true, out, size);
  }
}

DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR out, DWORD size, LPCSTR fileName) {
  try {
    const std::wstring list = SectionList(WideArgument(section).get(), PathOf(fileName));
    return kp::profile::CopyAnswer(kp::WideToUtf8(list), true, out, size);
  } catch (...) {
    return kp::profile::CopyAnswer(std::string(), true, out, size);
  }
}

BOOL WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR list, LPCWSTR fileName) {
  try {
    return WriteSection(section, list, PathOf(fileName));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR list, LPCSTR fileName) {
  try {
    const std::wstring wide = list ? WideList(list) : std::wstring();
    return WriteSection(WideArgument(section).get(), list ? wide.c_str() : nullptr, PathOf(fileName));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}
