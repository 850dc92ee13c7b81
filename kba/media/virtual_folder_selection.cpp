// SPDX-License-Identifier: GPL-3.0-or-later
// The folder's selection: single items, ranges, everything, by pattern, label and rating, by
// name and by orientation, with the selection-changed list and its grouped notification.
#include <cwchar>
#include <string>

#include "kba/media/virtual_folder_internal.h"
#include "kba/media_util.h"
#include "platform/win/text.h"

namespace {

constexpr uint32_t kDetailRating = 91;
constexpr uint32_t kDetailLabel = 107;
constexpr uint32_t kLabelBytes = 256;

// The name the selection compares: after the last separator of the file (or target) path.
std::wstring SelectionName(IKdaItem* item) {
  // The file path is tried first and the target path stands in when that call fails or gives
  // nothing. "C:\pics\a.jpg" gives "a.jpg"; a path that ends in a separator gives an empty name.
  wchar_t path[MAX_PATH] = {};
  if (item->GetFilePath(path, MAX_PATH) < 0 || !path[0]) {
    BOOL isFile = 0;
    item->GetTargetPath(path, MAX_PATH, &isFile);
  }
  const std::wstring text = path;
  const size_t slash = text.find_last_of(L"\\/");
  return slash == std::wstring::npos ? text : text.substr(slash + 1);
}

// `labels` is a run of zero-terminated strings closed by an empty one, such as "Red\0Blue\0\0",
// and one match without regard to case is enough. Null means no label filter. An empty list is
// different: it passes just the items whose label can't be read as text.
bool PassesLabels(IKdaItem* item, const wchar_t* labels) {
  if (!labels) return true;
  wchar_t value[kLabelBytes / sizeof(wchar_t)] = {};
  InfoItemDetails details{};
  details.id = kDetailLabel;
  // The size is in bytes, not characters, and must match the buffer above.
  details.size = kLabelBytes;
  if (item->GetDetailValue(value, &details) != S_OK || details.type != kInfoTypeText) return labels[0] == L'\0';
  for (const wchar_t* label = labels; *label; label += std::wcslen(label) + 1) {
    if (kp::EqualsNoCase(label, value)) return true;
  }
  return false;
}

// Operators 1 and -1 pass every item without reading its rating. An item without an integer rating
// counts as 0.
bool PassesRating(IKdaItem* item, int32_t op, int32_t rating) {
  if (op == 1 || op == -1) return true;
  InfoItemDetails details{};
  details.id = kDetailRating;
  const int32_t value =
      item->GetDetailValue(nullptr, &details) == S_OK && details.type == kInfoTypeInteger ? details.value.integer : 0;
  // A wanted rating of 0 turns the other operators into equality, so "at least 0" picks the
  // unrated items instead of everything.
  if (rating == 0) op = 4;
  switch (op) {
    case 2:
      return value != 0 && value >= rating;
    // Unrated items are left out here: with `rating` 3, a value of 2 passes and 0 does not.
    case 3:
      return value != 0 && value <= rating;
    case 4:
      return value == rating;
    default:
      return true;
  }
}

}  // namespace

// A nesting pair around a selection change.
class CKluVirtualFolder::Nesting {
 public:
  // The destructor closes what the constructor opened, so the count stays balanced on every return
  // path. Nested scopes are fine, as when SelectItem calls AddToSelection.
  explicit Nesting(CKluVirtualFolder* folder) : folder_(folder) { folder_->UpdateNesting(1); }
  ~Nesting() { folder_->UpdateNesting(0); }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

 private:
  CKluVirtualFolder* folder_;
};

// `selection` is the record's own node in the selection list, so no search is needed. The "no"
// answer is S_FALSE, which SUCCEEDED also accepts; callers must compare with S_OK.
HRESULT CKluVirtualFolder::IsItemSelected(KDAITEM item) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  return item && !item->Retired() && item->selection ? S_OK : S_FALSE;
}

// With three items selected this gives S_OK for `single` 0 and S_FALSE for `single` 1.
HRESULT CKluVirtualFolder::CheckSelection(BOOL single) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  int32_t count = 0;
  GetItemCount(&count, KDA_LIST_SELECTION);
  if (count == 0) return S_FALSE;
  return !single || count == 1 ? S_OK : S_FALSE;
}

