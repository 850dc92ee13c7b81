// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/media_worker.h"

#include <algorithm>
#include <atomic>
#include <list>
#include <memory>
#include <new>
#include <thread>
#include <unordered_map>
#include <vector>

#include "kba/media/cache_manager.h"
#include "kba/media/media_context.h"
#include "kba/media/media_pool.h"
#include "kba/media/notify.h"
#include "kba/runtime.h"
#include "kba/runtime/cross_thread_calls.h"
#include "kba/thread_calls.h"
#include "platform/com/com.h"
#include "platform/win/clock.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"

namespace {

constexpr int kMaxRetries = 10;
constexpr DWORD kRetryGapMs = 300;
constexpr DWORD kStopWaitMs = 30000;
constexpr DWORD kWaitStepMs = 50;
constexpr DWORD kHandshakeStepMs = 100;
constexpr unsigned kMostPoolThreads = 16;

struct Request {
  tagKdaContext* context;
  KdaOperation* operation;
  int priority;
  void* data;
  KdaWorkProc work;
  KdaRequestProc discard;
  KdaRequestProc complete;
  bool anyThread = false;  // the work may run on a pool thread
  int retries = 0;
  DWORD lastAttempt = 0;
  BOOL busy = FALSE;                 // what the last run of the work reported
  std::atomic<bool> cancelled{false};  // withdrawn while on a pool thread
};

// The requests done and waiting for the main thread, in the order they finished; each found by
// its operation in constant time, as a cell drawn takes its own.
class FinishedRequests {
 public:
  bool empty() const { return order_.empty(); }
  void Add(Request* request) { index_[request->operation] = order_.insert(order_.end(), request); }
  Request* TakeFirst() {
    Request* request = order_.front();
    index_.erase(request->operation);
    order_.pop_front();
    return request;
  }
  // The request of the operation, taken out; null when it is not here.
  Request* Take(KdaOperation* operation) {
    const auto found = index_.find(operation);
    if (found == index_.end()) return nullptr;
    Request* request = *found->second;
    order_.erase(found->second);
    index_.erase(found);
    return request;
  }

