// SPDX-License-Identifier: GPL-3.0-or-later
// The folder object's construction and destruction, navigation of its lists, the delegating
// items that callers get, caller data and data slots.
#include "kba/media/virtual_folder.h"

#include <algorithm>
#include <new>
#include <utility>

#include "kba/media/media_context.h"
#include "kba/media/media_worker.h"
#include "kba/media/notify.h"
#include "kba/media/shell_path.h"
#include "kba/media/snapshot_path.h"
#include "kba/media/virtual_folder_internal.h"
#include "kba/removable_media.h"
#include "platform/shell/namespace.h"

namespace {

// Builds a folder over the source its path binds to, steps through its lists, and lets callers
// fetch items and hang data on them. Create obtains the source first, and Construct then registers
// the folder with its context and media events, which the destructor undoes. Callers' walks over
// the items go through NextListed, which passes over pending, retired and hidden records, while
// teardown and slot clean-up go over items_ directly. Item data and slot values hang from the
// record itself, so a retired record has to be ruled out before they are used. Calls that step
// through a list or change its data check the context's thread first.
constexpr uint32_t kShareItem = 0x4;
// Contradicts kShareItem: both on one record give E_INVALIDARG, unless kPrivateItem has already
// switched sharing off.
constexpr uint32_t kNeverShare = 0x8;
constexpr uint32_t kPrivateItem = 0x80000000;

}  // namespace

// ---- Construction and destruction ----

CKluVirtualFolder::CKluVirtualFolder(tagKdaContext* context) : updater_(new XUpdater(this)), context_(context) {
  // The reference keeps the context alive until the last line of the destructor, whose clean-up
  // still uses it.
  KdaContextAddRef(context_);
}

// On success the caller owns one reference. On failure the out pointer stays null, because it is
// cleared at the start and set only after Construct has succeeded.
HRESULT CKluVirtualFolder::Create(tagKdaContext* context, IKluPath* path, IKdaFolder** out) {
  if (out) *out = nullptr;
  if (!out || !context || !path) return E_INVALIDARG;
  if (const HRESULT hr = KdaContextCheckThread(context); FAILED(hr)) return hr;
  kp::ComPtr<IKluFolderSource> source;
  // The location's own reason travels on: a folder gone or without rights is not out of memory.
  if (const HRESULT hr = path->BindToObject(context, IID_IKluFolderSource, source.PutVoid()); FAILED(hr)) return hr;
  auto* folder = new (std::nothrow) CKluVirtualFolder(context);
  if (!folder) return E_OUTOFMEMORY;
  // The caller's reference is taken before Construct, so that the Release on failure destroys the
  // folder and its destructor undoes whatever Construct had already registered.
  folder->AddRef();
  folder->source_ = std::move(source);
  KluCreateLinkTrackingService(folder->linkTracking_.Put());
  if (const HRESULT hr = folder->Construct(path); FAILED(hr)) {
    folder->Release();
    return hr;
  }
  *out = folder;
  return S_OK;
}

// Registers the folder and fills in what depends on its path. It may stop at any step, so the
// destructor tests the filter and the notification object for null before using them.
HRESULT CKluVirtualFolder::Construct(IKluPath* path) {
  KdaWalkList<IKdaFolder*>* folders = KdaContextFolders(context_);
  if (!folders || !folders->Append(this)) return E_OUTOFMEMORY;
  ownFilter_ = new (std::nothrow) XFilter(context_, this);
  if (!ownFilter_) return E_OUTOFMEMORY;
  // filter_ holds the reference; ownFilter_ is a plain pointer to the same object and is valid
  // only as long as filter_ is.
  filter_ = kp::ComPtr<IKdaFilter>(ownFilter_);
  path_ = kp::ComPtr<IKluPath>(path);
  ownNotify_ = KdaNotifyCreateFromCallback(context_, &CKluVirtualFolder::OnMediaEvent, this);
  // From here media events can reach this folder through a raw pointer, so the destructor must
  // remove the notification object before the members go.
  if (ownNotify_) KdaMediumAddNotify(ownNotify_);
  PIDLIST_ABSOLUTE list = nullptr;
  // A location without a shell item list is still a valid folder: the file-system path stays empty
  // and the desktop and computer flags stay 0.
  if (FAILED(KluGetPidlFromShellPathObjHack(path, &list, 1))) return S_OK;
  SHGetPathFromIDListW(list, fileSystemPath_);
  // The desktop is the root of the shell namespace, so its item list is the empty one.
  isDesktop_ = ILIsEmpty(list);
  PIDLIST_ABSOLUTE drives = nullptr;
  if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives))) isComputer_ = ILIsEqual(list, drives);
  // When the lookup failed, drives is still null, which ILFree accepts.
  ILFree(drives);
  ILFree(list);
  return S_OK;
}

