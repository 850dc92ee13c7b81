// SPDX-License-Identifier: GPL-3.0-or-later
// How a folder follows its source: the listing and change checks during the event dispatch,
// batches of reports applied to the item list, the notifications they send and the update
// nesting that groups them.
#include <algorithm>
#include <new>
#include <thread>

#include "kba/cache_manager.h"
#include "kba/media/media_context.h"
#include "kba/media/notify.h"
#include "kba/media/virtual_folder_internal.h"
#include "kba/removable_media.h"

namespace {

constexpr uint32_t kAllGroups = 0xFFFFFFFF;
constexpr uint32_t kBecameHidden = 0x1;
constexpr uint32_t kBecameShown = 0x2;
constexpr int32_t kItemOptions = 5;
constexpr size_t kSmallestRecordBlock = 16;

// Set while any folder of the process runs its event check.
bool g_eventCheckBusy = false;

bool Rejected(IKdaFilter* filter, IKdaItem* item) { return filter && filter->MatchItem(kAllGroups, item) == S_FALSE; }


}  // namespace

// ---- Listing and change checks ----

HRESULT CKluVirtualFolder::Refresh() {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  refreshPending_ = 1;
  return S_OK;
}

HRESULT CKluVirtualFolder::SetChangeScanning(int32_t mode) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (mode == changeScanning_) return S_FALSE;
  changeScanning_ = mode;
  if (mode == 1) Refresh();
  return S_OK;
}

HRESULT CKluVirtualFolder::CheckForEvents() {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (g_eventCheckBusy) return S_FALSE;
  kp::ComPtr<IKdaFolder> hold(this);
  g_eventCheckBusy = true;
  nestingHighWater_ = std::max(nestingHighWater_, ++nesting_);
  HRESULT result = S_FALSE;
  if (source_ && refreshPending_) {
    result = source_->Enumerate(updater_, filter_.Get(), sortMode_);
  } else if (source_ && changeScanning_ == 1) {
    result = source_->CheckForChanges(updater_, filter_.Get(), sortMode_);
    if (SUCCEEDED(result) && linkTracking_) {
      const HRESULT links = linkTracking_->ReportChanges(updater_);
      if (FAILED(links) || links == S_OK) result = links;
    }
  }
  // Lost changes (of the folder or of a link's target) are made good by a full listing.
  if (result == KDA_E_CHANGES_LOST) refreshPending_ = 1;
  const bool gone = result == KDA_E_LOCATION_GONE;
  if (gone) result = S_OK;
  if (result != KDA_E_CHANGES_LOST) refreshPending_ = 0;
  // A folder whose rights were taken away can no more be shown than a removed one: its owner
  // moves on the same way, while the call still answers why.
  if (gone || result == E_ACCESSDENIED) NotifyFolder(KDA_FOLDER_LOCATION_GONE);
  g_eventCheckBusy = false;
  EndNesting(true);
  if (result == S_OK) ownItem_.Reset();
  return result;
}

void CKluVirtualFolder::EndNesting(bool onlyAboveOne) {
  if (--nesting_ != 0) return;
  if (!onlyAboveOne || nestingHighWater_ > 1) NotifyFolder(KDA_FOLDER_UPDATE_ENDED);
  nestingHighWater_ = 0;
}

HRESULT CKluVirtualFolder::UpdateNesting(BOOL begin) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (begin) {
    nestingHighWater_ = std::max(nestingHighWater_, ++nesting_);
  } else {
    EndNesting(false);
  }
  return nesting_ != 0 ? 1 : 0;
}

HRESULT CKluVirtualFolder::OnMediaEvent(void* folder, tagKdaContext*, int32_t code, KdaOperation* operation,
                                        void* data) {
  auto* self = static_cast<CKluVirtualFolder*>(folder);
  if (code == KDA_EVENT_THUMBNAIL) {
    self->ThumbnailArrived(operation, data);
  } else if ((code == KDA_MEDIUM_PRESENT || code == KDA_MEDIUM_REMOVED) && data &&
             static_cast<KdaMediumEvent*>(data)->last != 0) {
    self->FireSinks(code, operation, data);
  }
  return 0;
}

// ---- Batches ----