 private:
  std::list<Request*> order_;
  std::unordered_map<KdaOperation*, std::list<Request*>::iterator> index_;
};

// Owned by the main thread.
struct MainState {
  DWORD mainThread = 0;
  DWORD workerThread = 0;
  HANDLE thread = nullptr;
  HANDLE queueEmpty = nullptr;  // manual reset, signalled while the queue is empty
  FinishedRequests finished;
  std::vector<KdaOperation*> cancelled;
  bool confirmation = false;
};

// Owned by the worker thread.
struct WorkerState {
  bool run = false;
  int pause = 0;
  std::vector<Request*> queue;  // ordered by class, first come first served within one
  KdaOperation* inProgress = nullptr;
  bool cancelled = false;
  bool handshake = false;
  std::unique_ptr<KdaMediaPool> pool;  // made when the first request that may use it comes
  std::vector<Request*> pooled;         // handed to the pool and not back yet
};

MainState g_main;
WorkerState g_worker;
std::atomic<DWORD> g_batch{0};
std::atomic<DWORD> g_lastBatch{0};
std::atomic<HANDLE> g_queueEmpty{nullptr};
// The transfer context of the thread that runs work (the worker or a pool thread), and on a
// pool thread the request whose work it runs.
thread_local tagKdaContext* t_transfer = nullptr;
thread_local Request* t_pooled = nullptr;

// ---- Main thread ----

void FreeRequest(Request* request, KdaRequestProc report) {
  report(request->context, request->operation, request->data);
  KdaOperationFree(request->operation);
  KdaContextRelease(request->context);
  delete request;
}

bool TakeCancelled(KdaOperation* operation) {
  const auto found = std::find(g_main.cancelled.begin(), g_main.cancelled.end(), operation);
  if (found == g_main.cancelled.end()) return false;
  g_main.cancelled.erase(found);
  return true;
}

int FinishOnMain(void* first, void*) {
  auto* request = static_cast<Request*>(first);
  if (TakeCancelled(request->operation)) {
    FreeRequest(request, request->discard);
  } else {
    g_main.finished.Add(request);
  }
  return 0;
}

int DiscardOnMain(void* first, void*) {
  auto* request = static_cast<Request*>(first);
  TakeCancelled(request->operation);
  FreeRequest(request, request->discard);
  return 0;
}

int AbandonOnMain(void* first, void*) {
  auto* request = static_cast<Request*>(first);
  if (!TakeCancelled(request->operation)) KdaNotifyFire(request->operation->notify, KDA_EVENT_ABANDONED, request->operation, nullptr);
  FreeRequest(request, request->discard);
  return 0;
}

int ConfirmOnMain(void*, void*) {
  g_main.confirmation = true;
  tcBreakPC();
  return 0;
}

// ---- Worker thread ----

void PostToMain(TcCallProc proc, Request* request) { tcAsyncCall(g_main.mainThread, proc, request, nullptr); }

void MatchQueueEvent() {
  if (HANDLE event = g_queueEmpty.load()) {
    if (g_worker.queue.empty() && g_worker.pooled.empty()) {
      SetEvent(event);
    } else {
      ResetEvent(event);
    }
  }
}

// Ends the worker's wait for calls when there is queued work, or a handshake that waited for
// the pool, and no further call waits.
void WakeForQueue() {
  const bool due = !g_worker.queue.empty() || (g_worker.handshake && g_worker.pooled.empty());
  if (!tcCallAvaiable(0) && due) tcBreakPC();
  MatchQueueEvent();
}

int QueueOnWorker(void* first, void*) {
  auto* request = static_cast<Request*>(first);
  auto& queue = g_worker.queue;
  const auto before = request->priority >= 3 ? queue.end()
                                             : std::find_if(queue.begin(), queue.end(), [&](const Request* queued) {
                                                 return queued->priority > request->priority;
                                               });
  queue.insert(before, request);
  WakeForQueue();
  return 0;
}

Request* FindByOperation(const std::vector<Request*>& requests, KdaOperation* operation) {
  const auto matches = [&](const Request* request) { return request->operation == operation; };
  const auto found = std::find_if(requests.begin(), requests.end(), matches);
  return found == requests.end() ? nullptr : *found;
}

int CancelOnWorker(void* first, void*) {
  auto* operation = static_cast<KdaOperation*>(first);
  if (g_worker.inProgress == operation) {
    g_worker.cancelled = true;
  } else if (Request* pooled = FindByOperation(g_worker.pooled, operation)) {
    pooled->cancelled = true;
  } else if (Request* queued = FindByOperation(g_worker.queue, operation)) {
    auto& queue = g_worker.queue;
    queue.erase(std::find(queue.begin(), queue.end(), queued));
    PostToMain(DiscardOnMain, queued);
  }
  WakeForQueue();
  return 0;
}

int PauseOnWorker(void* first, void*) {
  g_worker.pause += first ? 1 : -1;
  if (g_worker.pause == 0) WakeForQueue();
  MatchQueueEvent();
  return 0;
}

// The work in progress, on the worker and in the pool, learns that it is cancelled, so that the
// stop waits only for it to reach its next check (its results are discarded with the rest).
int StopOnWorker(void*, void*) {
  g_worker.run = false;
  if (g_worker.inProgress) g_worker.cancelled = true;
  for (Request* pooled : g_worker.pooled) pooled->cancelled = true;
  tcBreakPC();
  return 0;
}

int HandshakeOnWorker(void*, void*) {
  g_worker.handshake = true;
  tcBreakPC();
  return 0;
}

// The calling thread's transfer context for the request's context, made anew when the request
// comes from another context or a newer settings generation.
tagKdaContext* TransferFor(tagKdaContext* context) {
  if (!context) return nullptr;
  tagKdaContext*& transfer = t_transfer;
  if (transfer && (!KdaContextSameOrigin(transfer, context) || !KdaContextSameGeneration(transfer, context))) {
    KdaContextRelease(transfer);
    transfer = nullptr;
  }
  if (!transfer) transfer = KdaContextCreate_ThreadTransfer(context);
  return transfer;
}

void ReleaseTransfer() {
  if (t_transfer) KdaContextRelease(std::exchange(t_transfer, nullptr));
}

// Runs the request's work on the calling thread: the worker or a pool thread. A fault in it
// is reported as the media services'.
void RunWork(Request* request) {
  const Kba::ErFaultGuard guard(Kba::EAVMediaServices);
  request->busy = FALSE;
  if (request->work) request->work(TransferFor(request->context), nullptr, request->data, &request->busy);
}

// On the worker once the work ran: posts the result back to the main thread (to be discarded
// when the request was cancelled meanwhile), or queues the request again behind every class
// while its file is busy and it has retries left.
void Settle(Request* request, bool cancelled) {
  bool busy = request->busy != FALSE;
  if (busy && request->retries >= kMaxRetries) {
    busy = false;
    KdaOperationChangeFlags(request->operation, KDA_OPERATION_GAVE_UP, 0);
  }
  if (!busy) {
    PostToMain(cancelled ? DiscardOnMain : FinishOnMain, request);
    return;
  }
  ++request->retries;
  request->lastAttempt = GetTickCount();
  KdaOperationChangeFlags(request->operation, KDA_OPERATION_BUSY_RETRY, 0);
  g_worker.queue.push_back(request);
}

void Serve(Request* request) {
  g_worker.cancelled = false;
  g_worker.inProgress = request->operation;
  RunWork(request);
  const bool cancelled = g_worker.cancelled;
  g_worker.inProgress = nullptr;
  g_worker.cancelled = false;
  Settle(request, cancelled);
}

// ---- Pool threads ----

void BeginPoolThread() { CoInitializeEx(nullptr, 0); }

void EndPoolThread() {
  ReleaseTransfer();
  CoUninitialize();
}

int PooledDoneOnWorker(void* first, void*) {
  auto* request = static_cast<Request*>(first);
  auto& pooled = g_worker.pooled;
  pooled.erase(std::find(pooled.begin(), pooled.end(), request));
  Settle(request, request->cancelled.exchange(false));
  // The pool's last request back ends the batch, which the worker's loop does between calls.
  if (pooled.empty()) tcBreakPC();
  WakeForQueue();
  return 0;
}

void RunPooled(void* job) {
  auto* request = static_cast<Request*>(job);
  t_pooled = request;
  RunWork(request);
  t_pooled = nullptr;
  tcAsyncCall(g_main.workerThread, PooledDoneOnWorker, request, nullptr);
}

// The pool, made on first use: half the processors, at least two threads and at most eight.
// Null when no thread of it started; the worker then serves every request itself.
KdaMediaPool* Pool() {
  if (!g_worker.pool) {
    const unsigned threads = std::clamp(std::thread::hardware_concurrency() / 2, 2u, kMostPoolThreads);
    g_worker.pool.reset(new (std::nothrow)
                            KdaMediaPool(static_cast<int>(threads), {BeginPoolThread, RunPooled, EndPoolThread}));
  }
  return g_worker.pool && g_worker.pool->threads() > 0 ? g_worker.pool.get() : nullptr;
}

// Waits until every request handed to the pool came back.
void WaitForPool() {
  while (!g_worker.pooled.empty()) {
    if (tcWaitForCall(kWaitStepMs)) tcProcessCalls(0);
  }
}

// Serves queued requests until a call waits for the worker or the queue is empty.
void ServeQueue() {
  auto& queue = g_worker.queue;
  // A handshake waits for the pool to be idle: nothing more is handed out until it is answered.
  while (!queue.empty() && g_worker.run && g_worker.pause == 0 && !g_worker.handshake) {
    const DWORD now = GetTickCount();
    DWORD soonest = kRetryGapMs + 1;
    const auto ready = std::find_if(queue.begin(), queue.end(), [&](const Request* r) {
      const DWORD elapsed = now - r->lastAttempt;
      if (r->retries == 0 || elapsed > kRetryGapMs) return true;
      soonest = std::min(soonest, kRetryGapMs + 1 - elapsed);
      return false;
    });
    if (ready == queue.end()) {
      // Every request waits for its retry: sleep until the first is due, or a call comes.
      if (tcWaitForCall(soonest)) return;
      continue;
    }
    Request* request = *ready;
    // A pool request waits at its place while every pool thread is busy. The worker serves a
    // request itself only once the pool's are back: their answers then never wait for one of
    // its loads, and the pool has the processors meanwhile. The return of a pool request
    // wakes the worker again.
    KdaMediaPool* pool = request->anyThread ? Pool() : nullptr;
    const size_t pooled = g_worker.pooled.size();
    if (pool ? pooled >= static_cast<size_t>(pool->threads()) : pooled > 0) return;
    queue.erase(ready);
    if (pool) {
      g_worker.pooled.push_back(request);
      pool->Hand(request);
      continue;
    }
    Serve(request);
    if (tcCallAvaiable(0)) return;
  }
}

DWORD WorkerMain(LPVOID started) {
  CoInitializeEx(nullptr, 0);
  g_worker = WorkerState{};
  g_worker.run = true;
  tcAttachThread();
  SetEvent(static_cast<HANDLE>(started));
  while (g_worker.run) {
    // The worker is between requests only when the pool is too. A handshake that waited for
    // the pool finds requests queued meanwhile, which no call may come to announce: the loop
    // then runs only the calls that wait and goes on serving.
    bool resume = false;
    if (g_worker.handshake && g_worker.pooled.empty()) {
      g_worker.handshake = false;
      tcAsyncCall(g_main.mainThread, ConfirmOnMain, nullptr, nullptr);
      resume = !g_worker.queue.empty();
    }
    MatchQueueEvent();
    // A batch lasts while pool threads run its requests.
    if (g_worker.pooled.empty()) {
      if (const DWORD old = g_batch.exchange(0); old != 0) g_lastBatch = old;
    }
    tcProcessCalls(resume ? 0 : 1);
    if (g_worker.run && g_worker.pause == 0 && !g_worker.queue.empty()) {
      const DWORD last = g_lastBatch.load();
      g_batch = last + 1 == 0 ? 1 : last + 1;
    }
    MatchQueueEvent();
    if (!g_worker.run) break;
    if (g_worker.pause > 0) continue;
    ServeQueue();
  }
  // The pool's requests come back first: one whose file was busy is queued again, and then
  // abandoned with the rest.
  WaitForPool();
  g_worker.pool.reset();
  g_batch = 0;
  for (Request* request : g_worker.queue) PostToMain(AbandonOnMain, request);
  g_worker.queue.clear();
  ReleaseTransfer();
  tcDetachThread();
  CoUninitialize();
  return 0;
}

bool Running() { return g_main.thread != nullptr; }

// Waits while the batch stays `batch`: 0 when it changed, the batch when the time ran out.
DWORD WaitForBatchChange(DWORD batch, DWORD timeout, DWORD* elapsed) {
  DWORD slept = 0;
  if (elapsed) *elapsed = 0;
  while (g_batch.load() == batch) {
    if (timeout != INFINITE && slept >= timeout) return batch;
    const DWORD step = timeout == INFINITE || timeout - slept >= kWaitStepMs ? kWaitStepMs : timeout - slept + 1;
    Sleep(step);
    slept += step;
    if (elapsed) *elapsed = slept;
  }
  return 0;
}

}  // namespace