// The order matters: sinks go first, records next, then the registrations that can still lead to
// this folder, and last the source, filter, path and context.
CKluVirtualFolder::~CKluVirtualFolder() {
  // With no sinks left, the removal steps below cannot call back into callers about a folder that
  // is half gone.
  ReleaseSinks();
  // The order is saved before the loop below empties the item list.
  if (userOrderChanged_) SaveUserOrder();
  // The walk is bracketed because the loop removes a node and then asks for the one after it; the
  // same holds for the walk over the context's folders further down.
  items_.BeginWalk();
  for (auto* node = items_.First(); node; node = items_.Next(node)) {
    KdaFolderItemRecord* record = node->value;
    RunRemovalSteps(record);
    MakeInvisible(record);
    items_.Remove(node);
    ReleaseContent(record);
  }
  items_.EndWalk();
  if (ownNotify_) {
    KdaMediumRemoveNotify(ownNotify_);
    KdaNotifyClose(ownNotify_);
  }
  if (KdaWalkList<IKdaFolder*>* folders = KdaContextFolders(context_)) {
    folders->BeginWalk();
    for (auto* node = folders->First(); node; node = folders->Next(node)) {
      if (node->value == this) folders->Remove(node);
    }
    folders->EndWalk();
  }
  selection_.Clear();
  while (auto* slot = slots_.First()) FreeDataSlot(slot->value.get());
  itemData_.Clear();
  selectionChanged_.Clear();
  // A source still at work may take long to release, so its reference is handed to a thread.
  // Detach empties source_, which makes the Reset below do nothing in that case; a complete or
  // quickly released source goes there instead.
  if (source_ && !source_->IsComplete() && !source_->ReleaseIsQuick()) ReleaseSourceOnThread(source_.Detach());
  source_.Reset();
  ownItem_.Reset();
  // GetFilter hands out references, so the filter can outlive the folder and must drop its pointer
  // back before filter_ lets go of it.
  if (ownFilter_) ownFilter_->ForgetFolder();
  filter_.Reset();
  path_.Reset();
  linkTracking_.Reset();
  delete updater_;
  KdaContextRelease(context_);
}

// The updater is a separate object with two interfaces, so each needs its own cast to get the
// right pointer. Other interfaces go to the base class.
HRESULT CKluVirtualFolder::QueryInterface(REFIID iid, void** object) {
  // The updater's interfaces, the library's own sizing one beside the updater's.
  void* updater = IsEqualIID(iid, IID_IKluFolderUpdater) ? static_cast<void*>(static_cast<IKluFolderUpdater*>(updater_))
                  : IsEqualIID(iid, IID_IKluBatchSizing)  ? static_cast<void*>(static_cast<IKluBatchSizing*>(updater_))
                                                          : nullptr;
  if (object && updater) {
    *object = updater;
    // The folder itself is counted, not the updater: the destructor deletes the updater, so a
    // caller holding one of its interfaces must keep the folder alive.
    AddRef();
    return S_OK;
  }
  return COrvUnknown::QueryInterface(iid, object);
}

HRESULT CKluVirtualFolder::CheckThread() const { return KdaContextCheckThread(context_); }

HRESULT CKluVirtualFolder::UsableRecord(const KdaFolderItemRecord* record) {
  return record && !record->Retired() ? S_OK : E_INVALIDARG;
}

// Calls the sinks in the order they were advised. On a wrong thread the event is dropped without
// an error, and a sink advised during the round first hears the next event.
void CKluVirtualFolder::FireSinks(int32_t code, KdaOperation* operation, void* data) {
  if (sinks_.empty() || FAILED(CheckThread())) return;
  const std::vector<KdaNotify*> round = sinks_;
  for (KdaNotify* sink : round) {
    if (std::find(sinks_.begin(), sinks_.end(), sink) != sinks_.end()) KdaNotifyFire(sink, code, operation, data);
  }
}

