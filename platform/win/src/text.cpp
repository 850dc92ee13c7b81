// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/text.h"

#include <iconv.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>
#include <string_view>
#include <type_traits>

#include "platform/win/char_class.h"
#include "platform/win/errors.h"
#include "platform/win/library_functions.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsScalarValue(uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

uint32_t ToUnit(wchar_t c) { return static_cast<uint32_t>(c); }

// ICU's character properties and decompositions load with the first character beyond ASCII
// that is mapped, classified or decomposed: ASCII answers without them. Without the library
// such a character maps to itself, is no letter or digit and has no base letter.
#define ICU_TEXT_FUNCTIONS(X) \
  X(u_toupper) X(u_tolower) X(u_foldCase) X(u_isalnum) X(unorm2_getNFDInstance) X(unorm2_getDecomposition)
struct IcuTextFunctions {
  ICU_TEXT_FUNCTIONS(KP_FUNCTION_SLOT)
};
KP_FUNCTION_TABLE(IcuTextFunctions, IcuText, ICU_TEXT_FUNCTIONS, L"" KP_LIBICUUC_FILE)

// ICU's functions for a scalar value; null for other values, which ICU is not asked about, and
// when the library is missing.
const IcuTextFunctions* IcuFor(wchar_t c) { return IsScalarValue(ToUnit(c)) ? IcuText() : nullptr; }

// The character as ICU's simple mapping `map` gives it, or itself where ICU has no answer.
template <auto map, typename... Options>
wchar_t MappedBy(wchar_t c, Options... options) {
  const IcuTextFunctions* icu = IcuFor(c);
  return icu ? static_cast<wchar_t>((icu->*map)(c, options...)) : c;
}

// The length of the run of ASCII units of `text` from `from` on.
template <typename Unit>
size_t AsciiRun(std::basic_string_view<Unit> text, size_t from) {
  size_t end = from;
  while (end < text.size() && static_cast<std::make_unsigned_t<Unit>>(text[end]) < 0x80) ++end;
  return end - from;
}

// Appends the `count` ASCII units of `text` from `from` on, each as the same character: paths and
// names are mostly ASCII, and a run goes over in one copy instead of a unit at a time.
template <typename Out, typename Unit>
void AppendAscii(Out& out, std::basic_string_view<Unit> text, size_t from, size_t count) {
  const size_t at = out.size();
  out.resize(at + count);
  std::transform(text.begin() + from, text.begin() + from + count, out.begin() + at,
                 [](Unit c) { return static_cast<typename Out::value_type>(c); });
}

// Decodes UTF-8, turning each maximal invalid subsequence into one U+FFFD.
std::wstring DecodeUtf8(std::string_view text, bool* had_invalid) {
  std::wstring out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t ascii = AsciiRun(text, i);
    AppendAscii(out, text, i, ascii);
    i += ascii;
    if (i == text.size()) break;
    const auto lead = static_cast<uint8_t>(text[i]);
    int need = 0;
    uint32_t code = 0;
    uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      need = 1, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      need = 2, code = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      need = 3, code = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    size_t next = i + 1;
    int got = 0;
    for (; got < need && next < text.size(); ++got, ++next) {
      const auto byte = static_cast<uint8_t>(text[next]);
      if (byte < low || byte > high) break;
      code = (code << 6) | (byte & 0x3F);
      low = 0x80, high = 0xBF;
    }
    if (need == 0 || got < need) {
      out.push_back(static_cast<wchar_t>(kReplacement));
      if (had_invalid) *had_invalid = true;
    } else {
      out.push_back(static_cast<wchar_t>(code));
    }
    i = next;
  }
  return out;
}

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string EncodeUtf8(std::wstring_view text, bool* had_invalid) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t ascii = AsciiRun(text, i);
    AppendAscii(out, text, i, ascii);
    i += ascii;
    if (i == text.size()) break;
    const wchar_t c = text[i];
    const bool valid = IsScalarValue(ToUnit(c));
    if (!valid && had_invalid) *had_invalid = true;
    AppendUtf8(out, valid ? ToUnit(c) : kReplacement);
  }
  return out;
}

template <typename Map>
std::wstring MapEach(std::wstring_view text, Map map) {
  std::wstring out(text);
  for (wchar_t& c : out) c = map(c);
  return out;
}

// ---- Windows code pages through iconv ----

class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (valid()) iconv_close(handle_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool valid() const { return handle_ != reinterpret_cast<iconv_t>(static_cast<intptr_t>(-1)); }
  iconv_t get() const { return handle_; }

 private:
  iconv_t handle_;
};