int KdaThreadStart() {
  if (Running()) return 1;
  g_main.mainThread = GetCurrentThreadId();
  if (!g_main.queueEmpty) g_main.queueEmpty = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!g_main.queueEmpty || !started) {
    if (started) CloseHandle(started);
    return 0;
  }
  g_queueEmpty = g_main.queueEmpty;
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, WorkerMain, started, 0, &id);
  if (thread) WaitForSingleObject(started, INFINITE);
  CloseHandle(started);
  if (!thread) return 0;
  SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
  g_main.thread = thread;
  g_main.workerThread = id;
  return 1;
}

void KdaThreadStop() {
  if (Running()) {
    tcAsyncCall(g_main.workerThread, StopOnWorker, nullptr, nullptr);
    tcWaitForObjectAndProcessCallsTimeOut(g_main.thread, kStopWaitMs);
    CloseHandle(g_main.thread);
    g_main.thread = nullptr;
    tcProcessCalls(0);
  }
  g_queueEmpty = nullptr;
  if (g_main.queueEmpty) CloseHandle(std::exchange(g_main.queueEmpty, nullptr));
  g_main.mainThread = 0;
  g_main.workerThread = 0;
  while (!g_main.finished.empty()) {
    Request* request = g_main.finished.TakeFirst();
    FreeRequest(request, request->discard);
  }
  g_main.cancelled.clear();
}

