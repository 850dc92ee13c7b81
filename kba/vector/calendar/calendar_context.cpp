// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/calendar/calendar_context.h"

#include <cwchar>
#include <new>
#include <string_view>

#include "kba/vector/calendar/calendar_arithmetic.h"
#include "kba/vector/calendar/calendar_data.h"
#include "kba/vector/styles/style_records_layout.h"
#include "platform/win/text.h"

namespace {

using kvd_calendar::DayTextSlot;

constexpr uint64_t kPayloadAt = 36;

// Copies a name, cut to what 63 UTF-16 units hold, never half a surrogate pair.
void CopyName(wchar_t (&target)[kCalendarNameLength], std::wstring_view name) {
  size_t units = 0, length = 0;
  for (; length < name.size(); ++length) {
    const size_t width = static_cast<uint32_t>(name[length]) > 0xFFFF ? 2 : 1;
    if (units + width > kCalendarNameLength - 1) break;
    units += width;
  }
  name.copy(target, length);
  target[length] = L'\0';
}

bool SameText(const std::wstring& a, const wchar_t* b) { return ::wcscasecmp(a.c_str(), b) == 0; }

// Walks the elements of a section, calling `take(document)` with each child element current.
template <typename Take>
void ForEachEntry(CEDOMW& document, const wchar_t* section, const wchar_t* element, Take take) {
  document.ResetPos();
  if (!document.FindElem(L"calendardata")) return;
  document.IntoElem();
  if (!document.FindElem(section)) return;
  document.ResetChildPos();
  while (document.FindChildElem(element)) take(document);
}

// A numbered entry's number, 1 to `last`, compared as text ("01" is no number); 0 otherwise.
int EntryNumber(CEDOMW& document, int last) {
  const std::wstring no = document.GetChildAttrib(L"no");
  for (int number = 1; number <= last; ++number) {
    if (SameText(no, std::to_wstring(number).c_str())) return number;
  }
  return 0;
}

// The date of an entry that is not ignored.
bool EntryDate(CEDOMW& document, COrvCalendarContext::FreeDay* date) {
  if (SameText(document.GetChildAttrib(L"ignore"), L"yes")) return false;
  return kvd_calendar::ParseCalendarDate(document.GetChildAttrib(L"date"), &date->day, &date->month, &date->year);
}

void LoadNames(CEDOMW& document, CalendarNames& names) {
  ForEachEntry(document, L"monthnames", L"month", [&](CEDOMW& d) {
    const std::wstring name = d.GetChildAttrib(L"name");
    const int month = EntryNumber(d, 12);
    if (month && !name.empty()) CopyName(names.months[month - 1], name);
  });
  ForEachEntry(document, L"daynames", L"day", [&](CEDOMW& d) {
    const std::wstring name = d.GetChildAttrib(L"name"), abbreviation = d.GetChildAttrib(L"abbrev");
    const int day = EntryNumber(d, 7);
    if (!day || name.empty() || abbreviation.empty()) return;
    CopyName(names.days[day - 1], name);
    CopyName(names.abbreviations[day - 1], abbreviation);
  });
}

// Holidays and name days: only dates without a year; a feast into its own slot.
void LoadTexts(CEDOMW& document, const wchar_t* section, kvd_calendar::CalendarTextTable& table) {
  ForEachEntry(document, section, L"day", [&](CEDOMW& d) {
    COrvCalendarContext::FreeDay date{};
    const std::wstring name = d.GetChildAttrib(L"name");
    if (!EntryDate(d, &date) || name.empty()) return;
    DayTextSlot* slot = date.day < 0 ? kvd_calendar::FeastTextSlotOf(table, date.day)
                        : date.year == -1 ? kvd_calendar::DayTextSlotOf(table, date.day, date.month)
                                          : nullptr;
    if (slot) slot->push_back(name);
  });
}

void LoadFreeDays(CEDOMW& document, std::vector<COrvCalendarContext::FreeDay>& free_days) {
  ForEachEntry(document, L"freedays", L"day", [&](CEDOMW& d) {
    COrvCalendarContext::FreeDay date{};
    if (EntryDate(d, &date)) free_days.push_back(date);
  });
}

void Append(wchar_t* buffer, size_t capacity, size_t* length, std::wstring_view text) {
  for (wchar_t c : text) {
    if (*length + 1 >= capacity) break;
    buffer[(*length)++] = c;
  }
  buffer[*length] = L'\0';
}

void AppendSlot(const DayTextSlot* slot, wchar_t* buffer, size_t capacity, size_t* length) {
  if (!slot) return;
  for (const std::wstring& text : *slot) {
    if (*length > 0) Append(buffer, capacity, length, L"\r");
    Append(buffer, capacity, length, text);
  }
}

// A NUL-terminated UTF-16 string at `at` inside the record; false when it runs past the end.
bool RecordString(const tagORVTRANSPORTHEADER_RT* record, uint64_t* at, std::wstring* text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(record);
  uint64_t end = *at;
  while (end + 2 <= record->size && RecordGet<uint16_t>(record, end) != 0) end += 2;
  if (end + 2 > record->size) return false;
  *text = kp::Utf16LEBytesToWide(bytes + *at, end - *at);
  *at = end + 2;
  return true;
}

// Copies `count` names of the list at the payload offset into the buffers; false when the
// list ends early.
template <size_t Count>
bool CopyNameList(const tagORVTRANSPORTHEADER_RT* record, uint64_t offset, wchar_t (&names)[Count][kCalendarNameLength]) {
  uint64_t at = kPayloadAt + offset;
  for (auto& name : names) {
    std::wstring text;
    if (!RecordString(record, &at, &text) || text.empty()) return false;
    CopyName(name, text);
  }
  return true;
}

}  // namespace

