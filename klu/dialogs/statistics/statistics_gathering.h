// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the photos' values of one metadata field for the statistics: each photo's display
// text (without the unit word), its numeric value and its capture time, grouped into classes.
#pragma once

#include <cstdint>

#include "klu/dialogs/statistics/statistics_classes.h"

struct IKdaItem;

// The metadata ids offered as the counted field, in the order of the dialog's list.
extern const uint32_t kStatisticsFieldIds[19];
constexpr uint32_t kStatisticsCaptureTimeId = 12;

// The classes of the items' values of the field, their counts as shares in 1/10000. A photo
// whose value cannot be read counts with an empty text; one without a capture time adds no
// time point.
StatisticsClassList GatherStatistics(IKdaItem* const* items, int count, uint32_t fieldId);
