// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/calendar/calendar_data.h"

#include <cwchar>
#include <new>
#include <string>

#include "kba/calendar.h"
#include "kba/resource_language.h"
#include "kba/runtime/program_folder.h"
#include "kba/vector/calendar/calendar_arithmetic.h"

namespace kvd_calendar {

namespace {

bool SameText(const std::wstring& a, const wchar_t* b) { return ::wcscasecmp(a.c_str(), b) == 0; }

// Puts the cursor on the root and then on its section `name` (the main position); false when
// either is missing.
bool FindSection(CEDOMW& document, const wchar_t* name) {
  document.ResetPos();
  if (!document.FindElem(L"calendardata")) return false;
  document.IntoElem();
  return document.FindElem(name) != 0;
}

bool HasChildSection(CEDOMW& document, const wchar_t* name) {
  document.ResetChildPos();
  return document.FindChildElem(name) != 0;
}

// Runs a query on a document, turning a missing handle and a failed allocation into their codes.
template <class Query>
HRESULT Queried(KvdCalendarData data, Query&& query) {
  if (!data) return E_INVALIDARG;
  try {
    return query(*static_cast<CEDOMW*>(data));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT Availability(KvdCalendarData data, const wchar_t* section) {
  return Queried(data, [&](CEDOMW& document) { return FindSection(document, section) ? S_OK : S_FALSE; });
}

// The first child `element` of the section whose `no` is the number; its attributes through
// GetChildAttrib.
bool FindNumbered(CEDOMW& document, const wchar_t* section, const wchar_t* element, int number) {
  if (!FindSection(document, section)) return false;
  const std::wstring wanted = std::to_wstring(number);
  while (document.FindChildElem(element)) {
    if (SameText(document.GetChildAttrib(L"no"), wanted.c_str())) return true;
  }
  return false;
}

// A run of decimal digits at `at`, cut at 255 digits, followed by a dot unless `dot` is false;
// the value saturates far above any day, month or year.
bool DigitRun(std::wstring_view text, size_t* at, bool dot, int* value) {
  constexpr size_t kLongestRun = 255;
  constexpr int kSaturated = 1000000000;
  size_t i = *at;
  int parsed = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    if (i - *at < kLongestRun) parsed = parsed >= kSaturated / 10 ? kSaturated : parsed * 10 + (text[i] - L'0');
  }
  if (i == *at) return false;
  if (dot) {
    if (i >= text.size() || text[i] != L'.') return false;
    ++i;
  }
  *at = i;
  *value = parsed;
  return true;
}

constexpr struct {
  const wchar_t* keyword;
  int code;
} kFeasts[] = {{L"@easter-2", kGoodFriday},  {L"@easter-1", kHolySaturday}, {L"@easter", kEasterSunday},
               {L"@easter+1", kEasterMonday}, {L"@mothersday", kMothersDay},  {L"@fathersday", kFathersDay}};

constexpr const wchar_t* kWeekdays[7] = {L"monday", L"tuesday", L"wenesday", L"thursday",
                                        L"friday", L"saturday", L"sunday"};

}  // namespace

std::wstring CalendarDataPath(const wchar_t* suffix) {
  if (!suffix) suffix = KvdGetResourceLngExtW();
  if (!suffix || std::wcschr(suffix, L'/')) return {};
  const std::wstring folder = KbaProgramFolder();
  return folder.empty() ? std::wstring() : folder + L"calendar.dat" + suffix;
}

bool ParseCalendarDate(std::wstring_view text, int* day, int* month, int* year) {
  const std::wstring whole(text);
  for (const auto& feast : kFeasts) {
    if (SameText(whole, feast.keyword)) {
      *day = *month = *year = feast.code;
      return true;
    }
  }
  size_t at = 0;
  if (!DigitRun(text, &at, true, day) || !DigitRun(text, &at, true, month)) return false;
  *year = -1;
  if (at == text.size()) return true;
  return DigitRun(text, &at, false, year) && at == text.size();
}

HRESULT CheckCalendarDocument(CEDOMW& document) {
  document.ResetPos();
  if (!document.FindElem(L"calendardata") || document.GetAttrib(L"version") != L"1.1") return E_FAIL;
  for (const wchar_t* section : {L"displayname", L"monthnames", L"daynames"}) {
    if (!HasChildSection(document, section)) return E_FAIL;
  }
  document.ResetPos();
  return S_OK;
}

HRESULT LoadCalendarDocument(const wchar_t* suffix, std::unique_ptr<CEDOMW>* document) {
  const std::wstring path = CalendarDataPath(suffix);
  if (path.empty()) return E_FAIL;
  auto loaded = std::make_unique<CEDOMW>();
  if (!loaded->Load(path.c_str()) || FAILED(CheckCalendarDocument(*loaded))) return E_FAIL;
  *document = std::move(loaded);
  return S_OK;
}

}  // namespace kvd_calendar

using kvd_calendar::FindNumbered;
using kvd_calendar::FindSection;

HRESULT KvdImpCalendarLoadData(const wchar_t* suffix, KvdCalendarData* data) {
  if (!data) return E_INVALIDARG;
  *data = nullptr;
  try {
    std::unique_ptr<CEDOMW> document;
    const HRESULT result = kvd_calendar::LoadCalendarDocument(suffix, &document);
    if (SUCCEEDED(result)) *data = document.release();
    return result;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT KvdImpCalendarFreeData(KvdCalendarData data) {
  if (!data) return E_INVALIDARG;
  delete static_cast<CEDOMW*>(data);
  return S_OK;
}

HRESULT KvdImpCalendarQuery_FreedaysAvailable(KvdCalendarData data) {
  return kvd_calendar::Availability(data, L"freedays");
}
HRESULT KvdImpCalendarQuery_NamedaysAvailable(KvdCalendarData data) {
  return kvd_calendar::Availability(data, L"namedays");
}
HRESULT KvdImpCalendarQuery_HolidaysAvailable(KvdCalendarData data) {
  return kvd_calendar::Availability(data, L"holidays");
}
HRESULT KvdImpCalendarQuery_MonthNamesAvailable(KvdCalendarData data) {
  return kvd_calendar::Availability(data, L"monthnames");
}
HRESULT KvdImpCalendarQuery_DayNamesAvailable(KvdCalendarData data) {
  return kvd_calendar::Availability(data, L"daynames");
}

HRESULT KvdImpCalendarQuery_DisplayName(KvdCalendarData data, std::wstring& text) {
  return kvd_calendar::Queried(data, [&](CEDOMW& document) {
    if (!FindSection(document, L"displayname")) return E_FAIL;
    text += document.GetData();
    return S_OK;
  });
}

HRESULT KvdImpCalendarQuery_MonthName(KvdCalendarData data, int month, std::wstring& text) {
  return kvd_calendar::Queried(data, [&](CEDOMW& document) {
    if (month < 1 || month > 12) return E_INVALIDARG;
    if (!FindNumbered(document, L"monthnames", L"month", month)) return E_FAIL;
    text = document.GetChildAttrib(L"name");
    return S_OK;
  });
}

HRESULT KvdImpCalendarQuery_DayName(KvdCalendarData data, int day, std::wstring& name, std::wstring& abbrev) {
  return kvd_calendar::Queried(data, [&](CEDOMW& document) {
    if (day < 1 || day > 7) return E_INVALIDARG;
    if (!FindNumbered(document, L"daynames", L"day", day)) return E_FAIL;
    name = document.GetChildAttrib(L"name");
    abbrev = document.GetChildAttrib(L"abbrev");
    return S_OK;
  });
}

HRESULT KvdImpCalendarQuery_FirstDayOfWeek(KvdCalendarData data, int* firstDay) {
  if (!firstDay) return E_INVALIDARG;
  *firstDay = -1;
  return kvd_calendar::Queried(data, [&](CEDOMW& document) {
    if (!FindSection(document, L"settings")) return E_FAIL;
    const std::wstring value = document.GetAttrib(L"first-day-of-week");
    for (int day = 0; day < 7; ++day) {
      if (::wcscasecmp(value.c_str(), kvd_calendar::kWeekdays[day]) == 0) {
        *firstDay = day;
        return S_OK;
      }
    }
    return E_FAIL;
  });
}

HRESULT KvdImpCalendarQuery_DefaultFont(KvdCalendarData data, std::wstring& text) {
  return kvd_calendar::Queried(data, [&](CEDOMW& document) {
    text.clear();
    if (!FindSection(document, L"settings")) return E_FAIL;
    text = document.GetAttrib(L"default-font");
    return text.empty() ? E_FAIL : S_OK;
  });
}