HRESULT CKluVirtualFolder::BeginBatch(Batch** out) {
  auto* batch = new (std::nothrow) Batch();
  if (!batch) return E_OUTOFMEMORY;
  GetItem(nullptr, batch->parent.Put(), kItemOptions);
  for (auto* node = items_.First(); node; node = items_.Next(node)) {
    KdaFolderItemRecord* record = node->value;
    record->state &= ~KDA_RECORD_BATCH_STATES;
    record->SetBatchState(KDA_BATCH_UNCHANGED);
    batch->locations.Add(record->key, record);
  }
  batchOpen_ = 1;
  *out = batch;
  return S_OK;
}

KdaFolderItemRecord* CKluVirtualFolder::Lookup(Batch& batch, IKluPath* path) { return Lookup(batch, path, KeyOf(path)); }

KdaFolderItemRecord* CKluVirtualFolder::Lookup(Batch& batch, IKluPath* path, uint64_t key) {
  return batch.locations.Find(key, [&](KdaFolderItemRecord* record) {
    if (record->Retired() || !record->item) return false;
    kp::ComPtr<IKluPath> itemPath;
    uint64_t itemKey = 0;
    if (FAILED(record->item->GetPath(itemPath.Put())) || FAILED(itemPath->GetHash(&itemKey)) || itemKey != key) {
      return false;
    }
    return itemPath->IsEqual(path) == S_OK;
  });
}

uint64_t CKluVirtualFolder::KeyOf(IKluPath* path) {
  uint64_t key = 0;
  path->GetHash(&key);
  return key;
}

HRESULT CKluVirtualFolder::AddRecord(Batch& batch, IKluPath* path, uint64_t key, void* owner, uint32_t flags) {
  kp::ComPtr<IKdaItem> item;
  const HRESULT created = path->CreateItem(context_, item.Put(), kItemOptions, batch.parent.Get());
  if (FAILED(created)) return created;
  if (Rejected(filter_.Get(), item.Get())) return created;
  KdaFolderItemRecord* record = NewRecord(batch);
  if (!record) return E_OUTOFMEMORY;
  record->node = items_.Append(record);
  if (!record->node) return E_OUTOFMEMORY;  // the record stays in its block, unused
  record->owner = owner;
  record->item = std::move(item);
  record->key = key;
  record->state = 0x22000001 | ((flags & KLU_FOUND_NO_PREFETCH) ? KDA_RECORD_NO_PREFETCH : 0);
  RegisterLinkTarget(record);
  batch.locations.Add(key, record);
  return created;
}

KdaFolderItemRecord* CKluVirtualFolder::NewRecord(Batch& batch) {
  if (lastBlockUsed_ == lastBlockSize_) {
    // Each block is twice the one before, between the smallest and the largest, or holds
    // every record the batch still expects.
    const size_t size =
        std::max(std::clamp(lastBlockSize_ * 2, kSmallestRecordBlock, kLargestBlock), batch.newRecordsExpected);
    std::unique_ptr<KdaFolderItemRecord[]> block(new (std::nothrow) KdaFolderItemRecord[size]);
    if (!block) return nullptr;
    records_.push_back(std::move(block));
    lastBlockSize_ = size;
    lastBlockUsed_ = 0;
  }
  if (batch.newRecordsExpected > 0) --batch.newRecordsExpected;
  return &records_.back()[lastBlockUsed_++];
}

