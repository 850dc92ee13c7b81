// SPDX-License-Identifier: GPL-3.0-or-later
// Loading and checking a calendar data file: the one reader of the exported queries and of the
// calendar records of the calendar pages.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kba/xml_document.h"
#include "platform/com/hresult.h"

namespace kvd_calendar {

// The path of the calendar data file of a suffix ("calendar.dat" + suffix in the program's
// folder); without a suffix, the loaded language module's extension. Empty when neither gives
// one, and for a suffix holding a path separator, which would name a file elsewhere.
std::wstring CalendarDataPath(const wchar_t* suffix);

// Checks a parsed document's root, its version "1.1" and its display name, month names and
// day names; S_OK leaves the cursor at the root, E_FAIL refuses the document.
HRESULT CheckCalendarDocument(CEDOMW& document);

// A `date` attribute: a fixed day (year -1 when every year), or a movable feast with all three
// fields its code. False for anything else.
bool ParseCalendarDate(std::wstring_view text, int* day, int* month, int* year);

// Loads the file of the suffix and checks its root, version and required sections. S_OK with
// the document, its cursor at the root; E_FAIL for a file that cannot be used, as a whole.
// May throw std::bad_alloc.
HRESULT LoadCalendarDocument(const wchar_t* suffix, std::unique_ptr<CEDOMW>* document);

}  // namespace kvd_calendar
