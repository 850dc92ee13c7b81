// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/journal_source.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "kba/media/directory_monitor_changes.h"
#include "kba/media/image_side_files.h"
#include "kba/media/prebinded_path.h"
#include "kba/folder_items.h"
#include "platform/win/clock.h"
#include "platform/win/sync.h"
#include "platform/win/volumes.h"

namespace {

constexpr DWORD kMergeInterval = 350;
constexpr size_t kPathCapacity = 260;

// A volume root: the path names the mount point of its own volume.
bool IsVolumeRoot(const wchar_t* path) {
  wchar_t root[kPathCapacity];
  if (!GetVolumePathNameW(path, root, kPathCapacity)) return false;
  std::wstring given(path);
  if (given.empty() || given.back() != L'/') given += L'/';
  return given == root;
}

// Opens a batch; the updater's refusal is the caller's answer.
HRESULT Begin(IKluFolderUpdater* updater, KluUpdateBatch** batch) {
  *batch = nullptr;
  return updater->BeginUpdate(batch);
}

}  // namespace

// What one change check collects besides its updater calls.
struct CKluFolderSource_JournalBase::Batch {
  IKluFolderUpdater* updater;
  KluUpdateBatch* handle;
  KdaSideFileList owners;           // images whose side files changed
  std::vector<std::wstring> paths;  // the files this batch reported itself
};

CKluFolderSource_JournalBase::~CKluFolderSource_JournalBase() { KluJournalCloseMonitor(monitor_); }

HRESULT CKluFolderSource_JournalBase::GetSearchEngine(REFIID, void** engine) {
  if (engine) *engine = nullptr;
  return E_NOINTERFACE;
}

HRESULT CKluFolderSource_JournalBase::OpenMonitor(const wchar_t* path, uint32_t flags) {
  KluJournalCloseMonitor(std::exchange(monitor_, nullptr));
  cdrom_ = path && *path && IsVolumeRoot(path) && GetDriveTypeW(path) == DRIVE_CDROM;
  source_flags_ = flags;
  return KluJournalOpenMonitor(path, &monitor_, 0);
}