void CKluVirtualFolder::ReleaseSinks() {
  // The list is emptied before the first release, so code that runs during a release finds no
  // sinks left.
  for (KdaNotify* sink : std::exchange(sinks_, {})) KdaNotifyRelease(sink);
}

// The change record lives on the stack, so a sink may read it only during the call. Its last field
// is 1 when the record is marked as renamed, otherwise 0.
void CKluVirtualFolder::NotifyItem(int32_t code, KdaFolderItemRecord* record) {
  KdaFolderItemChange change{this, record, (record->state & KDA_RECORD_RENAME) ? 1u : 0u};
  Notify(code, &change);
}

// A null sink withdraws all sinks; a sink already in the list is not added again and still gives
// S_OK. The old sink comes back without a reference of its own.
HRESULT CKluVirtualFolder::Advise(KdaNotify* sink, KdaNotify** oldSink) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  // The last sink is held across the change, so that whether it outlives it can be told.
  KdaNotify* last = sinks_.empty() ? nullptr : sinks_.back();
  if (last) KdaNotifyAddRef(last);
  if (!sink) {
    ReleaseSinks();
  } else if (std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) {
    KdaNotifyAddRef(sink);
    sinks_.push_back(sink);
  }
  // One reference is the one taken above, so more than one means that somebody else still holds
  // the sink. If the folder alone held it and the list is cleared, the count goes from 2 to 1 and
  // the caller gets null rather than a pointer about to die.
  const bool lastSurvives = last && last->references > 1;
  if (last) KdaNotifyRelease(last);
  if (oldSink) *oldSink = lastSurvives ? last : nullptr;
  return S_OK;
}

HRESULT CKluVirtualFolder::Unadvise(KdaNotify* sink) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  const auto found = std::find(sinks_.begin(), sinks_.end(), sink);
  if (found == sinks_.end()) return S_FALSE;
  // The entry leaves the list before its reference is dropped, so a round in progress in FireSinks
  // no longer finds this sink and skips it.
  sinks_.erase(found);
  KdaNotifyRelease(sink);
  return S_OK;
}

// ---- State of the whole folder ----

HRESULT CKluVirtualFolder::GetTotalSize(int32_t which, uintptr_t, uint64_t* total) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!total) return E_INVALIDARG;
  *total = 0;
  if (which != 1 && which != 2) return E_INVALIDARG;
  const int32_t list = which == 1 ? KDA_LIST_SELECTION : KDA_LIST_ITEMS;
  KDAITEM item = nullptr;
  KDAPOSITION position = nullptr;
  while (GetNextItem(&item, &position, list) == S_OK) {
    uint32_t low = 0;
    uint32_t high = 0;
    // The halves are joined in 64 bits: high 1 and low 5 add 4294967301 bytes. Without the
    // widening the shift by 32 would be undefined.
    if (item->item && item->item->GetFileSize(&low, &high) == S_OK) *total += (uint64_t{high} << 32) | low;
  }
  return S_OK;
}

// Stricter than IsSourceComplete: requests still waiting on the thread make the folder incomplete
// even if its source has finished.
BOOL CKluVirtualFolder::IsComplete() {
  if (!source_) return 1;
  if (KdaThreadHasRequests()) return 0;
  return source_->IsComplete();
}

BOOL CKluVirtualFolder::IsSourceComplete() { return source_ ? source_->IsComplete() : 1; }

HRESULT CKluVirtualFolder::GetFilter(IKdaFilter** filter) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!filter) return E_INVALIDARG;
  *filter = kp::ComPtr<IKdaFilter>(filter_.Get()).Detach();
  return *filter ? S_OK : E_NOTIMPL;
}

HRESULT CKluVirtualFolder::GetSearchEngine(REFIID iid, void** engine) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!engine) return E_INVALIDARG;
  *engine = nullptr;
  return source_ ? source_->GetSearchEngine(iid, engine) : E_NOINTERFACE;
}

// The sinks are passed through Advise, so the other folder takes its own references and skips
// those it already has.
void CKluVirtualFolder::CopyStateTo(CKluVirtualFolder* other) {
  if (!other || other == this) return;
  other->SetChangeScanning(changeScanning_);
  // The filter is prepared only when the conditions were really copied; a failed copy does not
  // stop the sort mode and sinks from being passed on.
  if (filter_ && other->filter_ && SUCCEEDED(filter_->CopyTo(0xFFFFFFFF, other->filter_.Get()))) {
    other->filter_->Prepare();
  }
  other->SetSortMode(sortMode_);
  for (KdaNotify* sink : sinks_) other->Advise(sink, nullptr);
}