HRESULT CKluVirtualFolder::ReconcileRecord(Batch& batch, KdaFolderItemRecord* record, IKluPath* path, void* owner,
                                           uint32_t flags) {
  record->owner = owner;
  kp::ComPtr<IKdaItem> replacement;
  uint32_t changes = 0;
  const HRESULT hr = record->item->Reconcile(path, replacement.Put(), batch.parent.Get(), &changes);
  if (FAILED(hr)) return hr;
  IKdaItem* current = (hr == S_OK && replacement) ? replacement.Get() : record->item.Get();
  record->state &= ~(KDA_RECORD_SHOWN | KDA_RECORD_HIDDEN);
  if (changes & kBecameHidden) {
    record->state |= KDA_RECORD_HIDDEN;
  } else if (changes & kBecameShown) {
    record->state |= KDA_RECORD_SHOWN;
  }
  if (!current || Rejected(filter_.Get(), current)) {
    record->state |= KDA_RECORD_REJECTED;
    record->SetBatchState(KDA_BATCH_REMOVED);
  } else {
    const bool replaced = hr == S_OK && replacement;
    if (replaced) {
      record->item = std::move(replacement);
      ++record->generation;
    }
    const uint32_t state = record->BatchState();
    if (state != KDA_BATCH_ADDED && state != KDA_BATCH_CHANGED) {
      record->SetBatchState((record->state & KDA_RECORD_NEW) ? KDA_BATCH_ADDED
                            : replaced                        ? KDA_BATCH_CHANGED
                                                              : KDA_BATCH_UNCHANGED);
    }
  }
  if (flags & KLU_FOUND_NO_PREFETCH) {
    record->state |= KDA_RECORD_NO_PREFETCH;
  } else {
    record->state &= ~KDA_RECORD_NO_PREFETCH;
  }
  return hr;
}

HRESULT CKluVirtualFolder::EndBatch(Batch* batch, uint32_t flags) {
  HRESULT result = S_FALSE;
  if (batch->changes > 0) {
    if (!(flags & KLU_UPDATE_KEEP_ORDER)) SortList();
    result = ApplyBatch(*batch);
  }
  delete batch;
  batchOpen_ = 0;
  return result;
}

HRESULT CKluVirtualFolder::ApplyBatch(Batch& batch) {
  bool changed = false;
  bool addedOrChanged = false;
  std::vector<KdaFolderItemRecord*> order;
  for (auto* node = items_.First(); node; node = items_.Next(node)) {
    KdaFolderItemRecord* record = node->value;
    const uint32_t state = record->BatchState();
    if (state == KDA_BATCH_REMOVED) record->state |= KDA_RECORD_PENDING;
    if (state == KDA_BATCH_ADDED || state == KDA_BATCH_CHANGED) {
      record->state &= ~KDA_RECORD_PENDING;
      addedOrChanged = true;
    }
    changed = changed || state != KDA_BATCH_UNCHANGED;
    order.push_back(record);
  }
  std::vector<KdaFolderItemRecord*> renames;
  if (batch.renamed && batch.renameTarget) {
    KdaFolderItemRecord* target = Lookup(batch, batch.renameTarget.Get());
    if (target == batch.renamed && target->BatchState() == KDA_BATCH_CHANGED) {
      renames = {target};
    } else if (target && batch.renamed->BatchState() == KDA_BATCH_REMOVED &&
               target->BatchState() == KDA_BATCH_ADDED) {
      renames = {batch.renamed, target};
    }
    for (KdaFolderItemRecord* record : renames) record->state |= KDA_RECORD_RENAME;
  }
  items_.BeginWalk();
  for (KdaFolderItemRecord* record : order) {
    if (std::find(renames.begin(), renames.end(), record) == renames.end()) Deliver(record);
  }
  for (KdaFolderItemRecord* record : renames) Deliver(record);
  items_.EndWalk();
  if (addedOrChanged) NotifyFolder(KDA_FOLDER_ORDER_CHANGED);
  if (changed) NotifyFolder(KDA_FOLDER_CONTENT_CHANGED);
  return changed ? S_OK : S_FALSE;
}

void CKluVirtualFolder::Deliver(KdaFolderItemRecord* record) {
  if (record->Retired()) return;
  uint32_t hidden = 0;
  if (record->item) record->item->TestFlags(KDA_ITEM_HIDDEN, &hidden);
  const bool quiet = (hidden & KDA_ITEM_HIDDEN) || (record->state & (KDA_RECORD_SHOWN | KDA_RECORD_HIDDEN));
  const uint32_t state = record->BatchState();
  if (state == KDA_BATCH_REMOVED) {
    if (!(record->state & KDA_RECORD_NEW)) {
      if (!quiet) NotifyItem(KDA_FOLDER_ITEM_REMOVED, record);
      RunRemovalSteps(record);
    }
  } else if (state == KDA_BATCH_ADDED) {
    if (!quiet) NotifyItem(KDA_FOLDER_ITEM_ADDED, record);
    RequestBackgroundThumbnail(record);
  } else if (state == KDA_BATCH_CHANGED) {
    ReloadThumbnail(record);
    if (!quiet) NotifyItem(KDA_FOLDER_ITEM_CHANGED, record);
    RequestBackgroundThumbnail(record);
  }
  if (record->state & KDA_RECORD_SHOWN) {
    NotifyItem(KDA_FOLDER_ITEM_ADDED, record);
    RequestBackgroundThumbnail(record);
  } else if (record->state & KDA_RECORD_HIDDEN) {
    record->state &= ~KDA_RECORD_PURGE_CACHE;
    NotifyItem(KDA_FOLDER_ITEM_REMOVED, record);
    RunRemovalSteps(record);
  }
  if (state != KDA_BATCH_REMOVED) {
    record->state &= ~KDA_RECORD_BATCH_STATES;
  } else {
    Retire(record);
  }
}

