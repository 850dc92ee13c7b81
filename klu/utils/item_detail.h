// SPDX-License-Identifier: GPL-3.0-or-later
// Reading one metadata value of a photo for display: the item is asked for the value's type and
// size first, then for the value itself, in a buffer of that size when its type lives in one.
// The information report and the information pages of the image properties dialog and the
// browser's information panel show values this way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kba/folder_items.h"

struct ItemDetail {
  InfoItemDetails details{};
  std::vector<uint8_t> buffer;  // empty for values held in the descriptor
  const void* Data() const { return buffer.empty() ? nullptr : buffer.data(); }
};

// Which value types are read into a buffer: every type that lives in one (texts, lists, byte
// blocks, GPS positions and untyped values), or only texts and lists.
enum class DetailBuffers { kAll, kTextsAndLists };

// The item's value of the metadata item; nothing when the item has none or cannot read it.
std::optional<ItemDetail> ReadItemDetail(IKdaItem* item, uint32_t id, DetailBuffers buffers = DetailBuffers::kAll);

// The value as the metadata formatter shows it, lists joined by ','; at most maxLength
// characters; empty when the value has no text.
std::wstring ItemDetailText(const ItemDetail& detail, size_t maxLength);

// The metadata item's display name (a custom field's label), at most 255 characters; empty for
// an unknown id or a custom field that is not defined.
std::wstring ItemDetailName(uint32_t id);
