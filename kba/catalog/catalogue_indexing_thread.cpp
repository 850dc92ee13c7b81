// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/catalogue_indexing_thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "kba/catalog/catalogue_database.h"
#include "kba/catalog/catalogue_index.h"
#include "kba/catalog/indexing_delete_queue.h"
#include "kba/directory_monitor.h"
#include "kba/media_context.h"
#include "platform/com/unknown.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

// Runs a low-priority background loop that refreshes the catalogue from journal changes and marked
// paths, answers match requests and retries queued deletions. Callers push onto two lists under
// the process lock, and the loop takes each list whole. ThreadWork holds the loop's own context,
// index and follower mutex, and lives on the thread's stack so that all are taken and released on
// that thread. Stopping first withdraws the record from callers, then joins the thread, then
// empties the lists.
constexpr size_t kLongestPath = 259;
constexpr auto kPassInterval = std::chrono::milliseconds(1000);

template <typename Entry>
class LockFreeList {
 public:
  void Push(Entry* entry) {
    entry->next = head_.load(std::memory_order_relaxed);
    // A failed exchange reloads entry->next with the current head, so the loop needs no body. The
    // release order pairs with the acquire in TakeAll: whoever takes the list sees the entry's
    // fields fully written.
    while (!head_.compare_exchange_weak(entry->next, entry, std::memory_order_release, std::memory_order_relaxed)) {
    }
  }
  // Every entry, newest first.
  Entry* TakeAll() { return head_.exchange(nullptr, std::memory_order_acquire); }

 private:
  std::atomic<Entry*> head_{nullptr};
};

struct WorkEntry {
  WorkEntry* next = nullptr;
  std::wstring path;
};

bool IsFileScheme(const wchar_t* scheme) { return kp::EqualsNoCase(scheme, L"file://"); }

// The release store publishes the result written before it. The owner may free the request as soon
// as it sees 1, so nothing may touch the request afterwards.
void Answer(KluMatchRequest* request) { request->state.store(1, std::memory_order_release); }

}  // namespace

struct KluIndexingThread {
  LockFreeList<WorkEntry> work;
  LockFreeList<KluMatchRequest> requests;
  tagKdaContext* context = nullptr;
  std::thread thread;
  std::mutex mutex;  // guards the two flags
  std::condition_variable signal;
  bool stop = false;
  bool wake = false;

  void Wake() {
    {
      const std::lock_guard hold(mutex);
      wake = true;
    }
    signal.notify_one();
  }
  void Run();
};