void KdaThreadWaitBetweenRequests(DWORD milliseconds) {
  if (!Running() || GetCurrentThreadId() != g_main.mainThread) return;
  g_main.confirmation = false;
  tcAsyncCall(g_main.workerThread, HandshakeOnWorker, nullptr, nullptr);
  for (DWORD waited = 0; !g_main.confirmation && waited < milliseconds; waited += kHandshakeStepMs) {
    tcWaitForCall(kHandshakeStepMs);
    tcProcessCalls(0);
  }
  g_main.confirmation = false;
}

KdaOperation* KdaThreadSubmit(tagKdaContext* context, KdaNotify* notify, int priority, void* data, KdaCheckProc check,
                              KdaWorkProc work, KdaRequestProc discard, KdaRequestProc complete, bool anyThread) {
  const bool allowed = context && notify && KdaContextCheckThread(context) == S_OK && g_main.mainThread != 0 &&
                       GetCurrentThreadId() == g_main.mainThread;
  auto* request = allowed ? new (std::nothrow) Request{context, nullptr, priority, data, work, discard, complete} : nullptr;
  KdaOperation* operation = request ? KdaOperationNew(notify) : nullptr;
  if (!operation) {
    delete request;
    discard(context, nullptr, data);
    return nullptr;
  }
  request->operation = operation;
  request->anyThread = anyThread;
  KdaContextAddRef(context);
  if (check && check(context, operation, data)) {
    g_main.finished.Add(request);
  } else if (work && KdaThreadStart() && tcAsyncCall(g_main.workerThread, QueueOnWorker, request, nullptr)) {
    ResetEvent(g_main.queueEmpty);
    // The work reads the cache first (an image request's checks it again): a batch of this
    // thread, such as a paint's of its cells, would keep it waiting to the batch's end.
    KdaCacheLeaveThreadBatch();
  } else {
    FreeRequest(request, discard);
    return nullptr;
  }
  return operation;
}

