// SPDX-License-Identifier: GPL-3.0-or-later
// The user's keywords with their hierarchy (`CKdaKeywordSet`): a flat list of keywords in the
// order they were made, and a tree of places in which categories hold keywords and further
// categories. Each place carries a payload of the instantiating code's type; the support
// library uses `int`, the keyword tree control its own node data. `KdaLoadKeywordHierarchy`
// and `KdaSaveKeywordHierarchy` read and write "keywords.xml" in a keyword storage folder
// (kba/keywords_file.h does it for any payload).
//
// A set belongs to the thread that made it and has no lock. Both lists are walk-safe: while a
// list is walked a removal only marks the entry, and walks skip marked entries.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "kba/export.h"
#include "kba/walk_list.h"
#include "platform/com/hresult.h"
#include "platform/win/locale.h"
#include "platform/win/text.h"
#include "platform/win/types.h"

// The target is the keyword itself or lies inside its subtree; another keyword has that name;
// the parent or target is not a category.
constexpr HRESULT KDA_E_KEYWORD_OWN_ANCESTOR = static_cast<HRESULT>(0xE0000500);
constexpr HRESULT KDA_E_KEYWORD_NAME_TAKEN = static_cast<HRESULT>(0xE0000501);
constexpr HRESULT KDA_E_KEYWORD_NOT_CATEGORY = static_cast<HRESULT>(0xE0000503);