COrvCalendarContext::COrvCalendarContext() {
  size_t slot = 0;
  const auto start = [&](auto& table) {
    for (auto& name : table) {
      CopyName(name, L"?");
      names[slot++] = name;
    }
  };
  start(name_buffers.months);
  start(name_buffers.days);
  start(name_buffers.abbreviations);
}

COrvCalendarContext* calendarContextGet(CalendarContextHolder& holder) {
  if (holder) return holder.get();
  try {
    holder = std::make_unique<COrvCalendarContext>();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // Without the default calendar the names stay "?".
  calendarContextLoad(holder.get(), nullptr);
  return holder.get();
}

HRESULT calendarContextLoad(COrvCalendarContext* context, const wchar_t* suffix) {
  const bool named = suffix && *suffix;
  if (named && SameText(context->suffix, suffix)) return S_OK;
  if (!named && context->suffix.empty()) return S_OK;
  try {
    std::unique_ptr<CEDOMW> document;
    if (FAILED(kvd_calendar::LoadCalendarDocument(suffix, &document))) return E_FAIL;
    std::vector<COrvCalendarContext::FreeDay> free_days;
    LoadFreeDays(*document, free_days);
    kvd_calendar::CalendarDayTexts texts;
    LoadTexts(*document, L"holidays", texts.tables[kvd_calendar::kHolidays]);
    LoadTexts(*document, L"namedays", texts.tables[kvd_calendar::kNameDays]);
    CalendarNames names = context->name_buffers;
    LoadNames(*document, names);
    std::wstring stored = named ? suffix : L"";
    // Nothing below allocates: the context changes whole or not at all. Names the file lacks
    // keep their former text.
    FreeCalendarDayTexts(&context->texts);
    std::swap(context->texts, texts);
    context->free_days.swap(free_days);
    context->suffix.swap(stored);
    context->name_buffers = names;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

bool calendarDayTexts(const COrvCalendarContext* context, int kind, int day, int month, int year, wchar_t* buffer,
                      size_t capacity) {
  if (!context || !buffer || capacity == 0 || (kind != kvd_calendar::kNameDays && kind != kvd_calendar::kHolidays))
    return false;
  const kvd_calendar::CalendarTextTable& table = context->texts.tables[kind];
  size_t length = ::wcsnlen(buffer, capacity);
  if (length == capacity) buffer[--length] = L'\0';
  AppendSlot(kvd_calendar::FeastTextSlotOf(table, kvd_calendar::calendarSpecialDayOf(day, month, year)), buffer,
             capacity, &length);
  AppendSlot(kvd_calendar::DayTextSlotOf(table, day, month), buffer, capacity, &length);
  return buffer[0] != L'\0';
}

bool calendarIsFreeDay(const COrvCalendarContext* context, int day, int month, int year) {
  if (!context) return false;
  for (const COrvCalendarContext::FreeDay& entry : context->free_days) {
    if (entry.day < 0) {
      const kvd_calendar::Date feast = kvd_calendar::calendarDateOfSpecialDay(entry.day, year);
      if (feast.day == day && feast.month == month) return true;
      continue;
    }
    if ((entry.day == -1 || entry.day == day) && (entry.month == -1 || entry.month == month) &&
        (entry.year == -1 || entry.year == year))
      return true;
  }
  return false;
}

const wchar_t* calendarDayName(const COrvCalendarContext* context, int weekday) {
  if (!context || weekday < 0 || weekday > 6) return nullptr;
  return context->name_buffers.days[weekday];
}

HRESULT calendarNamesRecord(CalendarContextHolder& holder, const tagORVTRANSPORTHEADER_RT* record) {
  COrvCalendarContext* context = calendarContextGet(holder);
  if (!context) return E_OUTOFMEMORY;
  if (record->size < kPayloadAt + 24) return E_INVALIDARG;
  const uint64_t days = RecordGet<uint64_t>(record, kPayloadAt), abbreviations = RecordGet<uint64_t>(record, kPayloadAt + 8),
                 months = RecordGet<uint64_t>(record, kPayloadAt + 16);
  for (uint64_t offset : {days, abbreviations, months}) {
    if (offset && offset >= record->size - kPayloadAt) return E_INVALIDARG;
  }
  try {
    CalendarNames& names = context->name_buffers;
    if (months && !CopyNameList(record, months, names.months)) return S_FALSE;
    if (days && !CopyNameList(record, days, names.days)) return S_FALSE;
    if (abbreviations && !CopyNameList(record, abbreviations, names.abbreviations)) return S_FALSE;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT calendarDataRecord(CalendarContextHolder& holder, const tagORVTRANSPORTHEADER_RT* record) {
  COrvCalendarContext* context = calendarContextGet(holder);
  if (!context) return E_OUTOFMEMORY;
  uint64_t at = kPayloadAt;
  std::wstring suffix;
  try {
    if (!RecordString(record, &at, &suffix)) return E_INVALIDARG;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return calendarContextLoad(context, suffix.c_str());
}
