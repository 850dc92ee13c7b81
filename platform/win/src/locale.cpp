// SPDX-License-Identifier: GPL-3.0-or-later
// Date and time texts through ICU's date formats, locales through ICU's locale names. The
// SYSTEMTIME fields are formatted as they stand: they are turned into a moment read as UTC and
// formatted in UTC, so no time zone or daylight saving rule of the machine can shift them.
#include "platform/win/locale.h"

#include <unicode/ucol.h>
#include <unicode/udat.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win/clock.h"
#include "platform/win/errors.h"
#include "platform/win/library_functions.h"
#include "platform/win/text.h"

namespace {

constexpr int64_t kTicksPerMillisecond = 10'000;               // FILETIME ticks are 100 ns
constexpr int64_t kUnixEpochMilliseconds = 11'644'473'600'000;  // 1970-01-01 counted from 1601-01-01
constexpr wchar_t kNarrowNoBreakSpace = L'\u202F';

// ICU's date formats and collators: the library loads with the first date, time or comparison
// of texts, not with every program.
#define ICU_I18N_FUNCTIONS(X) \
  X(udat_open) X(udat_close) X(udat_format) X(udat_toPattern) X(udat_applyPattern) \
  X(ucol_open) X(ucol_close) X(ucol_setStrength) X(ucol_strcoll)
struct IcuI18nFunctions {
  ICU_I18N_FUNCTIONS(KP_FUNCTION_SLOT)
};
KP_FUNCTION_TABLE(IcuI18nFunctions, IcuI18n, ICU_I18N_FUNCTIONS, L"" KP_LIBICUI18N_FILE)

// ICU's locale names and LCIDs load with the first locale a call names, reads from the
// environment or asks for by LCID. Without the library no locale is known.
#define ICU_LOCALE_FUNCTIONS(X) \
  X(uloc_getName) X(uloc_getLanguage) X(uloc_getCountry) X(uloc_getScript) X(uloc_getLCID) X(uloc_getLocaleForLCID)
struct IcuLocaleFunctions {
  ICU_LOCALE_FUNCTIONS(KP_FUNCTION_SLOT)
};
KP_FUNCTION_TABLE(IcuLocaleFunctions, IcuLocale, ICU_LOCALE_FUNCTIONS, L"" KP_LIBICUUC_FILE)

// A locale is held by ICU's name for it ("en_US", "zh_Hant_TW").
using LocaleName = std::string;

// What to format: a date or a time, in one of ICU's styles.
struct Request {
  bool date;
  UDateFormatStyle style;
  std::optional<std::wstring_view> picture;  // a Windows picture instead of the style
};

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// The locale name the environment gives for one category, as POSIX programs choose it: the
// first of `variables` that is set and not empty, without its code set and modifier; empty for
// "C", "POSIX" or none.
std::string EnvironmentLocaleName(std::initializer_list<const char*> variables) {
  std::string name;
  for (const char* variable : variables) {
    const char* value = getenv(variable);
    if (value && *value) {
      name = value;
      break;
    }
  }
  name = name.substr(0, name.find_first_of(".@"));
  return name == "C" || name == "POSIX" ? std::string() : name;
}

// What one of ICU's locale readers (`read`: uloc_getName, uloc_getLanguage, ...) gives for
// `from`: a string of any length, empty when the reader fails.
template <typename Read, typename From>
std::string LocaleText(Read read, From from) {
  std::string text(ULOC_FULLNAME_CAPACITY, '\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = read(from, text.data(), static_cast<int32_t>(text.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    text.assign(static_cast<size_t>(length), '\0');
    status = U_ZERO_ERROR;
    length = read(from, text.data(), length, &status);
  }
  text.resize(U_SUCCESS(status) ? static_cast<size_t>(std::max(length, 0)) : 0);
  return text;
}

// The locale of a category (LC_TIME, LC_COLLATE); US English where none is named.
LocaleName EnvironmentLocale(const IcuLocaleFunctions& icu, const char* category) {
  const std::string name = EnvironmentLocaleName({"LC_ALL", category, "LANG"});
  return name.empty() ? LocaleName("en_US") : LocaleText(icu.uloc_getName, name.c_str());
}

// The language the environment names for messages: LC_ALL, LC_MESSAGES, then LANG.
LANGID EnvironmentUiLanguage() {
  const std::string name = EnvironmentLocaleName({"LC_ALL", "LC_MESSAGES", "LANG"});
  constexpr LANGID kUsEnglish = 0x0409;
  const IcuLocaleFunctions* icu = name.empty() ? nullptr : IcuLocale();
  const uint32_t lcid = icu ? icu->uloc_getLCID(name.c_str()) : 0;
  return lcid != 0 ? static_cast<LANGID>(lcid & 0xFFFF) : kUsEnglish;
}

std::optional<LocaleName> LocaleOf(LCID lcid, const char* category = "LC_TIME") {
  const IcuLocaleFunctions* icu = IcuLocale();
  if (!icu) return std::nullopt;
  if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT) return EnvironmentLocale(*icu, category);
  const std::string name = LocaleText(icu->uloc_getLocaleForLCID, lcid);
  if (name.empty()) return std::nullopt;
  return LocaleText(icu->uloc_getName, name.c_str());
}