// The record must not be selected yet: a second insert would overwrite `selection` and leave the
// older node without an owner. New nodes go to the front. The change is only recorded; the caller
// must call FireChanged.
void CKluVirtualFolder::AddToSelection(KdaFolderItemRecord* record) {
  Nesting nesting(this);
  record->selection = selection_.InsertBefore(selection_.First(), record);
  MarkSelectionChanged(record);
}

HRESULT CKluVirtualFolder::SelectItem(KDAITEM item) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!item || item->Retired() || item->selection) return S_OK;
  Nesting nesting(this);
  AddToSelection(item);
  FireChanged();
  return S_OK;
}

// `quiet` leaves no entry in the changed list, so `fire` has no effect with it. Without `quiet`, a
// false `fire` leaves the notification to the caller.
void CKluVirtualFolder::DeselectRecord(KdaFolderItemRecord* record, bool fire, bool quiet) {
  if (!record || record->Retired() || !record->selection) return;
  Nesting nesting(this);
  selection_.Remove(std::exchange(record->selection, nullptr));
  if (quiet) return;
  MarkSelectionChanged(record);
  if (fire) FireChanged();
}

void CKluVirtualFolder::Deselect(KdaFolderItemRecord* record) { DeselectRecord(record, false, true); }

HRESULT CKluVirtualFolder::DeselectItem(KDAITEM item) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  DeselectRecord(item, true, false);
  return S_OK;
}

HRESULT CKluVirtualFolder::ToggleSelection(KDAITEM item) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!item) return E_INVALIDARG;
  // A retired item goes to SelectItem, which leaves it alone and returns S_OK.
  return item->Retired() || !item->selection ? SelectItem(item) : DeselectItem(item);
}

// With `fire` false the entries stay in the changed list, so a caller can select new items and
// announce both changes at once.
void CKluVirtualFolder::DeselectEverything(bool fire) {
  Nesting nesting(this);
  // Nodes are removed while the loop stands on them and Next is still asked of them, so the
  // removal has to stay between BeginWalk and EndWalk.
  selection_.BeginWalk();
  for (auto* node = selection_.First(); node; node = selection_.Next(node)) {
    KdaFolderItemRecord* record = node->value;
    record->selection = nullptr;
    selection_.Remove(node);
    MarkSelectionChanged(record);
  }
  selection_.EndWalk();
  if (fire) FireChanged();
}

HRESULT CKluVirtualFolder::DeselectAll() {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  DeselectEverything(true);
  return S_OK;
}

HRESULT CKluVirtualFolder::SelectAll() {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  {
    Nesting nesting(this);
    for (auto* node = NextListed(nullptr, true, false); node; node = NextListed(node, true, false)) {
      if (!node->value->selection) AddToSelection(node->value);
    }
  }
  FireChanged();
  return S_OK;
}

HRESULT CKluVirtualFolder::InvertSelection() {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  Nesting nesting(this);
  // Each toggle tries to fire. The lock holds these back, and its release below sends one
  // notification, unless an outer lock is still held.
  LockChangeNotify(1, 1);
  for (auto* node = NextListed(nullptr, true, false); node; node = NextListed(node, true, false)) {
    ToggleSelection(node->value);
  }
  LockChangeNotify(0, 1);
  return S_OK;
}

// The ends may come in either order. In a list A B C D with `from` D and `to` B, the walk meets B
// first, makes D the other end and selects B, C and D. With one end null, the other is selected
// alone.
HRESULT CKluVirtualFolder::SelectRange(KDAITEM from, KDAITEM to) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!from && !to) return E_INVALIDARG;
  if (!from) return SelectItem(to);
  if (from == to || !to) return SelectItem(from);
  Nesting nesting(this);
  KdaFolderItemRecord* other = nullptr;
  for (auto* node = NextListed(nullptr, true, false); node; node = NextListed(node, true, false)) {
    KdaFolderItemRecord* record = node->value;
    if (!other && (record == from || record == to)) {
      other = record == from ? to : from;
      SelectItem(record);
      continue;
    }
    if (!other) continue;
    SelectItem(record);
    if (record == other) break;
  }
  FireChanged();
  return S_OK;
}

HRESULT CKluVirtualFolder::SelectByPatternSimple(int32_t mode, const wchar_t* wildcard) {
  return SelectByPattern(mode, wildcard, nullptr, 1, 0);
}

