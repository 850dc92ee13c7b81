// SPDX-License-Identifier: GPL-3.0-or-later
// Calendar services of the Gregorian calendar.
#pragma once

#include "kba/export.h"

// The number of days of the month (1 to 12) of the year, leap years counted; 0 for a month
// outside 1 to 12.
extern "C" KBA_API int KvdImpCalendarGetDaysPerMonth(int year, int month);