// A null item binds the folder's own path, because GetItemPath resolves it that way.
HRESULT CKluVirtualFolder::BindItemToObject(KDAITEM item, REFIID iid, void** object, BOOL copyState) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  kp::ComPtr<IKluPath> path;
  if (const HRESULT hr = GetItemPath(item, path.Put()); FAILED(hr)) return hr;
  const HRESULT hr = path->BindToObject(context_, iid, object);
  if (SUCCEEDED(hr) && copyState && IsEqualIID(iid, IID_IKdaFolder)) {
    // The cast relies on path kinds making their IKdaFolder through this class's factory; an
    // IKdaFolder of another class would be misread here.
    CopyStateTo(static_cast<CKluVirtualFolder*>(static_cast<IKdaFolder*>(*object)));
  }
  return hr;
}

// Collects the paths of a list's items as they are now. An item whose path cannot be had is left
// out and the snapshot still succeeds.
HRESULT CKluVirtualFolder::CreateSnapshotPath(int32_t list, IKluPath** path) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!path) return E_INVALIDARG;
  *path = nullptr;
  kp::ComPtr<IKdaFolderEnum> items;
  if (const HRESULT hr = EnumItems(list, TRUE, items.Put()); FAILED(hr)) return hr;
  auto* snapshot = new (std::nothrow) CKluPath_Snapshot;
  if (!snapshot) return E_OUTOFMEMORY;
  kp::ComPtr<IKluPath> hold(snapshot);
  for (KDAITEM item = nullptr; items->Next(&item) == S_OK;) {
    kp::ComPtr<IKluPath> itemPath;
    if (SUCCEEDED(GetItemPath(item, itemPath.Put())) && itemPath) snapshot->AddPath(itemPath.Get());
  }
  *path = hold.Get();
  (*path)->AddRef();
  return S_OK;
}

// ---- Navigation ----

bool CKluVirtualFolder::IsListed(KdaFolderItemRecord* record) {
  if (record->state & (KDA_RECORD_PENDING | KDA_RECORD_RETIRED)) return false;
  uint32_t flags = 0;
  return !record->item || record->item->TestFlags(KDA_ITEM_HIDDEN, &flags) < 0 || !(flags & KDA_ITEM_HIDDEN);
}

// Starts from the first or last node when given null, otherwise from the neighbour of the given
// node, and goes on until a record qualifies. Null means that the end was reached.
KdaFolderItemRecord::Node* CKluVirtualFolder::NextListed(KdaFolderItemRecord::Node* node, bool forward,
                                                         bool selectedOnly) const {
  auto step = [&](KdaFolderItemRecord::Node* from) {
    if (!from) return forward ? items_.First() : items_.Last();
    return forward ? items_.Next(from) : items_.Previous(from);
  };
  for (node = step(node); node; node = step(node)) {
    if (IsListed(node->value) && (!selectedOnly || node->value->selection)) return node;
  }
  return nullptr;
}

HRESULT CKluVirtualFolder::GetNextItem(KDAITEM* item, KDAPOSITION* position, int32_t list) {
  return StepList(item, position, list, true);
}

HRESULT CKluVirtualFolder::GetPrevItem(KDAITEM* item, KDAPOSITION* position, int32_t list) {
  return StepList(item, position, list, false);
}

