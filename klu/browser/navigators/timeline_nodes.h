// SPDX-License-Identifier: GPL-3.0-or-later
// The periods of the catalogue timeline (all photos, photos without a date, the span of all
// years, a year, a month, a day), their query texts and their labels.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/types.h"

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

// "index://*", "index://ct: notime", or the date range of the period.
std::wstring TimelineQueryText(TimelineNodeType type, const TimelinePeriod& period);
// The node's label in the user's locale, the count in brackets.
std::wstring TimelineLabel(TimelineNodeType type, const TimelinePeriod& period, int count);
