// SPDX-License-Identifier: GPL-3.0-or-later
// The date value function of text templates: a SYSTEMTIME as the user's date and time.
#include <array>
#include <cwctype>
#include <optional>

#include "kba/media/template_engine.h"
#include "kba/media/template_options.h"
#include "platform/win/locale.h"

namespace Kda::templates {

namespace {

constexpr size_t kDateCapacity = 324;
constexpr size_t kPictureLimit = 127;

enum class DatePart { DateAndTime, Date, Time };

struct DateForm {
  DatePart part = DatePart::DateAndTime;
  bool shortForm = false;
  std::optional<std::wstring> picture;
};

// The first date option of the token: "#F:" L or S, "#FD" or "#FT" with a quoted picture or S.
DateForm DateFormOf(std::wstring_view token) {
  for (size_t hash = token.find(L'#'); hash != std::wstring_view::npos; hash = token.find(L'#', hash + 1)) {
    if (!StartsWithNoCase(token, hash + 1, L"F") || hash + 2 >= token.size()) continue;
    const wchar_t kind = static_cast<wchar_t>(std::towupper(token[hash + 2]));
    if (kind == L':') {
      const wchar_t letter = hash + 3 < token.size() ? static_cast<wchar_t>(std::towupper(token[hash + 3])) : 0;
      if (letter == L'L') return {};
      if (letter == L'S') return {DatePart::DateAndTime, true, std::nullopt};
      continue;
    }
    if (kind != L'D' && kind != L'T') continue;
    DateForm form;
    form.part = kind == L'D' ? DatePart::Date : DatePart::Time;
    const size_t at = hash + 3;
    if (at < token.size() && token[at] == L':') {
      form.picture = QuotedText(token, at + 1, QuoteRule::UpToQuote, kPictureLimit);
      form.shortForm = !form.picture && at + 1 < token.size() && std::towupper(token[at + 1]) == L'S';
    }
    return form;
  }
  return {};
}

std::optional<std::wstring> FormatPart(const SYSTEMTIME& time, bool date, bool shortForm, const wchar_t* picture) {
  std::array<wchar_t, kDateCapacity> buffer{};
  const int size = static_cast<int>(buffer.size());
  const int length = date ? GetDateFormatW(LOCALE_USER_DEFAULT, picture ? 0 : (shortForm ? DATE_SHORTDATE : DATE_LONGDATE),
                                           &time, picture, buffer.data(), size)
                          : GetTimeFormatW(LOCALE_USER_DEFAULT, shortForm ? TIME_NOSECONDS : 0, &time, picture,
                                           buffer.data(), size);
  if (length <= 0) return std::nullopt;
  return std::wstring(buffer.data());
}

}  // namespace

}  // namespace Kda::templates

namespace Kda {

size_t TimeDateReplaceTagValueW(const wchar_t* token, wchar_t* output, size_t capacity, ReplaceKeywordTable& entry,
                                ValueModeFormating) {
  const auto* time = reinterpret_cast<const SYSTEMTIME*>(entry.data);
  if (!time || !token || capacity == 0) return 0;
  const templates::DateForm form = templates::DateFormOf(token);
  const wchar_t* picture = form.picture ? form.picture->c_str() : nullptr;
  std::optional<std::wstring> text;
  if (form.part == templates::DatePart::DateAndTime) {
    const auto date = templates::FormatPart(*time, true, form.shortForm, nullptr);
    const auto clock = templates::FormatPart(*time, false, form.shortForm, nullptr);
    if (date && clock) text = *date + L" " + *clock;
  } else {
    text = templates::FormatPart(*time, form.part == templates::DatePart::Date, form.shortForm, picture);
  }
  if (!text || text->size() + 1 > capacity) return 0;
  return templates::CopyBounded(*text, output, capacity);
}

}  // namespace Kda