// The item and position passed in are also the cursor. A null item starts at the near end; at the
// far end the item becomes null with S_FALSE, so calling once more starts over.
HRESULT CKluVirtualFolder::StepList(KDAITEM* item, KDAPOSITION* position, int32_t list, bool forward) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!item) return E_INVALIDARG;
  auto finish = [&](KdaFolderItemRecord* record, void* entry) {
    *item = record;
    if (position) *position = static_cast<KDAPOSITION>(entry);
    return record ? S_OK : S_FALSE;
  };
  // These two lists need no position, since the record knows its node in the item list. The
  // ordered selection is the item list with unselected records skipped, so it follows the sort
  // order and not the order of selecting.
  if (list == KDA_LIST_ITEMS || list == KDA_LIST_SELECTION_ORDERED) {
    KdaFolderItemRecord::Node* from = nullptr;
    if (*item) {
      // A retired record or one outside the item list has no neighbours to step to.
      if (!(*item)->node || (*item)->Retired()) return E_INVALIDARG;
      from = (*item)->node;
    }
    KdaFolderItemRecord::Node* next = NextListed(from, forward, list == KDA_LIST_SELECTION_ORDERED);
    return finish(next ? next->value : nullptr, nullptr);
  }
  // The remaining lists are separate from the item list, so the entry itself must travel in the
  // position.
  if (!position) return E_INVALIDARG;
  auto stepIn = [&](auto& entries, auto* current) -> decltype(entries.First()) {
    // The item, not the position, decides whether the walk starts, so a leftover position does no
    // harm while the item is null.
    if (!*item) return forward ? entries.First() : entries.Last();
    if (!current) return nullptr;
    return forward ? entries.Next(current) : entries.Previous(current);
  };
  switch (list) {
    case KDA_LIST_SELECTION:
    case KDA_LIST_SELECTION_CHANGED: {
      RecordList& entries = list == KDA_LIST_SELECTION ? selection_ : selectionChanged_;
      // The position is cast back to the node type of the list named in this call, so a position
      // must not be carried from one list to another.
      auto* node = stepIn(entries, reinterpret_cast<KdaFolderItemRecord::Node*>(*position));
      return finish(node ? node->value : nullptr, node);
    }
    case KDA_LIST_ITEM_DATA: {
      auto* node = stepIn(itemData_, reinterpret_cast<KdaWalkList<KdaFolderItemData>::Node*>(*position));
      return finish(node ? node->value.record : nullptr, node);
    }
    default:
      return E_INVALIDARG;
  }
}

// Counting walks the list, so the cost grows with its length. For the item list the result covers
// listed records only.
HRESULT CKluVirtualFolder::GetItemCount(int32_t* count, int32_t list) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!count) return E_INVALIDARG;
  *count = 0;
  auto countOf = [](const auto& entries) {
    int32_t n = 0;
    for (auto* node = entries.First(); node; node = entries.Next(node)) ++n;
    return n;
  };
  switch (list) {
    case KDA_LIST_ITEMS:
      for (auto* node = NextListed(nullptr, true, false); node; node = NextListed(node, true, false)) ++*count;
      return S_OK;
    case KDA_LIST_SELECTION:
    case KDA_LIST_SELECTION_ORDERED:
      *count = countOf(selection_);
      return S_OK;
    case KDA_LIST_ITEM_DATA:
      *count = countOf(itemData_);
      return S_OK;
    case KDA_LIST_SELECTION_CHANGED:
      *count = countOf(selectionChanged_);
      return S_OK;
    default:
      return E_INVALIDARG;
  }
}

HRESULT CKluVirtualFolder::FindItem(IKluPath* path, KDAITEM* item) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!path || !item) return E_INVALIDARG;
  *item = nullptr;
  uint64_t key = 0;
  path->GetHash(&key);
  for (auto* node = NextListed(nullptr, true, false); node; node = NextListed(node, true, false)) {
    KdaFolderItemRecord* record = node->value;
    // The hash is a cheap first test. Different paths can share one, so a match is confirmed by
    // comparing the paths themselves.
    if (record->key != key) continue;
    kp::ComPtr<IKluPath> itemPath;
    if (SUCCEEDED(record->item->GetPath(itemPath.Put())) && itemPath->IsEqual(path) == S_OK) {
      *item = record;
      return S_OK;
    }
  }
  return S_FALSE;
}

// A result of 0 means a wrong thread or an unusable handle; a record's generation starts at 1.
uint32_t CKluVirtualFolder::GetItemGeneration(KDAITEM item) {
  if (FAILED(CheckThread()) || FAILED(UsableRecord(item))) return 0;
  return item->generation;
}

HRESULT CKluVirtualFolder::GetImageType(KDAITEM item, int32_t* imageType, uint32_t* previewFlags) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (imageType) *imageType = 0;
  if (previewFlags) *previewFlags = 0;
  if (!imageType) return E_INVALIDARG;
  // A null item is no error here: it gives type 0 and no preview flags.
  if (!item) return S_OK;
  if (item->Retired()) return E_INVALIDARG;
  return item->item->GetImageInfo(imageType, nullptr, nullptr, nullptr, previewFlags);
}

// ---- Items handed to callers ----

