// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/profile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/errors.h"
#include "platform/win/src/profile_text.h"
#include "platform/win/text.h"

namespace {

using kp::profile::CopyAnswer;
using kp::profile::PathOf;
using kp::profile::SectionNameOf;
using kp::profile::Trim;
using kp::profile::TrimRight;
using kp::profile::WideArgument;

// Answers queries against private-profile files: an integer, a string, or a list of section or key
// names. Each query that needs the file reads, decodes and parses it anew into sections and
// entries in file order, so nothing is shared between calls and a result shows the file as it was
// at that moment. The public functions turn narrow arguments into wide ones, leave lookup and
// fallback to the shared helpers, and turn exceptions into the default or an empty answer.
struct Entry {
  std::wstring key;
  std::wstring value;
};

struct Section {
  std::wstring name;
  std::vector<Entry> entries;
};

using Profile = std::vector<Section>;


// Removes one pair of matching quotes, single or double. The size check keeps a value that is a
// lone quote from counting as both ends of a pair. Blanks inside the quotes survive, because
// trimming happens before this call.
std::wstring_view Unquote(std::wstring_view value) {
  const bool quoted = value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') &&
                      value.back() == value.front();
  return quoted ? value.substr(1, value.size() - 2) : value;
}

// Adds one trimmed, non-empty line to the profile. Lines before the first section belong to
// none and are skipped; a line without '=' is a key with an empty value.
void AddLine(Profile& profile, std::wstring_view line) {
  if (line.front() == L';') return;
  if (line.front() == L'[') {
    profile.push_back({std::wstring(SectionNameOf(line)), {}});
    return;
  }
  if (profile.empty()) return;
  // Only the first '=' separates, so "a=b=c" gives the key "a" and the value "b=c".
  const size_t equals = line.find(L'=');
  if (equals == std::wstring_view::npos) {
    profile.back().entries.push_back({std::wstring(line), {}});
    return;
  }
  profile.back().entries.push_back(
      {std::wstring(Trim(line.substr(0, equals))), std::wstring(Unquote(Trim(line.substr(equals + 1))))});
}

// Splits at every single '\r' or '\n'; the empty piece this leaves inside "\r\n" is dropped like
// any blank line. Repeated sections and keys are all kept, in file order.
Profile Parse(std::wstring_view text) {
  Profile profile;
  while (!text.empty()) {
    const size_t end = text.find_first_of(L"\r\n");
    const std::wstring_view line = Trim(text.substr(0, end));
    if (!line.empty()) AddLine(profile, line);
    if (end == std::wstring_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return profile;
}


std::optional<Profile> Load(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The decoded text is a temporary that lives until Parse returns, which is why sections and
  // entries hold their own strings rather than views.
  return Parse(kp::profile::DecodeFile(bytes));
}

// The profile of the file; a missing file reads as an empty one and sets the last error.
Profile LoadOrEmpty(const std::string& path) {
  std::optional<Profile> profile = Load(path);
  if (profile) return std::move(*profile);
  SetLastError(ERROR_FILE_NOT_FOUND);
  return {};
}

// The first match wins, ignoring case, so entries under a later header of the same name are not
// reached. The pointer refers into the profile and is valid only as long as that is.
const Section* FindSection(const Profile& profile, std::wstring_view name) {
  const auto found = std::find_if(profile.begin(), profile.end(),
                                  [&](const Section& section) { return kp::EqualsNoCase(section.name, name); });
  return found == profile.end() ? nullptr : &*found;
}

const Entry* FindEntry(const Section& section, std::wstring_view key) {
  const auto found = std::find_if(section.entries.begin(), section.entries.end(),
                                  [&](const Entry& entry) { return kp::EqualsNoCase(entry.key, key); });
  return found == section.entries.end() ? nullptr : &*found;
}

const Entry* FindEntry(const Profile& profile, std::wstring_view section, std::wstring_view key) {
  const Section* found = FindSection(profile, Trim(section));
  return found ? FindEntry(*found, Trim(key)) : nullptr;
}

// Names, each followed by a terminator (the list's final terminator is added when copying).
template <typename Items, typename Name>
std::wstring NameList(const Items& items, Name name) {
  std::wstring list;
  for (const auto& item : items) {
    list += name(item);
    list.push_back(L'\0');
  }
  return list;
}

// The flag travels with the text because CopyAnswer cuts a list that is too long differently from
// a single value.
struct Answer {
  std::wstring text;
  bool is_list = false;
};

// A null section asks for the section names, a null key for the keys of one section. If that
// section is missing, even a key list request gets the fallback. A key present with an empty value
// answers with the empty value, not the fallback.
Answer Ask(const wchar_t* section, const wchar_t* key, const wchar_t* fallback, const std::string& path) {
  const Profile profile = LoadOrEmpty(path);
  if (!section) return {NameList(profile, [](const Section& s) { return s.name; }), true};
  const Section* found = FindSection(profile, Trim(section));
  if (found && !key) return {NameList(found->entries, [](const Entry& e) { return e.key; }), true};
  const Entry* entry = found && key ? FindEntry(*found, Trim(key)) : nullptr;
  if (entry) return {entry->value, false};
  // Only trailing blanks of the fallback are dropped; leading ones stay.
  return {std::wstring(TrimRight(fallback ? fallback : L"")), false};
}


// Reads an optional sign, an optional 0x prefix, then digits up to the first character that is not
// one. "12abc" gives 12, "abc" gives 0, and "-0x1F" gives 0 - 31, which is 4294967265 as unsigned.
UINT ParseInteger(std::wstring_view text) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == L'-';
  if (!text.empty() && (text[0] == L'-' || text[0] == L'+')) ++i;
  uint32_t base = 10;
  if (text.substr(i, 2) == L"0x" || text.substr(i, 2) == L"0X") {
    base = 16;
    i += 2;
  }
  uint32_t value = 0;  // wraps like the 32-bit result it becomes
  for (; i < text.size(); ++i) {
    const wchar_t c = text[i];
    // Starting at base marks "not a digit"; it stays so unless one of the tests below matches, and
    // then ends the loop.
    uint32_t digit = base;
    if (c >= L'0' && c <= L'9') digit = c - L'0';
    if (base == 16 && c >= L'a' && c <= L'f') digit = c - L'a' + 10;
    if (base == 16 && c >= L'A' && c <= L'F') digit = c - L'A' + 10;
    if (digit >= base) break;
    value = value * base + digit;
  }
  return negative ? 0u - value : value;
}

// A missing key or an empty value gives the fallback, but a value without leading digits gives 0.
// With a null section or key the file is not read, so the last error is left alone.
UINT IntegerOf(const wchar_t* section, const wchar_t* key, INT fallback, const std::string& path) {
  if (!section || !key) return static_cast<UINT>(fallback);
  const Profile profile = LoadOrEmpty(path);
  const Entry* entry = FindEntry(profile, section, key);
  if (!entry || entry->value.empty()) return static_cast<UINT>(fallback);
  return ParseInteger(entry->value);
}

}  // namespace

namespace kp::profile {

std::wstring_view TrimRight(std::wstring_view text) {
  const size_t end = text.find_last_not_of(kBlanks);
  return end == std::wstring_view::npos ? std::wstring_view() : text.substr(0, end + 1);
}

std::wstring_view Trim(std::wstring_view text) {
  const size_t begin = text.find_first_not_of(kBlanks);
  return begin == std::wstring_view::npos ? std::wstring_view() : TrimRight(text.substr(begin));
}

std::wstring_view SectionNameOf(std::wstring_view line) {
  line = Trim(line);
  if (!line.starts_with(L'[')) return {};
  const size_t close = line.find(L']');
  // For "[ab]" the bracket is at 3, so two characters are taken from position 1. Without a bracket
  // npos takes the rest of the line; text after the bracket is ignored.
  return Trim(line.substr(1, close == std::wstring_view::npos ? close : close - 1));
}

std::wstring DecodeFile(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return kp::Utf16LEBytesToWide(bytes.data() + 2, bytes.size() - 2);
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return kp::Utf8ToWide(bytes);
}

// A null name becomes an empty path, which cannot be opened and so reads as a missing file.
std::string PathOf(const wchar_t* file_name) { return file_name ? kp::WideToUtf8(file_name) : std::string(); }

std::string PathOf(const char* file_name) { return file_name ? file_name : std::string(); }

}  // namespace kp::profile

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName) {
  try {
    return IntegerOf(section, key, defaultValue, PathOf(fileName));
  } catch (...) {
    return static_cast<UINT>(defaultValue);
  }
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  try {
    // The WideArgument temporaries last until the whole call has returned, so the pointers from
    // get() stay valid inside IntegerOf.
    return IntegerOf(WideArgument(section).get(), WideArgument(key).get(), defaultValue, PathOf(fileName));
  } catch (...) {
    return static_cast<UINT>(defaultValue);
  }
}

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR out, DWORD size,
                               LPCWSTR fileName) {
  try {
    const Answer answer = Ask(section, key, defaultValue, PathOf(fileName));
    return CopyAnswer(answer.text, answer.is_list, out, size);
  } catch (...) {
    // Still terminates the caller's buffer, if it has room, so that it holds an empty string after
    // a failure.
    return CopyAnswer(std::wstring(), false, out, size);
  }
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size,
                               LPCSTR fileName) {
  try {
    const Answer answer = Ask(WideArgument(section).get(), WideArgument(key).get(), WideArgument(defaultValue).get(),
                              PathOf(fileName));
    // Converted before copying, so size and the returned length count UTF-8 bytes, not wide
    // characters.
    return CopyAnswer(kp::WideToUtf8(answer.text), answer.is_list, out, size);
  } catch (...) {
    return CopyAnswer(std::string(), false, out, size);
  }
}
