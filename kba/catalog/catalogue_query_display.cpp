// SPDX-License-Identifier: GPL-3.0-or-later
// The display line of a catalogue query: its conditions in words of the support library's
// language module, dates in the user's short date format.
#include <string>

#include "kba/catalog/catalogue_query.h"
#include "kba/kim_info_support.h"
#include "kba/strings.h"
#include "platform/win/clock.h"
#include "platform/win/locale.h"

namespace {

// Turns the conditions of a parsed query into one readable line. GetDisplayText writes a heading
// and joins the parts with plus signs, and ConditionLine words each part from language strings,
// dates and coordinates. The numbers here are string ids of the language module, and the five
// field names must keep consecutive ids because code below computes them from the field number.
// The line is built aside and handed out when complete.
enum : UINT {
  kTextHasTime = 107,
  kTextNoTime = 108,
  kTextCaptureTime = 109,
  kTextFullText = 110,
  kTextFirstField = 111,  // 111 name ... 115 path
  kTextPosition = 116,
  kTextHasPosition = 117,
  kTextNoPosition = 118,
  kTextRating = 119,
  kTextNoRating = 120,
  kTextLabel = 121,
  kTextNoLabel = 122,
  kTextSeparator = 2429,
  kTextEast = 1908,
  kTextNorth = 1911,
  kTextSouth = 1912,
  kTextWest = 1913,
  kTextAllPhotos = 4131,
  kTextSearch = 4132,
};

std::wstring Text(UINT id) {
  std::wstring text;
  Kba::LoadStringExW(nullptr, id, text);
  return text;
}

std::wstring ShortDate(int64_t time) {
  // The 64-bit time is split into its low and high halves; the unsigned cast makes the shift fill
  // with zeros. No time zone is applied, so the date is that of the stored value.
  const FILETIME file{static_cast<DWORD>(time), static_cast<DWORD>(static_cast<uint64_t>(time) >> 32)};
  SYSTEMTIME day{};
  FileTimeToSystemTime(&file, &day);
  // Zeroed so that the result is an empty string if the formatting writes nothing.
  wchar_t buffer[80] = {};
  GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &day, nullptr, buffer, 80);
  return buffer;
}

// Axis 0 is latitude and axis 1 longitude, as the calls below pass them. The leading space
// separates the value from the text before it.
std::wstring Coordinate(double value, int axis) {
  double degrees = 0, minutes = 0, seconds = 0;
  char letter = 'N';
  DegreeToGPSCoordinate(value, axis, &degrees, &minutes, &seconds, &letter);
  // Any letter other than N, S or E is shown as west.
  const UINT hemisphere = letter == 'N' ? kTextNorth : letter == 'S' ? kTextSouth : letter == 'E' ? kTextEast : kTextWest;
  return L" " + KluFormatFixed(degrees, 0) + L"\u00B0 " + KluFormatFixed(minutes, 0, 2) + L"' " +
         KluFormatFixed(seconds, 0, 2) + L"\" " + Text(hemisphere);
}

std::wstring ConditionLine(const KluQueryCondition& condition) {
  switch (condition.kind) {
    case kKluConditionAnyTime: return Text(kTextHasTime);
    case kKluConditionNoTime: return Text(kTextNoTime);
    case kKluConditionAnyGps: return Text(kTextHasPosition);
    case kKluConditionNoGps: return Text(kTextNoPosition);
    case kKluConditionTimeRange: {
      std::wstring line = Text(kTextCaptureTime) + Text(kTextSeparator) + ShortDate(condition.start);
      const std::wstring end = ShortDate(condition.end);
      // The formatted dates are compared, not the times: a range from 9:00 to 18:00 of one day
      // shows a single date.
      if (end != ShortDate(condition.start)) line += L"\u2014" + end;
      return line;
    }
    case kKluConditionFullText: {
      std::wstring line = Text(kTextFullText) + Text(kTextSeparator);
      // Fields count from 1, so field 3 takes string 111 + 3 - 1 = 113. Field 0 searches all
      // columns and gets no name.
      if (condition.field > 0) line += Text(kTextFirstField + condition.field - 1) + L" \u2014 ";
      return line + condition.text;
    }
    case kKluConditionGpsCircle: {
      std::wstring line = Text(kTextPosition) + Text(kTextSeparator) + Coordinate(condition.latitude, 0) + L"," +
                          Coordinate(condition.longitude, 1) + L", ";
      // The radius is in metres. 3000 is still shown in metres, while 4500 is divided to 4.5 and
      // shown in kilometres.
      return line + (condition.radius > 3000 ? KluFormatFixed(condition.radius / 1000, 3) + L"km"
                                             : KluFormatFixed(condition.radius, 0) + L"m");
    }
    case kKluConditionRating: {
      // Indexed by the rating operator. The SQL builder has a list in the same order, and the two
      // must change together.
      const wchar_t* const operators[] = {L" = ", L" <> ", L" < ", L" > ", L" <= ", L" >= "};
      const int32_t op = condition.rating_operator >= 0 && condition.rating_operator <= 5 ? condition.rating_operator : 0;
      // A rating of 0 stands for unrated and is shown in words instead of as a number.
      return Text(kTextRating) + operators[op] +
             (condition.rating ? std::to_wstring(condition.rating) : Text(kTextNoRating));
    }
    case kKluConditionLabel: {
      std::wstring items;
      auto add = [&items](const std::wstring& item) { items += (items.empty() ? L"" : L", ") + item; };
      if (condition.include_none) add(Text(kTextNoLabel));
      // A leading minus marks an excluded entry, here and for the excluded names below.
      if (condition.exclude_none) add(L"- " + Text(kTextNoLabel));
      for (const std::wstring& name : condition.included) add(name);
      for (const std::wstring& name : condition.excluded) add(L"- " + name);
      return Text(kTextLabel) + Text(kTextSeparator) + items;
    }
    // The id computed here is 115, the path field's name. The pattern is shown as it is stored,
    // wildcards included.
    case kKluConditionFolder: return Text(kTextFirstField + 4) + Text(kTextSeparator) + condition.pattern;
    default: return {};
  }
}

}  // namespace

HRESULT CKluIndexQuery::GetDisplayText(std::wstring* text) {
  if (!text) return E_INVALIDARG;
  text->clear();
  if (conditions_.empty()) return S_FALSE;
  try {
    std::wstring line = Text(kTextSearch) + L" \u2014 ";
    if (conditions_.size() == 1 && conditions_[0].kind == kKluConditionAll) {
      line += Text(kTextAllPhotos);
    } else {
      bool first = true;
      for (const KluQueryCondition& condition : conditions_) {
        // This condition restricts nothing, so it is named only when it stands alone.
        if (condition.kind == kKluConditionAll) continue;
        // A flag decides on the plus sign, not the position, since the skipped condition may come
        // first.
        if (!first) line += L" + ";
        first = false;
        line += ConditionLine(condition);
      }
    }
    *text = std::move(line);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
