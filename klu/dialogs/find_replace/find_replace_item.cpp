// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/find_replace/find_replace_item.h"

#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kba/kim_info.h"
#include "klu/dialogs/find_replace/find_replace_search.h"
#include "klu/utils/item_detail.h"

// Replaces a text in the chosen fields of one photo in two phases: changes are first made pending
// in the item, then committed together. ReplaceInItem calls StageReplacements, which hands the ids
// in turn to ReplaceInField; that reads the value, branches on text or list and stores the new
// value through StoreFieldText or StoreFieldList. An Outcome comes back per field, and a refused
// store ends the walk at once. The commit must follow the staging, and after a failure of either
// the pending changes are discarded.
const uint32_t kFindReplaceFieldIds[21] = {4,  5,  6,  8,  38, 41, 105, 42, 43, 44, 45,
                                           46, 47, 48, 49, 50, 51, 87,  107, 9, 0};

namespace {

struct Replacing {
  std::wstring_view pattern, replacement;
  int wholeWord, caseSensitive;
};

enum class Outcome { kUnchanged, kStored, kFailed };

const wchar_t* TextOf(const ItemDetail& detail) { return reinterpret_cast<const wchar_t*>(detail.buffer.data()); }

// A field whose specification cannot be looked up counts as read-only too, so it is never written.
bool IsReadOnlyField(uint32_t id) {
  int flags = 0;
  return !GetInfoFormatSpecification(id, nullptr, nullptr, &flags, nullptr) || (flags & kInfoSpecReadOnly);
}

// A value the replacement works on: a text or a list that is not empty, in a writable field.
bool IsWritableValue(const ItemDetail& detail) {
  const uint8_t type = detail.details.type;
  if (type != kInfoTypeText && type != kInfoTypeTextList) return false;
  // The buffer is tested before its first character is read. In a list a zero there means no
  // members, since an empty text ends the list.
  return !detail.buffer.empty() && TextOf(detail)[0] && !IsReadOnlyField(detail.details.id);
}

// The members of a stored list: texts ended by a zero, the list by an empty text.
std::vector<std::wstring> ListMembers(const ItemDetail& detail) {
  std::vector<std::wstring> members;
  const size_t length = detail.buffer.size() / sizeof(wchar_t);
  const wchar_t* text = TextOf(detail);
  // "red", "green" and the closing empty text take 11 characters: the walk goes from 0 to 4 to 10,
  // where the zero stops it.
  for (size_t at = 0; at < length && text[at];) {
    members.emplace_back(text + at);
    at += members.back().size() + 1;
  }
  return members;
}

Outcome ReplaceInText(IKdaItem* item, const ItemDetail& detail, const Replacing& r) {
  const std::wstring_view text = TextOf(detail);
  const auto result = ReplaceAllInText(text, r.pattern, r.replacement, r.wholeWord, r.caseSensitive, nullptr);
  // The result equals the old text when the whole-word rule rejected every occurrence or the
  // replacement is the same; storing it would have the photo written for nothing.
  if (!result || *result == text) return Outcome::kUnchanged;
  return StoreFieldText(item, detail.details.id, *result) ? Outcome::kStored : Outcome::kFailed;
}

Outcome ReplaceInList(IKdaItem* item, const ItemDetail& detail, const Replacing& r) {
  std::vector<std::wstring> members;
  bool occurred = false;
  for (auto& member : ListMembers(detail)) {
    auto result = ReplaceAllInText(member, r.pattern, r.replacement, r.wholeWord, r.caseSensitive, nullptr);
    if (!result) {
      // Members without an occurrence are carried over in their place, because the list is stored
      // anew as a whole.
      members.push_back(std::move(member));
      continue;
    }
    occurred = true;
    // An empty member inside the stored list would read as its end and cut off the members after
    // it.
    if (!result->empty()) members.push_back(std::move(*result));
  }
  if (!occurred) return Outcome::kUnchanged;
  return StoreFieldList(item, detail.details.id, members) ? Outcome::kStored : Outcome::kFailed;
}

Outcome ReplaceInField(IKdaItem* item, uint32_t id, const Replacing& r) {
  const auto detail = ReadItemDetail(item, id, DetailBuffers::kTextsAndLists);
  if (!detail || !IsWritableValue(*detail)) return Outcome::kUnchanged;
  return detail->details.type == kInfoTypeText ? ReplaceInText(item, *detail, r) : ReplaceInList(item, *detail, r);
}

}  // namespace

bool StoreFieldText(IKdaItem* item, uint32_t id, const std::wstring& text) {
  InfoItemDetails details{};
  details.id = id;
  details.type = kInfoTypeText;
  // The size is in bytes and counts the closing zero: "blue" takes five characters.
  details.size = static_cast<uint32_t>((text.size() + 1) * sizeof(wchar_t));
  return SUCCEEDED(item->SetDetailValue(text.c_str(), &details));
}

bool StoreFieldList(IKdaItem* item, uint32_t id, const std::vector<std::wstring>& members) {
  InfoItemDetails details{};
  details.id = id;
  details.type = kInfoTypeTextList;
  if (members.empty()) return SUCCEEDED(item->SetDetailValue(nullptr, &details));
  std::wstring list;
  // One zero follows each member and one more ends the list, so "red" and "blue" give 3+1+4+1+1 =
  // 10 characters.
  for (const auto& member : members) list.append(member).push_back(L'\0');
  list.push_back(L'\0');
  details.size = static_cast<uint32_t>(list.size() * sizeof(wchar_t));
  return SUCCEEDED(item->SetDetailValue(list.data(), &details));
}

int StageReplacements(IKdaItem* item, const uint32_t* chosenIds, std::wstring_view pattern,
                      std::wstring_view replacement, int wholeWord, int caseSensitive) {
  if (!item || !chosenIds || !*chosenIds || pattern.empty()) return 0;
  const Replacing r{pattern, replacement, wholeWord, caseSensitive};
  int result = 0;
  for (const uint32_t* id = chosenIds; *id; ++id) {
    switch (ReplaceInField(item, *id, r)) {
      case Outcome::kUnchanged: break;
      // Once set, the 1 stays, even if later fields are unchanged.
      case Outcome::kStored: result = 1; break;
      case Outcome::kFailed: return -1;
    }
  }
  return result;
}

int ReplaceInItem(IKdaItem* item, const uint32_t* chosenIds, std::wstring_view pattern, std::wstring_view replacement,
                  int wholeWord, int caseSensitive) {
  const int staged = StageReplacements(item, chosenIds, pattern, replacement, wholeWord, caseSensitive);
  if (staged == 0) return 0;
  // A failed staging skips the commit, so a photo is not written with part of its fields replaced.
  if (staged < 0 || FAILED(item->CommitChanges())) {
    item->DiscardChanges();
    return -1;
  }
  return 1;
}
