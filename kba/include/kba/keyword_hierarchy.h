// SPDX-License-Identifier: GPL-3.0-or-later
// The user's keywords with their hierarchy (`CKdaKeywordSet`): a flat list of keywords in the
// order they were made, and a tree of places in which categories hold keywords and further
// categories. Each place carries a payload of the instantiating code's type; the support
// library uses `int`, the keyword tree control its own node data. `KdaLoadKeywordHierarchy`
// fills a set from "keywords.xml" in a keyword storage folder.
//
// A set belongs to the thread that made it and has no lock. Both lists are walk-safe: while a
// list is walked a removal only marks the entry, and walks skip marked entries.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "kba/export.h"
#include "kba/walk_list.h"
#include "platform/com/hresult.h"
#include "platform/win/text.h"
#include "platform/win/types.h"

// The placement would make a keyword its own ancestor; the parent is not a category.
constexpr HRESULT KDA_E_KEYWORD_OWN_ANCESTOR = static_cast<HRESULT>(0xE0000500);
constexpr HRESULT KDA_E_KEYWORD_NOT_CATEGORY = static_cast<HRESULT>(0xE0000503);

template <typename Payload>
class CKdaKeywordSet {
 public:
  struct Keyword;
  using KeywordList = KdaWalkList<std::unique_ptr<Keyword>>;
  using Entry = typename KeywordList::Node;
  struct Place {
    Entry* keyword;
    typename KdaWalkList<Place>::Node* parent;  // null at the top
    Payload payload;
  };
  using PlaceList = KdaWalkList<Place>;
  using PlaceNode = typename PlaceList::Node;
  struct Keyword {
    int32_t links = 0;  // places that refer to the keyword
    std::wstring name;  // never empty
    std::wstring description;
    std::wstring imagePath;
    std::unique_ptr<PlaceList> children;  // only a category has one
    PlaceNode* place = nullptr;
    bool IsCategory() const { return children != nullptr; }
  };

  explicit CKdaKeywordSet(Payload payload = Payload{}) : payload_(std::move(payload)) {}
  virtual ~CKdaKeywordSet() { Clear(); }
  CKdaKeywordSet(const CKdaKeywordSet&) = delete;
  CKdaKeywordSet& operator=(const CKdaKeywordSet&) = delete;

  KeywordList& Keywords() { return keywords_; }
  PlaceList& TopList() { return top_; }

  // The first keyword of that name, compared without regard to case; null for no name.
  Entry* FindKeyword(const wchar_t* name) const {
    if (!name || !*name) return nullptr;
    for (Entry* entry = keywords_.First(); entry; entry = keywords_.Next(entry)) {
      if (kp::EqualsNoCase(entry->value->name, name)) return entry;
    }
    return nullptr;
  }

  // Appends a new keyword (a category when `category` is set) without looking for one of the
  // same name; null for no name or when memory runs out.
  Entry* AddKeyword(const wchar_t* name, const wchar_t* description, const wchar_t* imagePath, bool category) {
    if (!name || !*name) return nullptr;
    try {
      auto keyword = std::make_unique<Keyword>();
      keyword->name = name;
      keyword->description = description ? description : L"";
      keyword->imagePath = imagePath ? imagePath : L"";
      if (category) keyword->children = std::make_unique<PlaceList>();
      return keywords_.Append(std::move(keyword));
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }

  // Puts the keyword under the parent place (at the top for null) and hands out its place.
  HRESULT PlaceKeyword(Entry* entry, PlaceNode* parent, PlaceNode** placed) {
    if (placed) *placed = nullptr;
    if (!entry) return E_INVALIDARG;
    Keyword& keyword = *entry->value;
    if (keyword.place) return E_FAIL;
    if (parent && parent->value.keyword == entry) return KDA_E_KEYWORD_OWN_ANCESTOR;
    if (parent && !parent->value.keyword->value->IsCategory()) return KDA_E_KEYWORD_NOT_CATEGORY;
    PlaceList& target = parent ? *parent->value.keyword->value->children : top_;
    for (PlaceNode* node = target.First(); node; node = target.Next(node)) {
      if (node->value.keyword == entry) return S_FALSE;
    }
    for (PlaceNode* above = parent; above; above = above->value.parent) {
      if (above->value.keyword == entry) return KDA_E_KEYWORD_OWN_ANCESTOR;
    }
    PlaceNode* node = target.Append(Place{entry, parent, payload_});
    if (!node) return E_OUTOFMEMORY;
    keyword.place = node;
    ++keyword.links;
    if (placed) *placed = node;
    return S_OK;
  }

  // Takes the keyword out of the list and frees it with the places below it; E_UNEXPECTED
  // while a place still refers to it.
  HRESULT RemoveKeyword(Entry* entry) {
    if (!entry) return E_INVALIDARG;
    if (entry->value->links != 0) return E_UNEXPECTED;
    Drop(entry);
    return S_OK;
  }

  // Every place leaves the list; a keyword that no place refers to any more is removed.
  void ClearList(PlaceList& list) {
    list.BeginWalk();
    for (PlaceNode* node = list.First(); node; node = list.Next(node)) {
      Entry* entry = node->value.keyword;
      list.Remove(node);
      entry->value->place = nullptr;
      if (--entry->value->links == 0) Drop(entry);
    }
    list.EndWalk();
  }

  // Empties the hierarchy, then removes every keyword.
  void Clear() {
    ClearList(top_);
    keywords_.BeginWalk();
    for (Entry* entry = keywords_.First(); entry; entry = keywords_.Next(entry)) Drop(entry);
    keywords_.EndWalk();
  }

  // Orders the top list and every category's list: categories first, then by name without
  // regard to case; equal names keep their order.
  void Sort() {
    const auto less = [](const Place& a, const Place& b) {
      const Keyword& first = *a.keyword->value;
      const Keyword& second = *b.keyword->value;
      if (first.IsCategory() != second.IsCategory()) return first.IsCategory();
      return lstrcmpiW(first.name.c_str(), second.name.c_str()) < 0;
    };
    top_.StableSort(less);
    for (Entry* entry = keywords_.First(); entry; entry = keywords_.Next(entry)) {
      if (entry->value->IsCategory()) entry->value->children->StableSort(less);
    }
  }

 private:
  // Frees what the keyword holds below it, then takes its entry out of the list.
  void Drop(Entry* entry) {
    if (entry->value->children) ClearList(*entry->value->children);
    keywords_.Remove(entry);
  }

  KeywordList keywords_;
  PlaceList top_;
  Payload payload_;
};

// Fills the set from "keywords.xml" in the folder: 1 when the set holds the file's keywords
// and hierarchy; 0 for no folder or a missing or unreadable file (the set as it was), and
// for a file of another version or form (the set emptied).
KBA_API int KdaLoadKeywordHierarchy(CKdaKeywordSet<int>& set, const wchar_t* folder);
