// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary text to the calendar data checks and, for a document they accept, to every
// query of the exported interface: each must answer one of its codes without reading past the
// document.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kba/calendar.h"
#include "kba/vector/calendar/calendar_data.h"
#include "platform/win/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CEDOMW document;
  document.SetDoc(kp::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size)));
  if (FAILED(kvd_calendar::CheckCalendarDocument(document))) return 0;
  const KvdCalendarData handle = &document;
  KvdImpCalendarQuery_FreedaysAvailable(handle);
  KvdImpCalendarQuery_NamedaysAvailable(handle);
  KvdImpCalendarQuery_HolidaysAvailable(handle);
  std::wstring text, abbrev;
  KvdImpCalendarQuery_DisplayName(handle, text);
  for (int month = 0; month <= 13; ++month) KvdImpCalendarQuery_MonthName(handle, month, text);
  for (int day = 0; day <= 8; ++day) KvdImpCalendarQuery_DayName(handle, day, text, abbrev);
  int first = 0;
  KvdImpCalendarQuery_FirstDayOfWeek(handle, &first);
  if (first < -1 || first > 6) __builtin_trap();
  KvdImpCalendarQuery_DefaultFont(handle, text);
  return 0;
}
