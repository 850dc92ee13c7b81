// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/format.h"

#include <locale.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/win/text.h"

namespace {

constexpr size_t kWsprintfLimit = 1024;  // characters, terminator included

// A private copy of the caller's argument list, so that one walk never disturbs the caller's.
struct Args {
  explicit Args(va_list source) { va_copy(list, source); }
  ~Args() { va_end(list); }
  Args(const Args&) = delete;
  Args& operator=(const Args&) = delete;
  va_list list;
};

// The size letters: kLong is 'l' (32-bit integers, wide characters), kShort 'h' (also narrow
// characters), kWide 'w'; kInt32/kInt64/kPointer are I32, I64 and a bare I.
enum class Size {
  kNone,
  kChar,
  kShort,
  kLong,
  kLongLong,
  kInt32,
  kInt64,
  kPointer,
  kSizeT,
  kIntMax,
  kPtrDiff,
  kLongDouble,
  kWide
};

struct Spec {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool zero = false;
  bool alternate = false;
  int width = 0;
  int precision = -1;  // -1: none given
  Size size = Size::kNone;
  uint32_t conversion = 0;
};

template <typename Char>
bool Is(Char c, char ascii) {
  return c == static_cast<Char>(ascii);
}

template <typename Char>
bool IsDigit(Char c) {
  return c >= static_cast<Char>('0') && c <= static_cast<Char>('9');
}

// A decimal number of the format, saturated at INT_MAX.
template <typename Char>
int ParseNumber(const Char*& p) {
  long long value = 0;
  for (; IsDigit(*p); ++p) value = std::min<long long>(value * 10 + (*p - static_cast<Char>('0')), INT_MAX);
  return static_cast<int>(value);
}

template <typename Char>
void ParseFlags(const Char*& p, Spec& spec) {
  for (;; ++p) {
    if (Is(*p, '-')) spec.left = true;
    else if (Is(*p, '+')) spec.plus = true;
    else if (Is(*p, ' ')) spec.space = true;
    else if (Is(*p, '0')) spec.zero = true;
    else if (Is(*p, '#')) spec.alternate = true;
    else return;
  }
}

template <typename Char>
void ParseWidthAndPrecision(const Char*& p, Args& args, Spec& spec) {
  if (Is(*p, '*')) {
    const int width = va_arg(args.list, int);
    if (width < 0) spec.left = true;
    spec.width = width == INT_MIN ? INT_MAX : std::abs(width);
    ++p;
  } else {
    spec.width = ParseNumber(p);
  }
  if (!Is(*p, '.')) return;
  ++p;
  if (Is(*p, '*')) {
    const int precision = va_arg(args.list, int);
    spec.precision = precision < 0 ? -1 : precision;
    ++p;
  } else {
    spec.precision = ParseNumber(p);
  }
}

template <typename Char>
void ParseSize(const Char*& p, Spec& spec) {
  const auto followed_by = [&](const char* text) {
    for (size_t i = 0; text[i]; ++i) {
      if (!Is(p[1 + i], text[i])) return false;
    }
    return true;
  };
  if (Is(*p, 'h')) {
    spec.size = followed_by("h") ? Size::kChar : Size::kShort;
    p += spec.size == Size::kChar ? 2 : 1;
  } else if (Is(*p, 'l')) {
    spec.size = followed_by("l") ? Size::kLongLong : Size::kLong;
    p += spec.size == Size::kLongLong ? 2 : 1;
  } else if (Is(*p, 'I')) {
    spec.size = followed_by("64") ? Size::kInt64 : followed_by("32") ? Size::kInt32 : Size::kPointer;
    p += spec.size == Size::kPointer ? 1 : 3;
  } else {
    static constexpr std::pair<char, Size> kSingle[] = {
        {'L', Size::kLongDouble}, {'w', Size::kWide}, {'z', Size::kSizeT}, {'j', Size::kIntMax}, {'t', Size::kPtrDiff}};
    for (const auto& [letter, size] : kSingle) {
      if (!Is(*p, letter)) continue;
      spec.size = size;
      ++p;
      return;
    }
  }
}

// Parses what follows a '%' up to the conversion letter, taking '*' arguments as it goes.
// Returns false when the format ends before a conversion letter.
template <typename Char>
bool ParseSpec(const Char*& p, Args& args, Spec& spec) {
  ParseFlags(p, spec);
  ParseWidthAndPrecision(p, args, spec);
  ParseSize(p, spec);
  if (*p == 0) return false;
  spec.conversion = static_cast<uint32_t>(*p);
  return true;
}

// ---- Reading arguments ----

long long ReadSigned(Args& args, Size size) {
  switch (size) {
    case Size::kChar: return static_cast<signed char>(va_arg(args.list, int));
    case Size::kShort: return static_cast<short>(va_arg(args.list, int));
    case Size::kLongLong:
    case Size::kLongDouble:
    case Size::kInt64: return va_arg(args.list, long long);
    case Size::kPointer:
    case Size::kSizeT:
    case Size::kPtrDiff: return va_arg(args.list, ptrdiff_t);
    case Size::kIntMax: return va_arg(args.list, intmax_t);
    default: return va_arg(args.list, int);  // int, Windows long, __int32
  }
}

unsigned long long ReadUnsigned(Args& args, Size size) {
  switch (size) {
    case Size::kChar: return static_cast<unsigned char>(va_arg(args.list, unsigned int));
    case Size::kShort: return static_cast<unsigned short>(va_arg(args.list, unsigned int));
    case Size::kLongLong:
    case Size::kLongDouble:
    case Size::kInt64: return va_arg(args.list, unsigned long long);
    case Size::kPointer:
    case Size::kSizeT:
    case Size::kPtrDiff: return va_arg(args.list, size_t);
    case Size::kIntMax: return va_arg(args.list, uintmax_t);
    default: return va_arg(args.list, unsigned int);
  }
}

// Whether a %s/%c argument is wide: the size letter decides, else the letter's case relative
// to the format's own width.
template <typename Char>
bool WideArgument(const Spec& spec) {
  if (spec.size == Size::kShort) return false;
  if (spec.size == Size::kLong || spec.size == Size::kWide) return true;
  const bool lower = spec.conversion == 's' || spec.conversion == 'c';
  return std::is_same_v<Char, wchar_t> == lower;
}

// ---- Building output ----

// The C locale, made once: numbers are formatted as the Windows formatting calls write them
// whatever LC_NUMERIC the program set (a decimal point, no grouping).
locale_t CLocale() {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return c_locale;
}

// Puts the C locale in force on the calling thread while it lives.
class CLocaleScope {
 public:
  CLocaleScope() : previous_(CLocale() ? uselocale(CLocale()) : nullptr) {}
  ~CLocaleScope() {
    if (previous_) uselocale(previous_);
  }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_;
};

// Formats one numeric argument with the C library, from a narrow conversion built here.
template <typename... Value>
std::string CFormat(const std::string& conversion, Value... value) {
  const CLocaleScope c_locale;
  const int length = std::snprintf(nullptr, 0, conversion.c_str(), value...);
  if (length < 0) return {};
  std::string out(static_cast<size_t>(length), '\0');
  std::snprintf(out.data(), out.size() + 1, conversion.c_str(), value...);
  return out;
}

// "%<flags><width>.<precision><length><letter>" for CFormat.
std::string CConversion(const Spec& spec, const char* length, char letter) {
  std::string out = "%";
  if (spec.left) out += '-';
  if (spec.plus) out += '+';
  if (spec.space) out += ' ';
  if (spec.zero) out += '0';
  if (spec.alternate) out += '#';
  if (spec.width > 0) out += std::to_string(spec.width);
  if (spec.precision >= 0) out += '.' + std::to_string(spec.precision);
  out += length;
  out += letter;
  return out;
}

template <typename Char>
std::basic_string<Char> FromNarrow(std::string_view text) {
  if constexpr (std::is_same_v<Char, char>) {
    return std::string(text);
  } else {
    return kp::Utf8ToWide(text);
  }
}

template <typename Char>
std::basic_string<Char> FromWide(std::wstring_view text) {
  if constexpr (std::is_same_v<Char, wchar_t>) {
    return std::wstring(text);
  } else {
    return kp::WideToUtf8(text);
  }
}

// The longest prefix of UTF-8 text with at most limit bytes that does not split a character.
size_t Utf8Boundary(std::string_view text, size_t limit) {
  if (limit >= text.size()) return text.size();
  while (limit > 0 && (static_cast<uint8_t>(text[limit]) & 0xC0) == 0x80) --limit;
  return limit;
}

template <typename Char>
void CutToPrecision(std::basic_string<Char>& text, int precision) {
  if (precision < 0) return;
  if constexpr (std::is_same_v<Char, char>) {
    text.resize(Utf8Boundary(text, static_cast<size_t>(precision)));
  } else {
    text.resize(std::min(text.size(), static_cast<size_t>(precision)));
  }
}

// Pads to the width; like the Windows run-time library, the '0' flag pads strings with zeros too.
template <typename Char>
void AppendPadded(std::basic_string<Char>& out, const std::basic_string<Char>& body, const Spec& spec) {
  const size_t width = static_cast<size_t>(spec.width);
  const size_t padding = body.size() < width ? width - body.size() : 0;
  if (spec.left) {
    out += body;
    out.append(padding, static_cast<Char>(' '));
    return;
  }
  out.append(padding, static_cast<Char>(spec.zero ? '0' : ' '));
  out += body;
}

template <typename Char>
void AppendAscii(std::basic_string<Char>& out, const std::string& text) {
  out.append(text.begin(), text.end());
}

// Drops the last UTF-8 character of text when it is incomplete, as when a precision ends
// inside it. The bytes after the text are never looked at: they may lie outside the buffer.
std::string_view DropSplitCharacter(std::string_view text) {
  size_t lead = text.size();
  while (lead > 0 && text.size() - lead < 4 && (static_cast<uint8_t>(text[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead == 0) return text;
  --lead;
  const auto byte = static_cast<uint8_t>(text[lead]);
  const size_t need = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
  return text.size() - lead < need ? text.substr(0, lead) : text;
}

// A %s argument: precision bounds how many units of the argument are read, then how many
// units of the result are kept; a narrow argument is never cut inside a UTF-8 character.
template <typename Char>
std::basic_string<Char> StringArgument(Args& args, const Spec& spec) {
  const size_t limit = spec.precision < 0 ? SIZE_MAX : static_cast<size_t>(spec.precision);
  std::basic_string<Char> text;
  if (WideArgument<Char>(spec)) {
    const wchar_t* value = va_arg(args.list, const wchar_t*);
    text = value ? FromWide<Char>(std::wstring_view(value, wcsnlen(value, limit))) : FromNarrow<Char>("(null)");
  } else {
    const char* value = va_arg(args.list, const char*);
    const std::string_view read = value ? std::string_view(value, strnlen(value, limit)) : "(null)";
    text = FromNarrow<Char>(read.size() == limit ? DropSplitCharacter(read) : read);
  }
  CutToPrecision(text, spec.precision);
  return text;
}

template <typename Char>
std::basic_string<Char> CharArgument(Args& args, const Spec& spec) {
  if (WideArgument<Char>(spec)) {
    const auto value = static_cast<wchar_t>(va_arg(args.list, wint_t));
    return FromWide<Char>(std::wstring_view(&value, 1));
  }
  const auto value = static_cast<char>(va_arg(args.list, int));
  return FromNarrow<Char>(std::string_view(&value, 1));
}

std::string IntegerText(Args& args, const Spec& spec, char letter) {
  if (letter == 'd' || letter == 'i') return CFormat(CConversion(spec, "ll", 'd'), ReadSigned(args, spec.size));
  return CFormat(CConversion(spec, "ll", letter), ReadUnsigned(args, spec.size));
}

std::string FloatText(Args& args, const Spec& spec, char letter) {
  if (spec.size == Size::kLongDouble) return CFormat(CConversion(spec, "L", letter), va_arg(args.list, long double));
  return CFormat(CConversion(spec, "", letter), va_arg(args.list, double));
}

std::string PointerText(Args& args) {
  const auto value = reinterpret_cast<uintptr_t>(va_arg(args.list, void*));
  return CFormat("%016llX", static_cast<unsigned long long>(value));
}

// Appends one conversion; returns false for an unknown conversion letter.
template <typename Char>
bool AppendConversion(std::basic_string<Char>& out, const Spec& spec, Args& args) {
  const uint32_t c = spec.conversion;
  const char letter = c < 0x80 ? static_cast<char>(c) : '\0';
  if (letter == '\0') return false;
  if (letter == '%') {
    out.push_back(static_cast<Char>('%'));
  } else if (std::strchr("diuoxX", letter)) {
    AppendAscii(out, IntegerText(args, spec, letter));
  } else if (std::strchr("fFeEgGaA", letter)) {
    AppendAscii(out, FloatText(args, spec, letter));
  } else if (letter == 's' || letter == 'S') {
    AppendPadded(out, StringArgument<Char>(args, spec), spec);
  } else if (letter == 'c' || letter == 'C') {
    AppendPadded(out, CharArgument<Char>(args, spec), spec);
  } else if (letter == 'p') {
    Spec padding = spec;
    padding.zero = false;
    AppendPadded(out, FromNarrow<Char>(PointerText(args)), padding);
  } else if (letter == 'n') {
    va_arg(args.list, void*);  // refused: writing through a format-chosen pointer is unsafe
  } else {
    return false;
  }
  return true;
}

template <typename Char>
std::basic_string<Char> Format(const Char* format, Args& args) {
  std::basic_string<Char> out;
  if (!format) return out;
  const Char* p = format;
  while (*p) {
    if (!Is(*p, '%')) {
      out.push_back(*p++);
      continue;
    }
    const Char* start = p++;
    Spec spec;
    if (!ParseSpec(p, args, spec)) {
      out.append(start);
      break;
    }
    ++p;
    if (!AppendConversion(out, spec, args)) out.append(start, p);
  }
  return out;
}

// wsprintf: cut to the fixed limit and always terminated.
template <typename Char>
int WriteLimited(Char* buffer, const Char* format, va_list args) {
  if (!buffer) return 0;
  try {
    Args copy(args);
    const std::basic_string<Char> text = Format(format, copy);
    size_t length = std::min(text.size(), kWsprintfLimit - 1);
    if constexpr (std::is_same_v<Char, char>) length = Utf8Boundary(text, length);
    std::copy_n(text.data(), length, buffer);
    buffer[length] = 0;
    return static_cast<int>(length);
  } catch (...) {
    buffer[0] = 0;
    return 0;
  }
}

// _vsnprintf: at most count characters, -1 when the result does not fit.
template <typename Char>
int WriteCounted(Char* buffer, size_t count, const Char* format, va_list args) {
  if (!format || (!buffer && count != 0)) return -1;
  try {
    Args copy(args);
    const std::basic_string<Char> text = Format(format, copy);
    if (text.size() > static_cast<size_t>(INT_MAX)) return -1;
    if (!buffer) return static_cast<int>(text.size());
    if (text.size() > count) {
      std::copy_n(text.data(), count, buffer);
      return -1;
    }
    std::copy_n(text.data(), text.size(), buffer);
    if (text.size() < count) buffer[text.size()] = 0;
    return static_cast<int>(text.size());
  } catch (...) {
    return -1;
  }
}

}  // namespace

namespace kp {

std::wstring VFormatW(const wchar_t* format, va_list args) {
  Args copy(args);
  return Format(format, copy);
}

std::wstring FormatW(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  Args copy(args);
  va_end(args);
  return Format(format, copy);
}

std::string VFormatA(const char* format, va_list args) {
  Args copy(args);
  return Format(format, copy);
}

std::string FormatA(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Args copy(args);
  va_end(args);
  return Format(format, copy);
}

}  // namespace kp

int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args) { return WriteLimited(buffer, format, args); }

int wsprintfW(LPWSTR buffer, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  const int result = WriteLimited(buffer, format, args);
  va_end(args);
  return result;
}

int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args) { return WriteLimited(buffer, format, args); }

int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  const int result = WriteLimited(buffer, format, args);
  va_end(args);
  return result;
}

int _vsnwprintf(wchar_t* buffer, size_t count, const wchar_t* format, va_list args) {
  return WriteCounted(buffer, count, format, args);
}

int _snwprintf(wchar_t* buffer, size_t count, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = WriteCounted(buffer, count, format, args);
  va_end(args);
  return result;
}

int _vsnprintf(char* buffer, size_t count, const char* format, va_list args) {
  return WriteCounted(buffer, count, format, args);
}

int _snprintf(char* buffer, size_t count, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = WriteCounted(buffer, count, format, args);
  va_end(args);
  return result;
}