// The Windows ANSI code page of a locale's language.
unsigned AnsiCodePageOf(const LocaleName& locale) {
  struct Languages {
    unsigned code_page;
    std::initializer_list<std::string_view> languages;
  };
  static const Languages kCodePages[] = {
      {1250, {"pl", "cs", "sk", "hu", "sl", "hr", "ro", "sq", "bs"}},
      {1251, {"ru", "uk", "be", "bg", "mk", "sr", "kk", "ky", "tt", "mn"}},
      {1253, {"el"}},
      {1254, {"tr", "az", "uz"}},
      {1255, {"he", "iw"}},
      {1256, {"ar", "fa", "ur"}},
      {1257, {"lt", "lv", "et"}},
      {1258, {"vi"}},
      {874, {"th"}},
      {932, {"ja"}},
      {949, {"ko"}},
  };
  const IcuLocaleFunctions& icu = *IcuLocale();
  const std::string language = LocaleText(icu.uloc_getLanguage, locale.c_str());
  if (language == "zh") {
    const std::string region = LocaleText(icu.uloc_getCountry, locale.c_str());
    const std::string script = LocaleText(icu.uloc_getScript, locale.c_str());
    const bool traditional = script == "Hant" || region == "TW" || region == "HK" || region == "MO";
    return traditional ? 950 : 936;
  }
  for (const Languages& row : kCodePages) {
    if (std::find(row.languages.begin(), row.languages.end(), language) != row.languages.end()) return row.code_page;
  }
  return 1252;
}

// The fields that a date or a time call reads; the others get fixed valid values.
SYSTEMTIME RelevantFields(const SYSTEMTIME& time, bool date) {
  if (date) return SYSTEMTIME{time.wYear, time.wMonth, 0, time.wDay, 0, 0, 0, 0};
  return SYSTEMTIME{2000, 1, 0, 1, time.wHour, time.wMinute, time.wSecond, time.wMilliseconds};
}

// The fields read as a UTC moment; nothing for fields out of range.
std::optional<UDate> MomentOf(const SYSTEMTIME& time) {
  FILETIME file_time;
  if (!SystemTimeToFileTime(&time, &file_time)) return std::nullopt;
  const auto milliseconds = static_cast<int64_t>(kp::FileTimeTicks(file_time)) / kTicksPerMillisecond;
  return static_cast<UDate>(milliseconds - kUnixEpochMilliseconds);
}

