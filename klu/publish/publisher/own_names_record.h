// SPDX-License-Identifier: GPL-3.0-or-later
// The record that carries the user's own calendar names to the page engine: a transport header
// of type 81 without style references or id, the offsets of its three name lists counted from
// the end of the header, then the day names (Monday first), their abbreviations and the month
// names (January first) as UTF-16LE, each name with its terminator and each list closed by one
// more zero character.
#pragma once

#include <cstdint>
#include <vector>

struct CalendarSettings;

constexpr uint32_t kOwnNamesRecordType = 81;

// The record of the settings' own names, ready for CPublishDocument::SetOwnCalendarNames.
std::vector<uint8_t> MakeOwnNamesRecord(const CalendarSettings& settings);
