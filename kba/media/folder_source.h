// SPDX-License-Identifier: GPL-3.0-or-later
// The interfaces through which a folder's content reaches it: a location (`IKluPath`), the
// producer of a location's content (`IKluFolderSource`) and the folder's receiver of what a
// source reports (`IKluFolderUpdater`).
#pragma once

#include <cstddef>
#include <cstdint>

#include "kba/folder_items.h"
#include "kba/orv_unknown.h"
#include "platform/com/unknown.h"

struct KluUpdateBatch;  // a batch of reports, interpreted by the updater alone

inline constexpr IID IID_IKluFolderSource = {
    0x841E2283, 0xEFCB, 0x4AAD, {0x91, 0x25, 0x4A, 0xE9, 0x3C, 0x7E, 0x12, 0x07}};
inline constexpr IID IID_IKluFolderUpdater = {
    0xAE476045, 0xFCE6, 0x4721, {0x92, 0xAC, 0x47, 0x26, 0xE9, 0xD6, 0x37, 0xF0}};

// Flags of EndUpdate: the items are not re-sorted.
constexpr uint32_t KLU_UPDATE_KEEP_ORDER = 0x2;
// Flags of ItemFound: the folder loads the item's thumbnail only once it is shown, not ahead.
constexpr uint32_t KLU_FOUND_NO_PREFETCH = 0x1;
// Flags of ItemRemoved and MarkAllRemoved: a removed item's entries leave the disk cache.
constexpr uint32_t KLU_UPDATE_PURGE_CACHE = 0x4;

// The receiver of a source's reports, in batches. The owner identifies the reporting source.
struct IKluFolderUpdater : IUnknown {
  // Opens a batch; E_UNEXPECTED while another batch of the folder is open.
  virtual HRESULT BeginUpdate(KluUpdateBatch** batch) = 0;
  // Applies and closes the batch: S_OK when items were added, changed or removed, else S_FALSE.
  virtual HRESULT EndUpdate(KluUpdateBatch* batch, uint32_t flags) = 0;
  // Every item of the owner (every item for null) counts as removed unless reported again.
  virtual HRESULT MarkAllRemoved(KluUpdateBatch* batch, void* owner, uint32_t flags) = 0;
  // The location exists: a new item is added, a known one confirmed and refreshed.
  virtual HRESULT ItemFound(KluUpdateBatch* batch, IKluPath* path, void* owner, uint32_t flags) = 0;
  // A known item changed; S_FALSE when the location is not in the folder.
  virtual HRESULT ItemChanged(KluUpdateBatch* batch, IKluPath* path, void* owner, uint32_t flags) = 0;
  // The item at the old path is gone; with a new path, the first half of a rename whose second
  // half is an ItemFound of the new path in the same batch.
  virtual HRESULT ItemRemoved(KluUpdateBatch* batch, IKluPath* oldPath, IKluPath* newPath, uint32_t flags) = 0;

 protected:
  ~IKluFolderUpdater() = default;
};

// A folder's updater answers this one as well, inside the library only: a source that knows
// how many reports a batch will carry says so before it makes them, and the folder sizes its
// tables for them at once instead of growing them report by report. Only a hint: a batch may
// carry fewer or more.
inline constexpr IID IID_IKluBatchSizing = {
    0xB220CD5A, 0x5576, 0x4322, {0x80, 0x5A, 0xB1, 0x47, 0x84, 0x4D, 0x47, 0xF8}};

struct IKluBatchSizing : IUnknown {
  // About `count` ItemFound reports follow in the open batch; E_OUTOFMEMORY when the room
  // cannot be made, which changes nothing else.
  virtual HRESULT ExpectFound(KluUpdateBatch* batch, size_t count) = 0;

 protected:
  ~IKluBatchSizing() = default;
};

// The producer of a folder's content.
struct IKluFolderSource : IUnknown {
  // 1 when everything is delivered and no background work runs, 0 while busy.
  virtual BOOL IsComplete() = 0;
  // Reports the changes since the last call in one batch: S_FALSE when there was nothing to
  // do, 0xE0000489 when the location is gone.
  virtual HRESULT CheckForChanges(IKluFolderUpdater* updater, IKdaFilter* filter, int32_t sortMode) = 0;
  // Lists the whole content again.
  virtual HRESULT Enumerate(IKluFolderUpdater* updater, IKdaFilter* filter, int32_t sortMode) = 0;
  virtual HRESULT GetSearchEngine(REFIID iid, void** engine) = 0;
  // Nonzero when releasing the source does not wait for background work.
  virtual BOOL ReleaseIsQuick() = 0;

 protected:
  ~IKluFolderSource() = default;
};
