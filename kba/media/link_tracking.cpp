// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/link_tracking.h"

#include <map>
#include <memory>
#include <new>
#include <vector>

#include "kba/directory_monitor.h"
#include "kba/media/image_side_files.h"
#include "kba/media/shell_path.h"
#include "kba/orv_unknown.h"
#include "kba/media/walk_list.h"
#include "platform/win/text.h"

namespace {

// Ties link items to their target files and turns folder-monitor events into update reports.
// RegisterLink files a Registration under its target's hash and joins it to a Watch on the
// target's parent folder, which links into the same folder share through a use count.
// ReportChanges walks the watches; for each, ReportWatch reads the monitor, looks changed paths up
// in the registration index and reports into one batch that is opened on demand. Lists and indexes
// hold the same raw pointers, so a record has to leave both before it is deleted.
constexpr int kSplitRenames = KLU_MONITOR_SPLIT_RENAMES;

// One watched folder, shared by the registrations whose targets lie in it.
struct Watch {
  // Number of registrations on this watch; ReleaseWatch closes the monitor when it reaches 0.
  uint32_t uses = 0;
  // Null for targets that give no parent folder; they share one watch, whose monitor is opened
  // without a location.
  kp::ComPtr<IKluPath> folder;
  uint64_t key = 0;
  KluJournalMonitor* monitor = nullptr;
  KdaWalkList<Watch*>::Node* node = nullptr;
};

struct Registration {
  kp::ComPtr<IKluPath> item;
  kp::ComPtr<IKluPath> target;
  uint64_t key = 0;
  Watch* watch = nullptr;
  KdaWalkList<Registration*>::Node* node = nullptr;
};

// A null path hashes to 0, and different paths may share a hash, so the result only narrows a
// search; callers compare the paths themselves afterwards.
uint64_t HashOf(IKluPath* path) {
  uint64_t hash = 0;
  if (path) path->GetHash(&hash);
  return hash;
}

// Takes the entry of the value out of an index.
template <typename T>
void EraseEntry(std::multimap<uint64_t, T*>& index, uint64_t key, T* value) {
  // Several values can sit under one key, so the pointer decides which entry goes; erasing by key
  // would drop the others too.
  const auto [first, last] = index.equal_range(key);
  for (auto it = first; it != last; ++it) {
    if (it->second == value) {
      index.erase(it);
      return;
    }
  }
}

// Only S_OK counts as equal, since S_FALSE is a success code as well. Two nulls match, which lets
// FindWatch find the watch without a folder.
bool Same(IKluPath* a, IKluPath* b) { return (!a && !b) || (a && b && a->IsEqual(b) == S_OK); }

class CKluLinkTrackingService final : public COrvUnknown<IKluLinkTrackingService, IID_IKluLinkTrackingService> {
 public:
  ~CKluLinkTrackingService() override {
    watches_.Clear();
    registrations_.Clear();
  }

  HRESULT RegisterLink(IKluPath* item, IKluPath* target, int64_t* cookie) override;
  HRESULT UnregisterLink(int64_t cookie) override;
  HRESULT ReportChanges(IKluFolderUpdater* updater) override;

 private:
  Watch* FindWatch(IKluPath* folder, uint64_t key);
  HRESULT OpenWatch(IKluPath* folder, Watch** out);
  void ReleaseWatch(Watch* watch);
  // Reports one read of one watch into the shared batch (opened at the first report); an
  // error ends the whole call.
  HRESULT ReportWatch(Watch* watch, IKluFolderUpdater* updater, KluUpdateBatch** batch);