HRESULT CKluFolderSource_JournalBase::CheckForChanges(IKluFolderUpdater* updater, IKdaFilter* filter,
                                                      int32_t sortMode) {
  if (!updater) return E_INVALIDARG;
  if (!monitor_) return S_FALSE;
  try {
    std::vector<tagKluJournalChange> changes;
    const HRESULT status = KluJournalReadMonitorChanges(monitor_, &changes);
    if (status == KLU_E_RESCAN) return Enumerate(updater, filter, sortMode);
    if (status == KLU_E_LOCATION_GONE) return ReportLocationGone(updater);
    if (status != S_OK || changes.empty()) return status;
    Batch batch{updater, nullptr, {}, {}};
    const HRESULT begun = Begin(updater, &batch.handle);
    if (FAILED(begun)) return begun;
    for (const tagKluJournalChange& change : changes) Apply(change, batch);
    RefreshOwners(batch);
    return updater->EndUpdate(batch.handle, 0);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// A disc taken out of a drive whose root is shown empties the folder.
HRESULT CKluFolderSource_JournalBase::ReportLocationGone(IKluFolderUpdater* updater) {
  if (!cdrom_) return KLU_E_LOCATION_GONE;
  KluUpdateBatch* batch = nullptr;
  const HRESULT begun = Begin(updater, &batch);
  if (FAILED(begun)) return begun;
  updater->MarkAllRemoved(batch, this, 0);
  return updater->EndUpdate(batch, 0);
}

kp::ComPtr<IKluPath> CKluFolderSource_JournalBase::PathOf(const wchar_t* scheme, const wchar_t* path, bool mayBeGone,
                                                          Batch& batch) {
  if (!EqualNoCase(scheme, L"file://")) return nullptr;
  if ((source_flags_ & KLU_SOURCE_VOLUME_ROOTS) && !IsVolumeRoot(path)) return nullptr;
  KdaCollectSideFileOwners(path, &batch.owners, mayBeGone);
  // A path too long for a path object is skipped: a cut path would name another file.
  kp::ComPtr<IKluPath> object;
  if (FAILED(KluCreateShellPathFromPath(path, object.Put()))) return nullptr;
  return object;
}

void CKluFolderSource_JournalBase::Apply(const tagKluJournalChange& change, Batch& batch) {
  const bool renamed = change.kind == KLU_CHANGE_RENAMED;
  const bool removed = renamed || change.kind == KLU_CHANGE_REMOVED;
  const kp::ComPtr<IKluPath> path = PathOf(change.scheme, change.path, removed, batch);
  const kp::ComPtr<IKluPath> new_path = renamed ? PathOf(change.newScheme, change.newPath, false, batch) : nullptr;
  const wchar_t* reported = renamed ? change.newPath : change.path;
  if (EqualNoCase(renamed ? change.newScheme : change.scheme, L"file://")) batch.paths.emplace_back(reported);
  IKluFolderUpdater* updater = batch.updater;
  switch (change.kind) {
    case KLU_CHANGE_REMOVED:
      if (path) updater->ItemRemoved(batch.handle, path.Get(), nullptr, KLU_UPDATE_PURGE_CACHE);
      break;
    case KLU_CHANGE_CHANGED:
      if (path && (source_flags_ & KLU_SOURCE_CHANGE_FINDS)) updater->ItemFound(batch.handle, path.Get(), this, 0);
      if (path && !(source_flags_ & KLU_SOURCE_CHANGE_FINDS)) updater->ItemChanged(batch.handle, path.Get(), this, 0);
      break;
    case KLU_CHANGE_RENAMED:
      if (path) updater->ItemRemoved(batch.handle, path.Get(), new_path.Get(), KLU_UPDATE_PURGE_CACHE);
      if (new_path) updater->ItemFound(batch.handle, new_path.Get(), this, 0);
      break;
    default:
      if (path) updater->ItemChanged(batch.handle, path.Get(), this, 0);
      break;
  }
}

void CKluFolderSource_JournalBase::RefreshOwners(Batch& batch) {
  RemoveDuplicateSideFiles(&batch.owners);
  for (const KdaSideFileEntry& owner : batch.owners.entries) {
    const bool reported = std::any_of(batch.paths.begin(), batch.paths.end(),
                                      [&](const std::wstring& path) { return EqualNoCase(path, owner.path); });
    kp::ComPtr<IKluPath> object;
    if (reported || FAILED(KluCreateShellPathFromPath(owner.path.c_str(), object.Put()))) continue;
    batch.updater->ItemChanged(batch.handle, object.Get(), this, 0);
  }
  FreeSideFileEntries(&batch.owners);
}

CKluFolderSource_ThreadSafePathList::~CKluFolderSource_ThreadSafePathList() {
  StopThread();
  for (PendingPaths* entry = pending_.exchange(nullptr); entry;) {
    const std::unique_ptr<PendingPaths> owned(entry);
    entry = entry->next;
  }
}

HRESULT CKluFolderSource_ThreadSafePathList::AddItem(IKluPath* path, int32_t creationFlags, IKdaItem* item) {
  if (!item) return AddPath(path);
  kp::ComPtr<IKluPath> carrying;
  if (const HRESULT hr = CreatePreBindedItemPath(path, creationFlags, item, carrying.Put()); FAILED(hr)) return hr;
  return AddPath(carrying.Get());
}

HRESULT CKluFolderSource_ThreadSafePathList::AddPath(IKluPath* path) { return AddPath(kp::ComPtr<IKluPath>(path)); }

HRESULT CKluFolderSource_ThreadSafePathList::AddPath(kp::ComPtr<IKluPath>&& path) {
  if (!path) return E_INVALIDARG;
  std::vector<kp::ComPtr<IKluPath>> one;
  try {
    one.push_back(std::move(path));
  } catch (const std::bad_alloc&) {
    path = nullptr;
    return E_OUTOFMEMORY;
  }
  return AddPaths(std::move(one));
}

HRESULT CKluFolderSource_ThreadSafePathList::AddPaths(std::vector<kp::ComPtr<IKluPath>>&& paths) {
  std::vector<kp::ComPtr<IKluPath>> taken = std::move(paths);
  paths.clear();
  if (taken.empty() || std::any_of(taken.begin(), taken.end(), [](const auto& path) { return !path; })) {
    return E_INVALIDARG;
  }
  const auto count = static_cast<uint32_t>(taken.size());
  auto* entry = new (std::nothrow) PendingPaths{nullptr, 0, std::move(taken)};
  if (!entry) return E_OUTOFMEMORY;
  entry->first = sequence_.fetch_add(count) + 1;
  entry->next = pending_.load(std::memory_order_relaxed);
  while (!pending_.compare_exchange_weak(entry->next, entry, std::memory_order_release, std::memory_order_relaxed)) {
  }
  return S_OK;
}

HRESULT CKluFolderSource_ThreadSafePathList::StartThread(LPTHREAD_START_ROUTINE procedure, void* argument,
                                                         int priority) {
  if (thread_) return E_UNEXPECTED;
  ReleaseList();
  sequence_ = 0;
  procedure_ = procedure;
  argument_ = argument;
  stop_ = false;
  finished_ = false;
  // Suspended until the handle is kept, so that the worker's first ShouldContinue finds it.
  thread_ = CreateThread(nullptr, 0, &CKluFolderSource_ThreadSafePathList::RunWorker, this, CREATE_SUSPENDED, nullptr);
  if (!thread_) {
    finished_ = true;
    return E_FAIL;
  }
  SetThreadPriority(thread_, priority);
  ResumeThread(thread_);
  return S_OK;
}

DWORD CKluFolderSource_ThreadSafePathList::RunWorker(void* argument) {
  auto* source = static_cast<CKluFolderSource_ThreadSafePathList*>(argument);
  const DWORD result = source->procedure_(source->argument_);
  source->finished_.store(true, std::memory_order_release);
  return result;
}

HRESULT CKluFolderSource_ThreadSafePathList::StopThread() {
  if (!thread_) return S_FALSE;
  stop_.store(true, std::memory_order_relaxed);
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(std::exchange(thread_, nullptr));
  return S_OK;
}

HRESULT CKluFolderSource_ThreadSafePathList::ShouldContinue() {
  if (!thread_) return E_UNEXPECTED;
  return stop_.load(std::memory_order_relaxed) ? 0 : 1;
}

BOOL CKluFolderSource_ThreadSafePathList::IsThreadIdle() {
  return !thread_ || finished_.load(std::memory_order_acquire);
}

HRESULT CKluFolderSource_ThreadSafePathList::Clear() {
  if (paths_.empty()) return S_FALSE;
  cleared_ = true;
  ReleaseList();
  return S_OK;
}

void CKluFolderSource_ThreadSafePathList::ReleaseList() {
  while (!paths_.empty()) paths_.pop_back();
  delivered_ = 0;
  relisted_ = false;
}

void CKluFolderSource_ThreadSafePathList::SetBatchFlags(uint32_t, uint32_t markFlags, uint32_t foundFlags,
                                                        uint32_t endFlags) {
  mark_flags_ = markFlags;
  found_flags_ = foundFlags;
  end_flags_ = endFlags;
}

BOOL CKluFolderSource_ThreadSafePathList::MergePending(BOOL force) {
  const DWORD now = GetTickCount();
  if (!force && last_merge_ != 0 && now - last_merge_ <= kMergeInterval) return 0;
  last_merge_ = now ? now : 1;
  std::vector<std::pair<uint32_t, kp::ComPtr<IKluPath>>> taken;
  bool out_of_order = false;
  // The entries come newest first, and so does each run's last path: the runs are taken from
  // their ends, so that the list is reversed as a whole below.
  for (PendingPaths* entry = pending_.exchange(nullptr, std::memory_order_acquire); entry;) {
    const std::unique_ptr<PendingPaths> owned(entry);
    for (size_t at = entry->paths.size(); at-- > 0;) {
      const uint32_t sequence = entry->first + static_cast<uint32_t>(at);
      out_of_order = out_of_order || (!taken.empty() && sequence >= taken.back().first);
      taken.emplace_back(sequence, std::move(entry->paths[at]));
    }
    entry = entry->next;
  }
  // Several workers may push out of order; a list that keeps its order follows the numbers.
  if (out_of_order && (end_flags_ & KLU_UPDATE_KEEP_ORDER)) {
    std::sort(taken.begin(), taken.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  }
  for (auto it = taken.rbegin(); it != taken.rend(); ++it) paths_.push_back(std::move(it->second));
  return !taken.empty();
}

BOOL CKluFolderSource_ThreadSafePathList::IsComplete() {
  if (!IsThreadIdle() || delivered_ < paths_.size()) return 0;
  return !MergePending(TRUE);
}

HRESULT CKluFolderSource_ThreadSafePathList::CheckForChanges(IKluFolderUpdater* updater, IKdaFilter* filter,
                                                             int32_t sortMode) {
  if (!updater) return E_INVALIDARG;
  MergePending(FALSE);
  if (paths_.empty()) return S_FALSE;
  const HRESULT changed = CKluFolderSource_JournalBase::CheckForChanges(updater, filter, sortMode);
  if (FAILED(changed) || delivered_ >= paths_.size()) return changed;
  return Deliver(updater, delivered_, false);
}

HRESULT CKluFolderSource_ThreadSafePathList::Enumerate(IKluFolderUpdater* updater, IKdaFilter*, int32_t) {
  if (!updater) return E_INVALIDARG;
  MergePending(FALSE);
  if (paths_.empty() && !cleared_) return S_FALSE;
  // While the worker still lists, the folder holds what was delivered since the start, just
  // made: only the paths that came since go, and the full listing waits for the worker's end.
  if (!cleared_ && relisted_ && !IsThreadIdle()) {
    return delivered_ < paths_.size() ? Deliver(updater, delivered_, false) : S_FALSE;
  }
  cleared_ = false;
  relisted_ = true;
  return Deliver(updater, 0, true);
}

void KluExpectFound(IKluFolderUpdater* updater, KluUpdateBatch* batch, size_t count) {
  kp::ComPtr<IKluBatchSizing> sizing;
  if (SUCCEEDED(updater->QueryInterface(IID_IKluBatchSizing, sizing.PutVoid()))) sizing->ExpectFound(batch, count);
}

HRESULT CKluFolderSource_ThreadSafePathList::Deliver(IKluFolderUpdater* updater, size_t first, bool relist) {
  KluUpdateBatch* batch = nullptr;
  const HRESULT begun = Begin(updater, &batch);
  if (FAILED(begun)) return begun;
  if (relist) updater->MarkAllRemoved(batch, this, mark_flags_);
  KluExpectFound(updater, batch, paths_.size() - first);
  for (size_t at = first; at < paths_.size(); ++at) updater->ItemFound(batch, paths_[at].Get(), this, found_flags_);
  delivered_ = paths_.size();
  return updater->EndUpdate(batch, end_flags_);
}