// Which places a walk of the hierarchy returns.
enum class KdaKeywordWalk {
  kEvery,     // every place, depth first
  kVisible,   // the children of a collapsed place are not entered
  kSelected,  // every place is walked, only the selected ones are returned
};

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
  // A keyword's record. Its texts change only through UpdateKeyword, which keeps the set's
  // index of names in step.
  struct Keyword {
    int32_t links = 0;  // places that refer to the keyword
    std::wstring name;  // never empty
    std::wstring upperName;  // the name in upper case, by which keywords are found and ordered
    std::wstring description;
    std::wstring imagePath;
    std::unique_ptr<PlaceList> children;  // only a category has one
    PlaceNode* place = nullptr;
    bool IsCategory() const { return children != nullptr; }
  };
  class Walker;

  explicit CKdaKeywordSet(Payload payload = Payload{}) : payload_(std::move(payload)) {}
  virtual ~CKdaKeywordSet() { Clear(); }
  CKdaKeywordSet(const CKdaKeywordSet&) = delete;
  CKdaKeywordSet& operator=(const CKdaKeywordSet&) = delete;

  KeywordList& Keywords() { return keywords_; }
  PlaceList& TopList() { return top_; }
  // The list that holds the place: its parent's children, or the top list.
  PlaceList& ListOf(PlaceNode* node) { return node->value.parent ? ChildrenOf(node->value.parent) : top_; }

  // The first keyword of that name, compared without regard to case; null for no name.
  Entry* FindKeyword(const wchar_t* name) const {
    if (!name || !*name) return nullptr;
    const auto found = byName_.find(kp::ToUpperSimple(name));
    if (found == byName_.end()) return nullptr;
    if (found->second.size() == 1) return found->second.front();
    // Several keywords of one name (only AddKeyword without a parent makes them): the first
    // in the order of the list.
    for (Entry* entry = keywords_.First(); entry; entry = keywords_.Next(entry)) {
      if (kp::EqualsNoCase(entry->value->name, name)) return entry;
    }
    return nullptr;
  }

  // Appends a new keyword (a category when `category` is set) without looking for one of the
  // same name and without placing it; null for no name or when memory runs out.
  Entry* AddKeyword(const wchar_t* name, const wchar_t* description, const wchar_t* imagePath, bool category) {
    if (!name || !*name) return nullptr;
    try {
      std::unique_ptr<Keyword> keyword = MakeRecord(name, description, imagePath, category);
      const std::wstring key = keyword->upperName;
      std::vector<Entry*>& named = byName_[key];
      named.reserve(named.size() + 1);
      Entry* entry = keywords_.Append(std::move(keyword));
      if (entry) named.push_back(entry);
      if (named.empty()) byName_.erase(key);
      return entry;
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }

  // Adds a keyword of a new name and places it in the parent's list (the top list for null)
  // where the order puts it, after the places it does not come before; hands out the entry and
  // the place. E_INVALIDARG for no name,
  // KDA_E_KEYWORD_NAME_TAKEN when any keyword has the name, KDA_E_KEYWORD_NOT_CATEGORY under
  // a plain keyword, E_OUTOFMEMORY; nothing changes then.
  HRESULT AddKeyword(Entry* parent, const wchar_t* name, const wchar_t* description, const wchar_t* imagePath,
                     bool category, Entry** added, PlaceNode** placed) {
    if (added) *added = nullptr;
    if (placed) *placed = nullptr;
    if (!name || !*name) return E_INVALIDARG;
    if (FindKeyword(name)) return KDA_E_KEYWORD_NAME_TAKEN;
    Entry* entry = AddKeyword(name, description, imagePath, category);
    if (!entry) return E_OUTOFMEMORY;
    const HRESULT refused = !parent ? S_OK
                            : !parent->value->IsCategory() ? KDA_E_KEYWORD_NOT_CATEGORY
                            : !parent->value->place        ? E_INVALIDARG  // a keyword outside the tree
                                                           : S_OK;
    if (refused != S_OK) {
      Drop(entry);
      return refused;
    }
    PlaceList& target = parent ? *parent->value->children : top_;
    const Place place{entry, parent ? parent->value->place : nullptr, payload_};
    PlaceNode* node = target.InsertBefore(SortedPlaceFor(target, place), place);
    if (!node) {
      Drop(entry);
      return E_OUTOFMEMORY;
    }
    entry->value->links = 1;
    entry->value->place = node;
    if (added) *added = entry;
    if (placed) *placed = node;
    return S_OK;
  }

  // Puts a keyword that has no place yet under the parent place (at the top for null) and
  // hands out its place: E_INVALIDARG for no keyword, E_FAIL when it is placed already, else
  // the refusals of TestLink; S_FALSE when the target list already holds it.
  HRESULT PlaceKeyword(Entry* entry, PlaceNode* parent, PlaceNode** placed) {
    if (placed) *placed = nullptr;
    if (!entry) return E_INVALIDARG;
    Keyword& keyword = *entry->value;
    if (keyword.place) return E_FAIL;
    const HRESULT test = TestEntryLink(entry, parent ? parent->value.keyword : nullptr);
    if (test != S_OK) return test;
    PlaceList& target = parent ? ChildrenOf(parent) : top_;
    PlaceNode* node = target.Append(Place{entry, parent, payload_});
    if (!node) return E_OUTOFMEMORY;
    keyword.place = node;
    ++keyword.links;
    if (placed) *placed = node;
    return S_OK;
  }

  // Whether the place may go under the target keyword (the top list for null): S_OK, S_FALSE
  // when it lies directly there already, E_INVALIDARG for no place,
  // KDA_E_KEYWORD_OWN_ANCESTOR for the keyword itself or a keyword inside its subtree,
  // KDA_E_KEYWORD_NOT_CATEGORY for a plain keyword.
  HRESULT TestLink(PlaceNode* node, Entry* target) const {
    if (!node) return E_INVALIDARG;
    return TestEntryLink(node->value.keyword, target);
  }

  // Gives the place's keyword new texts and kind and moves it under a new parent (the top
  // list for null), then sorts. A category that becomes a plain keyword deletes its children
  // with their subtrees when `deleteChildren` is set, else hands them up to its own list,
  // each behind it. A place that moves is made anew: the caller finds it again by name.
  // E_INVALIDARG for no place or no name, the refusals of TestLink, KDA_E_KEYWORD_NAME_TAKEN
  // when another keyword has the name, E_OUTOFMEMORY; nothing changes then.
  HRESULT UpdateKeyword(PlaceNode* node, Entry* parent, const wchar_t* name, const wchar_t* description,
                        const wchar_t* imagePath, bool category, bool deleteChildren) {
    if (!node || !name || !*name) return E_INVALIDARG;
    Entry* entry = node->value.keyword;
    const HRESULT test = TestLink(node, parent);
    if (FAILED(test)) return test;
    Entry* other = FindKeyword(name);
    if (other && other != entry) return KDA_E_KEYWORD_NAME_TAKEN;
    Keyword& old = *entry->value;
    std::unique_ptr<Keyword> record;
    std::wstring key;
    std::wstring oldKey;
    try {
      record = MakeRecord(name, description, imagePath, category && !old.IsCategory());
      key = record->upperName;
      oldKey = old.upperName;
      if (key != oldKey) {
        std::vector<Entry*>& named = byName_[key];
        named.reserve(named.size() + 1);
      }
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    record->links = old.links;
    record->place = old.place;
    if (category && old.IsCategory()) {
      record->children = std::move(old.children);
    } else if (old.IsCategory()) {
      if (deleteChildren) {
        ClearList(*old.children);
      } else {
        HandChildrenUp(node);
      }
    }
    entry->value = std::move(record);
    if (key != oldKey) {
      Unindex(oldKey, entry);
      byName_[key].push_back(entry);
    }
    PlaceNode* currentParent = node->value.parent;
    if (parent != (currentParent ? currentParent->value.keyword : nullptr)) {
      PlaceList& target = parent ? *parent->value->children : top_;
      if (!MoveNode(node, target, nullptr, parent ? parent->value->place : nullptr)) return E_OUTOFMEMORY;
    }
    Sort();
    return S_OK;
  }

  // Takes the place out of the tree. Without `withChildren` its children move into its list,
  // each directly behind it (so in reverse order), with their subtrees. A keyword that no
  // place shows any more leaves the set with everything below it. S_OK, S_FALSE when the
  // keyword is still shown elsewhere, E_INVALIDARG for no place, E_UNEXPECTED when the
  // keyword counts no place. The lists are not sorted again.
  HRESULT DeleteKeyword(PlaceNode* node, bool withChildren) {
    if (!node) return E_INVALIDARG;
    Entry* entry = node->value.keyword;
    if (entry->value->links <= 0) return E_UNEXPECTED;
    if (!withChildren && entry->value->IsCategory()) HandChildrenUp(node);
    ListOf(node).Remove(node);
    entry->value->place = nullptr;
    if (--entry->value->links > 0) return S_FALSE;
    Drop(entry);
    return S_OK;
  }

  // Removes a keyword that no place refers to, with the places below it; E_UNEXPECTED while
  // a place still refers to it.
  HRESULT RemoveKeyword(Entry* entry) {
    if (!entry) return E_INVALIDARG;
    if (entry->value->links != 0) return E_UNEXPECTED;
    Drop(entry);
    return S_OK;
  }

  // Every place leaves the list; a keyword that no place refers to any more is removed, with
  // the places below it at any depth (walked without recursion).
  void ClearList(PlaceList& list) {
    std::vector<Entry*> released;
    Release(list, released);
    while (!released.empty()) {
      Entry* entry = released.back();
      released.pop_back();
      if (entry->value->children) Release(*entry->value->children, released);
      Unindex(entry);
      keywords_.Remove(entry);
    }
  }

  // Empties the hierarchy, then removes every keyword.
  void Clear() {
    byName_.clear();
    ClearList(top_);
    keywords_.BeginWalk();
    for (Entry* entry = keywords_.First(); entry; entry = keywords_.Next(entry)) Drop(entry);
    keywords_.EndWalk();
  }

  // Orders the top list and every category's list: categories first, then by name in the
  // user's locale without regard to case; equal names keep their order.
  void Sort() {
    top_.StableSort(PlaceBefore);
    for (Entry* entry = keywords_.First(); entry; entry = keywords_.Next(entry)) {
      if (entry->value->IsCategory()) entry->value->children->StableSort(PlaceBefore);
    }
  }

 private:
  static bool PlaceBefore(const Place& a, const Place& b) {
    const Keyword& first = *a.keyword->value;
    const Keyword& second = *b.keyword->value;
    if (first.IsCategory() != second.IsCategory()) return first.IsCategory();
    return NameBefore(first.upperName, second.upperName);
  }

  // The node of a sorted list before which a new place goes (null: at the end), found from the
  // end, so names added in order take one comparison each.
  static PlaceNode* SortedPlaceFor(PlaceList& list, const Place& place) {
    PlaceNode* before = nullptr;
    for (PlaceNode* node = list.Last(); node && PlaceBefore(place, node->value); node = list.Previous(node)) {
      before = node;
    }
    return before;
  }

  // The user's locale's collation order without regard to case.
  static bool NameBefore(const std::wstring& a, const std::wstring& b) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                          static_cast<int>(b.size())) == CSTR_LESS_THAN;
  }

  static PlaceList& ChildrenOf(PlaceNode* node) { return *node->value.keyword->value->children; }

  static std::unique_ptr<Keyword> MakeRecord(const wchar_t* name, const wchar_t* description,
                                             const wchar_t* imagePath, bool category) {
    auto keyword = std::make_unique<Keyword>();
    keyword->name = name;
    keyword->upperName = kp::ToUpperSimple(keyword->name);
    keyword->description = description ? description : L"";
    keyword->imagePath = imagePath ? imagePath : L"";
    if (category) keyword->children = std::make_unique<PlaceList>();
    return keyword;
  }

  HRESULT TestEntryLink(Entry* entry, Entry* target) const {
    if (!entry) return E_INVALIDARG;
    if (target == entry) return KDA_E_KEYWORD_OWN_ANCESTOR;
    if (target && !target->value->IsCategory()) return KDA_E_KEYWORD_NOT_CATEGORY;
    if (target && !target->value->place) return E_INVALIDARG;  // a keyword outside the tree
    const PlaceNode* place = entry->value->place;
    const PlaceNode* parent = place ? place->value.parent : nullptr;
    if (place && parent == (target ? target->value->place : nullptr)) return S_FALSE;
    if (target && Contains(*entry->value, target)) return KDA_E_KEYWORD_OWN_ANCESTOR;
    return S_OK;
  }

  // Whether the target's keyword lies anywhere in the keyword's subtree (without recursion).
  static bool Contains(const Keyword& keyword, const Entry* target) {
    if (!keyword.children) return false;
    std::vector<const PlaceList*> pending{keyword.children.get()};
    while (!pending.empty()) {
      const PlaceList* list = pending.back();
      pending.pop_back();
      for (const PlaceNode* node = list->First(); node; node = list->Next(node)) {
        if (node->value.keyword == target) return true;
        if (node->value.keyword->value->children) pending.push_back(node->value.keyword->value->children.get());
      }
    }
    return false;
  }

  // Makes the place anew before `before` in the target list (at its end for null) under the
  // new parent place, with its payload and subtree, and frees the old one; null when memory
  // runs out (nothing moved then).
  PlaceNode* MoveNode(PlaceNode* node, PlaceList& target, PlaceNode* before, PlaceNode* parent) {
    PlaceNode* moved = target.InsertBefore(before, Place{node->value.keyword, parent, node->value.payload});
    if (!moved) return nullptr;
    Keyword& keyword = *node->value.keyword->value;
    keyword.place = moved;
    if (keyword.children) {
      for (PlaceNode* child = keyword.children->First(); child; child = keyword.children->Next(child)) {
        child->value.parent = moved;
      }
    }
    ListOf(node).Remove(node);
    return moved;
  }

  // Moves every child of the place into the place's own list, each directly behind it.
  void HandChildrenUp(PlaceNode* node) {
    PlaceList& children = ChildrenOf(node);
    PlaceList& list = ListOf(node);
    while (PlaceNode* child = children.First()) {
      if (!MoveNode(child, list, node->next, node->value.parent)) return;
    }
  }

  // Every place leaves the list; the keywords that no place refers to any more are collected.
  void Release(PlaceList& list, std::vector<Entry*>& released) {
    list.BeginWalk();
    for (PlaceNode* node = list.First(); node; node = list.Next(node)) {
      Entry* entry = node->value.keyword;
      list.Remove(node);
      entry->value->place = nullptr;
      if (--entry->value->links == 0) released.push_back(entry);
    }
    list.EndWalk();
  }

  // Frees what the keyword holds below it, then takes its entry out of the list.
  void Drop(Entry* entry) {
    if (entry->value->children) ClearList(*entry->value->children);
    Unindex(entry);
    keywords_.Remove(entry);
  }

  void Unindex(Entry* entry) {
    if (!byName_.empty()) Unindex(entry->value->upperName, entry);
  }
  void Unindex(const std::wstring& key, Entry* entry) {
    const auto found = byName_.find(key);
    if (found == byName_.end()) return;
    std::erase(found->second, entry);
    if (found->second.empty()) byName_.erase(found);
  }

  KeywordList keywords_;
  PlaceList top_;
  Payload payload_;
  // The live keywords by their names in upper case, each name's in the order of the list.
  std::unordered_map<std::wstring, std::vector<Entry*>> byName_;
};