HRESULT CKluVirtualFolder::GetItem(KDAITEM item, IKdaItem** object, uint32_t flags) {
  if (object) *object = nullptr;
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!object) return E_INVALIDARG;
  const bool own = !item && flags == kOwnItemFlags;
  if (own && ownItem_) {
    *object = kp::ComPtr<IKdaItem>(ownItem_.Get()).Detach();
    return S_OK;
  }
  auto* delegating = new (std::nothrow) DelegatingItem();
  if (!delegating) return E_OUTOFMEMORY;
  // Holding the new item here frees it if binding fails, and ownItem_ is set only afterwards, so a
  // failed item is not cached.
  kp::ComPtr<IKdaItem> made(delegating);
  if (const HRESULT hr = BindDelegatingItem(delegating, item, flags); FAILED(hr)) return hr;
  if (own) ownItem_ = made;
  *object = made.Detach();
  return S_OK;
}

// Chooses what the item delegates to. For a record, flags 0x4 wrap the item the folder itself
// uses, 0x80000004 make a fresh one from its path, and 0xC are refused. A null record has nothing
// to share, so even 0x4 makes an item from the folder's path.
HRESULT CKluVirtualFolder::BindDelegatingItem(DelegatingItem* delegating, KdaFolderItemRecord* record,
                                              uint32_t flags) {
  // A bind that fails later leaves the delegating item wrapping nothing.
  delegating->Wrap(nullptr);
  const bool share = (flags & kShareItem) && record && !(flags & kPrivateItem);
  if (share) {
    if (flags & kNeverShare) return E_INVALIDARG;
    if (record->Retired()) return E_INVALIDARG;
    delegating->Wrap(record->item.Get());
    return S_OK;
  }
  kp::ComPtr<IKluPath> path;
  if (record) {
    if (record->Retired()) return E_INVALIDARG;
    if (const HRESULT hr = record->item->GetPath(path.Put()); FAILED(hr)) return hr;
  } else {
    path = path_;
  }
  kp::ComPtr<IKdaItem> item;
  // The private bit is added to the caller's flags whether or not it was set.
  const HRESULT hr = path->CreateItem(context_, item.Put(), static_cast<int32_t>(flags | kPrivateItem), nullptr);
  if (FAILED(hr)) return hr;
  delegating->Wrap(item.Get());
  return hr;
}

HRESULT CKluVirtualFolder::GetItemPath(KDAITEM item, IKluPath** path) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!path) return E_INVALIDARG;
  *path = nullptr;
  kp::ComPtr<IKdaItem> object;
  if (const HRESULT hr = GetItem(item, object.Put(), kOwnItemFlags); FAILED(hr)) return hr;
  return object->GetPath(path);
}

HRESULT CKluVirtualFolder::EnumItems(int32_t list, BOOL forward, IKdaFolderEnum** enumerator) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!enumerator) return E_INVALIDARG;
  *enumerator = nullptr;
  auto* made = new (std::nothrow) Enumerator(this, list, forward);
  if (!made) return E_OUTOFMEMORY;
  kp::ComPtr<IKdaFolderEnum> held(made);
  // The enumerator is put at its start before the caller sees it; if that fails, held releases it
  // and the error is returned.
  if (const HRESULT hr = made->Reset(); FAILED(hr)) return hr;
  *enumerator = held.Detach();
  return S_OK;
}

// ---- Caller data ----

HRESULT CKluVirtualFolder::SetItemData(KDAITEM item, void* data) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (const HRESULT hr = UsableRecord(item); FAILED(hr)) return hr;
  if (item->dataEntry) return S_FALSE;
  item->dataEntry = itemData_.Append(KdaFolderItemData{item, data});
  return item->dataEntry ? S_OK : E_OUTOFMEMORY;
}

HRESULT CKluVirtualFolder::RemoveItemData(KDAITEM item, void** oldData) {
  if (oldData) *oldData = nullptr;
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!item) return E_INVALIDARG;
  if (item->Retired() || !item->dataEntry) return S_FALSE;
  if (oldData) *oldData = item->dataEntry->value.data;
  // The record's pointer is cleared as the entry is removed, so it does not point at a removed
  // node. The data itself belongs to the caller and is not freed.
  itemData_.Remove(std::exchange(item->dataEntry, nullptr));
  return S_OK;
}

HRESULT CKluVirtualFolder::GetItemData(KDAITEM item, void** data) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!item || !data) return E_INVALIDARG;
  *data = nullptr;
  if (item->Retired() || !item->dataEntry) return S_FALSE;
  *data = item->dataEntry->value.data;
  return S_OK;
}

// ---- Data slots ----