  KdaWalkList<Watch*> watches_;
  std::multimap<uint64_t, Watch*> watchIndex_;
  KdaWalkList<Registration*> registrations_;
  std::multimap<uint64_t, Registration*> registrationIndex_;
};

Watch* CKluLinkTrackingService::FindWatch(IKluPath* folder, uint64_t key) {
  const auto [first, last] = watchIndex_.equal_range(key);
  for (auto it = first; it != last; ++it) {
    if (Same(it->second->folder.Get(), folder)) return it->second;
  }
  return nullptr;
}

HRESULT CKluLinkTrackingService::OpenWatch(IKluPath* folder, Watch** out) {
  const uint64_t key = HashOf(folder);
  if (Watch* found = FindWatch(folder, key)) {
    ++found->uses;
    *out = found;
    return S_OK;
  }
  wchar_t location[MAX_PATH] = {};
  if (folder && FAILED(KluGetPathStringFromShellPathObjHack(folder, location, MAX_PATH))) return E_OUTOFMEMORY;
  auto watch = std::unique_ptr<Watch>(new (std::nothrow) Watch());
  if (!watch) return E_OUTOFMEMORY;
  if (FAILED(KluJournalOpenMonitor(folder ? location : nullptr, &watch->monitor, kSplitRenames))) {
    return E_OUTOFMEMORY;
  }
  watch->uses = 1;
  watch->folder = kp::ComPtr<IKluPath>(folder);
  watch->key = key;
  watch->node = watches_.Append(watch.get());
  // The watch is not in the index yet, so closing the monitor is enough here; unique_ptr frees the
  // record.
  if (!watch->node) {
    KluJournalCloseMonitor(watch->monitor);
    return E_OUTOFMEMORY;
  }
  watchIndex_.emplace(key, watch.get());
  *out = watch.release();
  return S_OK;
}

void CKluLinkTrackingService::ReleaseWatch(Watch* watch) {
  // With two links into one folder uses is 2: dropping the first leaves 1 and the monitor stays
  // open, dropping the second reaches 0 and takes the watch down.
  if (--watch->uses > 0) return;
  EraseEntry(watchIndex_, watch->key, watch);
  watches_.Remove(watch->node);
  KluJournalCloseMonitor(watch->monitor);
  delete watch;
}

HRESULT CKluLinkTrackingService::RegisterLink(IKluPath* item, IKluPath* target, int64_t* cookie) {
  if (cookie) *cookie = 0;
  if (!item || !target || !cookie) return E_INVALIDARG;
  uint64_t key = 0;
  if (const HRESULT hr = target->GetHash(&key); FAILED(hr)) return hr;
  kp::ComPtr<IKluPath> folder;
  // The result is not tested: folder stays null when the target is no shell path or yields no
  // parent, and OpenWatch accepts null.
  if (KluShellPathOf(target)) target->GetParent(folder.Put());
  auto registration = std::unique_ptr<Registration>(new (std::nothrow) Registration());
  if (!registration) return E_OUTOFMEMORY;
  if (FAILED(OpenWatch(folder.Get(), &registration->watch))) return E_OUTOFMEMORY;
  registration->item = kp::ComPtr<IKluPath>(item);
  registration->target = kp::ComPtr<IKluPath>(target);
  registration->key = key;
  registration->node = registrations_.Append(registration.get());
  if (!registration->node) {
    // Gives back the use that OpenWatch counted, which closes the monitor again if this was its
    // first link.
    ReleaseWatch(registration->watch);
    return E_OUTOFMEMORY;
  }
  registrationIndex_.emplace(key, registration.get());
  *cookie = reinterpret_cast<int64_t>(registration.release());
  return S_OK;
}

HRESULT CKluLinkTrackingService::UnregisterLink(int64_t cookie) {
  if (!cookie) return E_INVALIDARG;
  // The cookie is the address of the record itself, so it is valid from RegisterLink until the one
  // UnregisterLink call that deletes the record.
  auto* registration = reinterpret_cast<Registration*>(cookie);
  EraseEntry(registrationIndex_, registration->key, registration);
  registrations_.Remove(registration->node);
  ReleaseWatch(registration->watch);
  delete registration;
  return S_OK;
}

HRESULT CKluLinkTrackingService::ReportWatch(Watch* watch, IKluFolderUpdater* updater, KluUpdateBatch** batch) {
  std::vector<tagKluJournalChange> changes;
  const HRESULT read = KluJournalReadMonitorChanges(watch->monitor, &changes);
  if (read == KLU_E_LOCATION_GONE || read == KLU_E_RESCAN) return KLU_E_RESCAN;
  if (FAILED(read)) return read;
  auto open = [&]() -> HRESULT { return *batch ? S_OK : updater->BeginUpdate(batch); };
  KdaSideFileList owners;
  for (const tagKluJournalChange& change : changes) {
    // The monitor was opened with kSplitRenames, so a rename in one piece is not expected here and
    // ends the call.
    if (change.kind == KLU_CHANGE_RENAMED) return E_UNEXPECTED;
    if (!kp::EqualsNoCase(change.scheme, L"file://")) continue;
    if (change.kind != KLU_CHANGE_REMOVED && change.kind != KLU_CHANGE_CHANGED) continue;
    kp::ComPtr<IKluPath> path;
    if (FAILED(KluCreateShellPathFromPath(change.path, path.Put()))) continue;
    // The hash must be built as in RegisterLink, from GetHash of the path, or the lookup misses.
    // Several links may have the same target, and each of them is reported.
    const auto [first, last] = registrationIndex_.equal_range(HashOf(path.Get()));
    for (auto it = first; it != last; ++it) {
      Registration* registration = it->second;
      if (registration->watch != watch || registration->target->IsEqual(path.Get()) != S_OK) continue;
      // The batch has to be open before owners are collected: the loop further down uses it
      // without another check, relying on a non-empty owner list meaning that a link was reported.
      if (const HRESULT hr = open(); FAILED(hr)) return hr;
      KdaCollectSideFileOwners(change.path, &owners, TRUE);
      if (change.kind == KLU_CHANGE_REMOVED) {
        updater->ItemRemoved(*batch, registration->item.Get(), nullptr, KLU_UPDATE_PURGE_CACHE);
      } else {
        updater->ItemChanged(*batch, registration->item.Get(), nullptr, 0);
      }
    }
  }
  if (owners.entries.empty()) return S_OK;
  // Several changes in one read can lead to the same image, which should be reported once.
  RemoveDuplicateSideFiles(&owners);
  for (const KdaSideFileEntry& owner : owners.entries) {
    kp::ComPtr<IKluPath> path;
    if (SUCCEEDED(KluCreateShellPathFromPath(owner.path.c_str(), path.Put()))) {
      updater->ItemChanged(*batch, path.Get(), this, 0);
    }
  }
  FreeSideFileEntries(&owners);
  return S_OK;
}

HRESULT CKluLinkTrackingService::ReportChanges(IKluFolderUpdater* updater) {
  if (!updater) return E_INVALIDARG;
  KluUpdateBatch* batch = nullptr;
  HRESULT error = S_OK;
  watches_.BeginWalk();
  for (auto* node = watches_.First(); node && SUCCEEDED(error); node = watches_.Next(node)) {
    error = ReportWatch(node->value, updater, &batch);
  }
  watches_.EndWalk();
  // No batch means that no watch had anything to report. An open batch is ended even after an
  // error: if the second of three watches fails, the first one's reports are still closed off, the
  // third is not read, and the error wins over EndUpdate's result.
  if (!batch) return FAILED(error) ? error : S_FALSE;
  const HRESULT ended = updater->EndUpdate(batch, 0);
  return FAILED(error) ? error : ended;
}

}  // namespace

HRESULT KluCreateLinkTrackingService(IKluLinkTrackingService** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  auto* made = new (std::nothrow) CKluLinkTrackingService();
  if (!made) return E_OUTOFMEMORY;
  made->AddRef();
  *out = made;
  return S_OK;
}