bool IsUtf8CodePage(UINT code_page) {
  return code_page == CP_ACP || code_page == CP_OEMCP || code_page == CP_THREAD_ACP || code_page == CP_UTF8;
}

// The iconv name of a Windows code page; most are "CP<number>", a few have other names.
std::string IconvName(UINT code_page) {
  struct Named {
    UINT code_page;
    const char* name;
  };
  static constexpr Named kNames[] = {
      {CP_MACCP, "MACINTOSH"}, {10000, "MACINTOSH"}, {20127, "ASCII"},       {20866, "KOI8-R"},
      {21866, "KOI8-U"},       {20932, "EUC-JP"},    {51932, "EUC-JP"},      {51949, "EUC-KR"},
      {50220, "ISO-2022-JP"},  {54936, "GB18030"},   {CP_UTF7, "UTF-7"},     {28603, "ISO-8859-13"},
      {28605, "ISO-8859-15"},
  };
  for (const Named& named : kNames) {
    if (named.code_page == code_page) return named.name;
  }
  if (code_page >= 28591 && code_page <= 28599) return "ISO-8859-" + std::to_string(code_page - 28590);
  return "CP" + std::to_string(code_page);
}

struct Converted {
  DWORD error = ERROR_SUCCESS;
  bool replaced = false;  // an invalid or unrepresentable character was replaced
};

// Writes the sequence that returns a stateful encoding to its initial shift state.
bool ResetShiftState(iconv_t cd, std::string& out) {
  char buffer[64];
  char* dst = buffer;
  size_t dst_left = sizeof(buffer);
  if (iconv(cd, nullptr, nullptr, &dst, &dst_left) == static_cast<size_t>(-1)) return false;
  out.append(buffer, dst - buffer);
  return true;
}

// Runs iconv over the whole input, calling on_invalid with the output and each input unit it
// cannot convert (after which that unit is skipped). Output is appended as raw bytes.
template <typename OnInvalid>
bool RunIconv(iconv_t cd, const char* input, size_t input_bytes, size_t unit, std::string& out,
              OnInvalid on_invalid) {
  char* in = const_cast<char*>(input);
  size_t in_left = input_bytes;
  char buffer[1024];
  while (in_left > 0) {
    char* dst = buffer;
    size_t dst_left = sizeof(buffer);
    const size_t result = iconv(cd, &in, &in_left, &dst, &dst_left);
    const int error = errno;
    out.append(buffer, dst - buffer);
    if (result != static_cast<size_t>(-1) || error == E2BIG) continue;
    if (error != EILSEQ && error != EINVAL) return false;
    if (!ResetShiftState(cd, out) || !on_invalid(out, in)) return false;
    // EINVAL is an incomplete sequence at the end: nothing more can follow it.
    const size_t skip = error == EINVAL ? in_left : std::min(unit, in_left);
    in += skip;
    in_left -= skip;
  }
  return ResetShiftState(cd, out);
}

Converted DecodeCodePage(UINT code_page, std::string_view bytes, bool strict, std::wstring& out) {
  Converted result;
  IconvHandle cd("WCHAR_T", IconvName(code_page).c_str());
  if (!cd.valid()) return {ERROR_INVALID_PARAMETER, false};
  std::string raw;
  const bool ok = RunIconv(cd.get(), bytes.data(), bytes.size(), 1, raw, [&](std::string& sink, const char*) {
    result.replaced = true;
    if (strict) return false;
    const wchar_t replacement = static_cast<wchar_t>(kReplacement);
    sink.append(reinterpret_cast<const char*>(&replacement), sizeof(replacement));
    return true;
  });
  if (!ok) return {strict && result.replaced ? ERROR_NO_UNICODE_TRANSLATION : ERROR_INVALID_PARAMETER, true};
  out.assign(raw.size() / sizeof(wchar_t), L'\0');
  std::memcpy(out.data(), raw.data(), out.size() * sizeof(wchar_t));
  return result;
}

// The first code point of the character's canonical decomposition (an accented letter's base
// letter), or the character itself when it has none.
wchar_t BaseLetter(wchar_t c) {
  const IcuTextFunctions* icu = IcuFor(c);
  if (!icu) return c;
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfd = icu->unorm2_getNFDInstance(&status);
  UChar decomposition[32];
  const int32_t length = U_SUCCESS(status) ? icu->unorm2_getDecomposition(nfd, static_cast<UChar32>(c), decomposition,
                                                                          std::size(decomposition), &status)
                                           : 0;
  if (U_FAILURE(status) || length <= 0) return c;
  int32_t index = 0;
  UChar32 first = 0;
  U16_NEXT(decomposition, index, length, first);
  return static_cast<wchar_t>(first);
}