// The pattern with every two-digit year ("yy") widened to the full year, quoted text kept.
std::u16string WidenTwoDigitYears(const std::u16string& pattern) {
  std::u16string widened;
  bool quoted = false;
  for (size_t i = 0; i < pattern.size();) {
    const char16_t c = pattern[i];
    size_t end = i + 1;
    if (c == u'\'') quoted = !quoted;
    else if (!quoted) {
      while (end < pattern.size() && pattern[end] == c) ++end;
    }
    if (!quoted && c == u'y' && end - i == 2) widened.push_back(u'y');
    else widened.append(pattern, i, end - i);
    i = end;
  }
  return widened;
}

// The ICU pattern of a Windows picture: the date calls read d, M, y and g, the time calls h,
// H, m, s and t; quoted text ('...', '' for a quote) and every other character stand as
// written.
std::u16string PatternOfPicture(std::wstring_view picture, bool date) {
  const std::wstring_view codes = date ? L"dMyg" : L"hHmst";
  std::u16string pattern;
  bool quoted = false;  // a quoted run of literal letters is open in the pattern
  const auto closeQuote = [&] {
    if (quoted) pattern.push_back(u'\'');
    quoted = false;
  };
  const auto literal = [&](wchar_t c) {
    if (c == L'\'') {
      pattern.append(u"''");
    } else if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z')) {
      if (!quoted) pattern.push_back(u'\'');
      quoted = true;
      pattern.push_back(static_cast<char16_t>(c));
    } else {
      closeQuote();
      pattern.append(kp::WideToUtf16(std::wstring_view(&c, 1)));
    }
  };
  for (size_t i = 0; i < picture.size();) {
    const wchar_t c = picture[i];
    if (c == L'\'') {
      size_t k = i + 1;
      for (; k < picture.size(); ++k) {
        if (picture[k] == L'\'' && (k + 1 >= picture.size() || picture[k + 1] != L'\'')) break;
        literal(picture[k]);
        if (picture[k] == L'\'') ++k;
      }
      i = k + 1;
      continue;
    }
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    i += run;
    if (codes.find(c) == std::wstring_view::npos) {
      for (size_t k = 0; k < run; ++k) literal(c);
      continue;
    }
    closeQuote();
    switch (c) {
      case L'd':
        pattern.append(run == 1 ? u"d" : run == 2 ? u"dd" : run == 3 ? u"EEE" : u"EEEE");
        break;
      case L'M':
        pattern.append(run == 1 ? u"M" : run == 2 ? u"MM" : run == 3 ? u"MMM" : u"MMMM");
        break;
      case L'y':
        pattern.append(run <= 2 ? u"yy" : u"yyyy");
        break;
      case L'g':
        pattern.append(u"G");
        break;
      case L't':
        pattern.append(u"a");
        break;
      default:
        pattern.push_back(static_cast<char16_t>(c));
        if (run >= 2) pattern.push_back(static_cast<char16_t>(c));
        break;
    }
  }
  closeQuote();
  return pattern;
}

struct DateFormatCloser {
  void operator()(UDateFormat* format) const { IcuI18n()->udat_close(format); }
};
using DateFormatter = std::unique_ptr<UDateFormat, DateFormatCloser>;

constexpr UChar kGmt[] = u"GMT";

// The pattern a format follows, as ICU writes it.
std::u16string PatternOf(const UDateFormat* format) {
  const IcuI18nFunctions& icu = *IcuI18n();
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = std::max(icu.udat_toPattern(format, false, nullptr, 0, &status), 0);
  std::u16string pattern(static_cast<size_t>(length) + 1, u'\0');
  status = U_ZERO_ERROR;
  icu.udat_toPattern(format, false, pattern.data(), length + 1, &status);
  pattern.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
  return pattern;
}