void CKluVirtualFolder::Retire(KdaFolderItemRecord* record) {
  items_.Remove(std::exchange(record->node, nullptr));
  ReleaseContent(record);
  record->state = KDA_RECORD_RETIRED;
}

void CKluVirtualFolder::RegisterLinkTarget(KdaFolderItemRecord* record) {
  if (!linkTracking_ || !record->item || record->linkCookie) return;
  uint32_t flags = 0;
  record->item->TestFlags(KDA_ITEM_LINK | KDA_ITEM_ZOMBIE, &flags);
  if ((flags & (KDA_ITEM_LINK | KDA_ITEM_ZOMBIE)) != KDA_ITEM_LINK) return;
  kp::ComPtr<IKluPath> path;
  wchar_t target[MAX_PATH] = {};
  BOOL isFile = 0;
  if (FAILED(record->item->GetPath(path.Put())) || FAILED(record->item->GetTargetPath(target, MAX_PATH, &isFile)) ||
      !target[0]) {
    return;
  }
  kp::ComPtr<IKluPath> targetPath;
  if (SUCCEEDED(KluCreateShellPathFromPath(target, targetPath.Put()))) {
    linkTracking_->RegisterLink(path.Get(), targetPath.Get(), &record->linkCookie);
  }
}

void CKluVirtualFolder::ReleaseContent(KdaFolderItemRecord* record) {
  if (record->linkCookie && linkTracking_) linkTracking_->UnregisterLink(std::exchange(record->linkCookie, 0));
  record->sortBuffer.reset();
  record->sortValue = InfoItemDetails{};
  record->item.Reset();
  record->key = 0;
  if (record->thumbnail) KIMDeleteImage(std::exchange(record->thumbnail, 0));
}

void CKluVirtualFolder::RunRemovalSteps(KdaFolderItemRecord* record) {
  if (record->selection) Deselect(record);
  RemoveItemData(record, nullptr);
  if (record->changedEntry) selectionChanged_.Remove(std::exchange(record->changedEntry, nullptr));
  if (record->Retired()) return;
  if (record->visible) MakeInvisible(record);
  if (!record->visible && record->request) KdaNotifyCancelOperation(TakeRequest(record));
  IKluCacheManager* cache = KdaContextCacheManager(context_);
  if (!(record->state & KDA_RECORD_PURGE_CACHE) || !cache || !record->item) return;
  wchar_t target[MAX_PATH] = {};
  BOOL isFile = 0;
  uint32_t link = 0;
  record->item->TestFlags(KDA_ITEM_LINK, &link);
  if (record->item->GetTargetPath(target, MAX_PATH, &isFile) == S_OK && target[0] && !(link & KDA_ITEM_LINK)) {
    cache->Remove(target);
  }
}

void CKluVirtualFolder::ReleaseSourceOnThread(IKluFolderSource* source) {
  try {
    std::thread([source] { source->Release(); }).detach();
  } catch (...) {
    source->Release();
  }
}

// ---- The updater ----

HRESULT CKluVirtualFolder::XUpdater::BeginUpdate(KluUpdateBatch** batch) {
  if (batch) *batch = nullptr;
  if (const HRESULT hr = folder_->CheckThread(); FAILED(hr)) return hr;
  if (!batch) return E_INVALIDARG;
  if (folder_->batchOpen_) return E_UNEXPECTED;
  Batch* made = nullptr;
  if (const HRESULT hr = folder_->BeginBatch(&made); FAILED(hr)) return hr;
  *batch = reinterpret_cast<KluUpdateBatch*>(made);
  return S_OK;
}