// Appends the character in the converter's code page; false when the code page has none.
bool EncodeOne(iconv_t cd, wchar_t c, std::string& out) {
  char* in = reinterpret_cast<char*>(&c);
  size_t in_left = sizeof(c);
  char buffer[16];
  char* dst = buffer;
  size_t dst_left = sizeof(buffer);
  if (iconv(cd, &in, &in_left, &dst, &dst_left) == static_cast<size_t>(-1)) return false;
  out.append(buffer, dst - buffer);
  return true;
}

// Appends the base letter of the wide character at unit when it has one the code page holds.
bool EncodeBaseLetter(iconv_t cd, const char* unit, std::string& out) {
  wchar_t c;
  std::memcpy(&c, unit, sizeof(c));
  const wchar_t base = BaseLetter(c);
  return base != c && EncodeOne(cd, base, out);
}

// A character the code page cannot hold becomes its base letter when best_fit is set and the
// code page holds that, else the default character.
Converted EncodeCodePage(UINT code_page, std::wstring_view text, std::string_view default_char, bool best_fit,
                         std::string& out) {
  Converted result;
  IconvHandle cd(IconvName(code_page).c_str(), "WCHAR_T");
  if (!cd.valid()) return {ERROR_INVALID_PARAMETER, false};
  const bool ok = RunIconv(cd.get(), reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t),
                           sizeof(wchar_t), out, [&](std::string& sink, const char* unit) {
                             if (best_fit && EncodeBaseLetter(cd.get(), unit, sink)) return true;
                             result.replaced = true;
                             sink.append(default_char);
                             return true;
                           });
  if (!ok) return {ERROR_INVALID_PARAMETER, result.replaced};
  return result;
}

// Copies a conversion result by the Windows buffer rules: a size of 0 asks for the length,
// too small a buffer is filled and fails.
template <typename Char>
int CopyToBuffer(const std::basic_string<Char>& text, Char* dst, int dst_size) {
  if (text.size() > static_cast<size_t>(INT_MAX)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  const int length = static_cast<int>(text.size());
  if (dst_size == 0) return length;
  if (length > dst_size) {
    std::memcpy(dst, text.data(), dst_size * sizeof(Char));
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dst, text.data(), length * sizeof(Char));
  return length;
}

bool ValidBuffers(const void* src, int src_size, const void* dst, int dst_size) {
  return src && src_size != 0 && src_size >= -1 && dst_size >= 0 && (dst_size == 0 || dst) && src != dst;
}

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

}  // namespace

namespace kp {

std::string WideToUtf8(std::wstring_view text) { return EncodeUtf8(text, nullptr); }

std::wstring Utf8ToWide(std::string_view text) { return DecodeUtf8(text, nullptr); }

std::u16string WideToUtf16(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    const uint32_t code = IsScalarValue(ToUnit(c)) ? ToUnit(c) : kReplacement;
    if (code < 0x10000) {
      out.push_back(static_cast<char16_t>(code));
      continue;
    }
    out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
  }
  return out;
}

std::wstring Utf16ToWide(std::u16string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low_follows = i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (high && low_follows) {
      out.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      out.push_back(static_cast<wchar_t>(kReplacement));
    } else {
      out.push_back(static_cast<wchar_t>(unit));
    }
  }
  return out;
}

