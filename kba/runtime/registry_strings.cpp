// SPDX-License-Identifier: GPL-3.0-or-later
// String settings and lists of strings. Loaded texts are new[] arrays that callers free with
// delete[] (KbaFreeLoadedString, KbaFreeLoadedStringW).
#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime/registry_access.h"
#include "platform/win/text.h"

using kba::registry::AnsiName;
using kba::registry::NoThrow;
using kba::registry::RegKey;

namespace {

constexpr wchar_t kLineSeparator = L'\u2028';
// Room for the decimal text of any 32-bit integer, as the narrow loader allocates it.
constexpr size_t kDwordTextSize = 40;

template <typename Char>
size_t Length(const Char* text) {
  return std::char_traits<Char>::length(text);
}

// A new[] copy of the first `count` characters; null when memory is short.
template <typename Char>
Char* NewCopy(const Char* text, size_t count) {
  Char* copy = new (std::nothrow) Char[count];
  if (copy) std::copy_n(text, count, copy);
  return copy;
}

template <typename Char>
Char* CopyOfDefault(const Char* def) {
  return def ? NewCopy(def, Length(def) + 1) : nullptr;
}

// A 4-byte REG_DWORD as its decimal text.
char* DwordAsText(const std::string& data) {
  int32_t value = 0;
  std::memcpy(&value, data.data(), sizeof value);
  char* text = new (std::nothrow) char[kDwordTextSize];
  if (text) *std::to_chars(text, text + kDwordTextSize - 1, value).ptr = '\0';
  return text;
}

// The value read as text with a terminator (appended when the stored data lacks one); null
// when it is missing, empty or cannot be read.
template <typename Char>
Char* TextOf(LSTATUS result, const kp::RegistryValueRead& read) {
  if (result != ERROR_SUCCESS || read.data.empty()) return nullptr;
  if constexpr (std::is_same_v<Char, char>) {
    if (read.type == REG_DWORD && read.data.size() == sizeof(int32_t)) return DwordAsText(read.data);
  }
  const size_t capacity = (read.data.size() + sizeof(Char) - 1) / sizeof(Char);
  // Zero-filled with one character more than the data, so the text always ends in a terminator.
  Char* text = new (std::nothrow) Char[capacity + 1]();
  if (text) std::memcpy(text, read.data.data(), read.data.size());
  return text;
}

// Takes over `root` and closes it.
template <typename Char>
Char* LoadRootString(HKEY root_key, const Char* key, const Char* name, const Char* def) {
  const RegKey root(root_key);
  Char* text = nullptr;
  kp::RegistryValueRead read;
  if (root) text = TextOf<Char>(kba::registry::ReadBelow(root.get(), name, &read, key), read);
  return text ? text : CopyOfDefault(def);
}

template <typename Char>
Char* LoadSettingString(const Char* key, const Char* name, const Char* def, int machine) {
  kp::RegistryValueRead read;
  Char* text = TextOf<Char>(kba::registry::ReadSetting(key, name, machine, &read), read);
  return text ? text : CopyOfDefault(def);
}

template <typename Char>
void SaveString(const Char* key, const Char* name, const Char* text, int machine) {
  const DWORD size = text ? static_cast<DWORD>((Length(text) + 1) * sizeof(Char)) : 0;
  kba::registry::StoreOrDelete(key, name, REG_SZ, text, size, machine);
}

// Replaces every line separator by CR LF, in a new buffer when there is one; the text given
// is freed then. When memory is short the text stays as it is.
wchar_t* WithLineBreaks(wchar_t* text) {
  if (!text) return text;
  const size_t length = Length(text);
  const auto separators = static_cast<size_t>(std::count(text, text + length, kLineSeparator));
  if (separators == 0) return text;
  wchar_t* converted = new (std::nothrow) wchar_t[length + separators + 1];
  if (!converted) return text;
  wchar_t* out = converted;
  for (const wchar_t* in = text; *in; ++in) {
    if (*in == kLineSeparator) {
      *out++ = L'\r';
      *out++ = L'\n';
    } else {
      *out++ = *in;
    }
  }
  *out = L'\0';
  delete[] text;
  return converted;
}

// Characters of a double-null-terminated list up to and including the first of its two final
// terminators.
size_t ListLength(const wchar_t* list) {
  size_t length = 0;
  while (list[length] != L'\0' || list[length + 1] != L'\0') ++length;
  return length + 1;
}

// UTF-16LE units to wide text, keeping the zero units between the strings of a list; an odd
// trailing byte is ignored.
std::wstring ListFromUtf16LE(const BYTE* bytes, size_t size) {
  std::wstring list;
  size_t start = 0;
  while (start + 1 < size) {
    size_t end = start;
    while (end + 1 < size && (bytes[end] | bytes[end + 1]) != 0) end += 2;
    list += kp::Utf16LEBytesToWide(bytes + start, end - start);
    if (end + 1 < size) list.push_back(L'\0');
    start = end + 2;
  }
  return list;
}

// The list with two terminators at its end, added where missing.
std::wstring WithListEnd(std::wstring list) {
  while (list.size() < 2 || list[list.size() - 1] != L'\0' || list[list.size() - 2] != L'\0') list.push_back(L'\0');
  return list;
}

wchar_t* ReadList(const AnsiName& key, const AnsiName& name, DWORD size, int machine) {
  std::vector<BYTE> bytes(size);
  if (!KbaLoadRegBYTEArray(key.get(), name.get(), bytes.data(), &size, machine)) return nullptr;
  const std::wstring list = WithListEnd(ListFromUtf16LE(bytes.data(), size));
  return NewCopy(list.data(), list.size());
}

}  // namespace

