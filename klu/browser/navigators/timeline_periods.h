// SPDX-License-Identifier: GPL-3.0-or-later
// The periods of the catalogue timeline (all photos, photos without a date, the span of all
// years, a year, a month, a day) and the catalogue's count of each period that holds photos.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win/types.h"

struct IKluIndex;

enum class TimelineNodeType { kAll = 1, kNoDate = 2, kSpan = 3, kYear = 4, kMonth = 5, kDay = 6 };

struct TimelinePeriod {
  SYSTEMTIME from{};
  SYSTEMTIME to{};
};

// The period of the type that holds the date: the year, month or day from 00:00:00.000 of its
// first day to 23:59:59.999 of its last day.
TimelinePeriod PeriodOf(TimelineNodeType type, const SYSTEMTIME& date);
// 1 January of the first year to 31 December of the last year.
TimelinePeriod SpanOfYears(int firstYear, int lastYear);
// File times as 64-bit values, without a time-zone shift; 0 when the conversion fails.
int64_t ToFileTime(const SYSTEMTIME& time);
SYSTEMTIME ToSystemTime(int64_t fileTime);

// Takes a period with its count and answers whether it was kept; only a kept period's parts
// are counted.
using TimelinePeriodVisitor = std::function<bool(TimelineNodeType, const TimelinePeriod&, int count)>;
// The count of every period with photos: all photos (also when there are none), then those
// without a date, the span, and each year with its months and each month with its days, in
// ascending order. The dated periods come from one read of the catalogue's counts per day; a
// failing read leaves them out.
void CountTimelinePeriods(IKluIndex* index, const TimelinePeriodVisitor& visit);