namespace {

struct PostedImage {
  HIMAGE image;
};

BOOL PostedImageIsReady(tagKdaContext*, KdaOperation*, void*) { return TRUE; }

void DiscardPostedImage(tagKdaContext*, KdaOperation*, void* data) {
  auto* posted = static_cast<PostedImage*>(data);
  if (posted->image) KIMDeleteImage(posted->image);
  delete posted;
}

void CompletePostedImage(tagKdaContext*, KdaOperation* operation, void* data) {
  auto* posted = static_cast<PostedImage*>(data);
  // A closed listener does not take the image, so it is freed here.
  if (FAILED(KdaNotifyFire(operation->notify, KDA_EVENT_THUMBNAIL, operation, reinterpret_cast<void*>(posted->image))) &&
      operation->notify->closed && posted->image) {
    KIMDeleteImage(posted->image);
  }
  delete posted;
}

}  // namespace

KdaOperation* KdaThreadPostImage(tagKdaContext* context, HIMAGE image, KdaNotify* notify) {
  auto* posted = new (std::nothrow) PostedImage{image};
  if (!posted) return nullptr;
  return KdaThreadSubmit(context, notify, 0, posted, PostedImageIsReady, nullptr, DiscardPostedImage,
                         CompletePostedImage);
}

void KdaThreadCancel(KdaOperation* operation) {
  if (!operation) return;
  if (Request* request = g_main.finished.Take(operation)) {
    FreeRequest(request, request->discard);
    return;
  }
  if (!Running()) return;
  g_main.cancelled.push_back(operation);
  tcAsyncCall(g_main.workerThread, CancelOnWorker, operation, nullptr);
}