// ---- Strings ----

void KbaSaveRegString(const char* key, const char* name, const char* text, int machine) {
  SaveString(key, name, text, machine);
}

void KbaSaveRegStringW(const wchar_t* key, const wchar_t* name, const wchar_t* text, int machine) {
  SaveString(key ? key : L"", name, text, machine);
}

char* KbaLoadRootRegString(HKEY root, const char* key, const char* name, const char* def) {
  return LoadRootString(root, key, name, def);
}

wchar_t* KbaLoadRootRegStringW(HKEY root, const wchar_t* key, const wchar_t* name, const wchar_t* def, int) {
  return LoadRootString(root, key, name, def);
}

char* KbaLoadRegString(const char* key, const char* name, const char* def, int machine) {
  return LoadSettingString(key, name, def, machine);
}

wchar_t* KbaLoadRegStringW(const wchar_t* key, const wchar_t* name, const wchar_t* def, int machine) {
  return WithLineBreaks(LoadSettingString(key, name, def, machine));
}

void KbaFreeLoadedString(char* text) { delete[] text; }

void KbaFreeLoadedStringW(wchar_t* text) { delete[] text; }

// ---- Lists of strings ----

void KbaSaveRegDNTStringW(const wchar_t* key, const wchar_t* name, const wchar_t* list, int machine) {
  if (!key || !*key) return;
  NoThrow([&] {
    const AnsiName narrow_key(key);
    const AnsiName narrow_name(name);
    if (!list) {
      KbaSaveRegBYTEArray(narrow_key.get(), narrow_name.get(), nullptr, 0, machine);
      return;
    }
    const std::string bytes = kp::WideToUtf16LEBytes(std::wstring_view(list, ListLength(list)), true);
    KbaSaveRegBYTEArray(narrow_key.get(), narrow_name.get(), reinterpret_cast<const BYTE*>(bytes.data()),
                        static_cast<DWORD>(bytes.size()), machine);
  });
}

wchar_t* KbaLoadRegDNTStringW(const wchar_t* key, const wchar_t* name, const wchar_t* def, int machine) {
  if (!key || !*key) return nullptr;
  return NoThrow<wchar_t*>(nullptr, [&]() -> wchar_t* {
    const AnsiName narrow_key(key);
    const AnsiName narrow_name(name);
    DWORD size = 0;
    if (KbaLoadRegBYTEArray(narrow_key.get(), narrow_name.get(), nullptr, &size, machine) && size != 0)
      return ReadList(narrow_key, narrow_name, size, machine);
    return def ? NewCopy(def, ListLength(def) + 1) : nullptr;
  });
}
