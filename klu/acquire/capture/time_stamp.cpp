// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/capture/time_stamp.h"

#include <initializer_list>

#include "kba/kim_info.h"
#include "platform/win/clock.h"

namespace {

// Reads the local clock once and writes that moment under both metadata items, so the two dates
// cannot differ.
constexpr uint32_t kDateTimeOriginalItem = 12, kDateTimeDigitizedItem = 13;

}  // namespace

void StampCurrentTime(HIMAGE image) {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  // The conversion applies no time zone, so this holds local time, not UTC.
  FILETIME time{};
  ::SystemTimeToFileTime(&now, &time);
  KimInfoInitDataAccessContainer(image);
  for (const uint32_t item : {kDateTimeOriginalItem, kDateTimeDigitizedItem}) {
    InfoItemDetails details{};
    details.id = item;
    details.type = kInfoTypeFileTime;
    details.value.time = time;
    KimInfoSetDataValue(image, nullptr, &details);
  }
}
