// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/ini_registry.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "klu/utils/path_helpers.h"
#include "klu/utils/text_helpers.h"
#include "platform/win/profile.h"
#include "platform/win/text.h"

namespace {

// A text in the code page, or nothing for a null text, so the profile conventions for null
// sections, keys and values hold.
std::optional<std::string> Narrow(const wchar_t* text, UINT codePage) {
  if (!text) return std::nullopt;
  std::string narrow;
  WideToMultiByteString(text, narrow, codePage, 0, nullptr, nullptr);
  return narrow;
}

// The pointer is borrowed from the optional, so callers keep the converted text in a named local
// until the profile call has returned. A text that was null comes back as a null pointer, an empty
// one as "".
const char* Pointer(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

// The bytes of a narrow answer (a text, or a list with its inner terminators) into out, which
// is terminated at size - 1 at the latest.
void WidenAnswer(const char* bytes, DWORD count, wchar_t* out, DWORD size, UINT codePage) {
  // One element more than the bytes is enough, since a UTF-8 byte yields at most one UTF-16 unit,
  // and it keeps the vector non-empty when count is 0.
  std::vector<wchar_t> wide(count + 1, L'\0');
  // The byte count is passed instead of -1, because -1 would stop at the first inner terminator
  // and lose the rest of a list. A count of 0 is an error to the conversion call, so it is
  // skipped.
  const int converted = count ? MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(count), wide.data(),
                                                    static_cast<int>(wide.size()))
                              : 0;
  // The callers have turned away a size of 0, which would wrap in size - 1. With 6 converted
  // characters and a size of 4, 3 are kept and the zero goes to out[3].
  const DWORD kept = std::min<DWORD>(static_cast<DWORD>(std::max(converted, 0)), size - 1);
  std::copy_n(wide.begin(), kept, out);
  out[kept] = L'\0';
}

// The key opened with the create-or-open call, closed when the object goes.
class OpenKey {
 public:
  OpenKey(HKEY root, const wchar_t* subKey, REGSAM access) {
    // A failure is not reported from here: get() then returns null, and the callers test it before
    // using the key.
    if (RegCreateKeyExW(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key_, nullptr) !=
        ERROR_SUCCESS)
      key_ = nullptr;
  }
  ~OpenKey() {
    if (key_) RegCloseKey(key_);
  }
  // A copy would close the same handle a second time.
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

DWORD IniGetStringW(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue, wchar_t* out, DWORD size,
                    const wchar_t* file) {
  if (!out || size == 0) return 0;
  // Without a file name the profile call would read win.ini, so a null name takes the default just
  // as a missing file does.
  if (file && FileExists(file)) return GetPrivateProfileStringW(section, key, defaultValue, out, size, file);
  SafeWcsNCpy(out, defaultValue ? defaultValue : L"", size);
  return static_cast<DWORD>(std::wcslen(out));
}

DWORD IniGetString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue, wchar_t* out, DWORD size,
                   const wchar_t* file, UINT codePage) {
  if (!out || size == 0) return 0;
  const auto narrowSection = Narrow(section, codePage), narrowKey = Narrow(key, codePage);
  // The narrow profile call reads the path in the ANSI code page, whereas section, key and value
  // are plain bytes to it and can be in codePage. Hence the two conversions.
  const auto narrowDefault = Narrow(defaultValue, codePage), narrowFile = Narrow(file, CP_ACP);
  // The product is widened to size_t first, so that doubling a large size does not wrap at 32 bits
  // in a 64-bit build.
  std::vector<char> buffer(2 * static_cast<size_t>(size), '\0');
  const DWORD count = GetPrivateProfileStringA(Pointer(narrowSection), Pointer(narrowKey), Pointer(narrowDefault),
                                               buffer.data(), static_cast<DWORD>(buffer.size()), Pointer(narrowFile));
  // A list's count leaves out its closing zero; convert it too.
  const bool list = !section || !key;
  // For the keys "a" and "bc" the buffer holds a 0 b c 0 0 and count is 5, so 6 bytes are
  // converted and the closing zero arrives in out. A single value is converted with exactly its
  // count.
  WidenAnswer(buffer.data(), std::min<DWORD>(count + (list ? 1 : 0), buffer.size()), out, size, codePage);
  // This counts bytes, not the characters in out: one letter stored as two UTF-8 bytes returns 2.
  return count;
}

DWORD IniGetSectionNames(wchar_t* out, DWORD size, const wchar_t* file, UINT codePage) {
  if (!out || size == 0) return 0;
  const auto narrowFile = Narrow(file, CP_ACP);
  std::vector<char> buffer(2 * static_cast<size_t>(size), '\0');
  const DWORD count = GetPrivateProfileStringA(nullptr, nullptr, nullptr, buffer.data(),
                                               static_cast<DWORD>(buffer.size()), Pointer(narrowFile));
  // No terminator is added here. Sections A and B give the 4 characters A 0 B 0, and the zero that
  // closes the list is the one the caller left in out.
  if (count) MultiByteToWideChar(codePage, 0, buffer.data(), static_cast<int>(count), out, static_cast<int>(size));
  return count;
}

BOOL IniWriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value, const wchar_t* file,
                    UINT codePage) {
  const auto narrowSection = Narrow(section, codePage), narrowKey = Narrow(key, codePage);
  const auto narrowValue = Narrow(value, codePage), narrowFile = Narrow(file, CP_ACP);
  // Null arguments stay null through Pointer, which is what makes the profile call delete. An
  // empty value is written as an empty text instead.
  return WritePrivateProfileStringA(Pointer(narrowSection), Pointer(narrowKey), Pointer(narrowValue),
                                    Pointer(narrowFile));
}