HRESULT CKluVirtualFolder::XUpdater::EndUpdate(KluUpdateBatch* batch, uint32_t flags) {
  if (const HRESULT hr = folder_->CheckThread(); FAILED(hr)) return hr;
  if (!batch) return E_INVALIDARG;
  return folder_->EndBatch(BatchOf(batch), flags);
}

HRESULT CKluVirtualFolder::XUpdater::MarkAllRemoved(KluUpdateBatch* batch, void* owner, uint32_t flags) {
  if (const HRESULT hr = folder_->CheckThread(); FAILED(hr)) return hr;
  if (!batch) return E_INVALIDARG;
  Batch& open = *BatchOf(batch);
  ++open.changes;
  for (auto* node = folder_->items_.First(); node; node = folder_->items_.Next(node)) {
    KdaFolderItemRecord* record = node->value;
    if (owner && record->owner != owner) continue;
    record->SetBatchState(KDA_BATCH_REMOVED);
    if (flags & KLU_UPDATE_PURGE_CACHE) record->state |= KDA_RECORD_PURGE_CACHE;
    ++open.marked;
  }
  return S_OK;
}

HRESULT CKluVirtualFolder::XUpdater::ItemFound(KluUpdateBatch* batch, IKluPath* path, void* owner, uint32_t flags) {
  if (const HRESULT hr = folder_->CheckThread(); FAILED(hr)) return hr;
  if (!batch || !path) return E_INVALIDARG;
  Batch& open = *BatchOf(batch);
  ++open.changes;
  const uint64_t key = KeyOf(path);
  KdaFolderItemRecord* record = folder_->Lookup(open, path, key);
  if (!record) return folder_->AddRecord(open, path, key, owner, flags);
  return folder_->ReconcileRecord(open, record, path, owner, flags);
}

HRESULT CKluVirtualFolder::XUpdater::ExpectFound(KluUpdateBatch* batch, size_t count) {
  if (const HRESULT hr = folder_->CheckThread(); FAILED(hr)) return hr;
  if (!batch) return E_INVALIDARG;
  Batch& open = *BatchOf(batch);
  // The reports are taken to name the records marked removed again, and new ones besides.
  open.newRecordsExpected = count - std::min(open.marked, count);
  try {
    open.locations.Reserve(open.locations.Count() + open.newRecordsExpected);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CKluVirtualFolder::XUpdater::ItemChanged(KluUpdateBatch* batch, IKluPath* path, void* owner,
                                                 uint32_t flags) {
  if (const HRESULT hr = folder_->CheckThread(); FAILED(hr)) return hr;
  if (!batch || !path) return E_INVALIDARG;
  Batch& open = *BatchOf(batch);
  ++open.changes;
  KdaFolderItemRecord* record = folder_->Lookup(open, path);
  if (!record) return S_FALSE;
  return folder_->ReconcileRecord(open, record, path, owner, flags);
}

HRESULT CKluVirtualFolder::XUpdater::ItemRemoved(KluUpdateBatch* batch, IKluPath* oldPath, IKluPath* newPath,
                                                 uint32_t flags) {
  if (const HRESULT hr = folder_->CheckThread(); FAILED(hr)) return hr;
  if (!batch || !oldPath) return E_INVALIDARG;
  Batch& open = *BatchOf(batch);
  ++open.changes;
  KdaFolderItemRecord* record = folder_->Lookup(open, oldPath);
  if (!record) return S_FALSE;
  // Only the batch state changes: an item new in this batch stays marked new, so that it is
  // never announced.
  record->SetBatchState(KDA_BATCH_REMOVED);
  if (flags & KLU_UPDATE_PURGE_CACHE) record->state |= KDA_RECORD_PURGE_CACHE;
  if (newPath) {
    if (open.firstRename) {
      open.renamed = record;
      open.renameTarget = kp::ComPtr<IKluPath>(newPath);
      open.firstRename = false;
    } else {
      open.renamed = nullptr;
      open.renameTarget.Reset();
    }
  }
  return S_OK;
}
