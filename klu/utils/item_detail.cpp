// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/item_detail.h"

#include <algorithm>
#include <cwchar>

#include "kba/kim_info.h"

namespace {

// A value's size is the item's answer: no metadata value comes near this.
constexpr uint32_t kLargestValue = 64u << 20;
constexpr int kNameCapacity = 256;

// Types that get false here are returned with an empty buffer, so Data() is null and a formatter
// has only the descriptor to work from.
bool LivesInBuffer(uint8_t type, DetailBuffers buffers) {
  if (type == kInfoTypeText || type == kInfoTypeTextList) return true;
  return buffers == DetailBuffers::kAll &&
         (type == kInfoTypeNone || type == kInfoTypeBlock || type == kInfoTypeGPS);
}

}  // namespace

std::optional<ItemDetail> ReadItemDetail(IKdaItem* item, uint32_t id, DetailBuffers buffers) {
  if (!item) return std::nullopt;
  ItemDetail detail;
  detail.details.id = id;
  // The first call passes no buffer and relies on the id set just above; it fills in the type and
  // size that decide the rest.
  if (item->GetDetailValue(nullptr, &detail.details) != S_OK) return std::nullopt;
  if (!LivesInBuffer(detail.details.type, buffers)) return detail;
  const uint32_t size = detail.details.size;
  if (size == 0 || size > kLargestValue) return std::nullopt;
  // Two zero characters past the value end a text or a list however the item filled it.
  detail.buffer.assign(size + 2 * sizeof(wchar_t), 0);
  if (item->GetDetailValue(detail.buffer.data(), &detail.details) != S_OK) return std::nullopt;
  return detail;
}

std::wstring ItemDetailText(const ItemDetail& detail, size_t maxLength) {
  // The call without a buffer returns the length with its terminator, so 1 means an empty text.
  const int needed = KimInfoGetDetailsAsStringW(&detail.details, detail.Data(), nullptr, 0, L',');
  if (needed <= 1) return {};
  // One place is for the terminator: with 300 needed and a maxLength of 100, the buffer has 101
  // characters and the text at most 100.
  std::wstring text(std::min(static_cast<size_t>(needed), maxLength + 1), L'\0');
  if (KimInfoGetDetailsAsStringW(&detail.details, detail.Data(), text.data(), static_cast<int>(text.size()), L',') <=
      0) {
    return {};
  }
  // Drops the terminator and whatever space the formatter left unused.
  text.resize(std::wcslen(text.c_str()));
  return text;
}

std::wstring ItemDetailName(uint32_t id) {
  wchar_t name[kNameCapacity] = {};
  if (KimInfoGetIDAsStringW(id, name, kNameCapacity) <= 0) return {};
  return name;
}