HRESULT CKluVirtualFolder::AllocDataSlot(KdaDataSlot** slot) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!slot) return E_INVALIDARG;
  *slot = nullptr;
  auto made = std::unique_ptr<KdaDataSlot>(new (std::nothrow) KdaDataSlot{slotCounter_});
  if (!made) return E_OUTOFMEMORY;
  // The address is taken before ownership moves into the list, as made is null afterwards.
  KdaDataSlot* handle = made.get();
  if (!slots_.Append(std::move(made))) return E_OUTOFMEMORY;
  // The counter advances only once the slot is in the list, so a failed call uses up no index.
  ++slotCounter_;
  *slot = handle;
  return S_OK;
}

// Indexes are not reused while a slot remains: with slots 0 and 1, freeing 0 leaves the counter at
// 2 and the next slot gets index 2. Reusing 0 at once would show its old values, which stay in the
// records, through the new slot.
HRESULT CKluVirtualFolder::FreeDataSlot(KdaDataSlot* slot) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!slot) return E_INVALIDARG;
  if (slot->index < 0 || slot->index >= slotCounter_) return E_FAIL;
  for (auto* node = slots_.First(); node; node = slots_.Next(node)) {
    if (node->value.get() == slot) {
      // Removing the node destroys the slot, so it must not be read after this.
      slots_.Remove(node);
      break;
    }
  }
  if (!slots_.Empty()) return S_OK;
  // With the last slot gone no index is in use, so the arrays can be dropped and numbering can
  // restart at 0. Hidden records are covered too, since they may hold values.
  for (auto* node = items_.First(); node; node = items_.Next(node)) FreeSlotArray(node->value);
  slotCounter_ = 0;
  return S_OK;
}

// Frees the array only; what its values point at stays with the caller.
void CKluVirtualFolder::FreeSlotArray(KdaFolderItemRecord* record) { delete std::exchange(record->slots, nullptr); }

HRESULT CKluVirtualFolder::GetSlotData(KDAITEM item, KdaDataSlot* slot, void** value) {
  if (value) *value = nullptr;
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!item || !slot || !value) return E_INVALIDARG;
  if (slot->index < 0 || slot->index >= slotCounter_) return E_FAIL;
  // An array is as long as the slot count was when it last grew. One made with 2 slots has no
  // place for index 2 of a slot allocated later, which reads as no value.
  if (item->Retired() || !item->slots || static_cast<size_t>(slot->index) >= item->slots->size()) return S_FALSE;
  *value = (*item->slots)[slot->index];
  // A stored null cannot be told from a value that was not set; both give S_FALSE.
  return *value ? S_OK : S_FALSE;
}

// Makes the record's array on the first value and drops it when the last one is cleared, so items
// without values cost no array.
HRESULT CKluVirtualFolder::SetSlotData(KDAITEM item, KdaDataSlot* slot, void* value, void** oldValue) {
  if (oldValue) *oldValue = nullptr;
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!item || !slot) return E_INVALIDARG;
  if (slot->index < 0 || slot->index >= slotCounter_) return E_FAIL;
  // Clearing a value that cannot exist succeeds without making an array.
  if ((!item->slots || item->Retired()) && !value) return S_OK;
  // A retired record keeps nothing: its values go into a holder that is dropped at once.
  std::vector<void*> scratch;
  std::vector<void*>* values = item->Retired() ? &scratch : item->slots;
  if (!values) {
    values = new (std::nothrow) std::vector<void*>();
    if (!values) return E_OUTOFMEMORY;
    item->slots = values;
  }
  const auto index = static_cast<size_t>(slot->index);
  if (index >= values->size()) {
    if (!value) return S_OK;
    // The array grows to the full slot count rather than to this index: with 5 slots, setting
    // index 1 makes room for 5 values, and setting the others needs no further growth.
    values->resize(static_cast<size_t>(slotCounter_), nullptr);
  }
  if (oldValue) *oldValue = (*values)[index];
  (*values)[index] = value;
  // The comparison with the record's own array keeps the scratch holder out of this clean-up.
  if (!value && values == item->slots && std::all_of(values->begin(), values->end(), [](void* v) { return !v; })) {
    FreeSlotArray(item);
  }
  return S_OK;
}

// ---- The folder factory ----

HRESULT CreateVirtualFolder(tagKdaContext* context, IKluPath* path, IKdaFolder** out) {
  return CKluVirtualFolder::Create(context, path, out);
}