namespace {

// The process's indexing thread: marks, requests and deletions go to it. The lock keeps it
// alive while a caller pushes onto its lists.
std::mutex g_process_lock;
// Null while no thread takes work. Stop clears it, and the next Start that finds it null fills it.
KluIndexingThread* g_process_thread = nullptr;

class ThreadWork {
 public:
  explicit ThreadWork(KluIndexingThread& owner) : owner_(owner) {
    if (owner.context) context_ = KdaContextCreate_ThreadTransfer(owner.context);
    if (context_ && KdaContextGetIndex(context_, index_.Put()) != S_OK) index_ = nullptr;
    mutex_ = CreateMutexW(nullptr, FALSE, kKluJournalFollowerMutex);
  }
  // The index is let go before the context it came from is closed, and the mutex is released
  // before its handle goes.
  ~ThreadWork() {
    if (monitor_) KluJournalCloseMonitor(monitor_);
    if (following_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
    index_ = nullptr;
    if (context_) KdaContextClose(context_);
  }

  void FollowJournal() {
    // A thread without an index does not try for the mutex, which leaves the journal to a thread
    // that can use the changes.
    if (!index_) return;
    if (!following_ && mutex_ && TakeFollowerMutex()) {
      following_ = true;
      KluJournalOpenMonitor(nullptr, &monitor_, KLU_MONITOR_SPLIT_RENAMES);
    }
    if (!monitor_) return;
    std::vector<tagKluJournalChange> changes;
    if (KluJournalReadMonitorChanges(monitor_, &changes) != S_OK) return;
    for (const tagKluJournalChange& change : changes) {
      const bool refreshed = change.kind == KLU_CHANGE_REMOVED || change.kind == KLU_CHANGE_CHANGED ||
                             change.kind == KLU_CHANGE_VALIDATE;
      if (refreshed && IsFileScheme(change.scheme)) index_->RefreshFile(context_, change.path);
    }
  }

  void IndexMarked() {
    int written = 0;
    for (WorkEntry* entry = owner_.work.TakeAll(); entry;) {
      WorkEntry* next = entry->next;
      if (index_ && index_->RefreshFile(context_, entry->path.c_str()) == S_OK) ++written;
      // Entries are freed even when there is no index, because TakeAll has already handed over
      // their ownership.
      delete entry;
      entry = next;
    }
    if (written == 0) return;
    // The cast needs the context's index to be a CKluIndex. The merge is skipped for a pass that
    // wrote nothing.
    static_cast<CKluIndex*>(index_.Get())->MergeAfterIndexingPass(written);
  }

  void AnswerRequests() {
    for (KluMatchRequest* request = owner_.requests.TakeAll(); request;) {
      // Read before Answer, since the request may be gone once it is answered.
      KluMatchRequest* next = request->next;
      request->result[0] = request->result[1] = L'\0';
      if (index_) {
        index_->GetMatchOffsets(request->search_text, request->image_id, request->result, std::size(request->result));
      }
      Answer(request);
      request = next;
    }
  }

 private:
  // True when this thread now holds the follower mutex: also when the process that held it
  // ended without letting it go, whose place this thread then takes.
  bool TakeFollowerMutex() {
    const DWORD taken = WaitForSingleObject(mutex_, 0);
    return taken == WAIT_OBJECT_0 || taken == WAIT_ABANDONED;
  }

  KluIndexingThread& owner_;
  tagKdaContext* context_ = nullptr;
  kp::ComPtr<IKluIndex> index_;
  HANDLE mutex_ = nullptr;
  bool following_ = false;
  KluJournalMonitor* monitor_ = nullptr;
};

}  // namespace

void KluIndexingThread::Run() {
  // On Linux a thread id given here lowers that one thread and leaves the rest of the process
  // alone.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);  // the lowest priority
  ThreadWork work(*this);
  for (;;) {
    work.FollowJournal();
    work.IndexMarked();
    {
      std::unique_lock hold(mutex);
      // The flags are tested before sleeping, so a wake sent during the work above is not lost.
      // Without one, the next pass starts after 1000 ms.
      signal.wait_for(hold, kPassInterval, [this] { return stop || wake; });
      if (stop) break;
      // Cleared before the requests are taken: a request pushed later sets the flag again and
      // shortens the next wait.
      wake = false;
    }
    work.AnswerRequests();
    KluIndexingDeleteQueuedFiles();
  }
}

HRESULT KluIndexingThreadStart(KluIndexingThread** handle, tagKdaContext* context) {
  if (!handle) return E_INVALIDARG;
  *handle = nullptr;
  auto* record = new (std::nothrow) KluIndexingThread();
  if (!record) return E_OUTOFMEMORY;
  // Set before the thread starts, because the new thread reads it. The context must stay valid
  // until that thread has made its own from it.
  record->context = context;
  try {
    record->thread = std::thread([record] { record->Run(); });
  } catch (const std::system_error&) {
    delete record;
    return E_FAIL;
  }
  *handle = record;
  const std::lock_guard hold(g_process_lock);
  if (!g_process_thread) {
    g_process_thread = record;
    KluIndexingDeleteQueueStart();
  }
  return S_OK;
}

HRESULT KluIndexingThreadStop(KluIndexingThread* handle) {
  if (!handle) return E_INVALIDARG;
  bool was_process_thread = false;
  {
    const std::lock_guard hold(g_process_lock);
    if (g_process_thread == handle) {
      // Callers push while holding this lock, so once it is released no new entry can reach the
      // lists of this record.
      g_process_thread = nullptr;
      was_process_thread = true;
    }
  }
  {
    const std::lock_guard hold(handle->mutex);
    handle->stop = true;
  }
  handle->signal.notify_one();
  // After the join nobody else uses the lists, and the leftovers below can be emptied without
  // racing the loop.
  handle->thread.join();
  for (WorkEntry* entry = handle->work.TakeAll(); entry;) {
    WorkEntry* next = entry->next;
    delete entry;
    entry = next;
  }
  // Requests left now would wait for ever: they get an empty answer.
  for (KluMatchRequest* request = handle->requests.TakeAll(); request;) {
    KluMatchRequest* next = request->next;
    request->result[0] = request->result[1] = L'\0';
    Answer(request);
    request = next;
  }
  if (was_process_thread) KluIndexingDeleteQueueStop();
  delete handle;
  return S_OK;
}

HRESULT KluIndexingThreadMarkPath(const wchar_t* path) {
  if (!path || !path[0]) return E_INVALIDARG;
  const std::lock_guard hold(g_process_lock);
  if (!g_process_thread) return S_FALSE;
  auto* entry = new (std::nothrow) WorkEntry();
  if (!entry) return E_OUTOFMEMORY;
  try {
    // Longer paths are cut: of 300 characters the first 259 are kept.
    entry->path = std::wstring(path).substr(0, kLongestPath);
  } catch (const std::bad_alloc&) {
    delete entry;
    return E_OUTOFMEMORY;
  }
  // There is no wake here. Marks wait for the next pass, so many marks made in a row are handled
  // together.
  g_process_thread->work.Push(entry);
  return S_OK;
}

HRESULT KluQueueMatchRequest(KluMatchRequest* request) {
  if (!request) return E_INVALIDARG;
  const std::lock_guard hold(g_process_lock);
  if (!g_process_thread) return E_UNEXPECTED;
  // Set before the push, which publishes it. On the error returns above the state stays as the
  // caller left it.
  request->state.store(0, std::memory_order_relaxed);
  g_process_thread->requests.Push(request);
  g_process_thread->Wake();
  return S_OK;
}