std::string WideToUtf16LEBytes(std::wstring_view text, bool with_terminator) {
  const std::u16string units = WideToUtf16(text);
  std::string bytes;
  bytes.reserve(units.size() * 2 + 2);
  for (char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  if (with_terminator) bytes.append(2, '\0');
  return bytes;
}

std::wstring Utf16LEBytesToWide(const void* data, size_t byte_count) {
  if (!data) return {};
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::u16string units;
  units.reserve(byte_count / 2);
  for (size_t i = 0; i + 1 < byte_count; i += 2) {
    const auto unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (unit == 0) break;
    units.push_back(unit);
  }
  return Utf16ToWide(units);
}

size_t Utf16Length(std::wstring_view text) {
  size_t length = 0;
  for (wchar_t c : text) length += ToUnit(c) > 0xFFFF && ToUnit(c) <= 0x10FFFF ? 2 : 1;
  return length;
}

wchar_t ToUpperSimpleBeyondAscii(wchar_t c) { return MappedBy<&IcuTextFunctions::u_toupper>(c); }

wchar_t ToLowerSimpleBeyondAscii(wchar_t c) { return MappedBy<&IcuTextFunctions::u_tolower>(c); }

std::wstring ToUpperSimple(std::wstring_view text) { return MapEach(text, [](wchar_t c) { return ToUpperSimple(c); }); }

std::wstring ToLowerSimple(std::wstring_view text) { return MapEach(text, [](wchar_t c) { return ToLowerSimple(c); }); }

std::wstring FoldCaseSimple(std::wstring_view text) {
  return MapEach(text, [](wchar_t c) {
    if (ToUnit(c) < 0x80) return kp::ToLowerSimple(c);
    return MappedBy<&IcuTextFunctions::u_foldCase>(c, uint32_t{U_FOLD_CASE_DEFAULT});
  });
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) { return a.size() == b.size() && CompareNoCase(a, b) == 0; }

int CompareNoCase(std::wstring_view a, std::wstring_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const uint32_t x = ToUnit(kp::ToUpperSimple(a[i]));
    const uint32_t y = ToUnit(kp::ToUpperSimple(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace kp

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcBytes, LPWSTR dst, int dstChars) {
  if (!ValidBuffers(src, srcBytes, dst, dstChars)) return Fail(ERROR_INVALID_PARAMETER);
  try {
    const std::string_view input(src, srcBytes == -1 ? std::strlen(src) + 1 : static_cast<size_t>(srcBytes));
    const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
    std::wstring text;
    if (IsUtf8CodePage(codePage)) {
      bool invalid = false;
      text = DecodeUtf8(input, &invalid);
      if (strict && invalid) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    } else {
      const Converted converted = DecodeCodePage(codePage, input, strict, text);
      if (converted.error != ERROR_SUCCESS) return Fail(converted.error);
    }
    return CopyToBuffer(text, dst, dstChars);
  } catch (...) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcChars, LPSTR dst, int dstBytes,
                        LPCSTR defaultChar, BOOL* usedDefault) {
  if (!ValidBuffers(src, srcChars, dst, dstBytes)) return Fail(ERROR_INVALID_PARAMETER);
  // UTF-8 has no default character; Windows refuses one for CP_UTF8 itself.
  if (codePage == CP_UTF8 && (defaultChar || usedDefault)) return Fail(ERROR_INVALID_PARAMETER);
  try {
    const std::wstring_view input(src, srcChars == -1 ? std::wcslen(src) + 1 : static_cast<size_t>(srcChars));
    std::string text;
    Converted converted;
    if (IsUtf8CodePage(codePage)) {
      text = EncodeUtf8(input, &converted.replaced);
      if ((flags & WC_ERR_INVALID_CHARS) && converted.replaced) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    } else {
      const std::string_view fallback = defaultChar ? std::string_view(defaultChar, strnlen(defaultChar, 2)) : "?";
      // Only the western code page maps to base letters; the others keep the default character.
      const bool best_fit = codePage == 1252 && !(flags & WC_NO_BEST_FIT_CHARS);
      converted = EncodeCodePage(codePage, input, fallback, best_fit, text);
      if (converted.error != ERROR_SUCCESS) return Fail(converted.error);
    }
    const int result = CopyToBuffer(text, dst, dstBytes);
    if (usedDefault) *usedDefault = converted.replaced ? TRUE : FALSE;
    return result;
  } catch (...) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

DWORD CharUpperBuffW(LPWSTR text, DWORD length) {
  if (!text) return 0;
  for (DWORD i = 0; i < length; ++i) text[i] = kp::ToUpperSimple(text[i]);
  return length;
}

DWORD CharLowerBuffW(LPWSTR text, DWORD length) {
  if (!text) return 0;
  for (DWORD i = 0; i < length; ++i) text[i] = kp::ToLowerSimple(text[i]);
  return length;
}

BOOL IsCharAlphaNumericW(WCHAR c) {
  if (ToUnit(c) < 0x80) {
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') ? TRUE : FALSE;
  }
  const IcuTextFunctions* icu = IcuFor(c);
  return icu && icu->u_isalnum(c) ? TRUE : FALSE;
}

int lstrlenW(LPCWSTR text) { return text ? static_cast<int>(std::wcslen(text)) : 0; }

int lstrlenA(LPCSTR text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

int lstrcmpiW(LPCWSTR a, LPCWSTR b) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  return kp::CompareNoCase(a, b);
}