// The format of the request in the locale, in GMT (the moments are local times already); null
// when ICU's formats cannot be had.
DateFormatter FormatterFor(const Request& request, const LocaleName& locale) {
  const IcuI18nFunctions* icu = IcuI18n();
  if (!icu) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  if (request.picture) {
    const std::u16string pattern = PatternOfPicture(*request.picture, request.date);
    DateFormatter formatter(icu->udat_open(UDAT_PATTERN, UDAT_PATTERN, locale.c_str(), kGmt, -1, pattern.data(),
                                           static_cast<int32_t>(pattern.size()), &status));
    return U_SUCCESS(status) ? std::move(formatter) : nullptr;
  }
  const UDateFormatStyle time_style = request.date ? UDAT_NONE : request.style;
  const UDateFormatStyle date_style = request.date ? request.style : UDAT_NONE;
  DateFormatter formatter(icu->udat_open(time_style, date_style, locale.c_str(), kGmt, -1, nullptr, 0, &status));
  if (U_FAILURE(status)) return nullptr;
  if (request.date && request.style == UDAT_SHORT) {
    const std::u16string widened = WidenTwoDigitYears(PatternOf(formatter.get()));
    icu->udat_applyPattern(formatter.get(), false, widened.data(), static_cast<int32_t>(widened.size()));
  }
  return formatter;
}

// One run of an ICU pattern letter as the Windows picture code of the same field; empty for
// fields a picture cannot show (time zones, fractions of a second).
std::wstring PictureCode(char16_t letter, size_t run) {
  switch (letter) {
    case u'd': return run >= 2 ? L"dd" : L"d";
    case u'E':
    case u'c':
    case u'e': return run >= 4 ? L"dddd" : L"ddd";
    case u'M':
    case u'L': return run >= 4 ? L"MMMM" : run == 3 ? L"MMM" : run == 2 ? L"MM" : L"M";
    case u'y': return run == 2 ? L"yy" : L"yyyy";
    case u'G': return L"g";
    case u'h':
    case u'K': return run >= 2 ? L"hh" : L"h";
    case u'H':
    case u'k': return run >= 2 ? L"HH" : L"H";
    case u'm': return run >= 2 ? L"mm" : L"m";
    case u's': return run >= 2 ? L"ss" : L"s";
    case u'a': return L"tt";
    default: return {};
  }
}

bool IsPatternLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The Windows picture of an ICU pattern: quoted text stays quoted, other characters as they
// stand (the narrow no-break space as a blank, as the texts have it).
std::wstring PictureOfPattern(const std::u16string& pattern) {
  std::wstring picture;
  for (size_t i = 0; i < pattern.size();) {
    const char16_t c = pattern[i];
    if (c == u'\'') {
      size_t end = i + 1;
      while (end < pattern.size() && pattern[end] != u'\'') ++end;
      picture.append(L"'");
      for (size_t k = i + 1; k < end; ++k) picture.push_back(static_cast<wchar_t>(pattern[k]));
      picture.append(L"'");
      i = std::min(end + 1, pattern.size());
      continue;
    }
    size_t end = i + 1;
    if (IsPatternLetter(c)) {
      while (end < pattern.size() && pattern[end] == c) ++end;
      picture.append(PictureCode(c, end - i));
    } else {
      picture.push_back(c == kNarrowNoBreakSpace ? L' ' : static_cast<wchar_t>(c));
    }
    i = end;
  }
  return picture;
}

std::optional<std::wstring> DefaultPicture(const Request& request, const LocaleName& locale) {
  const DateFormatter formatter = FormatterFor(request, locale);
  if (!formatter) return std::nullopt;
  return PictureOfPattern(PatternOf(formatter.get()));
}

