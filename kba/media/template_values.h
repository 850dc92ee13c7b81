// SPDX-License-Identifier: GPL-3.0-or-later
// The item keywords' value functions: sizes, GPS positions, altitudes, keyword lists and
// custom fields, and the reading of one metadata value from an item.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kba/text_templates.h"

namespace Kda::templates {

// The request flag that asks the item for metadata values it has not read yet.
constexpr uint16_t kDetailRequestFlag = 0x800;

// One metadata value read from an item: the descriptor and, for values kept in a buffer,
// the buffer.
struct DetailValue {
  InfoItemDetails details{};
  std::vector<uint8_t> buffer;
  const void* Data() const { return buffer.empty() ? nullptr : buffer.data(); }
};
// Reads the value, in a buffer of the reported size when it needs one; nothing when the item
// has no value.
std::optional<DetailValue> ReadDetail(IKdaItem& item, uint32_t id, uint16_t requestFlags);
// The metadata formatter's text of the value (with its separator ",").
std::wstring DetailText(const DetailValue& value, uint16_t extraFlags = 0);
// The metadata item's display name; empty when it has none.
std::wstring DetailName(uint32_t id);

size_t SizeValue(const wchar_t* token, wchar_t* output, size_t capacity, ReplaceKeywordTable& entry,
                 ValueModeFormating mode);
size_t GpsValue(const wchar_t* token, wchar_t* output, size_t capacity, ReplaceKeywordTable& entry,
                ValueModeFormating mode);
size_t AltitudeValue(const wchar_t* token, wchar_t* output, size_t capacity, ReplaceKeywordTable& entry,
                     ValueModeFormating mode);
size_t KeywordsValue(const wchar_t* token, wchar_t* output, size_t capacity, ReplaceKeywordTable& entry,
                     ValueModeFormating mode);
size_t CustomFieldValue(const wchar_t* token, wchar_t* output, size_t capacity, ReplaceKeywordTable& entry,
                        ValueModeFormating mode);

}  // namespace Kda::templates