BOOL KdaThreadHasRequests() {
  HANDLE event = g_queueEmpty.load();
  return event && WaitForSingleObject(event, 0) != WAIT_OBJECT_0 ? TRUE : FALSE;
}

void KdaThreadDeliverNow(KdaOperation* operation) {
  if (Request* request = g_main.finished.Take(operation)) FreeRequest(request, request->complete);
}

int KdaThreadReleaseObject(IUnknown* object, DWORD thread) {
  if (!object || !Running() || thread == 0 || thread != g_main.workerThread) return 0;
  const auto release = [](void* released, void*) {
    static_cast<IUnknown*>(released)->Release();
    return 0;
  };
  return tcAsyncCall(g_main.workerThread, release, object, nullptr) ? 1 : 0;
}

int KdaThreadCheckCancel() {
  if (t_pooled) return t_pooled->cancelled ? 1 : 0;
  if (!Running() || GetCurrentThreadId() != g_main.workerThread || !g_worker.inProgress) return 0;
  tcProcessCalls(0);
  return g_worker.cancelled ? 1 : 0;
}

bool KdaThreadDeliverFinished(bool (*expired)(DWORD), DWORD deadline) {
  while (!g_main.finished.empty()) {
    if (expired(deadline)) return false;
    Request* request = g_main.finished.TakeFirst();
    FreeRequest(request, request->complete);
  }
  return true;
}

extern "C" KBA_API void KdaThreadPause(BOOL pause, BOOL async) {
  if (!Running()) return;
  void* raise = pause ? reinterpret_cast<void*>(1) : nullptr;
  if (!pause && async) {
    tcAsyncCall(g_main.workerThread, PauseOnWorker, raise, nullptr);
  } else {
    tcSyncCall(g_main.workerThread, PauseOnWorker, nullptr, raise, nullptr);
  }
}

extern "C" KBA_API DWORD KdaThreadSpeculativeWaitForRequestChangeFirst(DWORD timeout, DWORD* elapsed) {
  if (elapsed) *elapsed = 0;
  const DWORD batch = g_batch.load();
  if (batch == 0 || GetCurrentThreadId() == g_main.workerThread) return 0;
  return WaitForBatchChange(batch, timeout, elapsed);
}

extern "C" KBA_API DWORD KdaThreadSpeculativeWaitForRequestChangeNext(DWORD timeout, DWORD batch, DWORD* elapsed) {
  if (elapsed) *elapsed = 0;
  if (batch == 0 || GetCurrentThreadId() == g_main.workerThread || g_batch.load() != batch) return 0;
  return WaitForBatchChange(batch, timeout, elapsed);
}

extern "C" KBA_API DWORD KdaThreadSpeculativeWaitForRequestChange(DWORD timeout, DWORD* elapsed) {
  return KdaThreadSpeculativeWaitForRequestChangeFirst(timeout, elapsed);
}