BOOL IniWriteSection(const wchar_t* section, const wchar_t* lines, const wchar_t* file, UINT codePage) {
  const auto narrowSection = Narrow(section, codePage), narrowFile = Narrow(file, CP_ACP);
  std::vector<char> list;
  if (lines) {
    list.resize(2 * MultiStringLength(lines) + 2, '\0');
    MultiStringToMultiByte(lines, list.data(), list.size(), codePage, 0, nullptr, nullptr);
  }
  return WritePrivateProfileSectionA(Pointer(narrowSection), lines ? list.data() : nullptr, Pointer(narrowFile));
}

DWORD RegReadDWordClamped(HKEY root, const wchar_t* subKey, const wchar_t* valueName, DWORD defaultValue, DWORD min,
                          DWORD max) {
  DWORD value = defaultValue;
  const OpenKey key(root, subKey, KEY_READ);
  if (key.get()) {
    DWORD type = 0, stored = 0, bytes = sizeof(stored);
    // The registry does not enforce that a REG_DWORD holds 4 bytes, so the size is checked along
    // with the type. If a check fails, value keeps the default.
    if (RegQueryValueExW(key.get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(&stored), &bytes) ==
            ERROR_SUCCESS &&
        type == REG_DWORD && bytes == sizeof(stored))
      value = stored;
  }
  // Equal limits mean no limit, so 0 and 0 pass the number through unchanged.
  if (min == max) return value;
  // The default is limited too. With limits 10 and 100, 500 becomes 100 and 3 becomes 10. The
  // comparison is unsigned, so a stored -1 counts as the largest number and ends at max.
  return std::max(std::min(value, max), min);
}

BOOL RegReadBool(HKEY root, const wchar_t* subKey, const wchar_t* valueName, BOOL defaultValue) {
  // The limits 0 and 1 turn every nonzero number into 1, including a default other than TRUE.
  return static_cast<BOOL>(RegReadDWordClamped(root, subKey, valueName, static_cast<DWORD>(defaultValue), 0, 1));
}

std::optional<std::wstring> RegQueryText(HKEY key, const wchar_t* valueName, size_t maxCharacters) {
  DWORD type = 0, bytes = 0;
  if (RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) return std::nullopt;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
  // An empty value is a valid empty text, and it must leave here before characters - 1 is
  // computed.
  if (bytes == 0) return std::wstring();
  const size_t characters = bytes / sizeof(wchar_t);
  // The stored size includes the terminator: with a limit of 1,023, 1,024 characters (2,048 bytes)
  // still pass. A single byte fails the first test, so the subtraction cannot wrap.
  if (bytes % sizeof(wchar_t) != 0 || characters - 1 > maxCharacters) return std::nullopt;
  std::vector<wchar_t> buffer(characters + 1, L'\0');
  // The value may change between the two calls, so the second answer must have the same size and
  // still end in a zero.
  if (RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes) !=
          ERROR_SUCCESS ||
      bytes != characters * sizeof(wchar_t) || buffer[characters - 1] != L'\0') {
    return std::nullopt;
  }
  // Built from the pointer, the text ends at its first zero even when more characters are stored
  // behind it.
  return std::wstring(buffer.data());
}

std::wstring RegReadString(HKEY root, const wchar_t* subKey, const wchar_t* valueName, const wchar_t* defaultValue) {
  constexpr size_t kLongestText = 1023;
  const OpenKey key(root, subKey, KEY_READ);
  std::optional<std::wstring> text;
  if (key.get()) text = RegQueryText(key.get(), valueName, kLongestText);
  // A stored empty text counts as found and wins over the default.
  return text ? *text : std::wstring(defaultValue ? defaultValue : L"");
}

void RegWriteString(HKEY root, const wchar_t* subKey, const wchar_t* valueName, const wchar_t* text) {
  if (!text) return;
  const OpenKey key(root, subKey, KEY_WRITE);
  if (!key.get()) return;
  // The size is in bytes with the terminator, 8 for "abc"; RegQueryText rejects a text stored
  // without it.
  RegSetValueExW(key.get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>((std::wcslen(text) + 1) * sizeof(wchar_t)));
}