// Walks the hierarchy depth first, each place before its children, the top list first.
// Modes kVisible and kSelected need a payload with the fields `collapsed` and `selected`.
template <typename Payload>
class CKdaKeywordSet<Payload>::Walker {
 public:
  Walker(CKdaKeywordSet& set, KdaKeywordWalk mode) : set_(set), mode_(mode) {}
  virtual ~Walker() = default;

  // The next place, or null at the end; its payload into `state` when asked.
  PlaceNode* Next(Payload* state = nullptr) {
    for (PlaceNode* node = Step(); node; node = Step()) {
      if (mode_ == KdaKeywordWalk::kSelected && !Selected(node->value.payload)) continue;
      if (state) *state = node->value.payload;
      return node;
    }
    return nullptr;
  }
  // How many places lie above the one returned last.
  size_t Depth() const { return above_.size(); }
  // Starts again at the top.
  void Reset() {
    above_.clear();
    current_ = nullptr;
    started_ = false;
  }

 private:
  static bool Selected(const Payload& payload) {
    if constexpr (requires { payload.selected; }) {
      return payload.selected != 0;
    } else {
      return false;
    }
  }
  static bool Collapsed(const Payload& payload) {
    if constexpr (requires { payload.collapsed; }) {
      return payload.collapsed != 0;
    } else {
      return false;
    }
  }
  bool Enters(const PlaceNode* node) const {
    if (!node->value.keyword->value->IsCategory()) return false;
    return mode_ != KdaKeywordWalk::kVisible || !Collapsed(node->value.payload);
  }
  PlaceNode* Step() {
    if (!started_) {
      started_ = true;
      return current_ = set_.top_.First();
    }
    if (!current_) return nullptr;
    if (Enters(current_)) {
      if (PlaceNode* child = ChildrenOf(current_).First()) {
        above_.push_back(current_);
        return current_ = child;
      }
    }
    for (;;) {
      PlaceList& list = above_.empty() ? set_.top_ : ChildrenOf(above_.back());
      if (PlaceNode* next = list.Next(current_)) return current_ = next;
      if (above_.empty()) return current_ = nullptr;
      current_ = above_.back();
      above_.pop_back();
    }
  }

  CKdaKeywordSet& set_;
  KdaKeywordWalk mode_;
  std::vector<PlaceNode*> above_;
  PlaceNode* current_ = nullptr;
  bool started_ = false;
};

// Fills the set from "keywords.xml" in the folder: 1 when the set holds the file's keywords
// and hierarchy; 0 for no folder or a missing or unreadable file (the set as it was), and
// for a file of another version or form (the set emptied).
KBA_API int KdaLoadKeywordHierarchy(CKdaKeywordSet<int>& set, const wchar_t* folder);
// Writes the set's hierarchy as "keywords.xml" into the folder (see kba/keywords_file.h).
KBA_API BOOL KdaSaveKeywordHierarchy(CKdaKeywordSet<int>& set, const wchar_t* folder);
