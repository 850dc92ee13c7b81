// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/statistics/statistics_gathering.h"

#include <string>

#include "kba/folder_items.h"
#include "kba/kim_info.h"
#include "klu/utils/item_detail.h"

// Turns photos into classes: GatherStatistics reads the chosen field and the capture time of each
// photo and passes text, number and time to a StatisticsClassBuilder. The text decides the class,
// while the number serves for ordering. A photo with an unreadable field is still added, with
// empty text and value 0.
const uint32_t kStatisticsFieldIds[19] = {17, 16, 19, 20, 81, 21, 91, 107, 5, 99, 100, 28, 23, 104, 29, 30, 36, 35, 90};

namespace {

constexpr size_t kLongestText = 1023;

float NumericValue(const InfoItemDetails& details) {
  const auto& v = details.value;
  switch (details.type) {
    case kInfoTypeInteger: return static_cast<float>(v.integer);
    case kInfoTypeFloat: return v.real;
    case kInfoTypeRational:
      return v.rational.denominator ? static_cast<float>(v.rational.numerator) / static_cast<float>(v.rational.denominator)
                                    : kStatisticsLastValue;
    case kInfoTypeSRational:
      // Signed fractions share the unsigned members, so both parts are cast back first: 0xFFFFFFFF
      // over 2 gives -0.5, not about 2.1 billion.
      return v.rational.denominator ? static_cast<float>(static_cast<int32_t>(v.rational.numerator)) /
                                          static_cast<float>(static_cast<int32_t>(v.rational.denominator))
                                    : kStatisticsLastValue;
    default: return 0;
  }
}

uint64_t CaptureTime(IKdaItem* item) {
  const auto detail = ReadItemDetail(item, kStatisticsCaptureTimeId);
  if (!detail || detail->details.type != kInfoTypeFileTime) return 0;
  const FILETIME& t = detail->details.value.time;
  // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
  return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

}  // namespace

StatisticsClassList GatherStatistics(IKdaItem* const* items, int count, uint32_t fieldId) {
  StatisticsClassBuilder builder;
  for (int i = 0; i < count; ++i) {
    IKdaItem* item = items[i];
    std::wstring text;
    float value = 0;
    if (auto detail = ReadItemDetail(item, fieldId)) {
      // Must be set before the text is built, because the text is what groups the photos.
      detail->details.flags |= kInfoFlagNoUnit;
      text = ItemDetailText(*detail, kLongestText);
      value = NumericValue(detail->details);
    }
    builder.AddValue(text, value, CaptureTime(item));
  }
  // The total includes unreadable photos, so they take their share too.
  return builder.PublishClasses(count);
}