// Mode 0 replaces the selection with the matches, 1 adds them, 2 deselects them, 3 deselects what
// doesn't match, and 4 replaces the selection with the first match.
HRESULT CKluVirtualFolder::SelectByPattern(int32_t mode, const wchar_t* wildcard, const wchar_t* labels,
                                           int32_t ratingOperator, int32_t rating) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  auto matches = [&](KdaFolderItemRecord* record) {
    kp::ComPtr<IKdaItem> item;
    // An item that can't be obtained counts as no match, so mode 3 deselects it.
    if (FAILED(GetItem(record, item.Put(), kOwnItemFlags))) return false;
    const std::wstring name = SelectionName(item.Get());
    return KdaUtilCheckWildcardW(wildcard, name.c_str()) && PassesLabels(item.Get(), labels) &&
           PassesRating(item.Get(), ratingOperator, rating);
  };
  {
    Nesting nesting(this);
    if (mode == 0 || mode == 4) DeselectEverything(false);
    if (mode == 0 || mode == 1 || mode == 4) {
      for (auto* node = NextListed(nullptr, true, false); node; node = NextListed(node, true, false)) {
        // The selection test comes first to spare selected records the costlier match.
        if (node->value->selection || !matches(node->value)) continue;
        AddToSelection(node->value);
        if (mode == 4) break;
      }
    } else if (mode == 2 || mode == 3) {
      selection_.BeginWalk();
      for (auto* node = selection_.First(); node; node = selection_.Next(node)) {
        if (matches(node->value) == (mode == 2)) DeselectRecord(node->value, false, false);
      }
      selection_.EndWalk();
    }
  }
  FireChanged();
  return S_OK;
}

HRESULT CKluVirtualFolder::SelectByName(const wchar_t* name) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  {
    Nesting nesting(this);
    DeselectEverything(false);
    // A null name ends the loop at once, leaving just the cleared selection.
    for (auto* node = NextListed(nullptr, true, false); node && name; node = NextListed(node, true, false)) {
      kp::ComPtr<IKdaItem> item;
      if (FAILED(GetItem(node->value, item.Put(), kOwnItemFlags))) continue;
      if (lstrcmpiW(SelectionName(item.Get()).c_str(), name) == 0) {
        AddToSelection(node->value);
        break;
      }
    }
  }
  FireChanged();
  return S_OK;
}

HRESULT CKluVirtualFolder::SelectByOrientation(BOOL portrait) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  {
    Nesting nesting(this);
    DeselectEverything(false);
    for (auto* node = NextListed(nullptr, true, false); node; node = NextListed(node, true, false)) {
      int32_t width = 0;
      int32_t height = 0;
      if (FAILED(node->value->item->GetImageInfo(nullptr, &width, &height, nullptr, nullptr))) continue;
      // Square images, and those whose size stays 0 by 0, are selected for neither orientation.
      if (portrait ? width < height : height < width) AddToSelection(node->value);
    }
  }
  FireChanged();
  return S_OK;
}

HRESULT CKluVirtualFolder::MarkSelectionChanged(KDAITEM item) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!item) return E_INVALIDARG;
  // A record has at most one entry, however often it changes before the next notification.
  if (!item->changedEntry) item->changedEntry = selectionChanged_.InsertBefore(selectionChanged_.First(), item);
  return S_OK;
}

HRESULT CKluVirtualFolder::FireChanged() {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (changeNotifyLock_ != 0 || selectionChanged_.Empty()) return S_FALSE;
  // The list is emptied after this call, so a receiver can still read which items changed.
  NotifyFolder(KDA_FOLDER_SELECTION_CHANGED);
  selectionChanged_.BeginWalk();
  for (auto* node = selectionChanged_.First(); node; node = selectionChanged_.Next(node)) {
    node->value->changedEntry = nullptr;
    selectionChanged_.Remove(node);
  }
  selectionChanged_.EndWalk();
  return S_OK;
}

// Locks are counted: after two locks the first unlock returns 1 and fires nothing; the second
// returns 0 and fires if asked to. Each lock needs its own unlock.
BOOL CKluVirtualFolder::LockChangeNotify(BOOL lock, BOOL fire) {
  if (FAILED(CheckThread())) return 0;
  if (lock) {
    ++changeNotifyLock_;
  } else if (--changeNotifyLock_ == 0 && fire) {
    FireChanged();
  }
  return changeNotifyLock_ != 0 ? 1 : 0;
}
