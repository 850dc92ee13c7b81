// SPDX-License-Identifier: GPL-3.0-or-later
// Journal-fed folder sources: the shared bases that turn a directory-change monitor's
// records into a folder's updates, and that collect the paths a worker thread finds.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "kba/directory_monitor.h"
#include "kba/media/folder_source.h"
#include "platform/com/unknown.h"
#include "platform/win/process.h"

// Flags of OpenMonitor.
constexpr uint32_t KLU_SOURCE_CHANGE_FINDS = 0x1;  // a change adds a path the folder does not have
constexpr uint32_t KLU_SOURCE_VOLUME_ROOTS = 0x2;  // only changes of volume roots are taken

// Tells the folder, when its updater takes such hints, that about `count` ItemFound reports
// follow in the open batch; whether it could make the room changes nothing for the source.
void KluExpectFound(IKluFolderUpdater* updater, KluUpdateBatch* batch, size_t count);

// Reports the changes that its monitor sees to the folder: removals, additions, refreshes and
// renames of items, a full listing when changes were lost, and a refresh of an image whose
// side file changed.
class CKluFolderSource_JournalBase : public COrvUnknown<IKluFolderSource, IID_IKluFolderSource> {
 public:
  CKluFolderSource_JournalBase() = default;
  ~CKluFolderSource_JournalBase() override;

  BOOL IsComplete() override { return 1; }
  HRESULT CheckForChanges(IKluFolderUpdater* updater, IKdaFilter* filter, int32_t sortMode) override;
  HRESULT GetSearchEngine(REFIID iid, void** engine) override;
  BOOL ReleaseIsQuick() override { return 1; }

  // Closes any monitor the source had and monitors the path (see KluJournalOpenMonitor);
  // flags are the KLU_SOURCE_ flags.
  HRESULT OpenMonitor(const wchar_t* path, uint32_t flags);

 private:
  struct Batch;
  // The path object of one part of a change, noting the images whose side file it is.
  kp::ComPtr<IKluPath> PathOf(const wchar_t* scheme, const wchar_t* path, bool mayBeGone, Batch& batch);
  void Apply(const tagKluJournalChange& change, Batch& batch);
  // Refreshes the images whose side files changed, unless the batch reported them itself.
  void RefreshOwners(Batch& batch);
  HRESULT ReportLocationGone(IKluFolderUpdater* updater);

  KluJournalMonitor* monitor_ = nullptr;
  uint32_t source_flags_ = 0;
  BOOL cdrom_ = 0;
};

// A source whose paths a worker thread adds while the folder keeps polling: the worker pushes
// them on a lock-free stack, and the folder's thread takes them over in batches.
class CKluFolderSource_ThreadSafePathList : public CKluFolderSource_JournalBase {
 public:
  CKluFolderSource_ThreadSafePathList() = default;
  // Stops a running worker and releases every path.
  ~CKluFolderSource_ThreadSafePathList() override;

  BOOL IsComplete() override;
  HRESULT CheckForChanges(IKluFolderUpdater* updater, IKdaFilter* filter, int32_t sortMode) override;
  // Lists every path again, after MarkAllRemoved; while the worker runs and a full listing
  // has been delivered since its start, only the paths that came since.
  HRESULT Enumerate(IKluFolderUpdater* updater, IKdaFilter* filter, int32_t sortMode) override;

  // From any thread: queues the path (with a reference) for the folder.
  HRESULT AddPath(IKluPath* path);
  // The same, taking over the caller's reference, which goes whatever the result.
  HRESULT AddPath(kp::ComPtr<IKluPath>&& path);
  // From any thread: queues a run of paths, numbered one after another, taking over the
  // references, which go whatever the result; the vector is left empty. A worker that finds
  // many paths hands them on in runs, so that the folder takes over one entry per run.
  HRESULT AddPaths(std::vector<kp::ComPtr<IKluPath>>&& paths);
  // From any thread: queues the path with its item (made with the creation flags), so that
  // the folder need not make it again; without an item the path alone.
  HRESULT AddItem(IKluPath* path, int32_t creationFlags, IKdaItem* item);
  // Starts the worker: E_UNEXPECTED while a thread handle exists. Releases the paths of the
  // list and numbers new paths from the start.
  HRESULT StartThread(LPTHREAD_START_ROUTINE procedure, void* argument, int priority);
  // Asks the worker to stop and waits for it: S_FALSE when there is none.
  HRESULT StopThread();
  // For the worker between its steps: 1 until it is asked to stop, then 0; E_UNEXPECTED
  // without a thread. Reads a flag only, so that the worker may ask at every step.
  HRESULT ShouldContinue();
  // Nonzero when there is no worker or its procedure has returned; reads a flag only, so that
  // a folder polling it does not hold up the worker.
  BOOL IsThreadIdle();
  // Releases the paths of the list; the next listing tells the folder. S_FALSE when empty.
  HRESULT Clear();
  // The flags of the listings: of MarkAllRemoved, of each ItemFound and of EndUpdate. The
  // updater's BeginUpdate takes none, so the first flag has no use yet.
  void SetBatchFlags(uint32_t beginFlags, uint32_t markFlags, uint32_t foundFlags, uint32_t endFlags);
  // Takes over the queued paths, at most every 350 ms unless forced; 1 when any came.
  BOOL MergePending(BOOL force);

 private:
  struct PendingPaths {
    PendingPaths* next;
    uint32_t first;  // the number of the first path; the others follow it
    std::vector<kp::ComPtr<IKluPath>> paths;
  };
  // Reports the paths from `first` on in one batch, after MarkAllRemoved when `relist`.
  HRESULT Deliver(IKluFolderUpdater* updater, size_t first, bool relist);
  void ReleaseList();
  // The worker thread: runs the procedure, then marks the worker finished as its last act.
  static DWORD RunWorker(void* source);

  // The workers' pushes sit on a cache line of their own: the folder's thread reads the fields
  // below while it waits, and sharing their line would stall every push.
  alignas(64) std::atomic<PendingPaths*> pending_{nullptr};
  std::atomic<uint32_t> sequence_{0};
  alignas(64) DWORD last_merge_ = 0;
  std::vector<kp::ComPtr<IKluPath>> paths_;
  size_t delivered_ = 0;
  bool cleared_ = false;
  bool relisted_ = false;  // a full listing reached the folder since the list was released
  HANDLE thread_ = nullptr;
  LPTHREAD_START_ROUTINE procedure_ = nullptr;
  void* argument_ = nullptr;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{true};
  uint32_t mark_flags_ = 0;
  uint32_t found_flags_ = 0;
  uint32_t end_flags_ = 0;
};
