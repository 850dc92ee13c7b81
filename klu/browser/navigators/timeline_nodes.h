// SPDX-License-Identifier: GPL-3.0-or-later
// The query texts and labels of the catalogue timeline's nodes.
#pragma once

#include <string>

#include "klu/browser/navigators/timeline_periods.h"

// "index://*", "index://ct: notime", or the date range of the period.
std::wstring TimelineQueryText(TimelineNodeType type, const TimelinePeriod& period);
// The node's label in the user's locale, the count in brackets.
std::wstring TimelineLabel(TimelineNodeType type, const TimelinePeriod& period, int count);
