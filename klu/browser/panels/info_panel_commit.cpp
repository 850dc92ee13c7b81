// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/panels/info_panel_commit.h"

#include <cwchar>

#include "kba/kim_info.h"
#include "klu/browser/info/info_panel_fields.h"

namespace {

// Turns an edited row into a typed metadata value and stores it on the item. Both setters first
// get the storage type from WritableStorage, then fill a zeroed descriptor with the id and that
// type, and end in Store. Text goes through the value pointer with its size in the descriptor;
// numbers sit inside the descriptor and the pointer is null.
struct Storage {
  int type = 0;
  int flags = 0;
};

// The storage of a writable item; FALSE when it is unknown or read-only.
BOOL WritableStorage(int32_t id, Storage* storage) {
  if (!GetInfoFormatSpecification(static_cast<uint32_t>(id), &storage->type, nullptr, &storage->flags, nullptr)) {
    return FALSE;
  }
  return (storage->flags & kInfoSpecReadOnly) == 0;
}

BOOL Store(IKdaItem* item, const void* value, InfoItemDetails* details) {
  return SUCCEEDED(item->SetDetailValue(value, details));
}

// The whole text read as a number of the storage type into the descriptor's inline value.
BOOL ParseInline(int type, const wchar_t* text, InfoItemDetails* details) {
  wchar_t* end = nullptr;
  switch (type) {
    case kInfoTypeInteger:
      details->value.integer = static_cast<int32_t>(std::wcstol(text, &end, 10));
      // wcstol leaves end at the start when it read no number, so an empty text is refused here
      // instead of being stored as 0.
      return end != text;
    case kInfoTypeFloat:
      details->value.real = static_cast<float>(std::wcstod(text, &end));
      return end != text;
    case kInfoTypeRational: {
      int numerator = 0, denominator = 0;
      // Both numbers must be read: "3/4" gives 2 conversions, "3" alone gives 1 and is refused.
      if (std::swscanf(text, L"%i/%i", &numerator, &denominator) != 2) return FALSE;
      details->value.rational.numerator = static_cast<uint32_t>(numerator);
      details->value.rational.denominator = static_cast<uint32_t>(denominator);
      return TRUE;
    }
    default: return FALSE;
  }
}

}  // namespace

BOOL InfoItemStorageReadOnly(int32_t id, BOOL editable) {
  int type = 0, flags = 0;
  if (!GetInfoFormatSpecification(static_cast<uint32_t>(id), &type, nullptr, &flags, nullptr)) return !editable;
  // A file time counts as read-only whatever its flags, in line with ParseInline, which has no
  // case for that type.
  return (flags & kInfoSpecReadOnly) != 0 || type == kInfoTypeFileTime;
}

BOOL SetInfoFieldText(BYTE kind, IKdaItem* item, int32_t id, const wchar_t* text) {
  Storage storage;
  if (kind != kInfoFieldItem || !item || !text || !WritableStorage(id, &storage)) return FALSE;
  InfoItemDetails details{};
  details.id = static_cast<uint32_t>(id);
  details.type = static_cast<uint8_t>(storage.type);
  if (storage.type == kInfoTypeText) {
    if (!*text) return Store(item, nullptr, &details);
    // The size is in bytes and includes the terminator: "abc" counts as 4 characters.
    details.size = static_cast<uint32_t>((std::wcslen(text) + 1) * sizeof(wchar_t));
    return Store(item, text, &details);
  }
  return ParseInline(storage.type, text, &details) && Store(item, nullptr, &details);
}

BOOL SetInfoFieldInt(BYTE kind, IKdaItem* item, int32_t id, int value) {
  Storage storage;
  if (kind != kInfoFieldItem || !item || !WritableStorage(id, &storage)) return FALSE;
  InfoItemDetails details{};
  details.id = static_cast<uint32_t>(id);
  details.type = static_cast<uint8_t>(storage.type);
  details.value.integer = value;
  return Store(item, nullptr, &details);
}