std::optional<std::wstring> Text(const Request& request, const LocaleName& locale, UDate moment) {
  const DateFormatter formatter = FormatterFor(request, locale);
  if (!formatter) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = IcuI18n()->udat_format(formatter.get(), moment, nullptr, 0, nullptr, &status);
  std::u16string formatted(static_cast<size_t>(std::max(length, 0)), u'\0');
  status = U_ZERO_ERROR;
  IcuI18n()->udat_format(formatter.get(), moment, formatted.data(), length, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  std::wstring text = kp::Utf16ToWide(formatted);
  std::replace(text.begin(), text.end(), kNarrowNoBreakSpace, L' ');
  return text;
}

// The Windows buffer contract: size 0 asks for the size, a short buffer gets nothing.
int CopyOut(const std::wstring& text, LPWSTR buffer, int size) {
  const int needed = static_cast<int>(text.size()) + 1;
  if (size == 0) return needed;
  if (size < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::copy_n(text.c_str(), needed, buffer);
  return needed;
}

int FormatMoment(LCID lcid, Request request, const SYSTEMTIME* given, LPCWSTR format, LPWSTR buffer, int size) {
  if (size < 0 || (size > 0 && !buffer)) return Fail(ERROR_INVALID_PARAMETER);
  if (format) request.picture = std::wstring_view(format);
  SYSTEMTIME now;
  if (!given) {
    GetLocalTime(&now);
    given = &now;
  }
  const std::optional<LocaleName> locale = LocaleOf(lcid);
  const std::optional<UDate> moment = MomentOf(RelevantFields(*given, request.date));
  if (!locale || !moment) return Fail(ERROR_INVALID_PARAMETER);
  try {
    const std::optional<std::wstring> text = Text(request, *locale, *moment);
    return text ? CopyOut(*text, buffer, size) : Fail(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

}  // namespace

int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR buffer, int size) {
  const DWORD form = flags & ~LOCALE_NOUSEROVERRIDE;
  if (form != 0 && form != DATE_SHORTDATE && form != DATE_LONGDATE) return Fail(ERROR_INVALID_FLAGS);
  if (format && form != 0) return Fail(ERROR_INVALID_FLAGS);
  const Request request{true, form == DATE_LONGDATE ? UDAT_FULL : UDAT_SHORT, {}};
  return FormatMoment(locale, request, date, format, buffer, size);
}

int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR buffer, int size) {
  const DWORD form = flags & ~LOCALE_NOUSEROVERRIDE;
  if (form != 0 && form != TIME_NOSECONDS) return Fail(ERROR_INVALID_FLAGS);
  const Request request{false, form == TIME_NOSECONDS ? UDAT_SHORT : UDAT_MEDIUM, {}};
  return FormatMoment(locale, request, time, format, buffer, size);
}

int GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData) {
  if (cchData < 0 || (cchData > 0 && !lpLCData)) return Fail(ERROR_INVALID_PARAMETER);
  const LCTYPE type = LCType & ~LOCALE_NOUSEROVERRIDE;
  if (type == LOCALE_IDEFAULTANSICODEPAGE) {
    const std::optional<LocaleName> locale = LocaleOf(Locale, "LC_CTYPE");
    if (!locale) return Fail(ERROR_INVALID_PARAMETER);
    return CopyOut(std::to_wstring(AnsiCodePageOf(*locale)), lpLCData, cchData);
  }
  std::optional<Request> request;
  if (type == LOCALE_SSHORTDATE) request = Request{true, UDAT_SHORT, {}};
  if (type == LOCALE_SLONGDATE) request = Request{true, UDAT_FULL, {}};
  if (type == LOCALE_STIMEFORMAT) request = Request{false, UDAT_MEDIUM, {}};
  if (!request) return Fail(ERROR_INVALID_FLAGS);
  const std::optional<LocaleName> locale = LocaleOf(Locale);
  if (!locale) return Fail(ERROR_INVALID_PARAMETER);
  try {
    const std::optional<std::wstring> picture = DefaultPicture(*request, *locale);
    return picture ? CopyOut(*picture, lpLCData, cchData) : Fail(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

LANGID GetUserDefaultUILanguage() {
  try {
    return EnvironmentUiLanguage();
  } catch (...) {
    return 0x0409;
  }
}

LCID LocaleNameToLCID(LPCWSTR lpName, DWORD) {
  std::string name;
  for (const wchar_t* c = lpName; c && *c && *c <= 0x7F; ++c) name.push_back(*c == L'-' ? '_' : static_cast<char>(*c));
  const bool whole = lpName && name.size() == std::wcslen(lpName);
  const IcuLocaleFunctions* icu = whole && !name.empty() ? IcuLocale() : nullptr;
  const uint32_t lcid = icu ? icu->uloc_getLCID(name.c_str()) : 0;
  if (lcid == 0) Fail(ERROR_INVALID_PARAMETER);
  return lcid;
}

namespace {

// The collator of a locale at the strength the flags ask for, kept for the thread's next
// comparison in the same locale: sorting compares many pairs, so the locale is only built when
// the environment's name or the LCID changed.
struct CollatorCloser {
  void operator()(UCollator* collator) const { IcuI18n()->ucol_close(collator); }
};

const UCollator* CollatorFor(LCID lcid, bool ignore_case) {
  struct Kept {
    std::string name;
    bool ignore_case = false;
    std::unique_ptr<UCollator, CollatorCloser> collator;
  };
  const IcuI18nFunctions* icu = IcuI18n();
  if (!icu) return nullptr;
  thread_local Kept kept;
  const bool user = lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT;
  const std::string name =
      user ? EnvironmentLocaleName({"LC_ALL", "LC_COLLATE", "LANG"}) : "lcid:" + std::to_string(lcid);
  if (kept.collator && kept.name == name && kept.ignore_case == ignore_case) return kept.collator.get();
  const std::optional<LocaleName> locale = LocaleOf(lcid, "LC_COLLATE");
  if (!locale) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCollator, CollatorCloser> collator(icu->ucol_open(locale->c_str(), &status));
  if (U_FAILURE(status) || !collator) return nullptr;
  // The secondary strength tells letters and accents apart but not case.
  icu->ucol_setStrength(collator.get(), ignore_case ? UCOL_SECONDARY : UCOL_TERTIARY);
  kept = Kept{name, ignore_case, std::move(collator)};
  return kept.collator.get();
}

// The text in UTF-16 in a buffer of the thread's own (one for each side of a comparison), so a
// comparison allocates nothing once the buffers have grown.
std::u16string_view Utf16Of(LPCWSTR text, int length, std::u16string& buffer) {
  const std::wstring_view view = length < 0 ? std::wstring_view(text) : std::wstring_view(text, length);
  buffer.clear();
  for (const wchar_t c : view) {
    const auto code = static_cast<uint32_t>(c);
    if (code < 0x10000) {
      buffer.push_back(static_cast<char16_t>(code));
    } else {
      buffer.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      buffer.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    }
  }
  return buffer;
}

}  // namespace

int CompareStringW(LCID Locale, DWORD dwCmpFlags, LPCWSTR lpString1, int cchCount1, LPCWSTR lpString2,
                   int cchCount2) {
  if (!lpString1 || !lpString2) return Fail(ERROR_INVALID_PARAMETER);
  if (dwCmpFlags & ~NORM_IGNORECASE) return Fail(ERROR_INVALID_FLAGS);
  try {
    const UCollator* collator = CollatorFor(Locale, (dwCmpFlags & NORM_IGNORECASE) != 0);
    if (!collator) return Fail(ERROR_INVALID_PARAMETER);
    thread_local std::u16string first, second;
    const std::u16string_view a = Utf16Of(lpString1, cchCount1, first);
    const std::u16string_view b = Utf16Of(lpString2, cchCount2, second);
    const UCollationResult order = IcuI18n()->ucol_strcoll(collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                           static_cast<int32_t>(b.size()));
    return order == UCOL_LESS ? CSTR_LESS_THAN : order == UCOL_EQUAL ? CSTR_EQUAL : CSTR_GREATER_THAN;
  } catch (...) {
    return Fail(ERROR_OUTOFMEMORY);
  }
}
